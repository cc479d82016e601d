// The searches of the list form's search tabs that the benchmarks time on a data set built
// by velk-gen (its counties, ZIP areas, SIC and class codes), and the search tab's path through
// the program that each is timed on.
#pragma once

#include "platform/dao/query_terms.h"
#include "search/lookup_parameter.h"
#include "search/search.h"

#include <QStringList>

#include <vector>

namespace dao {
class Database;
}

namespace bench {

// A lookup of that field code, FROM and THRU, included or excluded.
SQLPARAMETER lookup(const char* code, const char* from, const char* thru = "", bool exclude = false);

struct Search {
    const char* name;
    SqlParameters lookups;
    int column; // the column it is sorted by: the name for all but one, as a search tab opens
};

std::vector<Search> searches();

// The search as the search tab opens it: sorted by its column.
search::Search searchQuery(const Search& s);

struct SearchTiming {
    double screenMs = 0, totalMs = 0;
    long long count = 0;
};

// The search tab's path: the sorted search opened as a dynaset, a screen of its grid columns read,
// then the last row reached and the first made current again, which makes the count exact.
SearchTiming runSearch(dao::Database& db, const dao::QueryTerms& query);

// The search of that number as the first one after the program starts: this benchmark run again
// in a process of its own with --child index --database database and the arguments after them,
// where the child runs it once (runSearch) and prints its time in ms. -1 when it did not.
double firstAfterStart(size_t index, const QString& database, const QStringList& arguments);

} // namespace bench
