// How soon a search's first row is there: in the list (the search tab's recordset opened on a
// connection of its own and a screen of rows read), and in print and export, which the benchmarks
// stop at their first row. The searches are some of bench_search_speed's that stay within the
// export's record limit at 500,000 employers, and the excluded class list, which print alone takes.
#pragma once

#include "search/lookup_parameter.h"

#include <QString>

#include <functional>
#include <stdexcept>
#include <vector>

namespace bench {

struct FirstRowSearch {
    const char* name;
    SqlParameters lookups;
    bool exportable = true; // within the export's record limit
};
std::vector<FirstRowSearch> firstRowSearches();

// Milliseconds the list takes to a screen of the search sorted by name, on a new connection.
double listFirstRowMs(const QString& database, const QString& connect, const SqlParameters& lookups);

// For each search (those within the record limit when exportable), the list's time and run's (ms
// to its first row), taken in turn five times; prints a table of the medians headed by what.
void compareFirstRows(const char* what, const char* run, const QString& database, const QString& connect,
                      bool exportable, const std::function<double(const FirstRowSearch&)>& runOnce);

// Thrown by a run's progress at its first row, to stop it there.
struct FirstRowReached : std::runtime_error {
    FirstRowReached() : std::runtime_error("first row") {}
};

} // namespace bench
