// The program's memory over a working session on real data (a data set built by velk-setup,
// velk-gen and velk-load): the list form opened on the data set, the searches of
// bench_search_speed run on the list's connection, the all-records tab sorted by company name and
// by county with a jump to its middle and its end, then the employers of a ZIP range (about 10,000)
// printed as the summary report into a PDF file. After each step: the peak of the resident set
// (VmHWM) and its present size; for each search its time (first screen and full count) as the
// first search of a fresh process, as its first run in the session and warm (median of --runs).
//
//   bench_session [--employers N] [--state ST] [--dir DIR] [--runs K] [--budget MB]
//
// --employers 500000, --state PM, --dir build/bench-data, --runs 5 by default (the data set is
// shared with bench_search_speed and bench_list_speed); --budget sets the page memory's budget
// (an experiment; the program's by default).
#include "support/peak_memory.h"
#include "support/real_data.h"
#include "support/searches.h"
#include "support/sqlite_shell.h"

#include "dataset/data_set.h"
#include "platform/dao/dao.h"
#include "platform/files/folders.h"
#include "platform/ui/printer.h"
#include "printing/print_run.h"
#include "printing/report_engine.h"
#include "results/list_form.h"
#include "search/search_sort.h"
#include "search/sql_builder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace {

struct Options {
    bench::DataOptions data;
    int runs = 5;
    int child = -1; // run search number child once on database, as the first search of this process
    QString database;
};

Options parse(const QStringList& args) {
    Options o;
    o.data = bench::parseOptions(args,
                                 "bench_session [--employers N] [--state ST] [--dir DIR] [--runs K] [--budget MB]",
                                 [&](const QString& a, const std::function<QString()>& value) {
                                     if (a == QLatin1String("--runs"))
                                         o.runs = std::max(1, value().toInt());
                                     else if (a == QLatin1String("--child"))
                                         o.child = value().toInt();
                                     else if (a == QLatin1String("--database"))
                                         o.database = value();
                                     else
                                         return false;
                                     return true;
                                 });
    return o;
}

// Resident set now, in MB.
double residentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

void step(const char* what, double ms) {
    std::printf("%-52s %8.0f ms   peak %5.0f MB, resident %5.0f MB\n", what, ms, bench::peakMegabytes(),
                residentMegabytes());
    std::fflush(stdout);
}

double timed(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// The events of a pause (the list's background pass over an index reports as they turn).
void pause(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

struct Silent : printing::PrintProgress {
    long long count = 0;
    void gathering(long long) override {}
    void written(long long n) override { count = n; }
};

// The search printed: every employer with a ZIP code from 19000 through 19051.
SqlParameters printedSearch() {
    SQLPARAMETER zip;
    zip.SQLEXPR = zip.SQLFIELD = QStringLiteral("ZIP");
    zip.SQLFROM = QStringLiteral("19000");
    zip.SQLTHRU = QStringLiteral("19051");
    return {zip};
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Options o = parse(app.arguments().mid(1));
    const std::vector<bench::Search> all = bench::searches();
    if (o.child >= 0) {
        auto db = dao::Database::open(o.database, false, false, dataset::defaultConnect(o.data.state));
        std::printf("%.1f\n", bench::runSearch(*db, bench::searchQuery(all.at(size_t(o.child))).terms()).totalMs);
        return 0;
    }
    const bench::RealData data = bench::ensureRealData(o.data.dir, o.data.state, o.data.employers, 19);
    std::printf("data: %s, %d employers, made by velk-setup, velk-gen --seed 19 and velk-load\n",
                qPrintable(data.state), data.employers);
    std::printf("SQLite %s; ms; peak is the resident set's high-water mark (VmHWM); %s\n\n",
                sqlite3_libversion(), qPrintable(bench::describeLoad()));

    // Each search as the first one of a fresh process, before this one reads anything.
    std::vector<double> fresh;
    for (size_t i = 0; i < all.size(); ++i) {
        QStringList args{QStringLiteral("--state"), data.state};
        if (o.data.budgetMegabytes >= 0)
            args << QStringLiteral("--budget") << QString::number(o.data.budgetMegabytes);
        fresh.push_back(bench::firstAfterStart(i, data.database, args));
    }

    QTemporaryDir work;
    files::setProgramFolder(data.folder);
    files::setTempDirOverride(work.filePath(QStringLiteral("private")));
    const dataset::DataSet dataSet{data.state, dataset::defaultConnect(data.state)};
    dataset::setCurrent(dataSet);
    step("start", 0);

    std::unique_ptr<VKLIST> opened;
    step("list form opened on the data set", timed([&] {
             opened = std::make_unique<VKLIST>();
             opened->CURPATH = QDir(data.folder).filePath(QStringLiteral("INITIAL")) + u'/';
             opened->resize(900, 700);
             opened->show();
             QCoreApplication::processEvents();
             opened->grab();
         }));
    VKLIST& list = *opened;

    struct Times {
        double first = 0, warm = 0;
        long long count = 0;
    };
    std::vector<Times> times(all.size());
    std::unique_ptr<dao::Recordset> shown; // the last search stays open on its tab, as in the program
    for (size_t i = 0; i < all.size(); ++i) {
        const bench::SearchTiming first = bench::runSearch(*list.VELKDB, bench::searchQuery(all[i]).terms());
        times[i].first = first.totalMs;
        times[i].count = first.count;
        step(all[i].name, first.totalMs);
    }
    std::vector<std::vector<double>> warm(all.size());
    step("the searches again, warm (all runs)", timed([&] {
             for (int run = 0; run < o.runs; ++run)
                 for (size_t i = 0; i < all.size(); ++i)
                     warm[i].push_back(bench::runSearch(*list.VELKDB, bench::searchQuery(all[i]).terms()).totalMs);
         }));
    for (size_t i = 0; i < all.size(); ++i)
        times[i].warm = bench::median(warm[i]);

    const int rows = int(list.VELKDB->scalar(QStringLiteral("SELECT COUNT(*) FROM PRIME")).toLongLong());
    for (const auto& [column, name] :
         {std::pair{2, "all records sorted by company name"}, std::pair{3, "all records sorted by county"}}) {
        step(name, timed([&] {
                 list.SORT_SELECT(column);
                 list.TDBGrid1->viewport()->grab();
             }));
        pause(400);
        step("  then a jump to the middle and to the end", timed([&] {
                 list.TDBGrid1->setCurrentRow(rows / 2);
                 list.TDBGrid1->viewport()->grab();
                 list.TDBGrid1->setCurrentRow(rows - 1);
                 list.TDBGrid1->viewport()->grab();
             }));
    }

    const search::Search printed =
        search::buildSearch(printedSearch()).sortedBy(search::searchOrder(search::kColName));
    // Counted as the list counts a search before it prints it: at its last row.
    shown = list.VELKDB->OpenRecordset(printed.terms(), dao::RecordsetType::Dynaset);
    shown->MoveLast();
    const long long printedCount = shown->RecordCount();
    shown->MoveFirst();
    QPrinter& printer = ui::applicationPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(work.filePath(QStringLiteral("summary.pdf")));
    printing::ReportPrinter engine(nullptr);
    Silent progress;
    bool printedOk = false;
    const double printMs = timed([&] {
        printedOk = printing::runPrint({printing::PrintFormat::Summary, printing::PrintSort::Name, false, 1},
                                       {printed, QStringLiteral("Benchmark"), printedCount}, dataSet,
                                       data.folder, engine, progress);
    });
    char what[80];
    std::snprintf(what, sizeof what, "summary of %lld employers printed%s", progress.count,
                  printedOk ? "" : " (FAILED)");
    step(what, printMs);

    std::printf(
        "\n| search | rows | first after start | first in the session | warm |\n|---|---:|---:|---:|---:|\n");
    int over = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        std::printf("| %s | %lld | %.0f | %.0f | %.0f |\n", all[i].name, times[i].count, fresh[i],
                    times[i].first, times[i].warm);
        over += (fresh[i] >= 200) + (times[i].first >= 200) + (times[i].warm >= 200);
    }
    std::printf("\npeak %.0f MB; %d of %zu search times at or over 200 ms; %s at the end\n",
                bench::peakMegabytes(), over, 3 * all.size(), qPrintable(bench::describeLoad()));
    shown.reset();
    list.Form_Unload();
    return printedOk ? 0 : 1;
}
