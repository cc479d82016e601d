/*
 * Keeps the data set in use in a function-local static DataSet, which current() reads and
 * setCurrent() replaces as a whole. Builds the names of the per-state database and the index
 * database and their connect strings, and reads a state's connect string from the index database's
 * Setup table after setupProblem has checked that the table has the expected shape. Also holds the
 * tests on state codes and the formatting of NJAR values.
 */
#include "dataset/data_set.h"

#include "platform/dao/dao.h"
#include "platform/files/folders.h"

#include <cmath>

namespace dataset {

namespace {
DataSet& inUse() {
    static DataSet dataSet;
    return dataSet;
}
} // namespace

const QStringList& codes() {
    // Their order is the order in which the dialog's STATE box lists them.
    static const QStringList list{QStringLiteral("DE"), QStringLiteral("NJ"), QStringLiteral("NY"),
                                  QStringLiteral("PA"), QStringLiteral("PM"), QStringLiteral("DM")};
    return list;
}

QString stateDatabaseName(const QString& code) {
    // For example, "PA" gives "VELKPA.MDB".
    return QStringLiteral("VELK%1.MDB").arg(code);
}

QString indexDatabaseName() {
    return QStringLiteral("VELKI.MDB");
}

QString indexDbConnect() {
    return QStringLiteral(";PWD=Trn58kwpzb");
}

QString defaultConnect(const QString& code) {
    return QStringLiteral(";PWD=velk%1db").arg(code.toLower());
}

bool isNewYork(const QString& code) {
    return code == QLatin1String("NY");
}

bool isNewJersey(const QString& code) {
    return code == QLatin1String("NJ");
}

bool hasMeritClasses(const QString& code) {
    return code == QLatin1String("PM") || code == QLatin1String("DM");
}

QString DataSet::databasePath(const QString& folder) const {
    // The file is found in any letter case.
    return files::findFileNoCase(folder, stateDatabaseName(code));
}

QString DataSet::databasePath() const {
    return databasePath(files::programFolder());
}

QString connectFromSetup(const QString& folder, const QString& code) {
    const QString path = files::findFileNoCase(folder, indexDatabaseName());
    auto indexDb = dao::Database::open(path, false, false, indexDbConnect());
    // A Setup table without the Key index or the pwd column is reported as a DaoError naming the
    // file and the action, before any read.
    if (const QString problem = setupProblem(*indexDb); !problem.isEmpty())
        throw dao::DaoError(path, QStringLiteral("read the data sets from"), problem);
    auto setup = indexDb->OpenTable(QStringLiteral("Setup"));
    setup->setIndex(QStringLiteral("Key"));
    // An exact lookup of the code on index Key; when no row matches, a DaoError names the missing
    // code.
    setup->Seek(QStringLiteral("="), {code});
    if (setup->NoMatch())
        throw dao::DaoError(path, QStringLiteral("find the data set %1 in").arg(code),
                            QStringLiteral("its table Setup has no row for %1").arg(code));
    return setup->text(QStringLiteral("pwd"));
}

QString setupProblem(const dao::Database& indexDb) {
    const QString setup = QStringLiteral("Setup");
    if (!indexDb.tableExists(setup)) return QStringLiteral("the file has no table Setup");
    if (indexDb.indexColumns(setup, QStringLiteral("Key")).isEmpty())
        return QStringLiteral("its table Setup has no index Key");
    if (indexDb.columnType(setup, QStringLiteral("pwd")).isEmpty())
        return QStringLiteral("its table Setup has no column pwd");
    return QString();
}

const DataSet& current() {
    return inUse();
}

void setCurrent(const DataSet& dataSet) {
    inUse() = dataSet;
}

QString njarMonthYear(const QVariant& njar) {
    // An invalid or null value gives "".
    if (!njar.isValid() || njar.isNull()) return QString();
    bool ok = false;
    const double d = njar.toDouble(&ok);
    QString digits;
    if (ok) {
        // A number is rounded; zero or less gives "". The rest is padded to four digits and the
        // halves are swapped: 1297 gives "97/12", and 305 becomes "0305" and gives "05/03".
        const long long n = std::llround(d);
        if (n <= 0) return QString();
        digits = QString::number(n).rightJustified(4, QLatin1Char('0'));
    } else {
        // Text that is not a number is only trimmed, so "7" gives "7/7".
        digits = njar.toString().trimmed();
        if (digits.isEmpty()) return QString();
    }
    return digits.right(2) + QLatin1Char('/') + digits.left(2);
}

} // namespace dataset
