/*
 * Builds the tip window, which is one tool window holding a single label. The window lives in one
 * function-local slot, and `load`, `instance` and `unload` all go through that slot. The
 * constructor makes the label and then calls `Form_Load`, which colours the window and sizes it to
 * the label.
 */
#include "app/help_tip_form.h"

#include "platform/ui/form_slot.h"

#include <QLabel>

namespace {

ui::FormSlot<HELPTIPFORM>& tipWindow() {
    // Made on first use and shared by every static member.
    static ui::FormSlot<HELPTIPFORM> slot;
    return slot;
}

} // namespace

HELPTIPFORM::HELPTIPFORM(QWidget* parent) : QWidget(parent, Qt::Tool) {
    HELPTIPLABEL = new QLabel(QStringLiteral("Help Tip"), this);
    QFont font(QStringLiteral("MS Sans Serif"));
    // The style hint lets Qt pick a sans-serif font where this family is not installed.
    font.setStyleHint(QFont::SansSerif);
    HELPTIPLABEL->setFont(font);
    Form_Load();
}

HELPTIPFORM& HELPTIPFORM::load() {
    return tipWindow().load();
}

HELPTIPFORM* HELPTIPFORM::instance() {
    return tipWindow().loaded();
}

void HELPTIPFORM::unload() {
    tipWindow().unload();
}

void HELPTIPFORM::Form_Load() {
    setWindowTitle(QString());
    HELPTIPLABEL->move(1, 0); // one pixel in from the left edge, at the top
    // &H80FFFF: red and green full, blue half.
    const QColor paleYellow(0xFF, 0xFF, 0x80);
    // Both are filled so that no strip of the default colour shows around the label.
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(HELPTIPLABEL)}) {
        QPalette palette = w->palette();
        palette.setColor(QPalette::Window, paleYellow);
        w->setPalette(palette);
        w->setAutoFillBackground(true);
    }
    HELPTIPLABEL->adjustSize();
    // With the label at x = 1, two extra pixels leave one on each side; its top at 0 makes the
    // heights equal.
    resize(HELPTIPLABEL->width() + 2, HELPTIPLABEL->height());
}
