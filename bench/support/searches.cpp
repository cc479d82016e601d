/*
 * Builds the fixed set of timed searches, turns each into the sorted query a search tab opens, and
 * times that query on an open database. Each `Search` pairs lookup parameters with a sort column,
 * and `searchQuery` turns it into a `search::Search`. `runSearch` times two stages on one clock:
 * the screen of rows read first, then the walk to the last row that fixes the count.
 * `firstAfterStart` times the same work in a fresh process by starting this executable again with
 * `--child`, so that run meets the database cold.
 */
#include "support/searches.h"

#include "platform/dao/dao.h"
#include "search/search_sort.h"
#include "search/sql_builder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

namespace bench {

namespace {

// Rows read for the first screen; the screen time covers opening the dynaset plus reading these
// rows.
constexpr int kScreenRows = 30;

} // namespace

SQLPARAMETER lookup(const char* code, const char* from, const char* thru, bool exclude) {
    SQLPARAMETER p;
    // The expression and the field both take the code, so the lookup compares the field itself.
    p.SQLEXPR = p.SQLFIELD = QString::fromLatin1(code);
    p.SQLFROM = QString::fromLatin1(from);
    p.SQLTHRU = QString::fromLatin1(thru);
    p.SQLEXCLUDE = exclude;
    return p;
}

// Ranges chosen for the generated releases: 26 counties (odd codes 001-051), ZIP codes in 26
// three-digit areas, 44 SIC codes, 34 class codes, MOD 0.600-1.800 and 5% of each merit class.
std::vector<Search> searches() {
    // Every search but the last sorts by name.
    const int name = search::kColName;
    return {
        {"name range", {lookup("NAME1", "M", "MZ")}, name},
        {"expiry range", {lookup("EXPIRE", "0101", "0331")}, name},
        {"expiry over the year end", {lookup("EXPIRE", "1101", "0228")}, name},
        // Bounds whose order depends on how the field compares: the database tests both orders.
        {"expiry April to December", {lookup("EXPIRE", "0401", "1231")}, name},
        {"MOD range high to low", {lookup("MOD", "0.900", "0.800")}, name},
        {"one class", {lookup("CLASS", "8810", "8810")}, name},
        {"three classes",
         {lookup("CLASS", "8810", "8810"), lookup("CLASS", "5183", "5183"), lookup("CLASS", "9079", "9079")},
         name},
        {"excluded class list",
         {lookup("CLASS", "8810", "8810", true), lookup("CLASS", "5183", "5183", true),
          lookup("CLASS", "9079", "9079", true)},
         name},
        {"MOD range", {lookup("MOD", "0.800", "0.900")}, name},
        {"MOD range with counties", {lookup("MOD", "0.800", "0.900"), lookup("COUNTY", "001", "005")}, name},
        {"merit class", {lookup("MERIT", "Credit")}, name},
        {"one ZIP range", {lookup("ZIP", "19000", "19099")}, name},
        {"two ZIP ranges", {lookup("ZIP", "19000", "19099"), lookup("ZIP", "17300", "17399")}, name},
        {"SIC list",
         {lookup("SIC", "5800", "5899"), lookup("SIC", "1500", "1799"), lookup("SIC", "7300", "7399")},
         name},
        {"excluded SIC list",
         {lookup("SIC", "5800", "5899", true), lookup("SIC", "1500", "1799", true),
          lookup("SIC", "7300", "7399", true)},
         name},
        {"county list", {lookup("COUNTY", "001", "005"), lookup("COUNTY", "010", "010")}, name},
        {"counties, class out, expiry",
         {lookup("COUNTY", "001", "005"), lookup("COUNTY", "010", "010"),
          lookup("CLASS", "8810", "8810", true), lookup("EXPIRE", "0101", "0331")},
         name},
        {"ZIP range by Expires", {lookup("ZIP", "19000", "19099")}, search::kColExpires},
    };
}

// The lookups become one search, ordered by the column's search order.
search::Search searchQuery(const Search& s) {
    return search::buildSearch(s.lookups).sortedBy(search::searchOrder(s.column));
}

SearchTiming runSearch(dao::Database& db, const dao::QueryTerms& query) {
    static const char* const fields[] = {"FILE", "SEQUENCE", "NAME1", "EXPIRE", "Omit"};
    SearchTiming t;
    QElapsedTimer clock;
    clock.start();
    auto rs = db.OpenRecordset(query, dao::RecordsetType::Dynaset);
    // A result shorter than the screen stops the loop at end of file.
    for (int r = 0; r < kScreenRows && !rs->atEOF(); ++r) {
        rs->setAbsolutePosition(r);
        // Positioning at row r can land past the last row; nothing is read from there.
        if (rs->atEOF()) break;
        for (const char* f : fields)
            (void)rs->value(QLatin1String(f));
    }
    t.screenMs = clock.nsecsElapsed() / 1e6;
    // An empty recordset is at both BOF and EOF, so there is no last row to move to.
    if (!(rs->atBOF() && rs->atEOF())) {
        rs->MoveLast();
        rs->MoveFirst();
    }
    t.count = rs->RecordCount();
    // The total includes the screen time, since the clock is never restarted.
    t.totalMs = clock.nsecsElapsed() / 1e6;
    return t;
}

double firstAfterStart(size_t index, const QString& database, const QStringList& arguments) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                QStringList{QStringLiteral("--child"), QString::number(index), QStringLiteral("--database"), database} +
                    arguments);
    // It waits without a time limit; a child that fails to finish or exits non-zero gives -1.
    // Output that is not a number reads as 0.
    if (!child.waitForFinished(-1) || child.exitCode() != 0) return -1;
    return QString::fromUtf8(child.readAllStandardOutput()).trimmed().toDouble();
}

} // namespace bench
