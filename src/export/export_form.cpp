/*
 * The export dialog. The constructor builds the format and sort groups, the lower-case box, the
 * path field, the count display and the buttons. OK reads the options, asks for the output file
 * through a save dialog that is made once and kept, and confirms before replacing an existing
 * file. It then runs exporting::runExport with the form itself as the progress receiver. While
 * that runs, setRunning disables the controls and Cancel, Escape and closing are refused. started
 * and counted update Label1 and SHOWCOUNT, and painted_ limits how often they are redrawn.
 */
#include "export/export_form.h"

#include "platform/files/folders.h"
#include "platform/ui/centre.h"
#include "platform/ui/count_box.h"
#include "platform/ui/msgbox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// How often a long run shows its count and lets its window paint.
constexpr qint64 kPaintMs = 100;

} // namespace

VKEXPORT::VKEXPORT(const search::Search& search, const dataset::DataSet& dataSet, const QString& programFolder,
                   const QString& myDocuments, QWidget* parent)
    : QDialog(parent), search_(search), dataSet_(dataSet), programFolder_(programFolder),
      myDocuments_(myDocuments) {
    setWindowTitle(QStringLiteral("Export Lookup Information"));
    setModal(true);

    SSFrame1 = new QGroupBox(QStringLiteral("Export Format"), this);
    auto* formats = new QVBoxLayout(SSFrame1);
    // Caption order must follow ExportFormat, because options() turns the checked button's index
    // into an ExportFormat.
    const char* const formatCaptions[] = {"SDF (ASCII) - Comma Delimited", "SDF (ASCII) - Tab Delimited",
                                          "TXT (ASCII) - Fixed Length",
                                          "Comma delimited, limited fields (MS-Word, etc.)"};
    for (int i = 0; i < int(EXPTFORM.size()); ++i) {
        EXPTFORM[size_t(i)] = new QRadioButton(QString::fromLatin1(formatCaptions[i]), SSFrame1);
        formats->addWidget(EXPTFORM[size_t(i)]);
    }

    SSFrame2 = new QGroupBox(QStringLiteral("Sort Export By"), this);
    auto* sorts = new QVBoxLayout(SSFrame2);
    NAMEA = new QRadioButton(QStringLiteral("Name"), SSFrame2);
    EXPIRE = new QRadioButton(QStringLiteral("Expiration date"), SSFrame2);
    ZIP = new QRadioButton(QStringLiteral("Zip code"), SSFrame2);
    for (QRadioButton* b : {NAMEA, EXPIRE, ZIP})
        sorts->addWidget(b);
    NAMEA->setChecked(true);
    LOWERCASE = new QCheckBox(QStringLiteral("Convert to lower case"), this);

    Label2 = new QLabel(QStringLiteral("Enter path and file name for output below:"), this);
    OUTPATH = new QLineEdit(this);
    Label1 = new QLabel(this);
    SHOWCOUNT = new QLineEdit(this);
    SHOWCOUNT->setReadOnly(true);
    SHOWCOUNT->setFocusPolicy(Qt::NoFocus);
    ui::showOnlyWhenFilled(SHOWCOUNT);
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    Command1->setDefault(true);

    auto* top = new QHBoxLayout;
    top->addWidget(SSFrame1);
    top->addWidget(SSFrame2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Label1, 1);
    buttons->addWidget(SHOWCOUNT);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(LOWERCASE);
    layout->addWidget(Label2);
    layout->addWidget(OUTPATH);
    layout->addLayout(buttons);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    // This runs after the layout holds every widget, so adjustSize measures the whole form.
    Form_Load();
}

VKEXPORT::~VKEXPORT() = default;

void VKEXPORT::Form_Load() {
    adjustSize();
    ui::centerForm(*this);
}

void VKEXPORT::Form_Activate() {
    EXPTFORM[0]->setChecked(true);
    OUTPATH->setText(QStringLiteral(".TXT"));
}

void VKEXPORT::Command2_Click() {
    // While a run is going, Cancel does nothing, so the run cannot be left half written.
    if (!running_) done(QDialog::Rejected);
}

void VKEXPORT::reject() {
    // Escape and the window's close button, like Cancel; never in the middle of a run.
    Command2_Click();
}

void VKEXPORT::closeEvent(QCloseEvent* event) {
    if (running_) {
        // Close requests that arrive while the run lets paint events through are ignored, and the
        // form stays open.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

exporting::ExportOptions VKEXPORT::options() const {
    exporting::ExportOptions o;
    // Only one radio button in the group can be checked. With none checked, o.format keeps the
    // default from ExportOptions.
    for (int i = 0; i < int(EXPTFORM.size()); ++i)
        if (EXPTFORM[size_t(i)]->isChecked()) o.format = exporting::ExportFormat(i);
    // Expiry is tested before Zip, and anything else, including no choice at all, sorts by name.
    o.sort = EXPIRE->isChecked() ? exporting::SortOrder::Expiry
             : ZIP->isChecked()  ? exporting::SortOrder::Zip
                                 : exporting::SortOrder::Name;
    o.lowerCase = LOWERCASE->isChecked();
    return o;
}

void VKEXPORT::restoreProgramFolder() {
    cmdlg_->InitDir = files::joinPath(programFolder_, QString());
}

void VKEXPORT::Command1_Click() {
    if (running_) return;
    using exporting::ExportFormat;
    // Made on the first OK and kept, so fileDialog() stays null until then and later runs reuse
    // the same dialog.
    if (!cmdlg_) cmdlg_ = std::make_unique<exporting::Cmdlg>();
    exporting::Cmdlg& dialog = *cmdlg_;
    const exporting::ExportOptions chosen = options();
    dialog.DialogTitle = QStringLiteral("Save VELK Export");
    dialog.hWnd = this;
    dialog.InitDir = myDocuments_;
    // The filter holds description and pattern pairs separated by NUL and ends with a double NUL.
    // Counting pairs from 1, index 2 is CSV and index 3 is Text.
    const QChar nul(0);
    dialog.Filter = QStringLiteral("All Files (*.*)") + nul + QStringLiteral("*.*") + nul +
                    QStringLiteral("CSV / Excel (*.csv)") + nul + QStringLiteral("*.csv") + nul +
                    QStringLiteral("Text Files (*.txt)") + nul + QStringLiteral("*.txt") + nul + nul;
    // The tab-delimited and fixed-length formats write .txt. The comma formats, 0 and 3, default
    // to .csv.
    if (chosen.format == ExportFormat::TabDelimited || chosen.format == ExportFormat::FixedLength) {
        dialog.DefaultExtension = QStringLiteral("txt");
        dialog.setFilterIndex(3);
        dialog.FileName = QStringLiteral("EXPORT.TXT");
    } else {
        dialog.DefaultExtension = QStringLiteral("csv");
        dialog.setFilterIndex(2);
        dialog.FileName = QStringLiteral("EXPORT.CSV");
    }
    dialog.ShowSave();
    if (dialog.CancelPressed()) {
        restoreProgramFolder();
        return;
    }
    // OUTPATH shows the chosen name even if replacing the file is then refused.
    OUTPATH->setText(dialog.FileName);
    // vbDefaultButton2 makes No the default, so Enter keeps the existing file. Only a regular file
    // is asked about; a folder of that name goes on to runExport, which reports it.
    if (QFileInfo(dialog.FileName).isFile() &&
        ui::MsgBox(QStringLiteral("Replace Existing File?"),
                   ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2,
                   QStringLiteral("Replace Existing File")) != ui::vbYes) {
        restoreProgramFolder();
        return;
    }

    // setRunning resets count_ to -1, so the check after the run shows a count only if counted was
    // called.
    setRunning(true);
    const exporting::ExportResult result =
        exporting::runExport(dialog.FileName, search_, chosen, dataSet_, programFolder_, *this);
    // counted skips counts that come less than kPaintMs after the last paint. This shows the final
    // count, whenever it arrived.
    if (count_ >= 0) showCount(); // the last count, however soon it came
    setRunning(false);
    restoreProgramFolder();
    lastEnd_ = result.end;
    // Without its working copy the expiry order cannot run: the form stays for another try.
    if (result.end != exporting::ExportEnd::NoWorkingCopy) done(QDialog::Accepted);
}

void VKEXPORT::setRunning(bool running) {
    running_ = running;
    if (running) count_ = -1;
    // Disabling Command2 matches the running_ guard in Command2_Click.
    for (QWidget* w :
         {static_cast<QWidget*>(SSFrame1), static_cast<QWidget*>(SSFrame2), static_cast<QWidget*>(OUTPATH),
          static_cast<QWidget*>(Command1), static_cast<QWidget*>(Command2)})
        w->setEnabled(!running);
    // The timer restarts, so the first interval is measured from the start of the run.
    painted_.start();
}

void VKEXPORT::started(long long companies) {
    Label1->setText(exporting::countMessage(companies));
    // repaint draws at once because the run blocks the event loop until counted lets events
    // through.
    Label1->repaint();
}

void VKEXPORT::counted(long long count) {
    count_ = count;
    // The first count shows at once. Later ones wait until kPaintMs have passed since the last
    // paint: a count at 40 ms is stored but not shown, and one at 100 ms or later is shown.
    if (count == 1 || painted_.elapsed() >= kPaintMs) showCount();
}

void VKEXPORT::showCount() {
    SHOWCOUNT->setText(QString::number(count_));
    SHOWCOUNT->repaint();
    // Paint and expose events run, so the window stays drawn; clicks and keys wait for the end.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    painted_.start();
}
