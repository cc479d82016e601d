// The export run once the output file is chosen: the record limit, the order of the rows, the
// header and one line per employer not left out, written under a temporary name beside the chosen
// file and put in its place at the end.
#pragma once

#include "dataset/data_set.h"
#include "export/export_records.h"
#include "search/search.h"

#include <QString>

namespace exporting {

enum class SortOrder { Name, Expiry, Zip };

struct ExportOptions {
    ExportFormat format = ExportFormat::CommaDelimited;
    SortOrder sort = SortOrder::Name;
    bool lowerCase = false;
};

// The search as the export reads its rows: in name order by NAMESORT, in ZIP order by ZIP; in the
// expiry order in no order of its own (the expiry pass puts the rows in order). A search in no
// order of its own (the single record of Export Record) is read as it stands in every order.
search::Search exportedSearch(const search::Search& search, SortOrder sort);

// A search of more than a tenth of the data set's employers is refused; exactly a tenth passes.
bool exceedsRecordLimit(long long searchCount, long long allEmployers);

// The messages of the run.
QString cannotCreateText();  // "CANNOT CREATE OUTPUT FILE!"
QString tooMuchDataText();   // "YOU ARE EXPORTING TOO MUCH DATA"
QString noWorkingCopyText(); // "VKEXPORT CMD1 CANNOT FIND SYSTEM DIRECTORY!"
// "Exporting information on <n> companies"
QString countMessage(long long companies);

// What the run shows while it works.
class ExportProgress {
public:
    virtual ~ExportProgress() = default;
    // The number of companies of the search, before any row is read.
    virtual void started(long long companies) = 0;
    // The running count: the rows the expiry order has copied, then the records written.
    virtual void counted(long long count) = 0;
};

enum class ExportEnd {
    Completed,     // the file is written and in place
    CannotCreate,  // no file can be made at the chosen place
    TooMuchData,   // the record limit refused the search
    NoWorkingCopy, // the expiry order's working copy of the report database cannot be made
    Failed,        // reading the data or writing the file failed
};

struct ExportResult {
    ExportEnd end = ExportEnd::Failed;
    long long written = 0; // records written (the count shown last)
};

// Runs the export of the rows of search (what the list shows) of dataSet, whose database lies in
// programFolder, to outputPath. Every end but Completed is told in a message box and leaves
// outputPath as it was (an earlier file whole, no new file); the hourglass shows meanwhile.
ExportResult runExport(const QString& outputPath, const search::Search& search, const ExportOptions& options,
                       const dataset::DataSet& dataSet, const QString& programFolder, ExportProgress& progress);

} // namespace exporting
