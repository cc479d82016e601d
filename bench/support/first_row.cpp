/*
 * Times how soon a search's first screen of rows is there in the list, for a fixed set of
 * searches, and prints it beside another run's time to its first row. compareFirstRows calls
 * listFirstRowMs and the caller's runOnce in turn, five times each per search, then prints their
 * medians and the ratio of the two.
 */
#include "support/first_row.h"

#include "platform/dao/dao.h"
#include "search/search_sort.h"
#include "search/sql_builder.h"

#include "support/searches.h"
#include "support/sqlite_shell.h"

#include <QElapsedTimer>

#include <cstdio>

namespace bench {

// Five searches; only the last is marked not exportable, so compareFirstRows with exportable set
// skips it.
std::vector<FirstRowSearch> firstRowSearches() {
    return {
        {"counties, class out, expiry",
         {lookup("COUNTY", "001", "005"), lookup("COUNTY", "010", "010"), lookup("CLASS", "8810", "8810", true),
          lookup("EXPIRE", "0101", "0331")}},
        {"one class", {lookup("CLASS", "8810", "8810")}},
        {"merit class", {lookup("MERIT", "Credit")}},
        {"MOD range with counties", {lookup("MOD", "0.800", "0.900"), lookup("COUNTY", "001", "005")}},
        {"excluded class list",
         {lookup("CLASS", "8810", "8810", true), lookup("CLASS", "5183", "5183", true),
          lookup("CLASS", "9079", "9079", true)},
         false},
    };
}

double listFirstRowMs(const QString& database, const QString& connect, const SqlParameters& lookups) {
    QElapsedTimer clock;
    // The clock starts before the connection opens, so each time includes opening the database as
    // well as running the query and reading rows.
    clock.start();
    auto db = dao::Database::open(database, false, false, connect);
    auto rs = db->OpenRecordset(search::buildSearch(lookups).sortedBy(search::searchOrder(search::kColName)).terms(),
                                dao::RecordsetType::Dynaset);
    // Reads NAME1 from up to 30 rows and stops early at the end of the set, so a search with fewer
    // rows reads less.
    for (int r = 0; r < 30 && !rs->atEOF(); ++r, rs->MoveNext())
        (void)rs->value(QStringLiteral("NAME1"));
    return clock.nsecsElapsed() / 1e6;
}

void compareFirstRows(const char* what, const char* run, const QString& database, const QString& connect,
                      bool exportable, const std::function<double(const FirstRowSearch&)>& runOnce) {
    std::printf("\n%s: %s against the list, medians of 5, ms\n| search | list | %s | %s / list |\n"
                "|---|---:|---:|---:|\n",
                what, run, run, run);
    for (const FirstRowSearch& s : firstRowSearches()) {
        if (exportable && !s.exportable) continue;
        std::vector<double> list, other;
        for (int i = 0; i < 5; ++i) {
            list.push_back(listFirstRowMs(database, connect, s.lookups));
            other.push_back(runOnce(s));
        }
        // The last column is the other median over the list's, e.g. 12.0 and 4.0 give 3.00.
        std::printf("| %s | %.1f | %.1f | %.2f |\n", s.name, median(list), median(other),
                    median(other) / median(list));
        std::fflush(stdout);
    }
}

} // namespace bench
