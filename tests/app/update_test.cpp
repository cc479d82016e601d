// The update form in the running program: a databases-only install goes back to the workspace
// dialog and the next choice of the data set restores its notes; a program update ends the
// program; the list's database is claimed while it is open.
#include "commands_fixture.h"

#include "archive/zip_builder.h"
#include "maintenance/update_form.h"
#include "platform/locks/database_use.h"
#include "platform/ui/folder_list.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <cstdio>

using testsupport::ModalScript;
using testsupport::ScriptedMsgBoxes;

namespace {

// The title of the box that asks before the database is replaced.
const QString kUpdate = QStringLiteral("Update Database?");

// SetUp leaves a PA database holding one note. The delivered copy of that database has the blank
// note, while the live copy holds "Call back in May", so a later restore shows up as a changed
// note.
class Update : public CommandsTest {
protected:
    void SetUp() override {
        CommandsTest::SetUp();
        seed("PA", {"ACME STEEL"});
        db()->executeBound(QStringLiteral("INSERT INTO NOTES (FILE, SEQUENCE, NOTES) VALUES ('F1', '01', ' ')"), {});
        // The snapshot is taken after the blank note is inserted but before it is changed, so the
        // published database carries ' ' and not the user's text.
        delivery = readFile(programFile("VELKPA.MDB")); // the release as it comes: a blank note
        db()->executeBound(QStringLiteral("UPDATE NOTES SET NOTES = 'Call back in May'"), {});
        QDir().mkpath(path("source"));
    }
    // Opens a new handle on each call, so every read sees the file now on disk, even after an
    // update has replaced it.
    std::unique_ptr<dao::Database> db() {
        return dao::Database::open(programFile("VELKPA.MDB"), false, false, dataset::defaultConnect("PA"));
    }
    QString note() { return db()->scalar(QStringLiteral("SELECT NOTES FROM NOTES WHERE FILE = 'F1'")).toString(); }
    // The update form reads the archive from the source folder that SetUp creates.
    void publish(const QList<testsupport::ZipItem>& items) { testsupport::writeZip(path("source/VELK1.ZIP"), items); }
    // Drives the update form: the source folder, then OK.
    std::function<int(VKUPGRD&)> installFromSource() {
        // Points the form's folder list at the source folder, then presses Command1, the form's
        // OK.
        return [this](VKUPGRD& d) {
            d.Dir1->setPath(path("source"));
            return testsupport::press(d, d.Command1);
        };
    }

    QByteArray delivery;
};

} // namespace

// Start-up closes the first workspace dialog and opens the update form. After the install, the
// workspace dialog comes back; choosing PA there runs the restore, which brings the note back from
// BACKUPPA.MDB and removes the RESTPA.DAT marker.
TEST_F(Update, DatabasesOnlyGoesBackToTheWorkspaceDialogAndTheNextChoiceRestoresTheNotes) {
    publish({{"VELKPA.MDB", delivery}});
    ScriptedMsgBoxes boxes;
    boxes.expect(kUpdate, ui::vbYes)
        .expect("1 User Notes and 0 Fields Saved to " + programFile("BACKUPPA.MDB"), ui::vbOK, "Backup Complete")
        .expect("Upgrade complete.  Select State!", ui::vbOK)
        .expect("1 User Notes and 0 Fields Restored From " + programFile("BACKUPPA.MDB"), ui::vbOK,
                "Restore Complete");
    ModalScript modals;
    // The first workspace dialog is closed without a choice; the update form comes next in the
    // script.
    modals.expect<VKWSPACE>(closeDialog).expect<VKUPGRD>(installFromSource());
    modals.expect<VKWSPACE>([this](VKWSPACE& d) {
        // Before the choice, the marker holds one blank line and the replaced database still has
        // the delivered blank note; both are needed to prove that the choice itself restores the
        // note.
        EXPECT_EQ(readFile(programFile("RESTPA.DAT")), " \r\n");
        EXPECT_EQ(note(), " ") << "the new database has come without the note";
        return chooseInDialog(d, "INITIAL", "PA");
    });

    ASSERT_EQ(startFromSplash(), StartOutcome::Running);
    EXPECT_EQ(note(), "Call back in May");
    EXPECT_FALSE(QFile::exists(programFile("RESTPA.DAT")));
    EXPECT_NE(list(), nullptr);
}

TEST_F(Update, AProgramUpdateFromTheMenuEndsTheProgram) {
    MASTER* master = start();
    // Because the archive carries a "velk" entry besides the database, this counts as a program
    // update: the message asks for a restart and the program ends instead of returning to the
    // workspace dialog.
    publish({{"VELKPA.MDB", delivery}, {"velk", "new program"}});
    ScriptedMsgBoxes boxes;
    boxes.expectContaining(" Fields Saved to ", ui::vbOK, "Backup Complete")
        .expect("Upgrade complete.  Restart VELK to activate changes!", ui::vbOK);
    ModalScript modals;
    modals.expect<VKUPGRD>(installFromSource());
    master->mnuUpdate->trigger();
    EXPECT_TRUE(master->programEnded());
    EXPECT_FALSE(master->isVisible());
    EXPECT_EQ(readFile(programFile("velk")), "new program");
    // The backup is made, but the restore is left to the next start through the marker.
    EXPECT_EQ(readFile(programFile("RESTPA.DAT")), " \r\n") << "the next start restores the notes";
}

// A second DatabaseUse stands in for another copy of VELK trying to replace the database. It stays
// Busy while the list is open, even after the lock file is deleted and the claim is renewed, and
// it gets Taken only after the list is unloaded.
TEST_F(Update, TheListsDatabaseIsClaimedWhileOpenAndNotOpenedWhileAnUpdateReplacesIt) {
    MASTER* master = start();
    locks::DatabaseUse otherCopy;
    EXPECT_EQ(otherCopy.take(programFile("VELKPA.MDB"), locks::DatabaseUse::Mode::Replacing),
              locks::DatabaseUse::Result::Busy);
    QFile::remove(programFile("VELKPA.LDB")); // the claim is taken again in the lock file made anew
    // Takes the claim again in the lock file that was just deleted, which is why the second take
    // is still Busy.
    master->keepDatabaseClaim();
    EXPECT_EQ(otherCopy.take(programFile("VELKPA.MDB"), locks::DatabaseUse::Mode::Replacing),
              locks::DatabaseUse::Result::Busy);
    master->unloadListForm();
    ASSERT_EQ(otherCopy.take(programFile("VELKPA.MDB"), locks::DatabaseUse::Mode::Replacing),
              locks::DatabaseUse::Result::Taken);

    ScriptedMsgBoxes boxes;
    boxes.expectContaining("an update in another copy of VELK is replacing it", ui::vbOK);
    ModalScript modals;
    // The first choice of PA fails while the other copy holds the database, and the dialog is
    // shown again. Releasing before the second choice lets the list open.
    modals.expect<VKWSPACE>(choose("INITIAL", "PA")).expect<VKWSPACE>([&](VKWSPACE& d) {
        otherCopy.release();
        return chooseInDialog(d, "INITIAL", "PA");
    });
    master->mnuNewState->trigger();
    EXPECT_NE(list(), nullptr);
}

// Each case opens the list, then lets another copy take the database for replacing, either still
// working or already finished by renaming a new file over it. One message is shown, the note save
// fails with the same text, and the database on disk keeps its blank note.
TEST_F(Update, ADatabaseAnotherCopyReplacesUnderTheListIsToldOnceAndNothingIsWrittenThere) {
    const struct {
        const char* what;
        bool replaced; // the other copy's update has put the new file in place and ended
        const char* told;
    } cases[] = {{"the update is replacing it", false, "is now replacing that database"},
                 {"the update replaced it within a second", true, "was replaced while this copy of VELK had it open"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the delivered database with its blank note, so that the final
        // check shows no write.
        writeFile(programFile("VELKPA.MDB"), delivery);
        MASTER* master = start();
        QPlainTextEdit box;
        // Loading the note here makes the later SETNOTES a save of an already open note.
        ASSERT_TRUE(list()->GETNOTES("F1", "01", &box));
        // The lock file goes (by hand, or a cleaner), so the other copy's update finds the database free.
        QFile::remove(programFile("VELKPA.LDB"));
        locks::DatabaseUse otherCopy;
        ASSERT_EQ(otherCopy.take(programFile("VELKPA.MDB"), locks::DatabaseUse::Mode::Replacing),
                  locks::DatabaseUse::Result::Taken);
        if (c.replaced) {
            // The rename puts a new file under the name the list has open, as an update's final
            // step would.
            writeFile(programFile("NEW.MDB"), delivery);
            ASSERT_EQ(std::rename(programFile("NEW.MDB").toLocal8Bit().constData(),
                                  programFile("VELKPA.MDB").toLocal8Bit().constData()),
                      0);
            otherCopy.release();
        }
        ScriptedMsgBoxes boxes;
        boxes.expectContaining(c.told, ui::vbOK);
        master->keepDatabaseClaim();
        // Only one message is scripted, so a second box from the repeated check would fail the
        // test.
        master->keepDatabaseClaim(); // said once
        box.setPlainText("Typed while it was replaced");
        try {
            list()->SETNOTES(&box);
            ADD_FAILURE() << "the note was saved";
        } catch (const dao::DaoError& e) {
            EXPECT_TRUE(e.message().contains(c.told)) << e.message().toStdString();
        }
        otherCopy.release();
        EXPECT_EQ(note(), " ");
        // Ends the program so that the next case's start() begins afresh.
        master->endProgram(0);
    }
}

// Ribbon button 7 opens the update form; Command2 cancels it. Nothing is installed, the same list
// form stays, and the program keeps running.
TEST_F(Update, CancelLeavesTheListAsItWas) {
    MASTER* master = start();
    VKLIST* before = list();
    ScriptedMsgBoxes none;
    ModalScript modals;
    modals.expect<VKUPGRD>([](VKUPGRD& d) { return testsupport::press(d, d.Command2); });
    master->SSRibbon1[7]->click();
    EXPECT_FALSE(velk::UpgradeDone);
    EXPECT_EQ(list(), before);
    EXPECT_FALSE(master->programEnded());
}
