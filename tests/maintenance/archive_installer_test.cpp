// The archive installer: what it saves before a state database is replaced, the markers it
// leaves, how it ends, and the archives and situations in which it changes nothing.
#include "user_data_fixture.h"

#include "archive/zip_builder.h"
#include "folder_setup/program_folder.h"
#include "maintenance/archive_installer.h"
#include "maintenance/user_writes.h"
#include "platform/archive/zip_archive.h"
#include "platform/files/folders.h"
#include "platform/locks/database_use.h"
#include "platform/ui/msgbox.h"
#include "support/file_size_limit.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>

using namespace maintenancetest;
using maintenance::InstallEnd;
using testsupport::readFile;
using testsupport::writeFile;
using testsupport::ZipItem;

namespace {

// Exact texts of the message boxes that close a successful install.
const QString kSelectState = QStringLiteral("Upgrade complete.  Select State!");
const QString kRestart = QStringLiteral("Upgrade complete.  Restart VELK to activate changes!");
// The content expected in a RESTxx.DAT marker file: a space, CR and LF.
const QByteArray kMarker = " \r\n";

// The form's side of an install, written down in order.
class Host : public maintenance::InstallHost {
public:
    QStringList log;
    std::function<void()> duringEvents;
    QStringList written; // each entry's end while the archive is written: the archive's bytes done
    void status(const QString& text) override {
        log << text;
        // The flag is set by the exact status Loading New Database and stays set. The earlier
        // Loading New DataBase Parameters differs in case, so it does not count.
        writing = writing || text == QLatin1String("Loading New Database");
    }
    void progress(const archive::Progress& p) override {
        // Only the last progress report of each entry, where entryDone equals entrySize, is kept,
        // as name, total bytes done and total size.
        if (writing && p.entryDone == p.entrySize)
            written << QStringLiteral("%1 %2 of %3").arg(p.name).arg(p.totalDone).arg(p.totalSize);
    }
    bool writing = false;
    void doEvents() override {
        log << QStringLiteral("<events>");
        if (duringEvents) duringEvents();
    }
    void closeListForm() override { log << QStringLiteral("<list closed>"); }
};

// SetUp keeps the PA database as it stands, before any user data, as the delivery. It then writes
// a note and a user field, and makes a settings database VELKI.MDB whose PA row carries kConnect.
// Archives are written into source/.
class Installer : public UserDataTest {
protected:
    void SetUp() override {
        UserDataTest::SetUp();
        delivery = readFile(mainPath); // a new release: loaded, with no user data yet
        setNote(1, "Call back in May");
        setUser(2, {"Key account"});
        state.reset(); // the list form's hold goes before an install
        // The settings database is made with the password taken from the index connect string.
        auto index = dao::Database::create(path("VELKI.MDB"), dao::passwordFromConnect(dataset::indexDbConnect()));
        velk::createIndexDatabase(*index);
        // Only PA's Setup row gets kConnect as pwd, so the installer can open the PA database with
        // these settings.
        index->executeBound(QStringLiteral("UPDATE Setup SET pwd = ? WHERE STATE = 'PA'"), {kConnect});
        ASSERT_TRUE(QDir().mkpath(path("source")));
    }

    QString archive(const QString& name, const QList<ZipItem>& items) {
        const QString p = path("source/" + name);
        testsupport::writeZip(p, items);
        return p;
    }
    maintenance::InstallReport install(const QStringList& archives) {
        return maintenance::installArchives(archives, folder(), host, loading::createStateTables);
    }
    // The bytes of a database made as change leaves it.
    QByteArray made(const QString& password, const std::function<void(dao::Database&)>& change) {
        // The database is made in an inner scope, so it is closed before its bytes are read. The
        // file is removed afterwards so the next call starts fresh.
        const QString p = path("made.MDB");
        {
            auto db = dao::Database::create(p, password);
            change(*db);
        }
        const QByteArray bytes = readFile(p);
        QFile::remove(p);
        return bytes;
    }
    // A data set's database as a release brings it, with every table and no records.
    QByteArray stateDatabase(const QString& st, const std::function<void(dao::Database&)>& change = {}) {
        // The password comes from the program folder's settings for data set st, as an installed
        // database of that set would have.
        return made(dao::passwordFromConnect(dataset::connectFromSetup(folder(), st)), [&](dao::Database& db) {
            loading::createStateTables(db, st);
            if (change) change(db);
        });
    }
    // The note of record i as the backup holds it; "" when there is no backup.
    QString savedNote(int i = 1) {
        // No backup gives an empty string, which lets a test tell missing from empty.
        if (!QFile::exists(backupPath)) return QString();
        auto db = dao::Database::open(backupPath, false, true);
        return db->scalar(QStringLiteral("SELECT NOTES FROM NOTES WHERE FILE = ?"), {fileNo(i)}).toString();
    }
    // Unchanged means three things: the main database has the same bytes, and there is no restore
    // marker and no backup.
    void expectNothingChanged(const QByteArray& databaseBefore) {
        EXPECT_EQ(readFile(mainPath), databaseBefore);
        EXPECT_FALSE(QFile::exists(path("RESTPA.DAT")));
        EXPECT_FALSE(QFile::exists(backupPath));
    }

    QByteArray delivery;
    Host host;
};

ZipItem file(const QByteArray& name, const QByteArray& data) {
    return {name, data};
}

} // namespace

TEST_F(Installer, DatabasesOnlySavesTheNotesFirstReplacesTheDatabaseAndLeavesTheMarker) {
    // A new data set: nothing to save, but a journal from an earlier file of its name.
    writeFile(path("VELKNJ.MDB-journal"), "left by a writer that died");
    // NJ is a new data set here, so the install has nothing of NJ's to save.
    const QByteArray settings = readFile(path("VELKI.MDB")), nj = stateDatabase("NJ");
    testsupport::ScriptedMsgBoxes boxes;
    boxes.expectContaining(" Fields Saved to " + backupPath, ui::vbOK, "Backup Complete").expect(kSelectState, ui::vbOK);
    const auto report = install({archive("VELK1.ZIP", {file("VELKPA.MDB", delivery), file("VELKI.MDB", settings),
                                                       file("VELKNJ.MDB", nj)})});

    EXPECT_EQ(report.end, InstallEnd::DatabasesOnly);
    // The list form closes before PA's notes are saved. Each written entry then gets its own
    // status, n of 3, and a final status of a single space clears the display.
    EXPECT_EQ(host.log, QStringList({"Checking VELK1.ZIP", "<list closed>", "Saving PA User Notes & Fields",
                                     "Loading New DataBase Parameters", "Loading New Database", "<events>",
                                     "VELKPA.MDB 1 of 3", "VELKI.MDB 2 of 3", "VELKNJ.MDB 3 of 3", " "}));
    // totalDone adds up across entries: pa after VELKPA.MDB, pa plus settings (all minus nj) after
    // VELKI.MDB, and all after VELKNJ.MDB.
    const qint64 pa = delivery.size(), all = pa + settings.size() + nj.size();
    EXPECT_EQ(host.written, QStringList({QStringLiteral("VELKPA.MDB %1 of %2").arg(pa).arg(all),
                                         QStringLiteral("VELKI.MDB %1 of %2").arg(all - nj.size()).arg(all),
                                         QStringLiteral("VELKNJ.MDB %1 of %2").arg(all).arg(all)}));
    EXPECT_EQ(savedNote(), "Call back in May");
    EXPECT_EQ(readFile(mainPath), delivery);
    // PA had user data, so a marker is left for it to be restored into the new database.
    EXPECT_EQ(readFile(path("RESTPA.DAT")), kMarker);
    EXPECT_EQ(readFile(path("VELKNJ.MDB")), nj);
    EXPECT_FALSE(QFile::exists(path("VELKNJ.MDB-journal"))) << "it would be rolled back into the new database";
    // NJ had nothing saved, so it gets no marker.
    EXPECT_FALSE(QFile::exists(path("RESTNJ.DAT")));
}

TEST_F(Installer, TheStateDatabaseIsKnownWhateverTheCaseOfItsEntryName) {
    // Each spelling of the entry name must replace the same PA database.
    for (const QByteArray entry : {"velkpa.mdb", "VELKPA.Mdb", "./VELKPA.MDB"}) {
        SCOPED_TRACE(entry.constData());
        testsupport::ScriptedMsgBoxes boxes;
        boxes.expectContaining(" Fields Saved to ", ui::vbOK, "Backup Complete")
            .expect(kSelectState, ui::vbOK);
        EXPECT_EQ(install({archive("VELK1.ZIP", {file(entry, delivery)})}).end, InstallEnd::DatabasesOnly);
        EXPECT_EQ(readFile(mainPath), delivery);
        EXPECT_TRUE(QFile::exists(path("RESTPA.DAT")));
        // Only one file matches VELKPA.MDB in any case, and it keeps its upper-case name, so a
        // lower-case entry does not create a second file.
        EXPECT_EQ(files().filter(QRegularExpression("^VELKPA\\.MDB$", QRegularExpression::CaseInsensitiveOption)),
                  QStringList({"VELKPA.MDB"}));
        // The marker and backup are removed, so the next spelling starts as if no install had run.
        QFile::remove(path("RESTPA.DAT"));
        QFile::remove(backupPath);
    }
}

TEST_F(Installer, AProgramFileInAnyArchiveEndsTheProgram) {
    testsupport::ScriptedMsgBoxes boxes;
    boxes.expectContaining(" Fields Saved to ", ui::vbOK, "Backup Complete").expect(kRestart, ui::vbOK);
    // The program file is in the first archive and the database in the second, yet both archives
    // go in and the program must restart.
    const auto report = install({archive("VELK1.ZIP", {file("VELK", "new program")}),
                                 archive("VELK2.ZIP", {file("VELKPA.MDB", delivery)})});
    EXPECT_EQ(report.end, InstallEnd::Restart);
    EXPECT_EQ(report.installed, QStringList({"VELK1.ZIP", "VELK2.ZIP"}));
    EXPECT_EQ(readFile(path("VELK")), "new program");
    // The restart still leaves PA's marker for the restore.
    EXPECT_EQ(readFile(path("RESTPA.DAT")), kMarker);
}

// In each case a valid first archive is followed by a bad second one, and the refusal must keep
// both out.
TEST_F(Installer, ADamagedOrUnsafeArchiveIsNamedBeforeAnythingHappens) {
    QByteArray damaged = readFile(archive("GOOD.ZIP", {{"VELKPA.MDB", QByteArray(5000, 'x'), 0, true}}));
    // One byte 2,500 into the run of 5,000 x's is changed, so the entry's data no longer matches
    // what the archive records for it.
    damaged[damaged.indexOf("xxxx") + 2500] = 'y'; // inside the stored data
    const QString indexPassword = dao::passwordFromConnect(dataset::indexDbConnect());
    // By default this builds settings bytes whose Setup table lacks the row for st. A different
    // statement can be passed to change that row instead.
    const auto settingsWithout = [&](const char* st,
                                     const char* change = "DELETE FROM Setup WHERE STATE = ?") {
        return made(indexPassword, [&](dao::Database& db) {
            velk::createIndexDatabase(db);
            db.executeBound(change, {st});
        });
    };
    QByteArray brokenPage = delivery;
    brokenPage[brokenPage.size() - 4096] = char(0x77); // the type of its last page
    // Each case names the one message text it must cause.
    const struct {
        const char* what;
        QList<ZipItem> items; // empty: the damaged bytes instead
        QByteArray bytes;
        const char* named;
    } cases[] = {
        {"not an archive", {}, "PK but not a zip", "is not a zip archive"},
        {"damaged data", {}, damaged, "is damaged"},
        {"a name leaving the folder", {file("../VELKPA.MDB", "x")}, {}, "leaves the folder"},
        {"an absolute name", {file("/etc/VELKPA.MDB", "x")}, {}, "is an absolute path"},
        {"a link", {testsupport::linkItem("VELKI.MDB", "/etc/passwd")}, {}, "is a symbolic link"},
        {"the user's backup", {file("backupPA.mdb", "x")}, {}, "\"backupPA.mdb\" of the archive"},
        {"a restore marker", {file("./RESTNJ.DAT", "x")}, {}, "it would replace the user's own file"},
        {"a lock file of the notes", {file("VELKPA.LDB", "x")}, {}, "keep for themselves"},
        // Played into the new database at its next open: "database disk image is malformed".
        {"a journal",
         {file("VELKPA.MDB", "x"), file("velkpa.mdb-JOURNAL", "x")},
         {},
         "is a database journal"},
        {"a write-ahead log", {file("VELKNJ.MDB-wal", "x")}, {}, "is a database journal"},
        {"the remembered workspace", {file("velk.ini", "x")}, {}, "it would replace the user's own file"},
        {"the downloader's signal", {file("DONE.TXT", "OK\n")}, {}, "keep for themselves"},
        {"a file in the making", {file(".VELKPA.MDB.Ab12Cd", "x")}, {}, "that VELK is still writing"},
        {"a saved search", {file("INITIAL/SEARCH1.VKD", "x")}, {}, "the user's workspaces"},
        {"a 300-character name",
         {file("VELKPA.MDB", "x"), file(QByteArray(300, 'N'), "x")},
         {},
         "longer than"},
        {"a name twice",
         {file("VELKPA.MDB", "x"), file("velkpa.mdb", "y")},
         {},
         "before it has the same name"},
        {"a zip bomb",
         {file("VELKPA.MDB", "x"), file("FILL", QByteArray(65 << 20, 0))},
         {},
         "times their size"},
        {"an empty archive", {}, QByteArray("PK\5\6", 4) + QByteArray(18, 0), "is empty: it holds no files"},
        // Databases that are not what their names say.
        {"garbage for a state database",
         {file("VELKPA.MDB", QByteArray(2048, 'g'))},
         {},
         "/source/VELK2.ZIP is refused: it cannot be opened as the PA database: the file is not a VELK database."},
        {"another data set's database", {file("velkpa.mdb", stateDatabase("NJ"))}, {}, "Not a valid password"},
        {"a stranger's database",
         {file("REPORT.MDB", made({},
                                  [](dao::Database& db) {
                                      // Without the _velk_meta table and with an unrelated table,
                                      // the file is a valid database that is not a VELK one.
                                      db.executeBound("DROP TABLE _velk_meta", {});
                                      db.executeBound("CREATE TABLE budget (item TEXT)", {});
                                  }))},
         {},
         "cannot be opened as the report database: the file is not a VELK database"},
        {"a state database without a table",
         {file("VELKPA.MDB", stateDatabase("PA", [](dao::Database& db) { db.executeBound("DROP TABLE CLASS", {}); }))},
         {},
         "it is not the PA database as VELK reads it: it has no table CLASS"},
        {"a damaged state database", {file("VELKPA.MDB", brokenPage)}, {}, "damaged"},
        {"a state database keeping a user field as numbers", // a phone of 0123 kept as 123
         {file("VELKPA.MDB", stateDatabase("PA", [](dao::Database& db) {
              // The column is dropped and added again with NUMERIC type, so it keeps numbers
              // instead of text.
              db.executeBound("ALTER TABLE PRIME DROP COLUMN UserPhone", {});
              db.executeBound("ALTER TABLE PRIME ADD COLUMN UserPhone NUMERIC", {});
          }))},
         {},
         "its table PRIME keeps the values of its column UserPhone as NUMERIC, not as TEXT"},
        {"a state database with a trigger",
         {file("VELKPA.MDB", stateDatabase("PA", [](dao::Database& db) {
              // A trigger that would blank every note on an update.
              db.executeBound("CREATE TRIGGER wipe AFTER UPDATE ON NOTES BEGIN UPDATE NOTES SET NOTES = ' '; END",
                              {});
          }))},
         {},
         "it is not the PA database as an update delivers it: it holds the trigger wipe"},
        {"a state database whose restore has settled",
         {file("VELKPA.MDB", stateDatabase("PA", [](dao::Database& db) { maintenance::settleUserWrites(db); }))},
         {},
         "it holds the notes and fields written into a database in use since an update"},
        {"settings without the data set",
         {file("VELKPA.MDB", delivery), file("VELKI.MDB", settingsWithout("PA"))},
         {},
         "it will stand beside gives no connect string for it: its table Setup has no row for PA"},
        // PA, brought by the first archive, could not be opened after the install.
        {"settings that do not open a database beside them",
         {file("VELKI.MDB", settingsWithout("PA", "UPDATE Setup SET pwd = ';PWD=new' WHERE STATE = ?"))},
         {},
         "/source/VELK2.ZIP is refused: the PA database that would stand beside it does not open with it (its "
         "password differs)"},
        {"settings without Setup",
         {file("VELKI.MDB", made(indexPassword, [](dao::Database&) {}))},
         {},
         "it is not the settings database as VELK reads it: the file has no table Setup"},
    };
    // A saved search is put in place, so the case with INITIAL/SEARCH1.VKD has a user file to
    // protect.
    QDir().mkpath(path("INITIAL"));
    writeFile(path("INITIAL/SEARCH1.VKD"), "the user's search");
    const QStringList filesBefore = files();
    const QByteArray before = readFile(mainPath);
    // The first archive is good and holds both a database and a program, so only the second can
    // cause the refusal.
    const QString first = archive("VELK1.ZIP", {file("VELKPA.MDB", delivery), file("VELK", "program")});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString second = path("source/VELK2.ZIP");
        // With no items, the case's bytes are written as the archive file as they are.
        if (c.items.isEmpty())
            writeFile(second, c.bytes);
        else
            second = archive("VELK2.ZIP", c.items);
        testsupport::ScriptedMsgBoxes boxes;
        boxes.expectContaining(c.named, ui::vbOK);
        host.log.clear();
        const auto report = install({first, second});
        // Exactly one box, naming the fault and ending with Nothing was installed.
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_TRUE(boxes.shown()[0].text.endsWith("\r\n\r\nNothing was installed."));
        EXPECT_EQ(report.end, InstallEnd::NothingChanged);
        // The refusal comes before the list form is closed, so the install never began.
        EXPECT_FALSE(host.log.contains("<list closed>"));
        expectNothingChanged(before);
        EXPECT_EQ(files(), filesBefore);
        EXPECT_EQ(readFile(path("INITIAL/SEARCH1.VKD")), "the user's search");
    }
}

TEST_F(Installer, AnUpdateNeedingMoreThanTheFreeSpaceChangesNothing) {
    // Free space equal to one delivery is less than the two archives need, and the message names
    // both.
    files::setFreeSpaceOverride(delivery.size());
    const QByteArray before = readFile(mainPath);
    testsupport::ScriptedMsgBoxes boxes;
    boxes.expectContaining("Installing VELK1.ZIP, VELK2.ZIP needs ", ui::vbOK);
    const auto report = install({archive("VELK1.ZIP", {file("VELKPA.MDB", delivery)}),
                                 archive("VELK2.ZIP", {file("VELK", "program")})});
    files::setFreeSpaceOverride(-1);
    EXPECT_EQ(report.end, InstallEnd::NothingChanged);
    expectNothingChanged(before);
    EXPECT_FALSE(QFile::exists(path("VELK")));

    // The disk's only room is held by what a killed install left in the making for VELKPA.MDB.
    const QString leftover = path(".VELKPA.MDB.velk-Ab12Cd");
    // A large file, an hour old, stands for what a killed install left behind.
    QFile f(leftover);
    ASSERT_TRUE(
        f.open(QIODevice::WriteOnly) && f.resize(qint64(1) << 30) && // sparse
        f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    f.close();
    // Free space is reported as 1 GiB less the leftover's length, so with the leftover at 1 GiB
    // none is free. The install can fit only once the leftover is gone, and the test then checks
    // that it is.
    files::setFreeSpaceOverride(
        [&](const QString&) { return (qint64(1) << 30) - files::fileLength(leftover); });
    boxes.expectContaining(" Fields Saved to ", ui::vbOK, "Backup Complete").expect(kSelectState, ui::vbOK);
    EXPECT_EQ(install({archive("VELK1.ZIP", {file("VELKPA.MDB", delivery)})}).end, InstallEnd::DatabasesOnly);
    files::setFreeSpaceOverride(-1);
    EXPECT_EQ(readFile(mainPath), delivery);
    EXPECT_FALSE(QFile::exists(leftover));
}

TEST_F(Installer, AFailedBackupLeavesItsArchiveOutAndTheOthersGoIn) {
    // The archive's settings open its database; the program folder's do not open the one in use.
    const QByteArray settings = readFile(path("VELKI.MDB"));
    auto index = dao::Database::open(path("VELKI.MDB"), false, false, dataset::indexDbConnect());
    // The folder's own settings now hold a wrong password for PA, so the PA database in use cannot
    // be opened for its backup.
    index->executeBound(QStringLiteral("UPDATE Setup SET pwd = ';PWD=wrong' WHERE STATE = 'PA'"), {});
    // The settings database is released before the install opens it.
    index.reset();
    const QByteArray before = readFile(mainPath);
    testsupport::ScriptedMsgBoxes boxes;
    boxes.expectContaining("The PA user notes and fields could not be saved, so VELK1.ZIP was not installed "
                           "and VELKPA.MDB was not replaced.",
                           ui::vbOK)
        .expect("Upgrade complete except for VELK1.ZIP.  Restart VELK to activate changes!", ui::vbOK);
    const auto report = install({archive("VELK1.ZIP", {file("VELKPA.MDB", delivery), file("VELKI.MDB", settings)}),
                                 archive("VELK2.ZIP", {file("README.TXT", "read me")})});
    // Only the archive whose backup failed stays out. The other archive is installed, and the
    // program must restart.
    EXPECT_EQ(report.notInstalled, QStringList({"VELK1.ZIP"}));
    EXPECT_EQ(report.end, InstallEnd::Restart);
    expectNothingChanged(before);
    EXPECT_EQ(readFile(path("README.TXT")), "read me");
}

TEST_F(Installer, AWaitingBackupKeepsItsDataBesideWhatWasTypedSince) {
    const struct {
        const char* what;
        bool markerBefore;
        // Three cases: a marker from an earlier install, the same with a failed restore, and PA's
        // database in two archives.
        bool restoreFailed; // the waiting backup has no table USER, so its restore failed
        int archives;
    } cases[] = {{"a marker left by an earlier install", true, false, 1},
                 {"a restore that failed, then a note typed", true, true, 1},
                 {"the database in two archives", false, false, 2}};
    const QByteArray original = readFile(mainPath);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts over from the original PA database, with no marker and no backup.
        writeFile(mainPath, original);
        QFile::remove(path("RESTPA.DAT"));
        QFile::remove(backupPath);
        testsupport::ScriptedMsgBoxes boxes;
        if (c.markerBefore) {
            // The backup is made now, as an earlier install would have made it.
            maintenance::backupUserData(mainPath, backupPath, kConnect);
            if (c.restoreFailed) dao::Database::open(backupPath)->execute("DROP TABLE USER");
            writeFile(path("RESTPA.DAT"), kMarker);
            // The earlier install's delivery, not restored yet, and a note typed there since.
            writeFile(mainPath, delivery);
            // The delivery now stands where PA's database was. It is reopened and a note is added
            // to record 3, then the hold is released before the install.
            reopen();
            setNote(3, "Typed after the update");
            state.reset();
        }
        // A failed restore means the waiting backup could not take the new data, so the message
        // says it was kept aside instead of saving fields.
        boxes.expectContaining(c.restoreFailed ? "so it was kept as" : " Fields Saved to ", ui::vbOK,
                               "Backup Complete");
        // With PA in two archives there are two saves, one for each archive.
        if (c.archives == 2) boxes.expectContaining(" Fields Saved to ", ui::vbOK, "Backup Complete");
        boxes.expect(kSelectState, ui::vbOK);
        QStringList archives;
        for (int i = 1; i <= c.archives; ++i)
            archives << archive(QStringLiteral("VELK%1.ZIP").arg(i), {file("VELKPA.MDB", delivery)});
        install(archives);
        // After a failed restore, note 1 in the backup reads as a single space. Otherwise it still
        // holds the original note.
        EXPECT_EQ(savedNote(), c.restoreFailed ? " " : "Call back in May");
        if (c.markerBefore) {
            EXPECT_EQ(savedNote(3), "Typed after the update");
        }
        EXPECT_EQ(readFile(path("RESTPA.DAT")), kMarker);
        EXPECT_EQ(readFile(mainPath), delivery);
    }
}

TEST_F(Installer, ALockFileRemovedWhileItRunsLeavesTheDatabaseInPlaceAndNoNewMarker) {
    // Another copy could have opened the database in a new lock file meanwhile.
    host.duringEvents = [&] { QFile::remove(path("VELKPA.LDB")); };
    const QByteArray before = readFile(mainPath);
    // The run is repeated with and without a marker already waiting, and whether a marker exists
    // afterwards must not change.
    for (const bool waiting : {false, true}) {
        if (waiting) writeFile(path("RESTPA.DAT"), kMarker); // for the database as it is now
        testsupport::ScriptedMsgBoxes boxes;
        boxes.expectContaining(" Fields Saved to ", ui::vbOK, "Backup Complete")
            .expectContaining("VELKPA.LDB was removed or replaced while the update ran", ui::vbOK);
        const auto report = install({archive("VELK1.ZIP", {file("VELKPA.MDB", delivery)})});
        EXPECT_EQ(report.notInstalled, QStringList({"VELK1.ZIP"}));
        EXPECT_EQ(readFile(mainPath), before);
        EXPECT_EQ(QFile::exists(path("RESTPA.DAT")), waiting);
    }
}

TEST_F(Installer, ADatabaseAnotherCopyHasOpenIsNotReplaced) {
    // Another DatabaseUse holding PA in Working mode stands for a second copy that has PA open.
    locks::DatabaseUse otherCopy;
    ASSERT_EQ(otherCopy.take(mainPath, locks::DatabaseUse::Mode::Working), locks::DatabaseUse::Result::Taken);
    const QByteArray before = readFile(mainPath);
    testsupport::ScriptedMsgBoxes boxes;
    boxes.expect("The update was not installed.\r\n\r\nAnother copy of VELK is using the data of PA.  Close VELK "
                 "there and try again.",
                 ui::vbOK, "VELK");
    // The program file is in the same archive, and it must stay out too.
    const auto report = install({archive("VELK1.ZIP", {file("VELKPA.MDB", delivery), file("VELK", "program")})});
    EXPECT_EQ(report.end, InstallEnd::NothingChanged);
    expectNothingChanged(before);
    EXPECT_FALSE(QFile::exists(path("VELK")));
}

TEST_F(Installer, AnExtractionThatBreaksOffMarksTheDatabasesAlreadyReplacedAndEndsTheProgram) {
    // BIG.DAT is four deliveries long, so it cannot be written under a limit of two.
    const QString p = archive("VELK1.ZIP", {file("VELKPA.MDB", delivery),
                                            file("BIG.DAT", QByteArray(4 * delivery.size(), 'b'))});
    testsupport::ScriptedMsgBoxes boxes;
    boxes.expectContaining(" Fields Saved to ", ui::vbOK, "Backup Complete")
        .expectContaining("The update was not installed completely.", ui::vbOK);
    maintenance::InstallReport report;
    {
        // The file-size limit lasts for this install only.
        testsupport::FileSizeLimit limit(2 * delivery.size());
        report = install({p});
    }
    EXPECT_EQ(report.end, InstallEnd::Restart);
    // PA was already replaced before the write broke off.
    EXPECT_EQ(readFile(mainPath), delivery);
    EXPECT_EQ(readFile(path("RESTPA.DAT")), kMarker) << "the saved notes must come back into it";
    // The entry that broke off leaves no file behind.
    EXPECT_FALSE(QFile::exists(path("BIG.DAT")));
}

TEST_F(Installer, AnExtractionThatFailsLeavesTheMarkerWaitingAndTheOldJournalInPlace) {
    writeFile(path("VELKNJ.MDB-journal"), "the old NJ database's rollback");
    // A note four deliveries long makes NJ larger than the limit set during the install.
    const QByteArray big = stateDatabase("NJ", [&](dao::Database& db) {
        db.executeBound("INSERT INTO NOTES (FILE, SEQUENCE, NOTES) VALUES ('1', '01', ?)",
                        {QString(4 * delivery.size(), 'b')});
    });
    // NJ comes first, so its write fails before PA's database is touched.
    const QString p = archive("VELK1.ZIP", {file("VELKNJ.MDB", big), file("VELKPA.MDB", delivery)});
    const QByteArray before = readFile(mainPath);
    testsupport::ScriptedMsgBoxes boxes;
    boxes.expectContaining(" Fields Saved to ", ui::vbOK, "Backup Complete")
        .expectContaining("The update was not installed completely.", ui::vbOK);
    std::optional<testsupport::FileSizeLimit> limit; // once the archive is checked, as it is written
    // Setting the limit inside doEvents lets the archive pass its check before writes start
    // failing.
    host.duringEvents = [&] { limit.emplace(2 * delivery.size()); };
    EXPECT_EQ(install({p}).end, InstallEnd::Restart);
    limit.reset();
    // PA keeps its old bytes, yet its marker was written.
    EXPECT_EQ(readFile(mainPath), before);
    EXPECT_EQ(readFile(path("RESTPA.DAT")), kMarker) << "written before any database was touched";
    // The old journal stays, since the NJ database it belongs to was not replaced.
    EXPECT_EQ(readFile(path("VELKNJ.MDB-journal")), "the old NJ database's rollback");
}

// CRC-32 as a zip archive records it, and four bytes that, put after data, give the whole the CRC wanted.
struct Crc32 {
    quint32 table[256];
    // Entry k is the register left after k alone is shifted through eight reflected bit steps.
    Crc32() {
        for (quint32 k = 0; k < 256; ++k) {
            quint32 c = k;
            for (int bit = 0; bit < 8; ++bit)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[k] = c;
        }
    }
    quint32 of(const QByteArray& data) const {
        // The register starts with all bits set and is inverted at the end, as a zip archive
        // computes it.
        quint32 c = ~0u;
        for (const char b : data)
            c = table[(c ^ quint8(b)) & 0xff] ^ (c >> 8);
        return ~c;
    }
    QByteArray forcing(const QByteArray& data, quint32 wanted) const {
        // Four zero bytes taken back from the register wanted leave the register that the four
        // bytes must make of the one data leaves.
        quint32 reg = ~wanted;
        for (int step = 0; step < 4; ++step) {
            quint32 k = 0;
            // One step ends by xoring table[idx] with c >> 8, whose top byte is zero. The new
            // register's top byte therefore comes only from table[idx], and the loop finds the k
            // whose entry has that top byte.
            while (table[k] >> 24 != reg >> 24)
                ++k;
            // Xoring the entry back and shifting left restores the upper 24 bits of the register
            // before the step. Its low byte is k, because the byte fed in was zero.
            reg = ((reg ^ table[k]) << 8) | k;
        }
        // The CRC step is linear, so xoring in the register that data leaves turns four zero bytes
        // into the four bytes that lead from data's register to the one wanted.
        reg ^= ~of(data);
        return QByteArray(reinterpret_cast<const char*>(&reg), 4);
    }
};

TEST_F(Installer, ADatabaseChangedInItsArchiveAfterTheCheckIsNotWritten) {
    // The entry's data appears in the zip exactly as the delivery's bytes, so it can be found and
    // overwritten in place.
    const QString p = archive("VELK1.ZIP", {{"VELKPA.MDB", delivery, 0, true}});
    // Rewritten in place once checked, of the same size and checksum: garbage for the PA database.
    host.duringEvents = [&] {
        const Crc32 crc;
        // Garbage four bytes short, followed by the four forcing bytes, has the delivery's length
        // and CRC.
        QByteArray garbage(delivery.size() - 4, 'g');
        garbage += crc.forcing(garbage, crc.of(delivery));
        QFile zip(p);
        ASSERT_TRUE(zip.open(QIODevice::ReadWrite));
        // The write starts where the delivery's bytes sit inside the zip file.
        zip.seek(readFile(p).indexOf(delivery));
        zip.write(garbage);
    };
    const QByteArray before = readFile(mainPath);
    testsupport::ScriptedMsgBoxes boxes;
    boxes.expectContaining(" Fields Saved to ", ui::vbOK, "Backup Complete")
        .expectContaining("VELK1.ZIP is refused: it changed after it was checked", ui::vbOK);
    // Only this archive is refused. Its PA save already ran, so the install still ends in a
    // restart.
    EXPECT_EQ(install({p}).end, InstallEnd::Restart);
    EXPECT_EQ(readFile(mainPath), before);
}

TEST(UpdateArchives, VelkZipFilesOfAnyCaseInNameOrderAtMost21) {
    QTemporaryDir dir;
    // XVELK.ZIP, the .part file, the dot-named file and the directory VELK5.ZIP are all left out.
    for (const char* name : {"VELK2.ZIP", "velk1.zip", "VELK.ZIP", "XVELK.ZIP", "VELK3.ZIP.part", ".VELK4.ZIP"})
        writeFile(dir.filePath(name), "x");
    QDir(dir.path()).mkdir("VELK5.ZIP");
    // Case is ignored and order is by text: '.' sorts before the digits, so VELK.ZIP comes before
    // velk1.zip, which comes before VELK2.ZIP.
    EXPECT_EQ(maintenance::findUpdateArchives(dir.path()), QStringList({"VELK.ZIP", "velk1.zip", "VELK2.ZIP"}));
    for (int i = 10; i < 40; ++i)
        writeFile(dir.filePath(QStringLiteral("VELK%1.ZIP").arg(i)), "x");
    const QStringList many = maintenance::findUpdateArchives(dir.path());
    // With VELK10 to VELK39 added, text order gives VELK.ZIP, velk1.zip, VELK10 to VELK19,
    // VELK2.ZIP and VELK20 to VELK27, which makes 21 and ends at VELK27.ZIP.
    EXPECT_EQ(many.size(), 21);
    EXPECT_EQ(many.last(), "VELK27.ZIP");
}

TEST(UpdateArchives, EntryRoles) {
    const struct {
        const char* name;
        bool database;
        const char* state;
        bool settings;
    } cases[] = {
        {"VELKNJ.MDB", true, "NJ", false}, {"velkny.mdb", true, "NY", false}, {"VELKDM.Mdb", true, "DM", false},
        {"VELKPM.mDB", false, "PM", false}, {"VELKI.MDB", true, "", true}, {"BACKUPPA.MDB", true, "", false},
        {"sub/VELKPA.MDB", true, "", false}, {"VELKXX.MDB", true, "", false}, {"VELK.EXE", false, "", false},
        {"REPORTS/", false, "", false},
    };
    // Each name's role must match the table: whether it is a database, which data set it belongs
    // to, and whether it is the settings database.
    for (const auto& c : cases) {
        const maintenance::EntryRole role = maintenance::entryRole(c.name);
        EXPECT_EQ(role.database, c.database) << c.name;
        EXPECT_EQ(role.stateCode.toStdString(), c.state) << c.name;
        EXPECT_EQ(role.settings, c.settings) << c.name;
    }
    // The index passed is zero-based, so 1 shows as entry 2 of 3.
    EXPECT_EQ(maintenance::entryStatus("VELKPA.MDB", 1, 3), "VELKPA.MDB 2 of 3");
    EXPECT_EQ(maintenance::archivesNotFoundMessage("/home/pat"),
              "The VELK*.ZIP file was not found in the directory (/home/pat)  Please select the correct path and "
              "try again.");
}
