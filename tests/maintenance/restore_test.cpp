// Restore and merge: a backup survives a release load and a replaced database; the notes pass
// replaces or appends; backed-up rows without a record; address overrides; the note another copy
// is editing; counts; and failures that leave both databases as they were.
#include "support/scripted_msgbox.h"
#include "support/temp_dir.h"
#include "user_data_fixture.h"

#include "maintenance/user_writes.h"
#include "platform/locks/database_use.h"
#include "platform/locks/row_lock.h"
#include "platform/ui/cursor.h"
#include "platform/ui/msgbox.h"
#include "results/notes_store.h"

using namespace maintenancetest;
using maintenance::NotesPass;

namespace {

// Adds nothing to the shared user-data fixture; each test below starts from the data set that
// fixture loads.
class Restore : public UserDataTest {};

TEST_F(Restore, BringsBackWhatAReleaseAndANewDatabaseTookAway) {
    setNote(1, "Called in May\r\nWants a quote");
    // A User1 of "!&" makes User2 and User3 an address override: after the restore "Erie PA
    // 16501-1234" is split into CITY Erie, ST PA, ZIP 16501 and ZIPEXT 1234, as the checks further
    // down show.
    setUser(1, {"!&", "12 Oak St", "Erie PA 16501-1234", "814-555-0101", "814-555-0102", "Ann Lee", "Owner",
                "Y"});
    setUser(2, {"customer", "", "", QVariant(), QVariant(), "Bob", QVariant(), " "});
    // Record 3 is an override whose City ST Zip has no zip, so its address is refused and counted
    // in unappliedAddresses, while its user fields are still restored.
    setUser(3, {"!&", "9 Elm St", "Erie PA", QVariant(), QVariant(), QVariant(), QVariant(), " "}); // no zip
    maintenance::backupUserData(mainPath, backupPath, kConnect);

    // A release loaded into the same database blanks the user fields; the override's address is
    // replaced by the released one.
    loadRelease(6);
    // A release load leaves User1 as one blank, not Null and not the saved text.
    EXPECT_EQ(prime(1, "User1").toString(), " ");
    EXPECT_EQ(prime(1, "STREET").toString().trimmed(), "1 MAIN ST");
    // An update archive replaces the whole database: the notes are gone too.
    newStateDatabase();
    // The fresh database needs a release loaded before the restore has records to write into.
    loadRelease(6);
    EXPECT_EQ(note(1).toString(), " ");

    const QString searchIndex = "SELECT sql FROM sqlite_master WHERE name = 'PRIME__KEYSEARCH'";
    // The index definition is read before the restore so the comparison below catches an index
    // that is rebuilt differently or left missing.
    const QVariant searchIndexBefore = state->scalar(searchIndex);
    const auto counts = restore();
    // The searches' index, set aside while a restore of many records writes, is there again whole.
    EXPECT_EQ(state->scalar(searchIndex), searchIndexBefore);
    // group_concat joins every row of the check into one string, so any problem row makes it
    // differ from "ok".
    EXPECT_EQ(state->scalar("SELECT group_concat(integrity_check) FROM pragma_integrity_check"), "ok");
    EXPECT_EQ(note(1).toString(), "Called in May\r\nWants a quote");
    EXPECT_EQ(note(2).toString(), " ");
    const QStringList fields = maintenance::restoredUserFields();
    // These values are in setUser's order, so the loop relies on restoredUserFields listing the
    // eight fields in that same order.
    const QVariantList expected1 = {
        "!&", "12 Oak St", "Erie PA 16501-1234", "814-555-0101", "814-555-0102", "Ann Lee", "Owner", "Y"};
    for (int k = 0; k < fields.size(); ++k)
        EXPECT_EQ(prime(1, fields[k]), expected1[k]) << fields[k].toStdString();
    EXPECT_EQ(prime(2, "User1").toString(), "customer");
    EXPECT_EQ(prime(2, "User2").toString(), "");
    EXPECT_EQ(prime(2, "UserContact").toString(), "Bob");
    // A Null saved field comes back as Null rather than as a blank.
    EXPECT_TRUE(isNull(prime(2, "UserPhone")));
    // The override of record 1 is applied; record 3's cannot be and keeps the released address.
    EXPECT_EQ(prime(1, "STREET").toString(), "12 Oak St");
    EXPECT_EQ(prime(1, "CITY").toString(), "Erie");
    EXPECT_EQ(prime(1, "ST").toString(), "PA");
    EXPECT_EQ(prime(1, "ZIP").toString(), "16501");
    EXPECT_EQ(prime(1, "ZIPEXT").toString(), "1234");
    EXPECT_EQ(prime(3, "User2").toString(), "9 Elm St");
    EXPECT_EQ(prime(3, "STREET").toString().trimmed(), "1 MAIN ST");
    EXPECT_EQ(prime(3, "CITY").toString().trimmed(), "PITTSBURGH");
    EXPECT_EQ(prime(3, "ZIP").toString(), "15222");

    // Records 4 to 6 keep the blank user fields from the load and are backed up too, so three set
    // here plus three blank give six; fields counts records, not single fields.
    EXPECT_EQ(counts.notes, 6); // every note of the backup: a blank note counts
    EXPECT_EQ(counts.fields, 6);
    ASSERT_EQ(counts.unappliedAddresses.size(), 1);
    // The unapplied list names each record as FILE-SEQUENCE, followed by the reason its override
    // was refused.
    EXPECT_EQ(maintenance::restoreMessage(counts, "B.MDB"),
              "6 User Notes and 6 Fields Restored From B.MDB\r\n\r\n"
              "Custom addresses not applied, the released address kept (1):\r\n"
              "1000003-01: Missing Zip Code, Format Must be City ST Zip");
}

TEST_F(Restore, NotesPassReplacesAppendsOrFillsWhatIsNotTheUsers) {
    struct Case {
        const char* what;
        QVariant current, saved;
        NotesPass pass;
        QVariant result;
        bool counted;
        // With this set, followUserWrites is started and the note is written once before it gets
        // its current value, so even a blank current note counts as the user's.
        bool writtenSince = false; // the current note was written after the update
    };
    // A default QVariant stands for a Null note in both the current and the saved column.
    const QVariant N;
    const Case cases[] = {
        {"pending fills a blank note", " ", "saved", NotesPass::Pending, "saved", true},
        {"pending keeps a note typed since", "mine", "saved", NotesPass::Pending, "mine", false},
        {"pending keeps a note emptied since", " ", "saved", NotesPass::Pending, " ", false, true},
        {"restore replaces", "mine", "saved", NotesPass::Replace, "saved", true},
        {"restore writes a Null note", "mine", N, NotesPass::Replace, N, true},
        {"merge appends on a line of its own", "mine", "saved", NotesPass::Append, "mine\r\nsaved", true},
        {"merge after one blank", " ", "saved", NotesPass::Append, " \r\nsaved", true},
        {"merge into an empty note", "", "saved", NotesPass::Append, "saved", true},
        {"merge into a Null note", N, "saved", NotesPass::Append, "saved", true},
        {"merge of a Null note keeps the note", "mine", N, NotesPass::Append, "mine", false},
        {"merge of a blank", "mine", " ", NotesPass::Append, "mine\r\n ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own database, so a pending restore settled in one case cannot carry
        // its state into the next.
        newStateDatabase(); // the pending restore settles in the database it runs in
        loadRelease(6);
        // The previous case's backup is removed so that handMadeBackup starts with empty tables
        // holding only this case's one note.
        QFile::remove(backupPath);
        auto backup = handMadeBackup();
        addSavedNote(*backup, fileNo(1), c.saved);
        backup->close();
        if (c.writtenSince) {
            maintenance::followUserWrites(*state);
            setNote(1, "typed after the update");
        }
        setNote(1, c.current);
        const auto counts = restore(c.pass);
        // A note is counted only when the pass writes it: the pending pass that keeps the user's
        // note and an append of a Null note both count 0.
        EXPECT_EQ(counts.notes, c.counted ? 1 : 0);
        // Null and text are checked apart because toString alone shows a Null and an empty note as
        // the same.
        EXPECT_EQ(isNull(note(1)), isNull(c.result));
        EXPECT_EQ(note(1).toString(), c.result.toString());
    }
}

TEST_F(Restore, MergingTwiceAppendsTwiceAndFieldsAreReplacedAlike) {
    setNote(1, "saved");
    setUser(1, {"!&", "5 Pine Rd", "Erie PA 16501", "814"});
    maintenance::backupUserData(mainPath, backupPath, kConnect);
    setNote(1, "mine");
    setUser(1, {"other"});
    restore(NotesPass::Append);
    restore(NotesPass::Append);
    // Appending does not look for text already there, so each merge adds the saved note again on a
    // new line.
    EXPECT_EQ(note(1).toString(), "mine\r\nsaved\r\nsaved");
    EXPECT_EQ(prime(1, "User1").toString(), "!&");
    EXPECT_EQ(prime(1, "UserPhone").toString(), "814");
    EXPECT_EQ(prime(1, "STREET").toString(), "5 Pine Rd");
    // "Erie PA 16501" has no extension after the zip, so ZIPEXT is left Null.
    EXPECT_TRUE(isNull(prime(1, "ZIPEXT")));
}

// Which user fields the pending restore takes from the backup; a restore and a merge take all.
TEST(RestoreRules, FieldsTakenFromTheBackup) {
    const QVariant N;
    const QVariantList blank{" ", " ", " ", N, N, N, N, " "};
    const QVariantList saved{"customer", "12 Oak St", "Erie PA 16501", "814", "815", "Ann", "Owner", "Y"};
    const QVariantList override{"!&", "12 Oak St", "Erie PA 16501", "814", N, N, N, " "};
    // The row is taken by value, so each case gets a changed copy and blank, saved and override
    // stay as they are.
    const auto with = [](QVariantList row, int field, const QVariant& value) {
        row[field] = value;
        return row;
    };
    const struct {
        const char* what;
        NotesPass pass;
        QVariantList current, saved;
        // Bitmask of the fields written since the update, built from fieldWritten by field index;
        // 0 means nothing was written.
        unsigned written;
        // Index 0 is User1, 1 User2, 2 User3, 3 UserPhone and 7 Omit, matching the positions used
        // by with and fieldWritten.
        const char* taken; // per field: '1' taken from the backup
    } cases[] = {
        {"a restore takes all", NotesPass::Replace, with(blank, 0, "mine"), saved, 0, "11111111"},
        {"a merge takes all", NotesPass::Append, blank, override, maintenance::fieldWritten(1), "11111111"},
        {"the pending restore fills a new database", NotesPass::Pending, blank, saved, 0, "11111111"},
        {"User1 written since: User2 and User3 still come", NotesPass::Pending, with(blank, 0, "mine"), saved,
         0, "01111111"},
        {"cleared since, even to Null", NotesPass::Pending, blank, saved,
         maintenance::fieldWritten(3) | maintenance::fieldWritten(7), "11101110"},
        {"an Omit of Y is the user's", NotesPass::Pending, with(blank, 7, "Y"), saved, 0, "11111110"},
        {"the backup's override goes whole or not at all", NotesPass::Pending, with(blank, 2, "Pittsburgh"),
         override, 0, "00011111"},
        {"the user's override stays whole", NotesPass::Pending, with(blank, 0, "!&"), saved, 0, "00011111"},
        {"a free backed-up override comes whole", NotesPass::Pending, blank, override, 0, "11111111"},
    };
    for (const auto& c : cases) {
        const maintenance::TakenFields taken =
            maintenance::takenFromSaved(c.pass, c.current, c.saved, c.written);
        QString got;
        // One character per field, in field order, so the string reads directly against the
        // expected pattern.
        for (bool t : taken.field)
            got += t ? '1' : '0';
        EXPECT_EQ(got.toStdString(), c.taken) << c.what;
    }
}

// The user: the pending restore failed, so the new database was worked in; then it ran.
TEST_F(Restore, APendingRestoreKeepsWhatWasWrittenSinceAndARestoreOfItsBackupSettlesIt) {
    setNote(1, "saved one");
    setNote(2, "saved two");
    setUser(2, {"customer", "12 Oak St", "Erie", "814"});
    maintenance::backupUserData(mainPath, backupPath, kConnect);
    newStateDatabase();
    loadRelease(6);
    // RESTPA.DAT marks the restore that the update still has to run.
    testsupport::writeFile(path("RESTPA.DAT"), " \r\n");
    QFile::rename(backupPath, path("away.MDB"));
    // With the backup moved away the pending restore fails, and the marker must stay so the
    // restore can be tried again.
    EXPECT_THROW(restore(NotesPass::Pending), dao::DaoError);
    EXPECT_TRUE(QFile::exists(path("RESTPA.DAT")));
    QFile::rename(path("away.MDB"), backupPath);

    // Typing then emptying the note makes the blank note the user's, so the pending pass must not
    // fill it from the backup.
    setNote(1, "typed");
    setNote(1, " "); // emptied
    state->executeBound("UPDATE PRIME SET UserPhone = '555' WHERE FILE = ?", {fileNo(2)});
    // User1 and UserPhone of record 2 are written since; setting UserPhone to NULL still counts as
    // a write, so the saved 814 must not come back.
    state->executeBound("UPDATE PRIME SET UserPhone = NULL, User1 = 'mine' WHERE FILE = ?", {fileNo(2)});
    const auto counts = restore(NotesPass::Pending);
    EXPECT_EQ(note(1).toString(), " ");
    EXPECT_EQ(note(2).toString(), "saved two");
    EXPECT_EQ(prime(2, "User1").toString(), "mine");
    EXPECT_EQ(prime(2, "User2").toString(), "12 Oak St");
    EXPECT_TRUE(isNull(prime(2, "UserPhone")));
    EXPECT_EQ(counts.keptNotes, 1);
    // Record 2 kept two fields but counts once: keptFields counts records, not fields.
    EXPECT_EQ(counts.keptFields, 1);
    EXPECT_FALSE(QFile::exists(path("RESTPA.DAT")));
    // Its marker found again (the copy was stopped before it went, or another ran it meanwhile):
    // the note emptied since stays so, and only the marker goes.
    testsupport::writeFile(path("RESTPA.DAT"), " \r\n");
    // The rerun finds the restore already settled, so it writes nothing, not even into the note
    // emptied since, and only removes the marker.
    const auto again = restore(NotesPass::Pending);
    EXPECT_EQ(note(1).toString(), " ");
    EXPECT_EQ(maintenance::restoreMessage(again, "B"), "0 User Notes and 0 Fields Restored From B\r\n\r\n"
                                                       "They had been restored already, so nothing was written.");
    EXPECT_FALSE(QFile::exists(path("RESTPA.DAT")));

    // A restore from another backup leaves the update's waiting; one from a copy of its backup settles it.
    testsupport::writeFile(path("RESTPA.DAT"), " \r\n");
    QDir().mkpath(path("copy"));
    QFile::copy(backupPath, path("copy/BACKUPPA.MDB"));
    maintenance::backupUserData(mainPath, path("OTHER.MDB"), kConnect);
    // OTHER.MDB is a backup but not the one the update made, so this restore leaves the marker
    // waiting.
    maintenance::copyBackupIntoState(mainPath, path("OTHER.MDB"), "PA", kConnect, NotesPass::Replace);
    EXPECT_TRUE(QFile::exists(path("RESTPA.DAT")));
    // The same backup copied into another folder settles the marker, even with the append pass, so
    // the match does not depend on the backup's path.
    maintenance::copyBackupIntoState(mainPath, path("copy/BACKUPPA.MDB"), "PA", kConnect, NotesPass::Append);
    EXPECT_FALSE(QFile::exists(path("RESTPA.DAT")));
}

TEST_F(Restore, RowsWithoutARecordAndNullOrMissingValuesDoNotStopIt) {
    auto backup = handMadeBackup();
    // No PRIME record has this FILE, so its note and user row are skipped and no row is added for
    // it.
    addSavedNote(*backup, "9999999", "lost record");
    addSavedNote(*backup, fileNo(2), "two");
    addSavedUser(*backup, "9999999", {"!&", "1 Elm", "Erie PA 16501"});
    // A row with every field Null, User1 included, overwrites the record's fields with Null rather
    // than being skipped.
    addSavedUser(*backup, fileNo(1), {});                                  // all Null, User1 included
    addSavedUser(*backup, fileNo(2), {"!&", "1 Elm"});                     // Null City ST Zip
    addSavedUser(*backup, fileNo(3), {"!&", QVariant(), "Erie PA 16501"}); // Null street
    backup->close();
    const auto counts = restore();
    EXPECT_EQ(counts.notes, 1);
    // Rows for records 1, 2 and 3 are written; record 9999999 is skipped, so 3. Only record 2's
    // note lands, so notes is 1.
    EXPECT_EQ(counts.fields, 3);
    EXPECT_EQ(state->scalar("SELECT COUNT(*) FROM NOTES").toInt(), 6); // no row added
    EXPECT_EQ(state->scalar("SELECT COUNT(*) FROM PRIME").toInt(), 6);
    EXPECT_TRUE(isNull(prime(1, "User1")));
    EXPECT_TRUE(isNull(prime(1, "Omit")));
    // Override rows with a Null part are refused and the released address stays; the message gives
    // each refusal its own reason.
    EXPECT_EQ(prime(2, "STREET").toString().trimmed(), "1 MAIN ST");
    EXPECT_EQ(prime(3, "STREET").toString().trimmed(), "1 MAIN ST");
    EXPECT_EQ(prime(3, "CITY").toString().trimmed(), "PITTSBURGH");
    EXPECT_EQ(maintenance::restoreMessage(counts, "B"),
              "1 User Notes and 3 Fields Restored From B\r\n\r\n"
              "Custom addresses not applied, the released address kept (2):\r\n"
              "1000002-01: Missing City, Format Must be City ST Zip\r\n"
              "1000003-01: Missing Street Address");
}

TEST_F(Restore, EmptyBackupTablesRestoreNothingAndSayZero) {
    // The backup's tables exist but hold no rows.
    handMadeBackup()->close();
    setNote(1, "mine");
    testsupport::ScriptedMsgBoxes boxes;
    // The scripted boxes are expected in this order: the restore's message first, then the
    // merge's, each with its own title.
    boxes.expect("0 User Notes and 0 Fields Restored From " + backupPath, ui::vbOK, "Restore Complete");
    boxes.expect("0 User Notes and 0 Fields Restored From " + backupPath, ui::vbOK, "Merge Complete");
    maintenance::RestoreUserData(mainPath, backupPath, "PA", kConnect);
    maintenance::MergeUserData(mainPath, backupPath, "PA", kConnect);
    EXPECT_EQ(boxes.shown().at(0).style, ui::vbOKOnly | ui::vbInformation);
    // The wait cursor shown during the run must be gone once the message has been answered.
    EXPECT_FALSE(ui::hourglassShown());
    EXPECT_EQ(note(1).toString(), "mine");
}

TEST_F(Restore, ARecordAnotherCopyIsEditingKeepsItsNoteAndFieldsAndIsNamed) {
    for (int i = 1; i <= 6; ++i) {
        setNote(i, QStringLiteral("saved %1").arg(i));
        setUser(i, {"!&", "1 Saved St", "Erie PA 16501"});
    }
    maintenance::backupUserData(mainPath, backupPath, kConnect);
    for (int i = 1; i <= 6; ++i) {
        setNote(i, "mine");
        // User3 is left Null, as if the address were half typed, so the checks below show that a
        // locked record's fields are left unchanged.
        setUser(i, {"!&", "2 Typed Ave"}); // its detail form is writing the address box by box
    }

    // Another copy of the program has the notes of records 2 and 5 open in its detail form.
    auto other = dao::Database::open(mainPath, false, false, kConnect);
    results::NotesStore editor(*other, locks::lockFileFor(mainPath));
    ASSERT_EQ(editor.open(fileNo(2), "01").result, results::NotesStore::OpenResult::Opened);
    results::NotesStore editor2(*other, locks::lockFileFor(mainPath));
    ASSERT_EQ(editor2.open(fileNo(5), "01").result, results::NotesStore::OpenResult::Opened);

    // The restore skips records 2 and 5 whole, leaving both note and fields, and counts the other
    // four.
    const auto counts = restore();
    EXPECT_EQ(counts.notes, 4);
    for (int i : {1, 3, 4, 6})
        EXPECT_EQ(note(i).toString(), QStringLiteral("saved %1").arg(i));
    EXPECT_EQ(prime(1, "User2").toString(), "1 Saved St");
    for (int i : {2, 5}) {
        EXPECT_EQ(note(i).toString(), "mine");
        EXPECT_EQ(prime(i, "User2").toString(), "2 Typed Ave");
        EXPECT_TRUE(isNull(prime(i, "User3")));
    }
    EXPECT_EQ(
        maintenance::restoreMessage(counts, "B"),
        "4 User Notes and 4 Fields Restored From B\r\n\r\n"
        "Notes and fields left unchanged because another user is editing them (2): 1000002-01, 1000005-01");

    // The editor's lock was not taken from it, and the restore let go of the others.
    QString text = "edited";
    // The editor can still write after the restore, so the restore never took over its lock.
    EXPECT_EQ(editor.write(text), results::NotesStore::WriteResult::Written);
    EXPECT_EQ(note(2).toString(), "edited");
    results::NotesStore third(*other, locks::lockFileFor(mainPath));
    // Record 1 opens, so the restore let go of the locks it held; record 5 is still held by
    // editor2 and stays busy.
    EXPECT_EQ(third.open(fileNo(1), "01").result, results::NotesStore::OpenResult::Opened);
    EXPECT_EQ(third.open(fileNo(5), "01").result, results::NotesStore::OpenResult::Busy);

    // The update's restore waits on while one of its records is being edited: that record's saved
    // note comes when the state is next chosen.
    setNote(5, " ");
    testsupport::writeFile(path("RESTPA.DAT"), " \r\n");
    EXPECT_TRUE(maintenance::restoreMessage(restore(NotesPass::Pending), "B")
                    .endsWith("(1): 1000005-01.  RESTPA.DAT stays, so theirs are restored when the state is "
                              "next chosen."));
    // Record 5 was skipped for its lock, so the marker stays for the next pending run.
    EXPECT_TRUE(QFile::exists(path("RESTPA.DAT")));
    editor2.close();
    restore(NotesPass::Pending);
    // Once editor2 has closed, the next pending pass fills record 5 and, with nothing left
    // waiting, removes the marker.
    EXPECT_EQ(note(5).toString(), "saved 5");
    EXPECT_FALSE(QFile::exists(path("RESTPA.DAT")));
}

TEST_F(Restore, ManyNamesAreCutShort) {
    maintenance::RestoreCounts counts;
    // Twelve locked records: the message names the first ten and sums up the rest, 12 - 10 = 2.
    for (int i = 1; i <= 12; ++i)
        counts.lockedRecords.append({fileNo(i), "01"});
    EXPECT_TRUE(maintenance::restoreMessage(counts, "B").endsWith("1000010-01, and 2 more"));
}

TEST_F(Restore, FailuresLeaveBothDatabasesAsTheyWere) {
    setNote(1, "saved");
    setUser(1, {"saved"});
    maintenance::backupUserData(mainPath, backupPath, kConnect);
    setNote(1, "mine");
    setUser(1, {"mine"});
    // Declared here so the hold taken in the last case outlives its arranging lambda and is in
    // force while the restore runs.
    locks::DatabaseUse update;
    expectFailuresChangeNothing(
        {
            {"wrong password", [] {}, ";PWD=wrong", "password"},
            {"backup missing", [&] { QFile::rename(backupPath, path("moved.MDB")); }, kConnect,
             "BACKUPPA.MDB"},
            {"backup without USER", [&] { dao::Database::open(backupPath)->execute("DROP TABLE USER"); },
             kConnect, "no table USER"},
            {"a record refuses its user fields after the notes were written",
             [&] {
                 // The trigger fails record 1's User1 only after its note has been written, so the
                 // checks at the end show that the note write was undone too.
                 dao::Database::open(mainPath, false, false, kConnect)
                     ->execute(
                         "CREATE TRIGGER refuse BEFORE UPDATE OF User1 ON PRIME WHEN NEW.FILE = '1000001' "
                         "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
             },
             kConnect, "refused by the test"},
            {"an update in another copy replacing the database",
             [&] { update.take(mainPath, locks::DatabaseUse::Mode::Replacing); }, kConnect,
             "An update in another copy of VELK is replacing it."},
        },
        [&](const QString& connect) { maintenance::RestoreUserData(mainPath, backupPath, "PA", connect); });
    // Every failure case ran against these same current values, and none of them changed the state
    // database.
    EXPECT_EQ(note(1).toString(), "mine");
    EXPECT_EQ(prime(1, "User1").toString(), "mine");
}

} // namespace
