// Dynaset and snapshot recordsets over SQL.
#include "dao_fixture.h"
#include "platform/dao/query_terms.h"

#include <QSet>

#include <gtest/gtest.h>

using dao::DaoError;
using dao::RecordsetType;
using daotest::DaoTest;

namespace {

// Each test starts from five PRIME employers with FILE "1" to "5" and a two-row CLASSLIST; tests
// that need other tables or rows create them themselves.
class QueryRecordsetTest : public DaoTest {
protected:
    void SetUp() override {
        DaoTest::SetUp();
        makePrime();
        // Row i gets "Name i", the date 2000-i-10 and i/10, so the row of FILE "3" reads back as
        // "Name 3", 2000-03-10 and 0.3 in the field test below.
        for (int i = 1; i <= 5; ++i)
            addPrime(QString::number(i), "01", QStringLiteral("Name %1").arg(i), QDate(2000, i, 10),
                     i / 10.0);
        // DESC is a keyword used here as a column name, and one value is written in double quotes;
        // "Clerical" sorts before "Plumbing", which the DESC test relies on.
        db->createTable("CLASSLIST", {{"CLASS", "TEXT", 4}, {"DESC", "TEXT", 50}});
        db->execute(
            "INSERT INTO CLASSLIST (CLASS, DESC) VALUES ('8810', \"Clerical\"), ('5183', 'Plumbing')");
    }
};

// A dynaset counts only the rows reached so far: 1 on open, 2 after one MoveNext, all 5 once
// MoveLast has run; going back to the first row does not lower the count.
TEST_F(QueryRecordsetTest, RecordCountIsRowsReachedUntilMoveLast) {
    auto rs = db->OpenRecordset("SELECT * FROM PRIME ORDER BY FILE");
    EXPECT_EQ(rs->type(), RecordsetType::Dynaset);
    EXPECT_EQ(rs->RecordCount(), 1); // Jet: only the first row has been reached
    rs->MoveNext();
    EXPECT_EQ(rs->RecordCount(), 2);
    rs->MoveLast();
    EXPECT_EQ(rs->RecordCount(), 5);
    EXPECT_EQ(rs->text("FILE"), "5");
    rs->MoveFirst();
    EXPECT_EQ(rs->RecordCount(), 5);
    EXPECT_EQ(rs->text("FILE"), "1");
}

// Walks a descending snapshot to its end and keeps the two ends apart: MovePrevious from EOF lands
// on the last row, MovePrevious from the first row reaches BOF only, and MoveNext from BOF returns
// to the first row.
TEST_F(QueryRecordsetTest, NavigationAndEnds) {
    auto rs = db->OpenRecordset("SELECT FILE FROM PRIME ORDER BY FILE DESC", RecordsetType::Snapshot);
    QStringList seen;
    for (; !rs->atEOF(); rs->MoveNext())
        seen << rs->text("FILE");
    EXPECT_EQ(seen, QStringList({"5", "4", "3", "2", "1"}));
    // Moving forward while already at EOF is an error, not a no-op.
    EXPECT_THROW(rs->MoveNext(), DaoError);
    rs->MovePrevious();
    EXPECT_EQ(rs->text("FILE"), "1");
    rs->MoveFirst();
    // Before the first row atBOF is set but atEOF stays false, unlike an empty result.
    rs->MovePrevious();
    EXPECT_TRUE(rs->atBOF());
    EXPECT_FALSE(rs->atEOF());
    rs->MoveNext();
    EXPECT_EQ(rs->text("FILE"), "5");
}

// With no rows both ends are set at once, there is no current row to read or edit, and MoveLast is
// allowed and leaves the recordset at EOF.
TEST_F(QueryRecordsetTest, EmptyResult) {
    auto rs = db->OpenRecordset("SELECT * FROM PRIME WHERE FILE = 'none'");
    EXPECT_TRUE(rs->atBOF());
    EXPECT_TRUE(rs->atEOF());
    EXPECT_EQ(rs->RecordCount(), 0);
    // AbsolutePosition answers -1 when no row is current.
    EXPECT_EQ(rs->AbsolutePosition(), -1);
    EXPECT_THROW(rs->value("FILE"), DaoError);
    EXPECT_THROW(rs->Edit(), DaoError);
    rs->MoveLast();
    EXPECT_TRUE(rs->atEOF());
    EXPECT_EQ(rs->fieldCount(), 8); // the fields are known without rows
}

// Positions count from zero, so position 3 of files 1 to 5 is file "4"; a bookmark taken there
// returns to that row after other moves.
TEST_F(QueryRecordsetTest, AbsolutePositionAndBookmarks) {
    auto rs = db->OpenRecordset("SELECT * FROM PRIME ORDER BY FILE", RecordsetType::Snapshot);
    rs->setAbsolutePosition(3);
    EXPECT_EQ(rs->text("FILE"), "4");
    EXPECT_EQ(rs->AbsolutePosition(), 3);
    const dao::Bookmark b = rs->bookmark();
    rs->MoveFirst();
    rs->setBookmark(b);
    EXPECT_EQ(rs->text("FILE"), "4");
    // Past the last row the recordset goes to EOF and every row has been reached, so the count is
    // the full 5.
    rs->setAbsolutePosition(9);
    EXPECT_TRUE(rs->atEOF());
    EXPECT_EQ(rs->RecordCount(), 5);
    // A bookmark this recordset never handed out is refused.
    EXPECT_THROW(rs->setBookmark(17), DaoError);
}

// Aliases keep their case, lookups by name ignore case, and values come back typed: the date
// column as a date, MOD as a number, MONTH() as an integer. The double-quoted "3" in the WHERE
// clause is read as text and matches one row.
TEST_F(QueryRecordsetTest, FieldsByNameWithoutCaseAndTyped) {
    auto rs = db->OpenRecordset("SELECT file, Name1 AS Company, EXPIRE, MOD, MONTH(EXPIRE) AS M FROM PRIME "
                                "WHERE FILE = \"3\"",
                                RecordsetType::Snapshot);
    EXPECT_EQ(rs->fieldNames().mid(1), QStringList({"Company", "EXPIRE", "MOD", "M"}));
    // Only the upper-cased first name is checked, since the case of an unaliased column is not
    // pinned down here.
    EXPECT_EQ(rs->fieldNames().first().toUpper(), "FILE");
    EXPECT_EQ(rs->fieldIndex("COMPANY"), 1);
    EXPECT_EQ(rs->fieldIndex("nope"), -1);
    EXPECT_EQ(rs->value("company").toString(), "Name 3");
    EXPECT_EQ((*rs)["Expire"], QVariant(QDate(2000, 3, 10)));
    EXPECT_DOUBLE_EQ(rs->value("mod").toDouble(), 0.3);
    EXPECT_EQ(rs->value("m").toInt(), 3);
    // fieldIndex answers -1 for an unknown name, while value throws.
    EXPECT_THROW(rs->value("nope"), DaoError);
}

// DESC is read as the column where a column is expected and as the direction after it: ascending
// gives "Clerical" first, "ORDER BY DESC DESC" gives "Plumbing" first.
TEST_F(QueryRecordsetTest, DescAsAColumnName) {
    auto rs = db->OpenRecordset("SELECT * FROM CLASSLIST ORDER BY CLASSLIST.DESC", RecordsetType::Snapshot);
    EXPECT_EQ(rs->text("DESC"), "Clerical");
    auto rs2 =
        db->OpenRecordset("SELECT CLASS, DESC FROM CLASSLIST ORDER BY DESC DESC", RecordsetType::Snapshot);
    EXPECT_EQ(rs2->text("DESC"), "Plumbing");
}

// FILE || SEQUENCE yields "201" for file 2 and "401" for file 4, the two FILESEQ values in CLASS.
// The BETWEEN bounds run high to low, yet both 8810 and 5183 match, so the range holds whichever
// bound comes first. Apostrophes, doubled inside single quotes or bare inside double quotes, pass
// through as written.
TEST_F(QueryRecordsetTest, SubQueriesAndQuotesPassThrough) {
    db->createTable("CLASS", {{"FILESEQ", "TEXT"}, {"CLASS", "TEXT"}});
    db->execute("INSERT INTO CLASS VALUES ('201', '8810'), ('401', '5183')");
    db->execute("UPDATE PRIME SET NAME1 = 'O''Brien' WHERE FILE = '4'");
    auto rs =
        db->OpenRecordset("SELECT * FROM PRIME WHERE FILE || SEQUENCE IN (SELECT FILESEQ FROM CLASS WHERE "
                          "CLASS BETWEEN \"9999\" AND \"5000\") AND NAME1 <> \"it's\" ORDER BY FILE");
    QStringList seen;
    for (; !rs->atEOF(); rs->MoveNext())
        seen << rs->text("NAME1");
    EXPECT_EQ(seen, QStringList({"Name 2", "O'Brien"}));
}

// A dynaset opened from query terms writes Edit, Delete and AddNew through to PRIME; its first row
// is file "2", the first that FILE >= '2' lets in.
TEST_F(QueryRecordsetTest, DynasetEditsWriteThroughToTheTable) {
    auto rs = db->OpenRecordset(query("PRIME", {"FILE >= '2'"}, {{"FILE"}}));
    rs->Edit();
    rs->setValue("NAME1", "Edited");
    rs->Update();
    EXPECT_EQ(rs->text("NAME1"), "Edited");
    EXPECT_EQ(db->scalar("SELECT NAME1 FROM PRIME WHERE FILE = '2'").toString(), "Edited");

    // File "3" is deleted through the recordset; its place stays current but reading it throws,
    // and MoveNext carries on to file "4".
    rs->MoveNext();
    rs->Delete();
    EXPECT_THROW(rs->value("FILE"), DaoError);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM PRIME WHERE FILE = '3'").toInt(), 0);
    rs->MoveNext();
    EXPECT_EQ(rs->text("FILE"), "4");

    // After AddNew and Update the recordset stays on the row it held before AddNew, file "4",
    // while the new row is in the table.
    rs->AddNew();
    rs->setValue("FILE", "9");
    rs->setValue("NAME1", "Added");
    rs->Update();
    EXPECT_EQ(rs->text("FILE"), "4");
    EXPECT_EQ(db->scalar("SELECT NAME1 FROM PRIME WHERE FILE = '9'").toString(), "Added");
}

// Without order terms, and with the condition's value in double quotes, the dynaset is still
// writable.
TEST_F(QueryRecordsetTest, UnorderedDynasetAndTheExclusionToggle) {
    auto rs = db->OpenRecordset(query("PRIME", {"FILE = \"1\""}));
    rs->Edit();
    rs->setValue("NOTES", "Y");
    rs->Update();
    EXPECT_EQ(db->scalar("SELECT NOTES FROM PRIME WHERE FILE = '1'").toString(), "Y");
}

// Three read-only recordsets: a snapshot, a dynaset opened with ReadOnly, and a dynaset opened
// from SQL text rather than terms; each refuses every kind of change.
TEST_F(QueryRecordsetTest, SnapshotsAndQueriesGivenAsTextRefuseEdits) {
    auto snap = db->OpenRecordset(query("PRIME"), RecordsetType::Snapshot);
    EXPECT_THROW(snap->Edit(), DaoError);
    EXPECT_THROW(snap->AddNew(), DaoError);
    EXPECT_THROW(snap->Delete(), DaoError);
    auto readOnly = db->OpenRecordset(query("PRIME"), RecordsetType::Dynaset, dao::ReadOnly);
    EXPECT_THROW(readOnly->Edit(), DaoError);
    // SQLite runs a text as it stands: nothing is written back through it.
    auto text = db->OpenRecordset("SELECT * FROM PRIME ORDER BY FILE");
    EXPECT_THROW(text->Edit(), DaoError);
    EXPECT_THROW(text->AddNew(), DaoError);
    EXPECT_THROW(text->Delete(), DaoError);
}

// A forward-only snapshot is walked once; after EOF it cannot move back or restart, and its count
// is the number of rows walked.
TEST_F(QueryRecordsetTest, ForwardOnlySnapshotReadsOnce) {
    // As text, and in parts, in an order the engine puts the rows in and in none.
    std::unique_ptr<dao::Recordset> read[] = {
        db->OpenRecordset("SELECT FILE FROM PRIME ORDER BY FILE", RecordsetType::Snapshot, dao::ForwardOnly),
        db->OpenRecordset(query("PRIME", {}, {descending("FILE")}), RecordsetType::Snapshot, dao::ForwardOnly),
        db->OpenRecordset(query("PRIME", {"FILE > '1'"}), RecordsetType::Snapshot, dao::ForwardOnly)};
    const QStringList expected[] = {{"1", "2", "3", "4", "5"}, {"5", "4", "3", "2", "1"}, {"2", "3", "4", "5"}};
    for (int i = 0; i < 3; ++i) {
        auto& rs = read[i];
        QStringList seen;
        for (; !rs->atEOF(); rs->MoveNext())
            seen << rs->text("FILE");
        EXPECT_EQ(seen, expected[i]);
        EXPECT_THROW(rs->MovePrevious(), DaoError);
        EXPECT_THROW(rs->MoveFirst(), DaoError);
        EXPECT_EQ(rs->RecordCount(), seen.size());
    }
}

// A bare table name, bracketed or not, opens a Table recordset unless Dynaset is asked for;
// missing tables and statements that return no rows are refused, and PRIME still has its five rows
// afterwards.
TEST_F(QueryRecordsetTest, TableNameGivesTableUnlessATypeIsAsked) {
    EXPECT_EQ(db->OpenRecordset("PRIME")->type(), RecordsetType::Table);
    EXPECT_EQ(db->OpenRecordset("[PRIME]")->type(), RecordsetType::Table);
    auto dyn = db->OpenRecordset("PRIME", RecordsetType::Dynaset);
    EXPECT_EQ(dyn->type(), RecordsetType::Dynaset);
    EXPECT_EQ(dyn->fieldCount(), 8);
    EXPECT_THROW(db->OpenRecordset("NOSUCH"), DaoError);
    EXPECT_THROW(db->OpenRecordset("SELECT * FROM NOSUCH"), DaoError);
    EXPECT_THROW(db->OpenRecordset("DELETE FROM PRIME"), DaoError); // not a query that returns rows
    EXPECT_EQ(db->scalar("SELECT count(*) FROM PRIME").toInt(), 5);
}

// 6000 more rows in one transaction; the zero-padded keys "y00000" to "y05999" make text order
// match number order.
TEST_F(QueryRecordsetTest, RowsPassedLongAgoAreReadAgainByRowid) {
    db->BeginTrans();
    for (int i = 0; i < 6000; ++i)
        addPrime(QStringLiteral("y%1").arg(i, 5, 10, QLatin1Char('0')), "01", QStringLiteral("N%1").arg(i));
    db->CommitTrans();
    auto rs = db->OpenRecordset(query("PRIME", {"FILE LIKE 'y%'"}, {{"FILE"}}));
    rs->MoveLast();
    EXPECT_EQ(rs->RecordCount(), 6000);
    // Deleted on the same connection, not through the recordset.
    db->execute("DELETE FROM PRIME WHERE FILE = 'y00001'");
    // Back to the first row, read again from the table; it is still there and can be edited.
    rs->setAbsolutePosition(0);
    EXPECT_EQ(rs->text("FILE"), "y00000");
    EXPECT_EQ(rs->text("NAME1"), "N0");
    rs->Edit();
    rs->setValue("NAME1", "Renamed");
    rs->Update();
    EXPECT_EQ(db->scalar("SELECT NAME1 FROM PRIME WHERE FILE = 'y00000'").toString(), "Renamed");
    // Position 1 was y00001, deleted after it was passed: its place remains and reading it throws,
    // and the next place is y00002 with N2.
    rs->MoveNext();
    EXPECT_THROW(rs->value("FILE"), DaoError); // deleted since it was passed
    rs->MoveNext();
    EXPECT_EQ(rs->text("NAME1"), "N2");
    rs->MoveLast();
    EXPECT_EQ(rs->text("FILE"), "y05999");
}

// Sorted descending, position p holds z(8999 - p): position 7000 is z01999, position 3000 is
// z05999, whose date is 2001-12-08 (5999 % 12 is 11, 5999 % 28 is 7) and MOD 5.999. Reaching
// position 7000 makes the count 7001, and moving back leaves it there.
TEST_F(QueryRecordsetTest, RowsPassedOverOnTheWayToTheEndShowTheirValuesWhenVisited) {
    db->BeginTrans();
    for (int i = 0; i < 9000; ++i)
        addPrime(QStringLiteral("z%1").arg(i, 5, 10, QLatin1Char('0')), "01", QStringLiteral("N%1").arg(i),
                 QDate(2001, 1 + i % 12, 1 + i % 28), i / 1000.0);
    db->CommitTrans();
    auto rs =
        db->OpenRecordset(query("PRIME", {"FILE LIKE 'z%'"}, {descending("FILE")}), RecordsetType::Snapshot);
    rs->setAbsolutePosition(7000); // passes rows 1 to 6000 or so on the way
    EXPECT_EQ(rs->RecordCount(), 7001);
    EXPECT_EQ(rs->text("FILE"), "z01999");
    rs->MovePrevious();
    EXPECT_EQ(rs->text("FILE"), "z02000");
    rs->setAbsolutePosition(3000);
    EXPECT_EQ(rs->text("NAME1"), "N5999");
    EXPECT_EQ(rs->value("EXPIRE").toDate(), QDate(2001, 1 + 5999 % 12, 1 + 5999 % 28));
    EXPECT_DOUBLE_EQ(rs->value("MOD").toDouble(), 5.999);
    EXPECT_EQ(rs->RecordCount(), 7001); // still the rows reached so far

    rs->MoveLast();
    // MoveLast reaches all 9000; the last place is z00000, with z00001 just before it.
    EXPECT_EQ(rs->RecordCount(), 9000);
    EXPECT_EQ(rs->text("FILE"), "z00000");
    db->execute("DELETE FROM PRIME WHERE FILE = 'z00001'");
    // z00001 was deleted after the move to the end passed it, so this place reads as deleted.
    rs->MovePrevious();
    EXPECT_THROW(rs->value("FILE"), DaoError); // deleted since it was passed
    rs->MovePrevious();
    EXPECT_EQ(rs->text("NAME1"), "N2");
    rs->MoveNext();
    // From z00002 three steps forward: z00001's place, z00000, then EOF; the deleted place still
    // counts, so the count stays 9000.
    rs->MoveNext();
    rs->MoveNext();
    EXPECT_TRUE(rs->atEOF());
    EXPECT_EQ(rs->RecordCount(), 9000);

    // Past the end: every row reached, none current.
    auto again = db->OpenRecordset(query("PRIME", {"FILE LIKE 'z%'"}, {{"FILE"}}));
    // Opened after the deletion, the ascending result has 8999 rows; a position far past them
    // reaches all and leaves none current.
    again->setAbsolutePosition(20000);
    EXPECT_TRUE(again->atEOF());
    EXPECT_EQ(again->RecordCount(), 8999);
    again->MovePrevious();
    EXPECT_EQ(again->text("FILE"), "z08999");
    // With z00001 gone, position 4500 holds z04501; its key column itself is changed, and the
    // write lands on exactly one row.
    again->setAbsolutePosition(4500);
    again->Edit();
    again->setValue("FILE", "z04500x");
    again->Update();
    EXPECT_EQ(db->scalar("SELECT count(*) FROM PRIME WHERE FILE = 'z04500x'").toInt(), 1);
}

// A result sorted in a temporary B-tree (no index gives its order) and larger than the rows read
// at once: it opens on its first rows and reads the rest when they are needed.
class SortedResultTest : public DaoTest {
protected:
    // Rows written to EMP: 750 names, each on two rows, with 1000 rows in York and 500 in Erie.
    static constexpr int kRows = 1500;
    void SetUp() override {
        DaoTest::SetUp();
        db->createTable("EMP",
                        {{"ID", "LONG"}, {"NAME", "TEXT", 20}, {"CITY", "TEXT", 20}, {"PAID", "DATE"}});
        // ID gets a unique index and NAME none, so an order by NAME must be sorted rather than
        // read from an index.
        db->createIndex("EMP", "PRIMARY", {"ID"}, true);
        db->BeginTrans();
        // Names come in pairs written far apart, so ties fall on both sides of the first rows read.
        for (int i = 0; i < kRows; ++i)
            db->executeBound("INSERT INTO EMP (ID, NAME, CITY, PAID) VALUES (?, ?, ?, ?)",
                             {i, QStringLiteral("n%1").arg(i % (kRows / 2), 4, 10, QLatin1Char('0')),
                              i % 3 ? QStringLiteral("York") : QStringLiteral("Erie"),
                              QDate(2020, 1 + i % 12, 1 + i % 28)});
        db->CommitTrans();
    }
    // IDs in the order "ORDER BY NAME" gives, ties in the order the rows were written.
    static QList<int> byName(int rows) {
        // For 1500 rows this gives 0, 750, 1, 751, up to 749, 1499: each name's two IDs in the
        // order written.
        QList<int> ids;
        for (int k = 0; k < rows / 2; ++k)
            ids << k << k + rows / 2;
        return ids;
    }
    // Starts with MoveFirst, so it works after any earlier moves, and reads IDs until EOF.
    static QList<int> walk(dao::Recordset& rs) {
        QList<int> ids;
        for (rs.MoveFirst(); !rs.atEOF(); rs.MoveNext())
            ids << int(rs.value("ID").toLongLong());
        return ids;
    }
};

// Name order with ties in write order: IDs 0 and 750 share n0000. After MoveLast the last row is
// ID 1499 and the one before it ID 749, both n0749; ID 749's date is 2020-06-22, as 749 % 12 is 5
// and 749 % 28 is 21.
TEST_F(SortedResultTest, EveryRowOnceInOrderWithTheCountExactAfterMoveLast) {
    auto rs = db->OpenRecordset(query("EMP", {}, {{"NAME"}}));
    EXPECT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->value("ID").toInt(), 0);
    rs->MoveNext();
    EXPECT_EQ(rs->value("ID").toInt(), kRows / 2);
    EXPECT_EQ(rs->RecordCount(), 2);
    rs->MoveLast();
    EXPECT_EQ(rs->RecordCount(), kRows);
    EXPECT_EQ(rs->value("ID").toInt(), kRows - 1);
    EXPECT_EQ(rs->AbsolutePosition(), kRows - 1);
    rs->MovePrevious();
    EXPECT_EQ(rs->value("ID").toInt(), kRows / 2 - 1);
    EXPECT_EQ(rs->text("NAME"), "n0749");
    EXPECT_EQ(rs->value("PAID").toDate(), QDate(2020, 1 + 749 % 12, 1 + 749 % 28));
    rs->MoveFirst();
    EXPECT_EQ(rs->RecordCount(), kRows);
    EXPECT_EQ(walk(*rs), byName(kRows));
    EXPECT_EQ(rs->RecordCount(), kRows);

    // Moving about before the count: past the first rows, beyond the end, back by bookmark.
    auto again =
        db->OpenRecordset(query("EMP", {}, {descending("NAME")}), dao::RecordsetType::Snapshot);
    // Reaching position 1000 first makes the count 1001; a jump past the end then reaches all
    // 1500, and the bookmark still finds position 1000.
    again->setAbsolutePosition(1000);
    EXPECT_EQ(again->RecordCount(), 1001);
    EXPECT_EQ(again->value("ID").toInt(), 249); // names n0749 down to n0249 before it, two each
    const dao::Bookmark mark = again->bookmark();
    again->setAbsolutePosition(kRows + 10);
    EXPECT_TRUE(again->atEOF());
    EXPECT_EQ(again->RecordCount(), kRows);
    again->setBookmark(mark);
    EXPECT_EQ(again->AbsolutePosition(), 1000);
}

// Only York rows, 1000 of them, those whose ID is not a multiple of 3; both rows of n0749 (IDs 749
// and 1499) are in York, so the last row is ID 1499.
TEST_F(SortedResultTest, CountedRowsAreReachedWithoutReadingThemAndReadWhenLookedAt) {
    auto rs = db->OpenRecordset(query("EMP", {"CITY = 'York'"}, {{"NAME"}}));
    // Opened on its first rows, it holds no read lock: another user's change commits at once.
    auto other = dao::Database::open(path("TEST.MDB"), false, false, ";PWD=secret");
    other->execute("UPDATE EMP SET PAID = NULL WHERE ID = 1");
    other.reset();
    rs->MoveLast();
    EXPECT_EQ(rs->RecordCount(), 1000);
    const dao::Bookmark last = rs->bookmark();
    // A jump past the end neither changes the count nor spoils the bookmark of the last row.
    rs->setAbsolutePosition(5000); // past the end: every row reached, none current
    EXPECT_TRUE(rs->atEOF());
    EXPECT_EQ(rs->RecordCount(), 1000);
    rs->setBookmark(last);
    EXPECT_EQ(rs->value("ID").toInt(), 1499); // n0749, written second
    // From the last row MoveNext reaches EOF, and MovePrevious comes back to it.
    rs->MoveNext();
    EXPECT_TRUE(rs->atEOF());
    rs->MovePrevious();
    EXPECT_EQ(rs->value("ID").toInt(), 1499);
}

// Position 3 in name order is ID 751, the second row of n0001. Deleted rows keep their places, so
// MoveLast still counts 1500.
TEST_F(SortedResultTest, RowsDeletedOrChangedSinceTheOpenAreNeitherLostNorShownTwice) {
    auto rs = db->OpenRecordset(query("EMP", {}, {{"NAME"}}));
    rs->setAbsolutePosition(3);
    const int deletedHere = rs->value("ID").toInt();
    rs->Delete(); // a row of the first ones read, through the recordset
    rs->MoveLast();
    EXPECT_EQ(rs->RecordCount(), kRows);
    // Another user moves a row from the end to the front and deletes the one before the last.
    auto other = dao::Database::open(path("TEST.MDB"), false, false, ";PWD=secret");
    // ID 1499 is renamed to sort first and ID 749 is deleted, both after the result has all its
    // places.
    other->execute("UPDATE EMP SET NAME = 'a' WHERE ID = 1499");
    other->execute("DELETE FROM EMP WHERE ID = 749");
    other.reset();

    QList<int> seen;
    int deletedSeen = 0;
    // Reading a deleted place throws, so each place is counted either as seen or as deleted.
    for (rs->MoveFirst(); !rs->atEOF(); rs->MoveNext()) {
        try {
            seen << rs->value("ID").toInt();
        } catch (const DaoError&) {
            ++deletedSeen;
        }
    }
    EXPECT_EQ(seen.size() + deletedSeen, kRows);
    EXPECT_EQ(deletedSeen, 2);
    EXPECT_FALSE(seen.contains(deletedHere));
    EXPECT_FALSE(seen.contains(749));
    // The renamed row shows once, not a second time at the front where its new name sorts.
    EXPECT_EQ(seen.count(1499), 1);
    EXPECT_EQ(QSet<int>(seen.begin(), seen.end()).size(), seen.size());
}

// For each condition the dynaset, sorted by CITY then NAME descending, must count what the plain
// SQL count gives and walk the same IDs as SQL ordered with ID as the last tie-break, so ties must
// come out in ID order.
TEST_F(SortedResultTest, TheCountMatchesTheRowsForEveryKindOfCondition) {
    const char* const conditions[] = {
        "",
        "CITY = 'Erie'",
        "ID > 100",
        "ID IN (SELECT ID FROM EMP WHERE CITY = 'York') AND ID < 1400",
        "NAME LIKE 'n02%' OR NAME BETWEEN 'n0600' AND 'n0700'",
        "(MONTH(PAID)*100+DAY(PAID)) BETWEEN 0101 AND 0331",
        "CITY NOT BETWEEN 'A' AND 'F'",
        "ID BETWEEN 10 AND 300 OR ID BETWEEN 200 AND 900 OR ID = 1200",
    };
    for (const char* c : conditions) {
        SCOPED_TRACE(c);
        // An empty condition is told by its first character and gives no WHERE at all.
        const QString where = *c ? QStringLiteral("WHERE ") + QLatin1String(c) : QString();
        const int expected = db->scalar("SELECT count(*) FROM EMP " + where).toInt();
        auto rs = db->OpenRecordset(
            query("EMP", *c ? QStringList{QLatin1String(c)} : QStringList(), {{"CITY"}, descending("NAME")}));
        rs->MoveLast();
        EXPECT_EQ(rs->RecordCount(), expected);
        auto plain = db->OpenRecordset("SELECT ID FROM EMP " + where + " ORDER BY CITY, NAME DESC, ID",
                                       dao::RecordsetType::Snapshot);
        EXPECT_EQ(walk(*rs), walk(*plain));
    }
}

TEST_F(SortedResultTest, QueriesTheFirstRowsCannotBeTakenFromAreReadWhole) {
    // A LIMIT of its own, a closing semicolon and comment, an order an index gives.
    auto limited = db->OpenRecordset("SELECT * FROM EMP ORDER BY NAME LIMIT 700");
    limited->MoveLast();
    EXPECT_EQ(limited->RecordCount(), 700);
    EXPECT_EQ(walk(*limited), byName(kRows).mid(0, 700));
    // The semicolon and trailing comment are accepted; all 1500 rows come back in name order.
    auto closed = db->OpenRecordset("SELECT * FROM EMP ORDER BY NAME; -- by name");
    closed->MoveLast();
    EXPECT_EQ(closed->RecordCount(), kRows);
    EXPECT_EQ(walk(*closed), byName(kRows));
    // Descending by ID, the order the ID index gives; the last row is ID 0.
    auto indexed = db->OpenRecordset(query("EMP", {}, {descending("ID")}));
    indexed->MoveLast();
    EXPECT_EQ(indexed->RecordCount(), kRows);
    EXPECT_EQ(indexed->value("ID").toInt(), 0);
}

// Sorted on the month of PAID, then its day, then NAME; the row at position 1200 is edited, and
// the change shows in EMP under that row's ID and in the recordset.
TEST_F(SortedResultTest, ARowSortedOnSeveralKeysIsWrittenThroughTheDynaset) {
    using F = dao::OrderKey::Function;
    auto rs = db->OpenRecordset(query("EMP", {}, {{"PAID", F::Month}, {"PAID", F::Day}, {"NAME"}}));
    rs->setAbsolutePosition(1200);
    const int id = rs->value("ID").toInt();
    rs->Edit();
    rs->setValue("CITY", "Kane");
    rs->Update();
    EXPECT_EQ(db->scalar("SELECT CITY FROM EMP WHERE ID = ?", {id}).toString(), "Kane");
    EXPECT_EQ(rs->text("CITY"), "Kane");
}

// Another connection empties PRIME and fills it again in another order, as another copy of the
// program loading a release does: the current row is read again by its key, whatever rowid it has
// now, and written there; a snapshot keeps what it read.
TEST_F(QueryRecordsetTest, CurrentRowIsReadAgainByItsKeyAfterAnotherConnectionReloads) {
    // follows: whether the recordset is expected to read its current row again from the table.
    const struct {
        const char* what;
        RecordsetType type;
        bool follows;
    } cases[] = {
        {"dynaset", RecordsetType::Dynaset, true},
        {"table", RecordsetType::Table, true},
        {"snapshot", RecordsetType::Snapshot, false},
    };
    // A second connection that changes PRIME while the recordset is open.
    auto other = dao::Database::open(path("TEST.MDB"), false, false, ";PWD=secret");
    auto name = [&](const char* file) {
        return db->scalar("SELECT NAME1 FROM PRIME WHERE FILE = ?", {QString::fromLatin1(file)}).toString();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Table recordsets come from OpenTable, the others are ordered by FILE, so position 1 is
        // file "2" in each case.
        auto rs = c.type == RecordsetType::Table ? db->OpenTable("PRIME")
                                                 : db->OpenRecordset(query("PRIME", {}, {{"FILE"}}), c.type);
        rs->setAbsolutePosition(1);
        ASSERT_EQ(rs->text("FILE"), "2");
        // The rows are inserted back in the order 5 down to 1, so file 2's row no longer sits
        // where it did, and it is then renamed; the temporary table exists only on the other
        // connection.
        other->executeBound("CREATE TEMP TABLE was AS SELECT * FROM PRIME", {});
        other->executeBound("DELETE FROM PRIME", {});
        other->executeBound("INSERT INTO PRIME SELECT * FROM was ORDER BY FILE DESC", {});
        other->executeBound("DROP TABLE was", {});
        other->executeBound("UPDATE PRIME SET NAME1 = 'Renamed' WHERE FILE = '2'", {});

        // Dynaset and table find the current row again by FILE and report that they followed it;
        // the snapshot answers false and keeps the name it read.
        EXPECT_EQ(rs->refreshCurrentRow(), c.follows);
        EXPECT_EQ(rs->text("FILE"), "2");
        EXPECT_EQ(rs->text("NAME1"), c.follows ? "Renamed" : "Name 2");
        if (c.follows) {
            // The edit lands on file 2 under its key, not on file 4, which now holds file 2's old
            // place.
            rs->Edit();
            rs->setValue("NAME1", "Edited");
            rs->Update();
            EXPECT_EQ(name("2"), "Edited");
            EXPECT_EQ(name("4"), "Name 4") << "the row now at its old place";
            // Its key gone, the row reads as deleted.
            other->executeBound("DELETE FROM PRIME WHERE FILE = '2'", {});
            // With the key deleted, refreshing still reports it followed, and the row then reads
            // as deleted.
            EXPECT_TRUE(rs->refreshCurrentRow());
            EXPECT_THROW(rs->value("NAME1"), DaoError);
        }
        // The recordset is released before PRIME is emptied, and the five rows are written again
        // for the next case.
        rs.reset();
        other->executeBound("DELETE FROM PRIME", {});
        for (int i = 1; i <= 5; ++i)
            addPrime(QString::number(i), "01", QStringLiteral("Name %1").arg(i));
    }
}

// Another connection deletes an employer and writes a new one, which takes its rowid, changes a
// key, and loads the rest again in another order: each place of an ordered result read afterwards
// shows the employer it had when the result was read, or reads as deleted when that key is gone.
TEST_F(QueryRecordsetTest, PlacesKeepTheKeysTheirRowsHadWhenTheResultWasRead) {
    // Opened in name order before the other connection's changes; its places keep the keys that
    // files 1 to 5 had then.
    auto rs = db->OpenRecordset(query("PRIME", {}, {{"NAME1"}}));
    auto other = dao::Database::open(path("TEST.MDB"), false, false, ";PWD=secret");
    // File 5 is deleted and file 9 takes its rowid, as the check below confirms; file 3 becomes 7;
    // files 1 and 2 are reloaded in reverse order.
    other->execute("DELETE FROM PRIME WHERE FILE = '5'");
    other->execute("INSERT INTO PRIME (FILE, SEQUENCE, NAME1) VALUES ('9', '01', 'NOT IN THE SEARCH')");
    other->execute("UPDATE PRIME SET FILE = '7' WHERE FILE = '3'");
    other->executeBound("CREATE TEMP TABLE was AS SELECT * FROM PRIME WHERE FILE IN ('1', '2')", {});
    other->executeBound("DELETE FROM PRIME WHERE FILE IN ('1', '2')", {});
    other->executeBound("INSERT INTO PRIME SELECT * FROM was ORDER BY FILE DESC", {});
    ASSERT_EQ(other->scalar("SELECT rowid FROM PRIME WHERE FILE = '9'").toInt(), 5);

    QStringList shown;
    for (rs->MoveFirst(); !rs->atEOF(); rs->MoveNext())
        shown << (rs->rowDeleted() ? QStringLiteral("deleted") : rs->text("FILE"));
    // Files 1 and 2 are found by key despite the reload; file 3's key is gone, and file 5's place
    // does not turn into file 9, so both read as deleted.
    EXPECT_EQ(shown, QStringList({"1", "2", "deleted", "4", "deleted"}));
    rs->setAbsolutePosition(4);
    EXPECT_THROW(rs->value("NAME1"), DaoError);
    // Position 4 is file 5's place: reading throws, and refreshing reports false because the key
    // is still missing.
    EXPECT_FALSE(rs->refreshCurrentRow()) << "still gone";
}

// A query in its parts tests its membership against a set of the sub-query's values, kept for
// the next query only while no connection changed anything.
TEST_F(QueryRecordsetTest, AMembershipSetIsReadAgainAfterAChange) {
    // This CLASS has only FILE and CLASS, with files 1 and 3 in class 8810.
    db->createTable("CLASS", {{"FILE", "TEXT", 9}, {"CLASS", "TEXT", 4}});
    db->execute("INSERT INTO CLASS (FILE, CLASS) VALUES ('1', '8810'), ('3', '8810'), ('2', '5183')");
    const QString sub = "SELECT FILE FROM CLASS WHERE CLASS = '8810'";
    // PRIME ordered by FILE, with FILE tested for membership in the sub-query's values.
    const dao::QueryTerms terms{"PRIME", {}, {{"FILE", false, {sub}}}, {{"FILE"}}};
    auto files = [&] {
        QStringList found;
        auto rs = db->OpenRecordset(terms);
        for (; !rs->atEOF(); rs->MoveNext())
            found << rs->text("FILE");
        return found.join(u' ');
    };
    EXPECT_EQ(files(), "1 3");
    // Committed on another connection whose handle is dropped at once; the next query must see
    // file 4.
    dao::Database::open(path("TEST.MDB"), false, false, ";PWD=secret")
        ->execute("INSERT INTO CLASS (FILE, CLASS) VALUES ('4', '8810')");
    EXPECT_EQ(files(), "1 3 4");
    // A change on the same connection must also drop the kept set, leaving files 3 and 4.
    db->execute("DELETE FROM CLASS WHERE FILE = '1'");
    EXPECT_EQ(files(), "3 4");
}

} // namespace
