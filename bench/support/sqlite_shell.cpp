/*
 * Drives the sqlite3 command-line shell as one long-running process. `exchange` writes a script
 * followed by a marker line and reads output lines until the marker comes back. `timed`, `output`
 * and `plan` are all built on `exchange`. When no shell is found the process never starts, so
 * every call returns empty.
 */
#include "support/sqlite_shell.h"

#include "platform/dao/jet_sql.h"

#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <vector>

namespace bench {

namespace {

const char* const kShell = "sqlite3";
const QString kDone = QStringLiteral("@@done");

} // namespace

// For an even count this takes the upper middle value: {1, 2, 3, 4} gives index 2, so 3. An empty
// list gives -1.
double median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool shellAvailable() {
    return !QStandardPaths::findExecutable(QLatin1String(kShell)).isEmpty();
}

QString shellSql(const QString& jetSql) {
    QString sql = dao::translateJetSql(jetSql);
    // The stored dates are ISO text: month and day are where the text puts them.
    sql.replace(QStringLiteral("MONTH(EXPIRE)"), QStringLiteral("CAST(substr(EXPIRE, 6, 2) AS INTEGER)"));
    // substr is 1-based: in YYYY-MM-DD text the month starts at character 6 and the day at 9.
    sql.replace(QStringLiteral("DAY(EXPIRE)"), QStringLiteral("CAST(substr(EXPIRE, 9, 2) AS INTEGER)"));
    return sql;
}

ShellSession::ShellSession(const QString& database) {
    if (!shellAvailable()) return;
    // The shell writes to a pipe in blocks: line by line, each answer arrives when it is given.
    process_.start(QStringLiteral("stdbuf"),
                   {QStringLiteral("-oL"), QStandardPaths::findExecutable(QLatin1String(kShell)),
                    QStringLiteral("-batch"), database});
    // With the timer on, the shell prints a "Run Time:" line for each statement, which `timed`
    // reads.
    if (process_.waitForStarted()) exchange(QStringLiteral(".timer on\n"));
}

ShellSession::~ShellSession() {
    if (!running()) return;
    // Closing standard input ends the shell's batch input; after 10 s it is killed.
    process_.closeWriteChannel();
    if (!process_.waitForFinished(10000)) process_.kill();
}

bool ShellSession::running() const {
    return process_.state() == QProcess::Running;
}

QStringList ShellSession::exchange(const QString& script) {
    QStringList lines;
    if (!running()) return lines;
    // `.output stdout` brings output back to the pipe even after a script sent it to /dev/null, so
    // the marker is always seen and ends the answer.
    process_.write((script + QStringLiteral("\n.output stdout\n.print ") + kDone + u'\n').toUtf8());
    for (;;) {
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(-1)) return lines;
        // Drops the trailing newline.
        const QString line = QString::fromUtf8(process_.readLine()).chopped(1);
        if (line == kDone) return lines;
        lines << line;
    }
}

std::vector<double> ShellSession::timed(const QString& statements) {
    static const QRegularExpression timer(QStringLiteral("^Run Time: real ([0-9.]+)"));
    std::vector<double> times;
    for (const QString& line : exchange(QStringLiteral(".output /dev/null\n") + statements)) {
        const QRegularExpressionMatch m = timer.match(line);
        // Only timer lines count, converted from seconds to ms: 0.012 becomes 12.
        if (m.hasMatch()) times.push_back(m.captured(1).toDouble() * 1000);
    }
    return times;
}

QStringList ShellSession::output(const QString& script) {
    QStringList lines;
    // The timer is off for the script and turned back on afterwards, so `timed` keeps working.
    for (const QString& line :
         exchange(QStringLiteral(".timer off\n.output stdout\n") + script + QStringLiteral("\n.timer on")))
        if (!line.startsWith(QLatin1String("Run Time:"))) lines << line;
    return lines;
}

QStringList ShellSession::plan(const QString& statement) {
    QStringList plan;
    for (const QString& line : output(QStringLiteral("EXPLAIN QUERY PLAN ") + statement)) {
        // Skips the header line and blank lines; the remaining rows keep the plan's order.
        if (line == QLatin1String("QUERY PLAN") || line.isEmpty()) continue;
        QString l = line;
        // Strips the leading tree-drawing marks and spaces that show nesting.
        l.remove(QRegularExpression(QStringLiteral("^[|`\\- ]+")));
        plan << l;
    }
    return plan;
}

} // namespace bench
