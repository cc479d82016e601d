// The Jet-dialect translator on hand-written SQL: each rewrite, and texts it must leave alone.
#include "platform/dao/jet_sql.h"

#include <gtest/gtest.h>

using dao::translateJetSql;

namespace {

// The translation must give back the input unchanged; comparing as std::string makes a failure
// print both texts.
void expectSame(const char* sql) {
    EXPECT_EQ(translateJetSql(sql).toStdString(), std::string(sql));
}

TEST(JetSql, DeleteStarFrom) {
    EXPECT_EQ(translateJetSql("DELETE * FROM CLASSLIST"), "DELETE FROM CLASSLIST");
    EXPECT_EQ(translateJetSql("delete  *  from PRIME where FILE = '1'"),
              "delete from PRIME where FILE = '1'");
    // Runs of blanks around * collapse to one, and a table-qualified star, bracketed or not, is
    // dropped the same way; the same text inside a literal is left alone.
    EXPECT_EQ(translateJetSql("DELETE PRIME.* FROM PRIME"), "DELETE FROM PRIME");
    EXPECT_EQ(translateJetSql("DELETE [MODS].* FROM MODS WHERE 1"), "DELETE FROM MODS WHERE 1");
    expectSame("DELETE FROM CLASS");
    expectSame("SELECT * FROM PRIME");
    expectSame("SELECT 'DELETE * FROM X' FROM PRIME"); // inside a literal
}

TEST(JetSql, NotEquals) {
    EXPECT_EQ(translateJetSql("SELECT * FROM PRIME WHERE [MOD] NOT = 9.885"),
              "SELECT * FROM PRIME WHERE [MOD] <> 9.885");
    // NOT followed by = becomes <>, keeping whatever follows the =; NOT before anything else, or
    // inside a literal, stays.
    EXPECT_EQ(translateJetSql("a NOT=1 AND b not  = 'x'"), "a <>1 AND b <> 'x'");
    expectSame("WHERE NOT (A = 1)");
    expectSame("WHERE NAME1 = 'NOT = 1'");
    expectSame("WHERE A NOT BETWEEN 1 AND 2");
    expectSame("WHERE FILESEQ NOT IN (SELECT FILESEQ FROM CLASS)");
}

TEST(JetSql, DoubleQuotedTextBecomesSingleQuoted) {
    EXPECT_EQ(translateJetSql("SELECT * FROM MODS WHERE FILE = \"1234567\" AND SEQUENCE = \"01\""),
              "SELECT * FROM MODS WHERE FILE = '1234567' AND SEQUENCE = '01'");
    // A single quote inside the double-quoted text is doubled for the single-quoted form, and a
    // doubled double quote becomes one.
    EXPECT_EQ(translateJetSql("NAME1  >= \"O'BRIEN\""), "NAME1  >= 'O''BRIEN'");
    EXPECT_EQ(translateJetSql("X = \"say \"\"hi\"\"\""), "X = 'say \"hi\"'");
    EXPECT_EQ(translateJetSql("X = \"\""), "X = ''");
    expectSame("X = 'a \"quoted\" word'");
    expectSame("X = 'it''s'");
}

// Bounds reversed however the database compares them are swapped (an index still serves the
// range); bounds in order however it compares them stay.
TEST(JetSql, BetweenBoundsInDescendingOrderAreSwapped) {
    // Digit strings of the same length order alike as text and as numbers, so '19199' before
    // '19100' is reversed either way and the pair is swapped.
    EXPECT_EQ(translateJetSql("ZIP BETWEEN '19199' AND '19100' OR X"),
              "ZIP BETWEEN '19100' AND '19199' OR X");
    EXPECT_EQ(translateJetSql("ZIP NOT BETWEEN '19199' AND '19100'"), "ZIP NOT BETWEEN '19100' AND '19199'");
    EXPECT_EQ(translateJetSql("NJAR BETWEEN 9912 AND 9507 AND A = 1"),
              "NJAR BETWEEN 9507 AND 9912 AND A = 1");
    EXPECT_EQ(translateJetSql("X BETWEEN 5 AND -3"), "X BETWEEN -3 AND 5");
    EXPECT_EQ(translateJetSql("NAME1 BETWEEN \"Z\" AND \"A\""), "NAME1 BETWEEN 'A' AND 'Z'");
    // 'b' against 'A' is reversed both by code and with A-Z folded, so this pair is swapped too.
    EXPECT_EQ(translateJetSql("(X BETWEEN 'b' AND 'A')"), "(X BETWEEN 'A' AND 'b')");
    expectSame("NAME1 BETWEEN '\u00dc' AND '\u00f6'"); // no case is folded beyond A-Z
    expectSame("(MONTH(EXPIRE)*100+DAY(EXPIRE)) BETWEEN 0101 AND 0331");
    expectSame("(MONTH(EXPIRE)*100+DAY(EXPIRE)) BETWEEN 1101 AND 1231");
    expectSame("X BETWEEN 5 AND 1 + 9"); // the upper bound is an expression
    // A column as a bound, or two equal bounds, is likewise kept as written.
    expectSame("X BETWEEN Y AND 1");
    expectSame("X BETWEEN 2 AND 2");
    expectSame("X BETWEEN 'x' AND 'x'");
}

// Where the order depends on how the tested value compares (a number or a text column, case or
// none), the value is tested against both orders and the database applies its own comparison.
TEST(JetSql, BetweenBoundsWhoseOrderDependsOnTheColumnAreTestedBothWays) {
    // '999' comes after '2023' as text but before it as a number, so the test becomes an OR of
    // both orders in parentheses.
    EXPECT_EQ(translateJetSql("ISSUE1 BETWEEN '999' AND '2023' AND A"),
              "(ISSUE1 BETWEEN '999' AND '2023' OR ISSUE1 BETWEEN '2023' AND '999') AND A");
    // 'a' comes after 'B' by code but before it with A-Z folded, so both orders are tried.
    EXPECT_EQ(translateJetSql("X BETWEEN 'a' AND 'B'"), "(X BETWEEN 'a' AND 'B' OR X BETWEEN 'B' AND 'a')");
    EXPECT_EQ(translateJetSql("X BETWEEN '5' AND 3"), "(X BETWEEN '5' AND 3 OR X BETWEEN 3 AND '5')");
    EXPECT_EQ(translateJetSql("[MOD] BETWEEN 1.5 AND 0.5"),
              "([MOD] BETWEEN 1.5 AND 0.5 OR [MOD] BETWEEN 0.5 AND 1.5)");
    // The negated form becomes an AND of both negated tests, which holds only where the value lies
    // outside both ranges.
    EXPECT_EQ(translateJetSql("WHERE P.[MOD] NOT BETWEEN 1.5 AND 0.5 OR B"),
              "WHERE (P.[MOD] NOT BETWEEN 1.5 AND 0.5 AND P.[MOD] NOT BETWEEN 0.5 AND 1.5) OR B");
    EXPECT_EQ(translateJetSql("(MONTH(EXPIRE)*100+DAY(EXPIRE)) BETWEEN 0401 AND 1231"),
              "((MONTH(EXPIRE)*100+DAY(EXPIRE)) BETWEEN 0401 AND 1231 OR (MONTH(EXPIRE)*100+DAY(EXPIRE)) "
              "BETWEEN 1231 AND 0401)");
    EXPECT_EQ(translateJetSql("SELECT A, YEAR(D) BETWEEN '99' AND '100' FROM T"),
              "SELECT A, (YEAR(D) BETWEEN '99' AND '100' OR YEAR(D) BETWEEN '100' AND '99') FROM T");
    // A tested value whose extent is not told here keeps its bounds as written.
    expectSame("X + 1 BETWEEN '999' AND '2023'");
    // When the tested value could take in more than the token before BETWEEN, as after an = or
    // another BETWEEN, or when a COLLATE follows, nothing is rewritten.
    expectSame("A = X BETWEEN '999' AND '2023'");
    expectSame("Y BETWEEN 1 AND X BETWEEN '999' AND '2023'");
    expectSame("X BETWEEN '999' AND '2023' COLLATE NOCASE");
}

TEST(JetSql, LeavesEverythingElseAlone) {
    expectSame(
        "SELECT * FROM MODS WHERE FILE = '1' AND SEQUENCE = '01' ORDER BY EFFECTIVE DESC, EXPIRE DESC");
    expectSame("SELECT * FROM CLASSLIST ORDER BY CLASSLIST.DESC");
    expectSame("SELECT CLASS, DESC FROM CLASSLIST");
    expectSame("SELECT [DESC] FROM [CLASSLIST] WHERE [NAME 1] = 'x'");
    expectSame(
        "SELECT * FROM PRIME WHERE FILESEQ IN (SELECT FILESEQ FROM CLASS WHERE CLASS BETWEEN '8810' AND "
        "'8810' OR CLASS BETWEEN '5183' AND '5183') AND (COUNTY BETWEEN '001' AND '005')");
    expectSame("SELECT * FROM PRIME WHERE NAME1 LIKE 'A*'");
    // Bracketed names, DESC as a column, a LIKE with * and Jet words inside brackets pass through
    // untouched; an unterminated literal and an empty text come back as given.
    expectSame("UPDATE PRIME SET Omit = ' ' WHERE [DELETE * FROM] = 1");
    expectSame("SELECT 'unterminated");
    expectSame("");
}

TEST(JetSql, TokensGiveTheTextBack) {
    // The text mixes brackets, both quote kinds with doubled quotes, an exponent, <>, a line
    // comment and a block comment, and the tokens' texts must join back to it exactly.
    const QString sql = "SELECT a.[b c], \"d\"\"e\", 'f''g', 1.5e3, x<>y -- note\n/* c */ FROM t";
    QString joined;
    for (const dao::SqlToken& t : dao::tokenizeSql(sql))
        joined += t.text;
    EXPECT_EQ(joined, sql);
    // unquoteLiteral strips either kind of outer quote and turns each doubled quote inside into
    // one.
    EXPECT_EQ(dao::unquoteLiteral("'it''s'"), "it's");
    EXPECT_EQ(dao::unquoteLiteral("\"a\"\"b\""), "a\"b");
}

} // namespace
