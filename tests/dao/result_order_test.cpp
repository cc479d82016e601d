// Ordered results put in order by the database layer itself: the rows come in exactly the order
// SQLite gives for the same ORDER BY (ties by rowid, or by the rest of an index the order follows).
#include "dao_fixture.h"
#include "platform/dao/statement.h"

#include <gtest/gtest.h>

namespace {

class ResultOrder : public daotest::DaoTest {
protected:
    void SetUp() override {
        DaoTest::SetUp();
        db->createTable("ORD", {{"ID", "LONG"}, {"T", "TEXT", 20}, {"N", "DOUBLE"}, {"D", "DATE"}});
        // The same texts in columns that compare them with case and without trailing blanks.
        db->execute("ALTER TABLE ORD ADD COLUMN TB TEXT COLLATE BINARY");
        db->execute("ALTER TABLE ORD ADD COLUMN TR TEXT COLLATE RTRIM");
        // Case and trailing blanks, Null and empty text, whole and fractional numbers, text in a
        // number column, a blob, dates across years, and equal values far apart.
        const char* const rows[] = {
            "'b', 2, '2004-03-01'",     "'B', 2.5, '2003-03-01'",   "'a ', NULL, '2005-01-15'",
            "'a', -1, NULL",            "NULL, 0, '2004-12-31'",    "'', 1e10, '2004-03-01'",
            "'_x', 'abc', '2001-06-30'", "'Zed', x'00ff', '2004-01-01'", "'zed', -0.5, '2004-03-01'",
            "'b', 2, '2002-02-29'",     "'a\tb', 9007199254740993, '2004-03-02'", "'A', NULL, '2006-03-01'",
        };
        int id = 1;
        for (int round = 0; round < 3; ++round)
            for (const char* r : rows)
                db->execute(QStringLiteral("INSERT INTO ORD (ID, T, N, D) VALUES (%1, %2)").arg(id++).arg(r));
        db->execute("UPDATE ORD SET TB = T, TR = T");
    }
    // IDs in the order the layer gives for a query in parts.
    QList<int> layer(const dao::QueryTerms& terms) {
        QList<int> ids;
        auto rs = db->OpenRecordset(terms);
        for (; !rs->atEOF(); rs->MoveNext())
            ids << rs->value("ID").toInt();
        return ids;
    }
    QList<int> ordered(const QVector<dao::OrderKey>& order) { return layer(query("ORD", {}, order)); }
    // IDs in the order the engine gives, read as the SQL stands.
    QList<int> engine(const QString& orderBy, const QString& where = QString()) {
        QList<int> ids;
        dao::Statement st(*db, "SELECT ID FROM ORD " + where + " ORDER BY " + orderBy);
        while (st.step())
            ids << st.column(0).toInt();
        return ids;
    }
    using F = dao::OrderKey::Function;
};

TEST_F(ResultOrder, EveryKindOfKeyOrdersAsTheEngineDoes) {
    const struct {
        QVector<dao::OrderKey> keys;
        const char* sql;
    } orders[] = {
        {{{"T"}}, "T"},
        {{descending("T")}, "T DESC"},
        {{{"TB"}}, "TB"},
        {{descending("TR")}, "TR DESC"},
        {{{"N"}}, "N"},
        {{descending("N")}, "N DESC"},
        {{{"D"}, descending("T")}, "D, T DESC"},
        {{{"D", F::Month}, {"D", F::Day}, {"T"}}, "MONTH(D), DAY(D), T"},
        {{{"D", F::Month, true}, {"N"}}, "MONTH(D) DESC, N"},
    };
    for (const auto& o : orders)
        EXPECT_EQ(ordered(o.keys), engine(QLatin1String(o.sql) + ", rowid")) << o.sql;
}

TEST_F(ResultOrder, AnIndexTheOrderFollowsBreaksItsTies) {
    db->createIndex("ORD", "KEYTN", {"T", "N"});
    // Ties of T go by N, the index's next column; the keys before T are sorted by value.
    EXPECT_EQ(ordered({{"T"}}), engine("T, N, rowid"));
    EXPECT_EQ(ordered({descending("T")}), engine("T DESC, N DESC, rowid DESC"));
    EXPECT_EQ(ordered({{"D", F::Month}, {"T"}}), engine("MONTH(D), T, N, rowid"));
    EXPECT_EQ(ordered({{"T"}, {"D"}}), engine("T, D, rowid")) << "not the index's second column";

    // An index in a collation of its own orders its rows unlike its column.
    db->execute("CREATE INDEX ORD_KEYB ON ORD (TR COLLATE BINARY)");
    EXPECT_EQ(ordered({{"TR"}}), engine("TR, rowid"));
    EXPECT_EQ(ordered({{"N", F::Month}, descending("TR")}), engine("MONTH(N), TR DESC, rowid"));
    db->execute("DROP INDEX ORD_KEYB");

    // Changed rows are placed by their new values.
    db->execute("UPDATE ORD SET T = 'aa' WHERE ID = 1");
    db->execute("DELETE FROM ORD WHERE ID = 2");
    db->execute("INSERT INTO ORD (ID, T, N) VALUES (99, 'B', 1)");
    EXPECT_EQ(ordered({{"T"}}), engine("T, N, rowid"));
    auto other = dao::Database::open(path("TEST.MDB"), false, false, ";PWD=secret");
    other->execute("UPDATE ORD SET T = 'zz' WHERE ID = 3");
    other.reset();
    EXPECT_EQ(ordered({{"T"}}), engine("T, N, rowid")) << "a change by another connection";
}

TEST_F(ResultOrder, ConditionsAndMembershipsKeepTheOrder) {
    const struct {
        dao::QueryTerms terms;
        const char* where;
        const char* order;
    } queries[] = {
        {query("ORD", {"N > 0"}, {{"T"}}), "WHERE N > 0", "T"},
        {{"ORD", {}, {{"T", false, {"SELECT T FROM ORD WHERE ID < 5"}}}, {descending("T")}},
         "WHERE T IN (SELECT T FROM ORD WHERE ID < 5)",
         "T DESC"},
        {{"ORD", {}, {{"ID", true, {"SELECT ID FROM ORD WHERE N IS NULL"}}}, {{"D"}}},
         "WHERE ID NOT IN (SELECT ID FROM ORD WHERE N IS NULL)",
         "D"},
    };
    for (const auto& q : queries)
        EXPECT_EQ(layer(q.terms), engine(QLatin1String(q.order) + ", rowid", QLatin1String(q.where))) << q.where;
}

} // namespace
