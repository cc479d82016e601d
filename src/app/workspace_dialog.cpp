/*
 * Runs a modal dialog for choosing a workspace folder below the program folder and a data set
 * (state) code. The constructor places the controls at twip positions and fills in defaults.
 * showModal clears velk::WorkspaceChosen, lists the folders afresh and applies the choice
 * remembered in VELK.INI. OK_Click then checks in a fixed order: the data set's connect string, a
 * pending restore, the name, whether the folder must be created, and remembering the choice. Only
 * after all of that does it set the current data set and WorkspaceChosen and accept. Delete
 * removes a listed folder after a question, and Exit goes through the main window when there is
 * one.
 */
#include "app/workspace_dialog.h"

#include "app/form_helpers.h"
#include "app/globals.h"
#include "app/main_window.h"
#include "app/subsystem_forms.h"
#include "app/workspace_rules.h"
#include "dataset/data_set.h"
#include "dataset/text_rules.h"
#include "maintenance/backup_database.h"
#include "maintenance/restore_marker.h"
#include "platform/dao/dao.h"
#include "platform/failure.h"
#include "platform/files/folders.h"
#include "platform/ui/cursor.h"
#include "platform/ui/help_viewer.h"
#include "platform/ui/modal.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/twips.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <exception>

namespace {

// Used as the title of the message boxes that concern the name or ask a question.
const QString kSelectWorkspace = QStringLiteral("Select Workspace");
const QString kCannotCreate = QStringLiteral("Could not create workspace or save settings!");
const QString kCannotRemove = QStringLiteral("Could not remove workspace!");

// Turns a rectangle given in twips into pixels and returns the widget with its own type, so the
// constructor can create, place and assign it in one line.
template <typename W> W* place(W* widget, int left, int top, int width, int height) {
    widget->setGeometry(ui::twipsToPixels(QRect(left, top, width, height)));
    return widget;
}

} // namespace

VKWSPACE::VKWSPACE(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("VELK"));
    setModal(true);
    setFixedSize(ui::twipsToPixels(QSize(6600, 4400)));

    Label1 = place(new QLabel(QStringLiteral("Workspace"), this), 480, 1320, 975, 285);
    WORKSPACE = place(new QComboBox(this), 1560, 1320, 1215, 315);
    WORKSPACE->setEditable(true);
    // With NoInsert, a typed name is never added to the list, so the list holds only existing
    // folders and WorkspaceInList can tell whether a typed name is new.
    WORKSPACE->setInsertPolicy(QComboBox::NoInsert);
    Label2 = place(new QLabel(QStringLiteral("State"), this), 3000, 1320, 615, 285);
    STATE = place(new QComboBox(this), 3720, 1320, 735, 315);
    STATE->addItems(dataset::codes());
    // Index -1 leaves STATE empty, so that Form_Load puts "PA" into it.
    STATE->setCurrentIndex(-1);
    OK = place(new QPushButton(QStringLiteral("OK"), this), 4920, 2040, 1212, 372);
    cmdExit = place(new QPushButton(QStringLiteral("E&xit"), this), 4920, 2520, 1215, 375);
    DELETE = place(new QPushButton(QStringLiteral("Delete"), this), 4920, 3000, 1212, 372);
    Command1 = place(new QPushButton(QStringLiteral("Help"), this), 4920, 3480, 1212, 372);
    OK->setDefault(true);

    connect(OK, &QPushButton::clicked, this, &VKWSPACE::OK_Click);
    connect(DELETE, &QPushButton::clicked, this, &VKWSPACE::DELETE_Click);
    connect(Command1, &QPushButton::clicked, this, &VKWSPACE::Command1_Click);
    connect(cmdExit, &QPushButton::clicked, this, &VKWSPACE::cmdExit_Click);

    // Form_Load runs once, at construction; Form_Activate runs on every showModal.
    Form_Load();
}

VKWSPACE::~VKWSPACE() = default;

QString VKWSPACE::programFolder() {
    return files::programFolder();
}

int VKWSPACE::showModal() {
    // Cleared before showing, so a dialog closed by Exit or by its close box leaves the flag
    // false.
    velk::WorkspaceChosen = false;
    Form_Activate();
    return ui::showModal(*this);
}

void VKWSPACE::Form_Load() {
    velk::CenterForm(*this);
    // Defaults: state PA and workspace INITIAL when the fields are empty.
    if (dataset::isEmptyText(STATE->currentText())) STATE->setCurrentText(QStringLiteral("PA"));
    if (WORKSPACE->currentText().isEmpty()) WORKSPACE->setEditText(QStringLiteral("INITIAL"));
}

void VKWSPACE::Form_Activate() {
    ui::setDefaultPointer();
    const QString folder = programFolder();
    // INITIAL is made when no entry of that name is there in any letter case, so the default
    // workspace name names a folder.
    if (!files::existsNoCase(folder, QStringLiteral("INITIAL")))
        QDir(folder).mkdir(QStringLiteral("INITIAL"));

    // Listed afresh on each showing, so a dialog shown twice lists each workspace once.
    const QString typed = WORKSPACE->currentText();
    // clear() also wipes the text typed into an editable combo box, so the text is saved before
    // and put back after the list is refilled.
    WORKSPACE->clear();
    WORKSPACE->addItems(velk::listWorkspaces(folder));
    WORKSPACE->setEditText(typed);

    // With no temporary folder, iniPath gives "" and readIni gives nullopt, so nothing is applied.
    // A remembered value is used only when it matches an entry exactly, letter case included.
    if (const auto choice = velk::readIni(velk::iniPath(velk::GetTempDir()))) {
        if (WORKSPACE->findText(choice->workspace, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
            WORKSPACE->setEditText(choice->workspace);
        if (STATE->findText(choice->state, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
            STATE->setCurrentText(choice->state);
    }
    OK->setFocus();
}

bool VKWSPACE::WorkspaceInList() const {
    // Exact and case-sensitive, so "Initial" does not match a listed "INITIAL".
    // createWorkspaceFolder, however, refuses to make "Initial" because it ignores case.
    return WORKSPACE->findText(WORKSPACE->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0;
}

void VKWSPACE::OK_Click() {
    using namespace ui;
    // The same default as in Form_Load, in case the user has cleared the state field.
    if (dataset::isEmptyText(STATE->currentText())) STATE->setCurrentText(QStringLiteral("PA"));
    dataset::DataSet chosen;
    chosen.code = STATE->currentText();
    const QString folder = programFolder();

    // The connect string first, so a pending restore opens the state database with this data
    // set's password. Without it the data set cannot be opened: the settings database is named
    // with the real cause, and the dialog stays for another choice, Exit, or an update. The data
    // set in use changes only once nothing can refuse the choice any more.
    try {
        chosen.connect = dataset::connectFromSetup(folder, chosen.code);
    } catch (const dao::DaoError& e) {
        MsgBox(e.message(), vbExclamation);
        return;
    }
    // Cleared again, so any refusal further down leaves the flag false.
    velk::WorkspaceChosen = false;

    // A restore left pending by an update. The restore takes the marker away when it succeeds, so a
    // failed one is tried again at the next acceptance.
    if (maintenance::restorePending(folder, chosen.code)) {
        // The backup database is looked up in any letter case.
        const QString backup = files::findFileNoCase(folder, maintenance::backupDatabaseName(chosen.code));
        try {
            velk::subsystemForms().restorePendingBackup(
                files::joinPath(folder, dataset::stateDatabaseName(chosen.code)), backup, chosen);
        } catch (const std::exception& e) {
            MsgBox(
                QStringLiteral("The user notes and fields saved in ") + backup +
                    QStringLiteral(" could not be restored: ") + platform::reasonOf(e) +
                    QStringLiteral(
                        "\r\nThe restore will be tried again the next time this state is selected; notes and "
                        "fields written meanwhile are kept."),
                vbExclamation);
        }
    }

    // An emptied workspace field falls back to INITIAL, as in Form_Load.
    if (WORKSPACE->currentText().isEmpty()) WORKSPACE->setEditText(QStringLiteral("INITIAL"));
    const QString name = WORKSPACE->currentText();
    if (const QString problem = velk::workspaceNameProblem(name); !problem.isEmpty()) {
        MsgBox(problem, vbExclamation, kSelectWorkspace);
        return;
    }
    // A name not in the list needs a Yes before the folder is made; the second button, No, is the
    // default.
    if (!WorkspaceInList()) {
        if (MsgBox(QStringLiteral("Create new workspace called ") + name + QStringLiteral("?"),
                   vbYesNo + vbExclamation + vbDefaultButton2, kSelectWorkspace) != vbYes)
            return;
        if (const QString why = velk::createWorkspaceFolder(folder, name); !why.isEmpty()) {
            MsgBox(kCannotCreate + QStringLiteral("\r\n\r\n") + why);
            return;
        }
    }

    // With no temporary folder, the choice is silently not remembered.
    if (const QString temp = velk::GetTempDir(); !temp.isEmpty()) {
        // The choice stands even when it cannot be remembered: asking again would ask forever.
        QString error;
        if (!velk::writeIni(velk::iniPath(temp), {name, STATE->currentText()}, &error))
            MsgBox(error +
                       QStringLiteral("\r\nThe workspace and state chosen are used now, but the next start "
                                      "will not offer them."),
                   vbExclamation);
    }

    // The data set in use and the flag change only here, after every check has passed.
    dataset::setCurrent(chosen);
    velk::WorkspaceChosen = true;
    accept();
}

void VKWSPACE::DELETE_Click() {
    using namespace ui;
    const QString name = WORKSPACE->currentText();
    if (name.isEmpty()) {
        MsgBox(kCannotRemove);
        return;
    }
    if (!WorkspaceInList()) {
        MsgBox(QStringLiteral("Workspace ") + name + QStringLiteral(" does not exist!"));
        return;
    }
    if (const QString problem = velk::workspaceNameProblem(name); !problem.isEmpty()) {
        MsgBox(problem, vbExclamation, kSelectWorkspace);
        return;
    }
    const QString path = files::joinPath(programFolder(), name);
    QString question = QStringLiteral("Delete workspace ") + name + QStringLiteral("?");
    // Saved searches are detected as *.VKD files directly inside the folder.
    if (velk::hasSavedSearches(path)) question += QStringLiteral("\r\nThere are searches in this workspace!");
    if (MsgBox(question, vbYesNo + vbExclamation + vbDefaultButton2, kSelectWorkspace) != vbYes) return;
    if (const QString why = velk::deleteWorkspaceFolder(path); !why.isEmpty()) {
        MsgBox(kCannotRemove + QStringLiteral("\r\n\r\n") + why);
        return;
    }
    // WorkspaceInList has already confirmed that the name is in the list, so findText returns a
    // valid index here.
    WORKSPACE->removeItem(WORKSPACE->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
    WORKSPACE->setEditText(name); // removing the item leaves the typed text as it was
}

void VKWSPACE::Command1_Click() {
    ui::BusyCursor busy;
    ui::showHelp(files::joinPath(programFolder(), QStringLiteral("VELK.HLP")), ui::kHelpContents);
}

void VKWSPACE::cmdExit_Click() {
    // During start-up there is no main window, so reject() closes the dialog with WorkspaceChosen
    // still false.
    if (MASTER* master = MASTER::instance())
        master->SubExit();
    else
        reject();
}
