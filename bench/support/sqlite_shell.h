// The sqlite3 command-line shell (Debian package sqlite3) as the baseline beside the program: the same
// SQL, timed by the shell itself (.timer), with the shell's default settings.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <vector>

namespace bench {

bool shellAvailable();

// The program's SQL as the shell can run it: Jet dialect translated, and the program's own date
// functions MONTH() and DAY() replaced by the month and day read from the stored ISO text
// (substr, several times cheaper than strftime).
QString shellSql(const QString& jetSql);

// One shell kept running on a database for the whole benchmark, so that it meets the file as the
// program's connection does: warm after its first statements.
class ShellSession {
public:
    explicit ShellSession(const QString& database);
    ~ShellSession();
    ShellSession(const ShellSession&) = delete;
    ShellSession& operator=(const ShellSession&) = delete;

    bool running() const;
    // Runs the statements (shell SQL, each ending in ';') with their rows written nowhere; the
    // real time of each as the shell's timer gives it, in ms. Empty when the shell is not running.
    std::vector<double> timed(const QString& statements);
    // What the script writes, one line a row (the shell's list mode).
    QStringList output(const QString& script);
    // The query plan of one statement, tree marks removed.
    QStringList plan(const QString& statement);

private:
    QStringList exchange(const QString& script);
    QProcess process_;
};

double median(std::vector<double> values);

} // namespace bench
