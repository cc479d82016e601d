/*
 * Shows one employer record in read-only widgets: the address block, the phone, fax, contact and
 * title boxes, flag labels, a mods grid bound through the MFILE data control, and the record
 * buttons. load binds the grid to a database and sets the state-dependent columns. fillAllRecords
 * or fillSearch then fill everything from a FieldReader for their tab, setContact replaces only
 * the contact texts, and clear empties the panel and disables the buttons. arrangeFor switches the
 * tab-dependent buttons, and most calls take the data set's state code to decide which flags,
 * columns and buttons apply.
 */
#include "results/detail_panel.h"

#include "dataset/data_set.h"
#include "platform/dao/dao.h"
#include "platform/grid/data_control.h"
#include "platform/grid/data_grid.h"
#include "platform/ui/twips.h"
#include "results/list_grids.h"
#include "results/panel_rules.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace results {

namespace {

// Every text box on the panel is read-only: the panel only displays.
QLineEdit* box(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    return e;
}

} // namespace

DetailPanel::DetailPanel(QWidget* parent) : QWidget(parent) {
    // Starts on the whole MODS table as a snapshot; fillModsGrid later narrows RecordSource to one
    // record's mods.
    MFILE = new grid::DataControl(this);
    MFILE->RecordSource = QStringLiteral("MODS");
    MFILE->RecordsetType = dao::RecordsetType::Snapshot;
    TDBGrid2 = new grid::DataGrid(this);
    TDBGrid2->bind(MFILE, modsColumns());
    TDBGrid2->setSelectionMode(QAbstractItemView::NoSelection);
    TDBGrid2->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Tall enough for the header and four rows inside the frame, so a record's few mods show
    // without scrolling.
    TDBGrid2->setMinimumHeight(TDBGrid2->horizontalHeader()->sizeHint().height() +
                               4 * TDBGrid2->verticalHeader()->defaultSectionSize() +
                               2 * TDBGrid2->frameWidth());

    ADDRESS = new QPlainTextEdit(this);
    ADDRESS->setReadOnly(true);
    ADDRESS->setLineWrapMode(QPlainTextEdit::NoWrap);
    ADDRESS->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for the longest block (two name lines, the street and the city line) and no more.
    ADDRESS->setFixedHeight(4 * ADDRESS->fontMetrics().lineSpacing() +
                            2 * (ADDRESS->frameWidth() + int(ADDRESS->document()->documentMargin())) + 2);
    Label3 = new QLabel(QStringLiteral("Phone:"), this);
    PHONE = box(this);
    lblFax = new QLabel(QStringLiteral("Fax:"), this);
    txtFax = box(this);
    Label6 = new QLabel(QStringLiteral("Contact:"), this);
    CONTACT = box(this);
    Label4 = new QLabel(QStringLiteral("Title:"), this);
    TITLE = box(this);
    Label2 = new QLabel(QStringLiteral("Associated Companies"), this);
    Label5 = new QLabel(QStringLiteral("See Notes"), this);
    Label8 = new QLabel(QStringLiteral("Assigned Risk"), this);
    Label9 = new QLabel(QStringLiteral("Interstate"), this);
    Label10 = new QLabel(QStringLiteral("Revised"), this);

    Command1 = new QPushButton(QStringLiteral("More Info..."), this);
    FULLADDR = new QPushButton(QStringLiteral("Full Address"), this);
    EXPORTCUR = new QPushButton(QStringLiteral("Export Record"), this);
    PRINTCUR = new QPushButton(QStringLiteral("Print Record"), this);
    MarkIt = new QPushButton(QStringLiteral("Exclude"), this);
    // Disabled here because setRecordButtons touches FULLADDR only for New York; for other states
    // it keeps this until arrangeFor sets it.
    FULLADDR->setEnabled(false);
    setRecordButtons(false, dataset::current().code);

    // Every flag and button keeps its place while hidden, so nothing moves from record to record
    // or tab to tab and a click never lands on a control that slid under the mouse.
    for (QWidget* w : std::initializer_list<QWidget*>{Label2, Label5, Label8, Label9, Label10, TDBGrid2,
                                                      EXPORTCUR, MarkIt}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    for (QLabel* l : {Label2, Label5, Label8, Label9, Label10})
        l->hide();
    MarkIt->hide();

    // As the list form places them: the New York flags at the left above Fax and Phone, Fax beside
    // Contact and Phone beside Title, the other flags at the right; the address between the flags.
    auto* grid = new QGridLayout;
    // Rows 0 and 1 hold the address, rows 2 and 3 the contact boxes, and row 4 the mods grid
    // across columns 0 to 3; column 4 holds the right-hand flags.
    grid->addWidget(Label9, 0, 0);
    grid->addWidget(Label10, 1, 0);
    grid->addWidget(ADDRESS, 0, 1, 2, 3);
    grid->addWidget(Label2, 0, 4);
    grid->addWidget(lblFax, 2, 0);
    grid->addWidget(txtFax, 2, 1);
    grid->addWidget(Label6, 2, 2);
    grid->addWidget(CONTACT, 2, 3);
    grid->addWidget(Label8, 2, 4);
    grid->addWidget(Label3, 3, 0);
    grid->addWidget(PHONE, 3, 1);
    grid->addWidget(Label4, 3, 2);
    grid->addWidget(TITLE, 3, 3);
    grid->addWidget(Label5, 4, 4, Qt::AlignTop);
    grid->addWidget(TDBGrid2, 4, 0, 1, 4);
    for (QLabel* l : {Label9, Label10, Label2})
        grid->setAlignment(l, Qt::AlignLeft | Qt::AlignTop);
    // Columns 1 and 3, which hold the text boxes, take the spare width, and row 4, the grid, takes
    // the spare height.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(4, 1);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {Command1, FULLADDR, PRINTCUR, EXPORTCUR, MarkIt})
        buttons->addWidget(b);
    // The stretch keeps the buttons packed at the top of their column.
    buttons->addStretch(1);

    auto* panel = new QHBoxLayout(this);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addLayout(grid, 1);
    panel->addLayout(buttons);
}

void DetailPanel::load(dao::Database* db, const QString& state) {
    MFILE->setDatabase(db);
    // Column 1 is hidden for New York; column 3 is captioned Merit Class where the state has merit
    // classes and MOD otherwise. fillModsGrid later sets the captions of columns 1 and 2.
    TDBGrid2->setColumnVisible(1, !dataset::isNewYork(state));
    TDBGrid2->setColumnCaption(3, dataset::hasMeritClasses(state) ? QStringLiteral("Merit Class")
                                                                  : QStringLiteral("MOD"));
}

void DetailPanel::setRecordButtons(bool enabled, const QString& state) {
    Command1->setEnabled(enabled);
    // FULLADDR follows enabled only for New York; for other states it is left as it was.
    if (dataset::isNewYork(state)) FULLADDR->setEnabled(enabled);
    PRINTCUR->setEnabled(enabled);
    MarkIt->setEnabled(enabled);
    EXPORTCUR->setEnabled(enabled);
}

void DetailPanel::clear(const QString& state) {
    // Hides the grid and closes MFILE, resets the address colour and empties every box, then hides
    // all flags and disables the record buttons.
    TDBGrid2->hide();
    MFILE->Close();
    setAddressMarked(false);
    ADDRESS->clear();
    PHONE->clear();
    txtFax->clear();
    CONTACT->clear();
    TITLE->clear();
    for (QLabel* l : {Label2, Label5, Label8, Label9, Label10})
        l->hide();
    setRecordButtons(false, state);
}

void DetailPanel::fillModsGrid(const QString& file, const QString& sequence, PanelTab tab,
                               const QString& state) {
    const ModsHeadings h = modsHeadings(state);
    TDBGrid2->setColumnCaption(2, h.col2Caption);
    TDBGrid2->setColumnCaption(1, h.col1Caption);
    TDBGrid2->setColumnFormat(1, h.col1Format);
    // Shown before the query so a failure can hide it again below. A DaoError leaves the grid
    // hidden while the rest of the record still shows; other exceptions pass on to the caller.
    TDBGrid2->show();
    MFILE->RecordSource = modsRecordSource(file, sequence, tab);
    try {
        MFILE->Refresh();
        // A record has a handful of mods: count them all so the grid shows every one at once.
        countAllRows(*MFILE->Recordset());
        TDBGrid2->rebind();
    } catch (const dao::DaoError&) {
        TDBGrid2->hide();
    }
}

// Fills the parts both tabs share. Each contact box combines the record's field with its user
// counterpart and the tab's blank rule through contactBoxText.
void DetailPanel::fillRecordText(const FieldReader& field, PanelTab tab, std::optional<int> noteLength,
                                 const QString& state) {
    ADDRESS->setPlainText(addressLines(field, tab).join(QLatin1Char('\n')));
    PHONE->setText(contactBoxText(field("PHONE"), field("UserPhone"), kPhoneBlanks, tab));
    txtFax->setText(contactBoxText(field("FAX"), field("UserFax"), kFaxBlanks, tab));
    CONTACT->setText(contactBoxText(field("CONTACT"), field("UserContact"), kContactBlanks, tab));
    TITLE->setText(contactBoxText(field("TITLE"), field("UserTitle"), kTitleBlanks, tab));
    showStarts();
    // ASSOCIATES shows Associated Companies; See Notes depends on the note length given, which may
    // be absent.
    Label2->setVisible(field("ASSOCIATES").toBool());
    Label5->setVisible(seeNotesShown(noteLength));
    if (dataset::isNewYork(state)) {
        // A flag that cannot be read leaves its label as it was.
        const QVariant interstate = field("INTERSTATE"), revised = field("REVISED");
        if (interstate.isValid()) Label9->setVisible(interstate.toBool());
        if (revised.isValid()) Label10->setVisible(revised.toBool());
    }
}

void DetailPanel::fillAllRecords(const FieldReader& field, std::optional<int> noteLength,
                                 const QString& state) {
    // On All Records the buttons are enabled first, and Assigned Risk follows NJAR whatever the
    // state.
    setRecordButtons(true, state);
    setAddressMarked(addressMarked(field(QStringLiteral("User1"))));
    fillRecordText(field, PanelTab::AllRecords, noteLength, state);
    Label8->setVisible(assignedRiskShown(field("NJAR")));
    fillModsGrid(field("FILE").toString(), field("SEQUENCE").toString(), PanelTab::AllRecords, state);
}

void DetailPanel::fillSearch(const FieldReader& field, std::optional<int> noteLength, const QString& state) {
    // The colour tells about the record shown, on every tab, never about one shown before.
    setAddressMarked(addressMarked(field(QStringLiteral("User1"))));
    fillRecordText(field, PanelTab::Search, noteLength, state);
    // On the Search tab Assigned Risk is updated only for New Jersey; for other states it keeps
    // whatever visibility it had.
    if (dataset::isNewJersey(state)) Label8->setVisible(assignedRiskShown(field("NJAR")));
    fillModsGrid(field("FILE").toString(), field("SEQUENCE").toString(), PanelTab::Search, state);
    // The Exclude button's caption follows the record's Omit field.
    MarkIt->setText(markItCaption(field("Omit")));
    setRecordButtons(true, state);
}

void DetailPanel::showStarts() {
    // Puts each box's cursor at the start, so long text shows its beginning rather than its end.
    for (QLineEdit* b : {PHONE, txtFax, CONTACT, TITLE})
        b->setCursorPosition(0);
}

void DetailPanel::setAddressMarked(bool marked) {
    QPalette pal = ADDRESS->palette();
    // Unmarked takes the panel's own base colour, so a colour from the record shown before never
    // carries over.
    pal.setColor(QPalette::Base, marked ? addressOverrideColor() : palette().color(QPalette::Base));
    ADDRESS->setPalette(pal);
}

void DetailPanel::setContact(const PanelRefresh& refresh) {
    // Replaces only the address and contact texts; the flags, grid, colour and buttons stay as
    // they are.
    ADDRESS->setPlainText(refresh.addressLines.join(QLatin1Char('\n')));
    PHONE->setText(refresh.PHONE);
    txtFax->setText(refresh.txtFax);
    CONTACT->setText(refresh.CONTACT);
    TITLE->setText(refresh.TITLE);
    showStarts();
}

void DetailPanel::showLookupRunning() {
    QPalette pal = ADDRESS->palette();
    pal.setColor(QPalette::Text, QColor(255, 0, 0));
    ADDRESS->setPalette(pal);
    // 22 spaces push the message toward the middle of the block. repaint() paints it in red at
    // once rather than on a later pass of the event loop; the colour then goes back to black for
    // later text.
    ADDRESS->setPlainText(QString(22, QLatin1Char(' ')) + QStringLiteral("*** PERFORMING LOOKUP ***\r\n"));
    ADDRESS->repaint();
    pal.setColor(QPalette::Text, QColor(0, 0, 0));
    ADDRESS->setPalette(pal);
}

void DetailPanel::arrangeFor(bool allRecords, bool hasRow, const QString& state) {
    // Raises the grid above overlapping siblings. Exclude shows only on the Search tab and Export
    // Record only on All Records, and Full Address is enabled only for New York when hasRow is
    // true.
    TDBGrid2->raise();
    MarkIt->setVisible(!allRecords);
    EXPORTCUR->setVisible(allRecords);
    FULLADDR->setEnabled(dataset::isNewYork(state) && hasRow);
}

} // namespace results
