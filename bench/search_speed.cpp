// Search speed on real data: each search of the list form's search tabs, on a data set built by
// velk-setup, velk-gen and velk-load, timed through the program's own path (the search tab's
// recordset, opened on the search's terms: first screen of rows, then the full count) beside one
// sqlite3 shell session doing the same work with the search's SQL as it stands (the key of every
// matching row in the search's order, then the first 30 rows), the two taking turns run by run,
// with the query plans and this process's peak memory. Each search is also timed as the first one
// of a fresh process (the first search after the program starts: nothing of the file cached by the
// process yet).
//
//   bench_search_speed [--employers N] [--state ST] [--dir DIR] [--runs K] [--only TEXT]
//                      [--mmap BYTES] [--index SPEC]... [--analyze] [--save FILE] [--before FILE]
//
// --employers 500000, --state PM (the data set with merit classes), --dir build/bench-data and
// --runs 5 by default. The data set is built once and kept.
// Experiments with candidate means, on a copy of the database (the cached one is never changed):
//   --index ZIP | MOD | NAME1 | ... a plain index on that field of PRIME; --index cover a covering
//   index led by NAME1 over every field a search tests; --analyze writes sqlite_stat1.
//   --mmap BYTES sets PRAGMA mmap_size on the program's connection.
// --save FILE writes the figures; --before FILE shows earlier saved figures beside these.
#include "dataset/data_set.h"
#include "platform/dao/dao.h"
#include "support/peak_memory.h"
#include "support/real_data.h"
#include "support/searches.h"
#include "support/sqlite_shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTextStream>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace {

// The covering index of the experiments: name order first, then every field a lookup can test.
const char* const kCoverColumns = "NAME1, FILE, FILESEQ, EXPIRE, MOD, ZIP, COUNTY, SIC, AREA, EMPLOYEES, SALES, "
                                  "NJAR, ISSUE1, User1, User2, User3";

struct Options {
    bench::DataOptions data;
    int runs = 5;
    QString only;
    QStringList indexes;
    bool analyze = false;
    QString save, before;
    int child = -1; // run search number child once, on database, and print the time: a fresh process
    QString database;
};

Options parse(const QStringList& args) {
    Options o;
    o.data = bench::parseOptions(
        args,
        "bench_search_speed [--employers N] [--state ST] [--dir DIR] [--runs K] [--only TEXT]\n"
        "       [--mmap BYTES] [--index FIELD|cover]... [--analyze] [--save FILE] [--before FILE]",
        [&](const QString& a, const std::function<QString()>& value) {
            if (a == QLatin1String("--runs"))
                o.runs = std::max(1, value().toInt());
            else if (a == QLatin1String("--only"))
                o.only = value();
            else if (a == QLatin1String("--index"))
                o.indexes << value();
            else if (a == QLatin1String("--analyze"))
                o.analyze = true;
            else if (a == QLatin1String("--save"))
                o.save = value();
            else if (a == QLatin1String("--before"))
                o.before = value();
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

// The experiment's changes on a copy of the database; the copy is made again for every run.
QString prepareVariant(const bench::RealData& data, const Options& o) {
    if (o.indexes.isEmpty() && !o.analyze) return data.database;
    QStringList parts = o.indexes;
    if (o.analyze) parts << QStringLiteral("analyze");
    const QString name = QStringLiteral("variant-%1-%2").arg(QFileInfo(data.folder).fileName(), parts.join(u'+'));
    QFile::remove(QDir(o.data.dir).filePath(name + u'/' + QFileInfo(data.database).fileName()));
    const QString copy = bench::variantCopy(data, o.data.dir, name);
    auto db = dao::Database::open(copy, false, false, dataset::defaultConnect(data.state));
    for (const QString& spec : o.indexes) {
        const QString columns = spec == QLatin1String("cover") ? QString::fromLatin1(kCoverColumns) : spec;
        QElapsedTimer t;
        t.start();
        QString name = spec;
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
        db->execute(QStringLiteral("CREATE INDEX bench_%1 ON PRIME (%2)").arg(name, columns));
        std::printf("experiment: index on PRIME (%s) made in %.1f s\n", qPrintable(columns), t.elapsed() / 1000.0);
    }
    if (o.analyze) {
        QElapsedTimer t;
        t.start();
        db->execute(QStringLiteral("ANALYZE"));
        std::printf("experiment: ANALYZE in %.1f s\n", t.elapsed() / 1000.0);
    }
    db->close();
    return copy;
}

QHash<QString, double> readSaved(const QString& path) {
    QHash<QString, double> saved;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return saved;
    QTextStream in(&f);
    for (QString line = in.readLine(); !line.isNull(); line = in.readLine()) {
        const QStringList p = line.split(u'\t');
        if (p.size() >= 2) saved.insert(p[0], p[1].toDouble());
    }
    return saved;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Options o = parse(app.arguments().mid(1));
    if (o.child >= 0) {
        const bench::Search s = bench::searches().at(size_t(o.child));
        auto db = dao::Database::open(o.database, false, false, dataset::defaultConnect(o.data.state));
        if (o.data.mmap >= 0) db->execute(QStringLiteral("PRAGMA mmap_size=%1").arg(o.data.mmap));
        std::printf("%.1f\n", bench::runSearch(*db, bench::searchQuery(s).terms()).totalMs);
        return 0;
    }
    const bench::RealData data = bench::ensureRealData(o.data.dir, o.data.state, o.data.employers, 19);
    const QString database = prepareVariant(data, o);
    const QHash<QString, double> before = o.before.isEmpty() ? QHash<QString, double>() : readSaved(o.before);

    std::printf("data: %s, %d employers, made by velk-setup, velk-gen --seed 19 and velk-load\n",
                qPrintable(data.state), data.employers);
    std::printf("disk: %s\n", qPrintable(bench::describeDisk(database)));
    std::printf("SQLite %s (program), shell: %s; median of %d runs; ms; %s\n", sqlite3_libversion(),
                bench::shellAvailable() ? "sqlite3" : "not installed (apt-get install sqlite3)", o.runs,
                qPrintable(bench::describeLoad()));
    if (o.data.mmap >= 0) std::printf("experiment: PRAGMA mmap_size=%lld on the program's connection\n", o.data.mmap);

    auto db = dao::Database::open(database, false, false, dataset::defaultConnect(data.state));
    if (o.data.mmap >= 0) db->execute(QStringLiteral("PRAGMA mmap_size=%1").arg(o.data.mmap));

    bench::ShellSession shell(database);
    struct Row {
        QString name;
        long long count;
        bench::SearchTiming program;
        double fresh;            // the same, as the first search of a process
        double shellKeys = -1;   // the shell: every matching row's key in the search's order
        double shellScreen = -1; // the shell: the first 30 rows
        double peak = -1;        // this process's high-water mark after the search
    };
    std::vector<Row> rows;
    const std::vector<bench::Search> all = bench::searches();
    for (size_t index = 0; index < all.size(); ++index) {
        const bench::Search& s = all[index];
        if (!o.only.isEmpty() && !QString::fromLatin1(s.name).contains(o.only, Qt::CaseInsensitive)) continue;
        const search::Search query = bench::searchQuery(s);
        const QString sql = query.text();
        // What the program does with the search, in the shell: the key of every row it selects in
        // its order, then the rows of the first screen.
        const QString shellRows = bench::shellSql(sql);
        QString shellKeys = shellRows;
        shellKeys.replace(QStringLiteral("SELECT * FROM"), QStringLiteral("SELECT FILE, SEQUENCE FROM"));
        const QString shellScript =
            shellKeys + QStringLiteral(";\n") + shellRows + QStringLiteral(" LIMIT 30;\n");

        // The search as the first one after the program starts: in a process of its own.
        QStringList args{QStringLiteral("--state"), o.data.state};
        if (o.data.mmap >= 0) args << QStringLiteral("--mmap") << QString::number(o.data.mmap);
        if (o.data.budgetMegabytes >= 0) args << QStringLiteral("--budget") << QString::number(o.data.budgetMegabytes);
        const double fresh = bench::firstAfterStart(index, database, args);
        // Program and shell take turns, so that both meet the machine in the same state.
        std::vector<double> screen, total, keys, first30;
        bench::SearchTiming last;
        for (int i = 0; i < o.runs; ++i) {
            last = bench::runSearch(*db, query.terms());
            screen.push_back(last.screenMs);
            total.push_back(last.totalMs);
            const std::vector<double> t = shell.timed(shellScript);
            if (t.size() == 2) {
                keys.push_back(t[0]);
                first30.push_back(t[1]);
            }
        }
        Row r{QString::fromLatin1(s.name),
              last.count,
              {bench::median(screen), bench::median(total), last.count},
              fresh,
              bench::median(keys),
              bench::median(first30),
              bench::peakMegabytes()};
        std::printf("\n%-26s %7lld rows | program: first screen %6.1f, with full count %6.1f", s.name,
                    r.count, r.program.screenMs, r.program.totalMs);
        std::printf(" (first after start %6.1f)", r.fresh);
        if (before.contains(r.name)) std::printf(" (before %6.1f)", before.value(r.name));
        std::printf(" | shell: keys %6.1f, first 30 rows %6.1f", r.shellKeys, r.shellScreen);
        if (shell.running()) {
            const QStringList counted =
                shell.output(QStringLiteral("SELECT COUNT(*) FROM (%1);").arg(shellKeys));
            if (counted.value(0).toLongLong() != r.count)
                std::printf("  COUNT DIFFERS: %s", qPrintable(counted.value(0)));
        }
        std::printf("\n  %s\n", qPrintable(sql));
        std::printf("  plan, keys: %s\n",
                    qPrintable(shell.plan(shellKeys + u';').join(QStringLiteral("; "))));
        std::printf(
            "  plan, first 30: %s\n",
            qPrintable(shell.plan(shellRows + QStringLiteral(" LIMIT 30;")).join(QStringLiteral("; "))));
        std::fflush(stdout);
        rows.push_back(r);
    }

    std::printf(
        "\n| search | rows | program: screen + count | first after start |%s shell: keys | shell: first 30 | "
        "shell: both | peak MB |\n",
        before.isEmpty() ? "" : " before |");
    std::printf("|---|---:|---:|---:|%s---:|---:|---:|---:|\n", before.isEmpty() ? "" : "---:|");
    int over = 0, slower = 0;
    for (const Row& r : rows) {
        const double shellBoth = r.shellKeys + r.shellScreen;
        std::printf("| %s | %lld | %.0f | %.0f |", qPrintable(r.name), r.count, r.program.totalMs, r.fresh);
        if (!before.isEmpty()) std::printf(" %.0f |", before.value(r.name, -1));
        std::printf(" %.0f | %.0f | %.0f | %.0f |\n", r.shellKeys, r.shellScreen, shellBoth, r.peak);
        over += (r.program.totalMs >= 200) + (r.fresh >= 200);
        slower += r.program.totalMs > shellBoth ? 1 : 0;
    }
    std::printf(
        "\n%d of %zu times at or over 200 ms (first screen with full count, warm and first after start), %d "
        "searches slower than the shell's keys and first 30 rows; peak %.0f MB; %s at the end\n",
        over, 2 * rows.size(), slower, bench::peakMegabytes(), qPrintable(bench::describeLoad()));

    if (!o.save.isEmpty()) {
        QFile f(o.save);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            QTextStream out(&f);
            for (const Row& r : rows)
                out << r.name << '\t' << r.program.totalMs << '\t' << r.program.screenMs << '\t' << r.count << '\n';
        }
    }
    return 0;
}
