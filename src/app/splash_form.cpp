/*
 * Runs the program's start behind a splash window: TITLE lives in a function-local form slot
 * shared by load, instance and unload, and draws its title picture in code. Form_Load makes the
 * program folder current, installs a waiting UPGRADE.NEW, lays out the controls in pixels derived
 * from twips around the picture, shows the splash, and then hands control to a new MASTER whose
 * MDIForm_Load runs the start-up. The splash stays loaded only while that start-up reports
 * Running; any other outcome, or a thrown exception, unloads it. The Cancel button, hidden at
 * construction, only raises velk::LoadCancelled.
 */
#include "app/splash_form.h"

#include "app/form_helpers.h"
#include "app/globals.h"
#include "app/pending_upgrade.h"
#include "platform/failure.h"
#include "platform/files/folders.h"
#include "platform/ui/cursor.h"
#include "platform/ui/events.h"
#include "platform/ui/form_slot.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/twips.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include <exception>

namespace {

// A function-local static, so the slot is made on first use and the same one serves load, instance
// and unload.
ui::FormSlot<TITLE>& splash() {
    static ui::FormSlot<TITLE> slot;
    return slot;
}

QPixmap titlePicture() {
    // 3600 by 2400 twips turned into pixels, filled with a gradient running from the top-left
    // corner to the bottom-right one, with the name centred on it in white.
    QPixmap picture(ui::twipsToPixels(QSize(3600, 2400)));
    QPainter p(&picture);
    QLinearGradient gradient(0, 0, picture.width(), picture.height());
    gradient.setColorAt(0, QColor(0, 40, 110));
    gradient.setColorAt(1, QColor(40, 110, 190));
    p.fillRect(picture.rect(), gradient);
    QFont font(QStringLiteral("Serif"), 40, QFont::Bold);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("VELK"));
    return picture;
}

} // namespace

TITLE::TITLE(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setWindowTitle(QStringLiteral("VELK"));

    SSPanel1 = new QFrame(this);
    SSPanel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    SSPanel1->setLineWidth(2);

    Image1 = new QLabel(SSPanel1);
    Image1->setPixmap(titlePicture());
    // The label takes the pixmap's size so that Form_Load can read the picture's size from
    // Image1->size().
    Image1->resize(Image1->pixmap().size());

    Label1 = new QLabel(QStringLiteral("Velk"), SSPanel1);
    QFont big = Label1->font();
    big.setPointSize(28);
    big.setBold(true);
    Label1->setFont(big);
    // Label1's width becomes the width of the text column that Form_Load lays out to the right of
    // the picture.
    Label1->resize(ui::twipsToPixels(QSize(2400, 900)));
    Label1->setAlignment(Qt::AlignCenter);

    Label4 = new QLabel(SSPanel1);
    Label4->setAlignment(Qt::AlignCenter);
    lblStatus = new QLabel(SSPanel1);
    lblStatus->setWordWrap(true);
    lblStatus->setAlignment(Qt::AlignCenter);
    Command2 = new QPushButton(QStringLiteral("Cancel"), SSPanel1);
    // Clicking it only sets velk::LoadCancelled; the splash itself stops nothing.
    Command2->hide();
    connect(Command2, &QPushButton::clicked, this, &TITLE::Command2_Click);
}

TITLE::~TITLE() = default;

TITLE& TITLE::load() {
    return splash().load();
}

TITLE* TITLE::instance() {
    return splash().loaded();
}

void TITLE::unload() {
    splash().unload();
}

void TITLE::CENTERFORM(QWidget& frm) {
    velk::CenterForm(frm);
}

void TITLE::Command2_Click() {
    velk::LoadCancelled = true;
}

void TITLE::InstallPendingUpgrade() {
    const QString folder = QDir::currentPath();
    // A file of length zero or less, looked up in any letter case, means no upgrade is waiting,
    // and nothing is installed.
    if (files::fileLength(files::findFileNoCase(folder, QStringLiteral("UPGRADE.NEW"))) <= 0) return;
    // Lets pending events be handled before the install, which runs synchronously.
    ui::doEvents();
    // Not said: a failed install leaves both files as they were and is tried at every start, where a
    // message would come up at each one for users who cannot write to a shared program folder.
    (void)velk::installPendingUpgrade(folder);
}

StartOutcome TITLE::Form_Load() {
    const QString folder = files::programFolder();
    // This must succeed first, because InstallPendingUpgrade looks for UPGRADE.NEW in
    // QDir::currentPath().
    if (!QDir::setCurrent(folder)) {
        ui::MsgBox(QStringLiteral("VELK cannot start: the program folder ") + folder +
                       QStringLiteral(" cannot be opened."),
                   ui::vbCritical);
        unload();
        return StartOutcome::Failed;
    }
    InstallPendingUpgrade();
    ui::setHourglass();

    // Height: the picture plus 800 twips; width: picture plus name plus 1000 twips.
    const int pad = ui::twipsToPixels(500);
    const QSize picture = Image1->size();
    resize(picture.width() + Label1->width() + ui::twipsToPixels(1000),
           picture.height() + ui::twipsToPixels(800));
    SSPanel1->setGeometry(rect());
    Image1->move(pad, pad);
    // The column starts right after the picture, so the 1000 twips of extra width are split into
    // 500 on the left (pad) and 500 on the right.
    const int column = pad + picture.width();
    const int columnWidth = Label1->width();
    Label1->move(column, pad);
    Label4->setGeometry(column, Label1->geometry().bottom() + 4, columnWidth, Label4->sizeHint().height());
    Command2->resize(ui::twipsToPixels(QSize(1200, 372)));
    // Cancel is centred under the column, with its bottom edge pad above the bottom of the form.
    Command2->move(column + (columnWidth - Command2->width()) / 2, height() - pad - Command2->height());
    // lblStatus fills the space between Label4 and Cancel, leaving a 4-pixel gap on each side;
    // that is why 8 is subtracted.
    lblStatus->setGeometry(column, Label4->geometry().bottom() + 4, columnWidth,
                           Command2->y() - Label4->geometry().bottom() - 8);

    // The splash is centred, shown and painted at once, because MDIForm_Load runs synchronously
    // and the event loop gets no chance to paint it until it returns.
    CENTERFORM(*this);
    show();
    repaint();

    auto* master = new MASTER;
    try {
        const StartOutcome outcome = master->MDIForm_Load();
        // Only Running keeps the splash on screen; any other outcome removes it before the outcome
        // is returned.
        if (outcome != StartOutcome::Running) unload();
        return outcome;
    } catch (const std::exception& e) {
        // The start-up cannot go on: say which file failed and why, and end instead of leaving
        // the splash on screen with nothing to click.
        ui::setDefaultPointer();
        ui::MsgBox(QStringLiteral("VELK cannot start.\r\n\r\n") + platform::reasonOf(e), ui::vbCritical);
        // The program is ended with code 1 before the splash is unloaded and Failed is returned.
        master->endProgram(1);
        unload();
        return StartOutcome::Failed;
    }
}
