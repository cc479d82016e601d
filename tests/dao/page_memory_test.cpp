// The process's page memory: connections reading and writing more than the budget get right
// answers, together hold what the budget and each one's floor allow, and give every page back.
#include "dao_fixture.h"
#include "platform/dao/page_memory.h"

#include <gtest/gtest.h>

using daotest::DaoTest;
namespace pm = dao::detail;

namespace {

// Some 6 MB of rows and an index: far more pages than the budgets below.
void fill(dao::Database& db) {
    db.execute("CREATE TABLE T (K INTEGER PRIMARY KEY, V TEXT, W TEXT)");
    db.execute("CREATE INDEX T_V ON T (V, W)");
    db.execute("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 30000) "
               "INSERT INTO T SELECT x, printf('%08d', (x * 7919) % 30011), hex(randomblob(60)) FROM c");
}

QString summary(dao::Database& db) {
    return db
        .scalar("SELECT count(*) || '/' || sum(length(W)) || '/' || sum(CAST(V AS INTEGER)) || '/' || max(V) "
                "|| '/' || "
                "(SELECT group_concat(K) FROM (SELECT K FROM T ORDER BY V, W LIMIT 5)) FROM T")
        .toString();
}

class PageMemory : public DaoTest {
protected:
    void TearDown() override {
        pm::setPageBudget(dao::kPageBudgetBytes);
        DaoTest::TearDown();
    }
};

} // namespace

TEST_F(PageMemory, ConnectionsOverTheBudgetReadWhatWasWrittenAndHoldWhatItAllows) {
    fill(*db);
    const QString written = summary(*db);
    db->close();
    constexpr std::int64_t kBudget = std::int64_t(1) << 20;
    const std::int64_t floorPages = pm::kFloorBytes / 4096;
    pm::setPageBudget(kBudget);
    const std::int64_t before = pm::pagesHeld();
    pm::resetMostPagesHeld();
    {
        auto reader = dao::Database::open(path("TEST.MDB"), false, true, ";PWD=secret");
        auto writer = dao::Database::open(path("TEST.MDB"), false, false, ";PWD=secret");
        EXPECT_EQ(summary(*reader), written);
        EXPECT_EQ(summary(*writer), written);
        // The budget, a floor for each and what a statement pins at once (a generous allowance).
        const std::int64_t allowed = kBudget / 4096 + 2 * floorPages + 64;
        EXPECT_LE(pm::mostPagesHeld() - before, allowed);
        // Changed pages cannot be given up before they are written: a rolled-back change, a
        // committed one the other connection must see, and a file rewritten whole.
        writer->BeginTrans();
        writer->execute("UPDATE T SET W = W || 'x' WHERE K % 3 = 0");
        writer->execute("DELETE FROM T WHERE K % 7 = 0");
        writer->Rollback();
        EXPECT_EQ(summary(*writer), written);
        writer->execute("UPDATE T SET V = printf('%08d', (K * 31) % 30011) WHERE K % 5 = 0");
        const QString changed = summary(*writer);
        EXPECT_NE(changed, written);
        EXPECT_EQ(summary(*reader), changed);
        writer->execute("DELETE FROM T WHERE K > 20000");
        writer->execute("VACUUM");
        EXPECT_EQ(writer->scalar("PRAGMA integrity_check").toString(), "ok");
        EXPECT_EQ(summary(*reader), summary(*writer));
        EXPECT_EQ(reader->scalar("PRAGMA integrity_check").toString(), "ok");
        // Changed pages kept past the budget until written are given up once they are.
        EXPECT_LE(pm::pagesHeld() - before, allowed);
    }
    EXPECT_EQ(pm::pagesHeld(), before);
}

TEST_F(PageMemory, WithinTheBudgetAConnectionKeepsWhatItReadAndPastItReusesItsOwnPages) {
    fill(*db);
    db->close();
    auto reader = dao::Database::open(path("TEST.MDB"), false, true, ";PWD=secret");
    pm::setPageBudget(std::int64_t(64) << 20);
    const std::int64_t before = pm::pagesHeld();
    (void)reader->scalar("SELECT count(*) FROM T WHERE V > ''"); // the index alone
    const std::int64_t kept = pm::pagesHeld() - before;
    EXPECT_GT(kept, pm::kFloorBytes / 4096); // all it read, not only its floor
    pm::setPageBudget(0);
    (void)reader->scalar("SELECT sum(length(W)) FROM T"); // the table, read for the first time
    EXPECT_LE(pm::pagesHeld() - before, kept);            // reused its own pages, took none more
}

// The plain build takes page buffers from the huge-page region; a memory checker sees each
// buffer as an allocation of its own.
TEST_F(PageMemory, PageBuffersComeFromTheRegionUnlessAMemoryCheckerWatches) {
    fill(*db);
    (void)summary(*db);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(pm::regionBytesTaken(), 0);
#else
    EXPECT_GT(pm::regionBytesTaken(), 0);
#endif
}
