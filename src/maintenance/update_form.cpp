/*
 * A modal dialog that installs update archives from a chosen folder, or first runs an external
 * downloader into that folder and installs once the download ends. Installing is one synchronous
 * call to maintenance::installArchives, which calls back into this form for status text, progress,
 * event pumping and releasing the state database. A download is a QProcess watched by a repeating
 * timer that looks for DONE.TXT in the program folder. endWait alone ends a wait, and on an OK
 * outcome it hands over to install. installing_ and process_ block every other action while either
 * runs. The flags read after the dialog closes are set by install, Command2_Click and reject.
 */
#include "maintenance/update_form.h"

#include "platform/archive/zip_archive.h"
#include "platform/files/folders.h"
#include "platform/net/download.h"
#include "platform/ui/centre.h"
#include "platform/ui/cursor.h"
#include "platform/ui/events.h"
#include "platform/ui/folder_list.h"
#include "platform/ui/keep_room.h"
#include "platform/ui/msgbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace maintenance {

// Lines are trimmed and trailing blank lines dropped before the rest is joined with CRLF. For
// example, "FAILED\nno route\n\n" gives {false, "no route"}. Empty text yields one empty first
// line, which reaches the last return. The match on "OK" and "FAILED" is case sensitive.
DownloadOutcome readDoneText(const QByteArray& text) {
    QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.trimmed();
    const QString first = lines.takeFirst();
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QString rest = lines.join(QStringLiteral("\r\n"));
    if (first == QLatin1String("OK")) return {true, rest};
    if (first == QLatin1String("FAILED"))
        return {false, rest.isEmpty() ? QStringLiteral("The downloader gave no reason.") : rest};
    return {false, QStringLiteral("DONE.TXT does not say whether the download succeeded.")};
}

} // namespace maintenance

namespace {

const QString kDoneFile = QStringLiteral("DONE.TXT");
const QString kDownloader = QStringLiteral("download1");
// Painting while archives are read and written, without letting the user act in between.
constexpr int kPaintEveryMs = 100;

// DONE.TXT is looked for in the program folder, not in the download folder.
QString doneFile() {
    return files::joinPath(files::programFolder(), kDoneFile);
}

} // namespace

VKUPGRD::VKUPGRD(QWidget* parent, maintenance::StateDatabaseUsers* users,
                 maintenance::StateLayout stateLayout)
    : QDialog(parent), users_(users), stateLayout_(std::move(stateLayout)) {
    setWindowTitle(QStringLiteral("Load Update"));
    setModal(true);

    Label2 = new QLabel(QStringLiteral("Select SOURCE drive"), this);
    Drive1 = new ui::DriveList(this);
    Label3 = new QLabel(QStringLiteral("Select SOURCE Directory"), this);
    Dir1 = new ui::FolderList(this);
    Label4 = new QLabel(QStringLiteral("Current Path"), this);
    txtPath = new QLineEdit(this);
    txtPath->setReadOnly(true);
    Label1 = new QLabel(QStringLiteral("Updating... please wait"), this);
    status1 = new QProgressBar(this);
    status2 = new QProgressBar(this);
    for (QProgressBar* bar : {status1, status2}) {
        // Bars run from 0 to 1000, so progress sets them in thousandths.
        bar->setRange(0, 1000);
        bar->setValue(0);
        bar->setTextVisible(false);
    }
    // Status and progress show only while something runs; their room stays, so nothing jumps.
    ui::keepRoomWhenHidden({Label1, status1, status2});
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, status1, status2})
        w->setVisible(false);
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    cmdFtp = new QPushButton(QStringLiteral("Download"), this);
    Command2 = new QPushButton(QStringLiteral("CANCEL"), this);
    Command1->setDefault(true);

    auto* lists = new QGridLayout;
    lists->addWidget(Label2, 0, 0);
    lists->addWidget(Drive1, 1, 0);
    lists->addWidget(Label3, 2, 0);
    lists->addWidget(Dir1, 3, 0);
    lists->addWidget(Label4, 4, 0);
    lists->addWidget(txtPath, 5, 0);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(cmdFtp);
    buttons->addWidget(Command2);
    buttons->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(lists, 1);
    top->addLayout(buttons);
    auto* column = new QVBoxLayout(this);
    column->addLayout(top, 1);
    column->addWidget(Label1);
    column->addWidget(status1);
    column->addWidget(status2);
    resize(520, 420);

    connect(Drive1, &ui::DriveList::driveChanged, this, &VKUPGRD::Drive1_Change);
    connect(Dir1, &ui::FolderList::pathChanged, this, &VKUPGRD::Dir1_Change);
    connect(Command1, &QPushButton::clicked, this, &VKUPGRD::Command1_Click);
    connect(cmdFtp, &QPushButton::clicked, this, &VKUPGRD::cmdFtp_Click);
    connect(Command2, &QPushButton::clicked, this, &VKUPGRD::Command2_Click);
    // The timer repeats, and poll is the only thing it calls.
    pollTimer_.setSingleShot(false);
    connect(&pollTimer_, &QTimer::timeout, this, &VKUPGRD::poll);

    // Runs last, after the widgets exist and the signals are connected.
    Form_Load();
}

VKUPGRD::~VKUPGRD() {
    // Stops a downloader still running. With Stopped, no message is shown, but waitEnded is still
    // emitted.
    if (process_) endWait(maintenance::WaitEnd::Stopped);
}

void VKUPGRD::Form_Load() {
    Drive1->setEnabled(true);
    Dir1->setEnabled(true);
    // The home folder; the root when it cannot be listed.
    if (!Dir1->setPath(QDir::homePath())) Dir1->setPath(QStringLiteral("/"));
    ui::centerForm(*this);
}

void VKUPGRD::Drive1_Change() {
    const QString d = Drive1->drive();
    // If the folder shown is already on the chosen drive, it is left as it is and not reset to the
    // drive's root.
    if (Drive1->driveOf(Dir1->path()) == d) return;
    ui::BusyCursor busy;
    if (Dir1->setPath(d)) return;
    ui::setDefaultPointer();
    ui::MsgBox(QStringLiteral("Error Reading Drive ") + d);
    // Back to the drive of the folder shown.
    const QSignalBlocker quiet(Drive1);
    Drive1->setDrive(Dir1->path());
}

void VKUPGRD::Dir1_Change() {
    txtPath->setText(Dir1->path());
    // The drive list follows a move onto another volume.
    const QSignalBlocker quiet(Drive1);
    Drive1->setDrive(Dir1->path());
}

void VKUPGRD::setBusy(bool busy) {
    for (QWidget* w :
         {static_cast<QWidget*>(Command1), static_cast<QWidget*>(cmdFtp), static_cast<QWidget*>(Command2),
          static_cast<QWidget*>(Drive1), static_cast<QWidget*>(Dir1)})
        w->setEnabled(!busy);
}

void VKUPGRD::Command1_Click() {
    // Guards against a second install, or an install during a download, that a click let through
    // by event pumping could start.
    if (installing_ || process_) return;
    install(Dir1->path());
}

void VKUPGRD::install(const QString& sourceFolder) {
    const QStringList names = maintenance::findUpdateArchives(sourceFolder);
    if (names.isEmpty()) {
        ui::MsgBox(maintenance::archivesNotFoundMessage(sourceFolder));
        // Label1 may still show "Done" from a finished download.
        Label1->setVisible(false);
        return;
    }
    QStringList paths;
    for (const QString& name : names)
        paths << files::joinPath(sourceFolder, name);

    installing_ = true;
    setBusy(true);
    Label1->setVisible(true);
    status1->setVisible(true);
    status2->setVisible(true);
    // The timer starts here so that progress first pumps events 100 ms into the install.
    painted_.start();
    const maintenance::InstallReport report =
        maintenance::installArchives(paths, files::programFolder(), *this, stateLayout_);
    Label1->setText(QStringLiteral(" "));
    Label1->setVisible(false);
    for (QProgressBar* bar : {status1, status2}) {
        bar->setValue(0);
        bar->setVisible(false);
    }
    installing_ = false;
    setBusy(false);
    Command1->setFocus();

    switch (report.end) {
    case maintenance::InstallEnd::NothingChanged:
        // Leaves the dialog open without setting any result flag.
        return; // what stopped it has been said; another folder may be tried
    case maintenance::InstallEnd::DatabasesOnly:
        upgradeDone_ = true;
        break;
    case maintenance::InstallEnd::Restart:
        endProgram_ = true;
        break;
    }
    done(QDialog::Accepted);
}

void VKUPGRD::cmdFtp_Click() {
    if (installing_ || process_) return;
    Label1->setText(QStringLiteral("Connecting to VELK Server... Please Wait"));
    Label1->setVisible(true);
    // Repaints at once, because nothing else returns to the event loop before the process starts.
    Label1->repaint();

    // A signal left by an earlier run must not end this wait.
    const QString done = doneFile();
    // Removing a DONE.TXT left by an earlier run keeps poll from taking it as this run's signal.
    if (QFile::exists(done) && !QFile::remove(done)) {
        Label1->setVisible(false);
        ui::MsgBox(QStringLiteral("The download cannot start: ") + done +
                       QStringLiteral(" is left from an earlier download and cannot be deleted."),
                   ui::vbExclamation);
        return;
    }

    // Install later reads this saved folder, not whatever Dir1 shows when the wait ends.
    downloadFolder_ = Dir1->path();
    setBusy(true);
    polls_ = 0;
    const QString folder = files::programFolder();
    process_ = new QProcess(this);
    process_->setProgram(files::joinPath(folder, kDownloader));
    process_->setArguments({downloadFolder_});
    process_->setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELK_PROGRAM_FOLDER"), folder); // where its DOWNLOAD.INI is
    process_->setProcessEnvironment(env);
    // The downloader's output goes to this program's own stdout and stderr.
    process_->setProcessChannelMode(QProcess::ForwardedChannels);
    // The handlers compare process_ with this pointer, so a queued signal from a process that
    // endWait has already dropped does nothing.
    QProcess* started = process_;
    // Both are seen at once rather than at the next poll; the wait ends outside the process's own
    // signals, which may come from inside start().
    connect(
        process_, &QProcess::errorOccurred, this,
        [this, started](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart && process_ == started)
                endWait(maintenance::WaitEnd::FailedToStart);
        },
        Qt::QueuedConnection);
    connect(
        process_, &QProcess::finished, this,
        [this, started] {
            if (process_ == started) poll();
        },
        Qt::QueuedConnection);
    // The timer starts before start(). With the defaults, 360 polls at 1000 ms give up after about
    // six minutes.
    pollTimer_.start(pollInterval);
    process_->start();
}

void VKUPGRD::poll() {
    if (!process_) return;
    // DONE.TXT is checked first, so a downloader that wrote it and then exited counts as
    // Signalled, not EndedSilently.
    if (QFile::exists(doneFile())) {
        endWait(maintenance::WaitEnd::Signalled);
    } else if (process_->state() == QProcess::NotRunning) {
        endWait(process_->error() == QProcess::FailedToStart ? maintenance::WaitEnd::FailedToStart
                                                             : maintenance::WaitEnd::EndedSilently);
    } else if (++polls_ >= maxPolls) {
        endWait(maintenance::WaitEnd::TimedOut);
    }
}

void VKUPGRD::endWait(maintenance::WaitEnd how) {
    using maintenance::WaitEnd;
    pollTimer_.stop();
    QProcess* process = process_;
    // process_ is cleared first, so a nested call from a message box or from install sees no wait
    // and returns.
    process_ = nullptr;
    if (!process) return;
    // Drops the queued errorOccurred and finished handlers, so they cannot run after this wait has
    // ended.
    process->disconnect(this);
    // Program and error text are read before terminate or kill can change them.
    const QString program = process->program();
    const QString startError = process->errorString();
    if (process->state() != QProcess::NotRunning) {
        // It writes its FAILED signal and cleans up on SIGTERM.
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(1000);
        }
    }
    // A crash, a kill included, is shown as exit code -1.
    const int exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    // The object is deleted only once control returns to the event loop.
    process->deleteLater();

    Label1->setVisible(false);
    setBusy(false);
    cmdFtp->setFocus(); // the disabled button had lost it
    switch (how) {
    case WaitEnd::Signalled: {
        QFile signal(doneFile());
        const maintenance::DownloadOutcome outcome = maintenance::readDoneText(
            signal.open(QIODevice::ReadOnly) ? signal.readAll()
                                             : QByteArray("FAILED\n" + signal.errorString().toUtf8()));
        if (outcome.ok) {
            Label1->setText(QStringLiteral("Done"));
            Label1->setVisible(true);
            Label1->repaint();
            // waitEnded is emitted before install, which may close the dialog. The return skips
            // the second emit below.
            emit waitEnded(how);
            install(downloadFolder_);
            return;
        }
        ui::MsgBox(QStringLiteral("The update could not be downloaded.\r\n\r\n") + outcome.reason,
                   ui::vbExclamation);
        break;
    }
    case WaitEnd::FailedToStart:
        ui::MsgBox(QStringLiteral("The downloader ") + program + QStringLiteral(" cannot be started: ") +
                       startError,
                   ui::vbExclamation);
        break;
    case WaitEnd::EndedSilently:
        ui::MsgBox(QStringLiteral("The downloader ended (exit code %1) without saying whether the download "
                                  "succeeded.  Nothing was installed.")
                       .arg(exitCode),
                   ui::vbExclamation);
        break;
    case WaitEnd::TimedOut:
        ui::MsgBox(
            QStringLiteral("The download did not finish in time and was stopped.  Nothing was installed."),
            ui::vbExclamation);
        break;
    case WaitEnd::Stopped:
        break;
    }
    emit waitEnded(how);
}

void VKUPGRD::Command2_Click() {
    // Ignored while busy. The close box and Escape go through reject, which can stop a wait.
    if (installing_ || process_) return;
    cancelled_ = true;
    QDialog::reject();
}

void VKUPGRD::reject() {
    if (installing_) return;
    if (process_) endWait(maintenance::WaitEnd::Stopped);
    cancelled_ = true;
    QDialog::reject();
}

void VKUPGRD::status(const QString& text) {
    // Each status starts a step of its own; the bars must not show the last step's end.
    status1->setValue(0);
    status2->setValue(0);
    Label1->setText(text);
    // Repaints at once, because the install is still running synchronously.
    Label1->repaint();
}

void VKUPGRD::progress(const archive::Progress& p) {
    // Example: 250 of 1000 bytes gives 250. A size of zero shows a full bar instead of dividing by
    // zero.
    status1->setValue(p.entrySize > 0 ? int(p.entryDone * 1000 / p.entrySize) : 1000);
    status2->setValue(p.totalSize > 0 ? int(p.totalDone * 1000 / p.totalSize) : 1000);
    if (painted_.elapsed() >= kPaintEveryMs) {
        // Pumps events at most every 100 ms and leaves out user input, so clicks are not acted on
        // mid-install.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        painted_.restart();
    }
}

void VKUPGRD::doEvents() {
    ui::doEvents();
}

void VKUPGRD::closeListForm() {
    // Without a users_ object, there is nothing to release.
    if (users_) users_->releaseStateDatabase();
}
