// The bound grid over a recordset: lazy reading by blocks, the current row kept, grids that follow
// code moving the recordset and move it when a row is picked.
#include "platform/dao/dao.h"
#include "platform/grid/data_control.h"
#include "platform/grid/data_grid.h"
#include "platform/grid/recordset_model.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QHeaderView>

#include <gtest/gtest.h>

namespace {

// Each test starts from a new database T.MDB in its temporary folder, with 1,000 rows in table T,
// and a data control already pointed at it; the tests then choose the record source themselves.
class BoundGridTest : public testsupport::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        db = dao::Database::create(path("T.MDB"));
        // Field K is the key. PRIMARY is a unique index on K and BYNAME orders by NAME, so a test
        // can open T in either order.
        db->createTable("T", {{"K", "TEXT", 10}, {"NAME", "TEXT", 20}, {"N", "LONG", 0}});
        db->createIndex("T", "PRIMARY", {"K"}, true);
        db->createIndex("T", "BYNAME", {"NAME"});
        // All 1,000 inserts go into one transaction, which is committed before any test reads the
        // table.
        db->BeginTrans();
        // Row i gets key K plus i padded to five digits, name N plus (999 - i), and N = i. For i =
        // 42 that gives K00042, N00957 and 42, so key order and name order are reverse of each
        // other.
        for (int i = 0; i < kRows; ++i) {
            // Names run backwards so the two orders differ.
            db->executeBound("INSERT INTO T (K, NAME, N) VALUES (?, ?, ?)",
                             {QString("K%1").arg(i, 5, 10, QChar('0')),
                              QString("N%1").arg(kRows - 1 - i, 5, 10, QChar('0')), i});
        }
        db->CommitTrans();
        // openTable and the query-based tests all need the control to have this database first.
        dc.setDatabase(db.get());
    }
    // The data control over table T in the order of index.
    dao::Recordset* openTable(const QString& index) {
        // A table-type recordset over T is reopened by Refresh; with an empty index it stays in
        // the table's own order.
        dc.RecordSource = "T";
        dc.RecordsetType = dao::RecordsetType::Table;
        dc.Refresh();
        if (!index.isEmpty()) dc.Recordset()->setIndex(index);
        return dc.Recordset();
    }
    void TearDown() override {
        // The control is closed first, so its recordset goes while the database it reads still
        // exists.
        dc.Close();
        db.reset();
    }

    static constexpr int kRows = 1000;
    std::unique_ptr<dao::Database> db;
    grid::DataControl dc;
    // The fourth column names a field that T lacks, which lets the tests check that such a column
    // yields an invalid value rather than an error.
    QVector<grid::ColumnSpec> cols{{"Key", "K"}, {"Name", "NAME"}, {"N", "N"}, {"Missing", "NOSUCH"}};
};

// A table recordset gives its full count at once, but no block is read until a value is asked for.
TEST_F(BoundGridTest, TableOpensWithItsCountAndReadsOnlyTheBlocksShown) {
    openTable("PRIMARY");
    grid::RecordsetModel m(&dc, cols);
    m.reload();
    EXPECT_EQ(m.rowCount(), kRows);
    EXPECT_EQ(m.blocksRead(), 0);
    EXPECT_EQ(m.value(700, 0).toString(), "K00700");
    EXPECT_EQ(m.value(700, 2).toLongLong(), 700);
    EXPECT_FALSE(m.value(700, 3).isValid()); // a column without a field shows nothing
    // 1000 - 1 - 701 = 298, so row 701 is named N00298; rows 700 and 701 come from the same block,
    // hence one block read.
    EXPECT_EQ(m.value(701, 1).toString(), "N00298");
    EXPECT_EQ(m.blocksRead(), 1);
    // Row kRows is one past the last row, so it gives no value.
    EXPECT_FALSE(m.value(kRows, 0).isValid());
    EXPECT_FALSE(m.flags(m.index(1, 1)) & Qt::ItemIsEditable);
}

TEST_F(BoundGridTest, ReadingRowsLeavesTheCurrentRowWhereItWas) {
    dao::Recordset* rs = openTable("PRIMARY");
    // In PRIMARY order the key K00042 sits at row 42.
    rs->Seek("=", {"K00042"});
    grid::RecordsetModel m(&dc, cols);
    // The model takes its current row from where the recordset stands when it is built.
    EXPECT_EQ(m.currentRow(), 42);
    EXPECT_EQ(m.value(900, 0).toString(), "K00900");
    // Reading row 900 left the recordset on the record it was on.
    EXPECT_EQ(rs->text("K"), "K00042");
    EXPECT_EQ(m.currentRow(), 42);
}

TEST_F(BoundGridTest, GridFollowsSeeksAndMovesTheRecordsetOnAPick) {
    dao::Recordset* rs = openTable("BYNAME");
    // In BYNAME order the first record is the one named N00000, which is i = 999.
    rs->MoveFirst();
    grid::DataGrid g;
    int changes = 0, lastRow = -2;
    // Every row change the grid reports is counted, and the row it reports is kept.
    QObject::connect(&g, &grid::DataGrid::rowColChange, [&](int row) {
        ++changes;
        lastRow = row;
    });
    g.bind(&dc, cols);
    EXPECT_EQ(g.currentRow(), 0);
    EXPECT_EQ(g.boundModel()->value(0, 0).toString(), "K00999"); // name order

    // The seek lands on N00500 even though the text is lower-case; in name order that record is
    // row 500.
    rs->Seek(">=", {"n00500"}); // case-insensitive
    // The grid is told of the move by the control, and it should then show row 500 and emit that
    // row.
    dc.notifyMoved();
    EXPECT_EQ(g.currentRow(), 500);
    EXPECT_EQ(lastRow, 500);
    EXPECT_EQ(rs->text("NAME"), "N00500");

    // The user picks a row: the recordset goes there.
    g.setCurrentIndex(g.model()->index(10, 1));
    EXPECT_EQ(rs->text("NAME"), "N00010");
    EXPECT_EQ(lastRow, 10);
    // At least two changes: the seek and the pick.
    EXPECT_GE(changes, 2);
    // Picking another column of the same row is no row change.
    const int before = changes;
    g.setCurrentIndex(g.model()->index(10, 2));
    EXPECT_EQ(changes, before);
    // A model over 1,000 rows was read a few blocks at a time.
    EXPECT_LE(g.boundModel()->blocksRead(), 4);
}

// Another copy loads the table anew, with fewer rows: a block read afterwards shows the rows as
// they are now, and the grid starts over with their count.
TEST_F(BoundGridTest, ATableReloadedByAnotherCopyStartsTheGridOver) {
    openTable("BYNAME");
    grid::DataGrid g;
    g.bind(&dc, cols);
    EXPECT_EQ(g.boundModel()->value(0, 0).toString(), "K00999");
    // A second database object on the same file stands in for another copy of the program.
    auto other = dao::Database::open(path("T.MDB"));
    other->BeginTrans();
    other->execute("DELETE FROM T");
    // The new rows are R00000.. with names M00000..; in name order, row r is therefore key R0r.
    for (int i = 0; i < 400; ++i)
        other->executeBound(
            "INSERT INTO T (K, NAME, N) VALUES (?, ?, ?)",
            {QString("R%1").arg(i, 5, 10, QChar('0')), QString("M%1").arg(i, 5, 10, QChar('0')), i});
    other->CommitTrans();
    // A block read right after the commit already sees the new rows: row 300 is R00300.
    EXPECT_EQ(g.boundModel()->value(300, 0).toString(), "R00300");
    // The grid's count is checked only after queued events have run, and it is then 400.
    QCoreApplication::processEvents();
    EXPECT_EQ(g.model()->rowCount(), 400);
    EXPECT_EQ(g.boundModel()->value(0, 0).toString(), "R00000");
}

TEST_F(BoundGridTest, QueryCountGrowsAsRowsAreReached) {
    // N < 300 keeps i = 0..299, whose names run from N00700 to N00999. Ordered by name, row 0 is
    // K00299 and row 299 is K00000.
    dc.RecordSource = "SELECT * FROM T WHERE N < 300 ORDER BY NAME";
    dc.Refresh();
    grid::RecordsetModel m(&dc, cols);
    // A query may report only part of its count until rows are fetched.
    const int first = m.rowCount();
    EXPECT_LE(first, 300);
    while (m.canFetchMore({}))
        m.fetchMore({});
    EXPECT_EQ(m.rowCount(), 300);
    EXPECT_EQ(m.value(299, 0).toString(), "K00000");
    // Fetching to the end did not move the recordset off its first row, K00299.
    EXPECT_EQ(dc.Recordset()->text("K"), "K00299"); // still on the first row
}

TEST_F(BoundGridTest, AnEmptyResultAndAFailedRefresh) {
    dc.RecordSource = "SELECT * FROM T WHERE N < 0";
    dc.Refresh();
    grid::DataGrid g;
    g.bind(&dc, cols);
    // No rows, no current row (-1) and nothing left to fetch.
    EXPECT_EQ(g.model()->rowCount(), 0);
    EXPECT_EQ(g.currentRow(), -1);
    EXPECT_FALSE(g.boundModel()->canFetchMore({}));

    dc.RecordSource = "SELECT * FROM NOSUCH";
    // The refresh fails on the missing table. It leaves the control with no recordset, and the
    // grid then shows no rows.
    EXPECT_THROW(dc.Refresh(), dao::DaoError);
    EXPECT_EQ(dc.Recordset(), nullptr);
    EXPECT_EQ(g.model()->rowCount(), 0);
}

TEST_F(BoundGridTest, AnEditedRowIsReadAgain) {
    // In these terms the rows come in key order: row 3 is K00003, named N(999 - 3) = N00996.
    dc.RecordSourceTerms = dao::QueryTerms{"T", {}, {}, {{"K"}}};
    dc.Refresh();
    grid::DataGrid g;
    g.bind(&dc, cols);
    // Setting the grid's row moves the recordset to K00003.
    g.setCurrentRow(3);
    EXPECT_EQ(g.boundModel()->value(3, 1).toString(), "N00996");
    dao::Recordset* rs = dc.Recordset();
    EXPECT_EQ(rs->text("K"), "K00003");
    // The name is changed through the recordset. The model learns of it only through
    // notifyCurrentRowChanged, after which row 3 reads the new value.
    rs->Edit();
    rs->setValue("NAME", "CHANGED");
    rs->Update();
    dc.notifyCurrentRowChanged();
    EXPECT_EQ(g.boundModel()->value(3, 1).toString(), "CHANGED");
}

TEST_F(BoundGridTest, ARowGoneSinceTheReadKeepsItsPlaceMarked) {
    dc.RecordSourceTerms = dao::QueryTerms{"T", {}, {}, {{"K"}}};
    dc.Refresh();
    grid::RecordsetModel m(&dc, cols);
    // One fetch reads the first block, so rows 2 and 3 are held before the delete.
    m.fetchMore({});
    // The delete goes through a separate database object, made and dropped within this statement.
    dao::Database::open(path("T.MDB"))->execute("DELETE FROM T WHERE K = 'K00002'");
    // A row deleted since it was read keeps its place and shows "#Deleted", while its neighbour
    // still reads normally.
    EXPECT_EQ(m.value(2, 1).toString(), "#Deleted");
    EXPECT_EQ(m.value(3, 0).toString(), "K00003");
}

TEST_F(BoundGridTest, ColumnFormatAndHeaderClick) {
    // With no index, T is in insert order, so row 5 has N = 5.
    openTable(QString());
    grid::DataGrid g;
    g.bind(&dc, cols);
    // Format 0.000 turns N = 5 into the text 5.000.
    g.setColumnFormat(2, "0.000");
    EXPECT_EQ(g.model()->data(g.model()->index(5, 2)).toString(), "5.000");
    int clicked = -1;
    QObject::connect(&g, &grid::DataGrid::headClick, [&](int c) { clicked = c; });
    // The header signal is emitted directly, standing for a click on section 2.
    emit g.horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(clicked, 2);
}

} // namespace
