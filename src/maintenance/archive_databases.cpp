/*
 * Checks each database entry of an update archive before anything is installed. The entry is
 * extracted into a private working folder, opened there, and put through the engine's quick check,
 * a comparison with the tables, column affinities and indexes the program builds, and a search for
 * triggers and user writes. The constructor makes that folder afresh and the destructor removes
 * it. check() must get the archives in install order, because an accepted settings database stays
 * in the folder and gives the connect strings for the state databases of its own and later
 * archives. checkBeside() runs last and compares the collected passwords against the last settings
 * given.
 */
#include "maintenance/archive_databases.h"

#include "dataset/data_set.h"
#include "dataset/report_database.h"
#include "maintenance/user_writes.h"
#include "platform/archive/zip_archive.h"
#include "platform/dao/dao.h"
#include "platform/dao/statement.h"
#include "platform/files/folders.h"
#include "platform/locks/run_folder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace maintenance {

namespace {

// The first column of the rows sql gives.
QStringList firstColumn(dao::Database& db, const QString& sql, const QVariantList& params = {}) {
    // Parameters are bound 1-based, in the order given.
    dao::Statement statement(db, sql);
    for (int i = 0; i < params.size(); ++i)
        statement.bind(i + 1, params[i]);
    QStringList values;
    while (statement.step())
        values << statement.column(0).toString();
    return values;
}

// How SQLite keeps the values of a column declared of this type (its type affinity): a text that
// looks like a number goes into a numeric column as that number, "08608" as 8608.
QString affinity(const QString& declared) {
    // The tests run in SQLite's rule order, so INT wins over the rest. "VARCHAR(10)" gives TEXT,
    // "" gives BLOB, "DOUBLE" gives REAL and "DECIMAL" gives NUMERIC.
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT"))) return QStringLiteral("INTEGER");
    for (const char* text : {"CHAR", "CLOB", "TEXT"})
        if (t.contains(QLatin1String(text))) return QStringLiteral("TEXT");
    if (t.isEmpty() || t.contains(QLatin1String("BLOB"))) return QStringLiteral("BLOB");
    for (const char* real : {"REAL", "FLOA", "DOUB"})
        if (t.contains(QLatin1String(real))) return QStringLiteral("REAL");
    return QStringLiteral("NUMERIC");
}

// The affinity of each column of table, by its name in lower case.
QHash<QString, QString> columnKinds(dao::Database& db, const QString& table) {
    // Keys are lower-cased so that a column spelt in another case still counts as present.
    dao::Statement columns(db, QStringLiteral("SELECT name, type FROM pragma_table_info(?)"));
    columns.bind(1, table);
    QHash<QString, QString> kinds;
    while (columns.step())
        kinds.insert(columns.column(0).toString().toLower(), affinity(columns.column(1).toString()));
    return kinds;
}

// What db lacks of the tables, columns (each keeping its values as VELK's does) and indexes build
// makes in an empty database; "" when nothing.
QString missingLayout(dao::Database& db, const std::function<void(dao::Database&)>& build) {
    // The wanted layout is built in an in-memory database. Only what db lacks or keeps differently
    // is reported, not what it has beyond that, and the first difference found is returned.
    auto layout = dao::Database::create(QStringLiteral(":memory:"));
    build(*layout);
    const QString columns = QStringLiteral("SELECT name FROM pragma_table_info(?)");
    for (const QString& table : layout->tableNames()) {
        if (!db.tableExists(table)) return QStringLiteral("it has no table %1").arg(table);
        const QHash<QString, QString> has = columnKinds(db, table), wanted = columnKinds(*layout, table);
        for (const QString& column : firstColumn(*layout, columns, {table})) {
            const QString kind = has.value(column.toLower()), wantedKind = wanted.value(column.toLower());
            if (kind.isEmpty()) return QStringLiteral("its table %1 has no column %2").arg(table, column);
            if (kind != wantedKind)
                return QStringLiteral("its table %1 keeps the values of its column %2 as %3, not as %4")
                    .arg(table, column, kind, wantedKind);
        }
    }
    // Stored as "<table>__<name>".
    const QString indexes =
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL");
    // SQLite keeps no sql for the indexes it makes itself for UNIQUE and PRIMARY KEY constraints,
    // so only declared indexes are compared, and names match case-insensitively. "Company__ByZip"
    // is reported as table Company, index ByZip.
    const QStringList has = firstColumn(db, indexes);
    for (const QString& index : firstColumn(*layout, indexes))
        if (!has.contains(index, Qt::CaseInsensitive))
            return QStringLiteral("its table %1 has no index %2")
                .arg(index.section(QStringLiteral("__"), 0, 0), index.section(QStringLiteral("__"), 1));
    return QString();
}

// What db holds that no database an update delivers may: "" when nothing.
QString foreignContent(dao::Database& db) {
    // Triggers are sorted by name, so the same one is named on each run.
    const QStringList triggers = firstColumn(
        db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' ORDER BY name"));
    if (!triggers.isEmpty())
        return QStringLiteral("it holds the trigger %1, which would act on what VELK writes there")
            .arg(triggers.first());
    if (holdsUserWrites(db))
        return QStringLiteral("it holds the notes and fields written into a database in use since an update, "
                              "which would keep the saved ones out of it");
    return QString();
}

// The texts passed through here sit inside a sentence that gets its own closing full stop from
// entryRefusal, so a trailing one is dropped.
QString withoutFullStop(QString text) {
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text;
}

} // namespace

ArchiveDatabases::ArchiveDatabases(const QString& programFolder, const StateLayout& stateLayout)
    : programFolder_(programFolder), stateLayout_(stateLayout) {
    // With no temp folder or no run folder, folder_ stays empty and folderError_ keeps the reason,
    // which runFolder may already have set. Every database entry is then refused with that reason.
    const QString temp = files::GetTempDir();
    const QString own = temp.isEmpty() ? QString() : locks::runFolder(temp, &folderError_);
    if (own.isEmpty()) {
        if (folderError_.isEmpty())
            folderError_ = QStringLiteral("the private folder for working files cannot be had");
        return;
    }
    folder_ = own + QStringLiteral("update-check");
    // Cleared first so the folder starts empty, with no copy left from an earlier check.
    QDir(folder_).removeRecursively();
    if (!QDir().mkpath(folder_)) {
        folderError_ = QStringLiteral("the folder %1 cannot be created").arg(folder_);
        folder_.clear();
    }
}

ArchiveDatabases::~ArchiveDatabases() {
    if (!folder_.isEmpty()) QDir(folder_).removeRecursively();
}

QByteArray fileDigest(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // If the file cannot be opened or read, the result is an empty array instead of a digest.
    return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result() : QByteArray();
}

QString ArchiveDatabases::check(archive::ZipArchive& zip, InstallHost& host,
                                QHash<int, QByteArray>& checked) {
    const auto refused = [&zip](const QString& entry, const QString& why) {
        return entryRefusal(zip.path(), entry, why);
    };
    // The settings first: the data sets' databases are opened with the connect strings they give.
    std::vector<int> order;
    // Settings entries come first, then the others in entry order. Entries VELKPA.MDB (0) and
    // VELKI.MDB (1) are checked as 1, 0.
    for (int i = 0; i < zip.count(); ++i)
        if (entryRole(zip.entry(i).name).settings) order.push_back(i);
    for (int i = 0; i < zip.count(); ++i)
        if (!entryRole(zip.entry(i).name).settings) order.push_back(i);

    for (const int i : order) {
        const archive::Entry& e = zip.entry(i);
        const EntryRole role = entryRole(e.name);
        // Entries that are neither a settings, report nor state database are not looked at and get
        // no digest.
        if (role.stateCode.isEmpty() && !role.settings && !role.report) continue;
        if (folder_.isEmpty())
            return refused(e.name, QStringLiteral("it cannot be looked at before it is installed, since ") +
                                       withoutFullStop(folderError_));
        // A negative free space means unknown and refuses nothing. Otherwise the entry's size must
        // fit in the working folder.
        if (const qint64 free = files::freeSpace(folder_); free >= 0 && free < e.size)
            return refused(e.name, QStringLiteral("looking at it needs %1 bytes free in %2, but %3 are free")
                                       .arg(e.size)
                                       .arg(folder_)
                                       .arg(free));
        // The progress callback never stops the extraction. If extraction fails, the archive's own
        // error text is returned as is.
        if (!zip.extract(i, folder_, [&host](const archive::Progress& p) {
                host.progress(p);
                return true;
            }))
            return zip.errorString();
        const QString copy = zip.destination(i, folder_).path;

        QString kind, connect, problem;
        std::function<QString(dao::Database&)> missing;
        // The settings copy opens with the settings connect string and is judged by setupProblem.
        // The report copy opens with no connect string against the report tables. A state copy is
        // compared with stateLayout_ only when one was given.
        if (role.settings) {
            kind = QStringLiteral("the settings database");
            connect = dataset::indexDbConnect();
            missing = [](dao::Database& db) { return dataset::setupProblem(db); };
        } else if (role.report) {
            kind = QStringLiteral("the report database");
            missing = [](dao::Database& db) { return missingLayout(db, dataset::createReportTables); };
        } else {
            kind = QStringLiteral("the %1 database").arg(role.stateCode);
            if (stateLayout_)
                missing = [&](dao::Database& db) {
                    return missingLayout(db,
                                         [&](dao::Database& empty) { stateLayout_(empty, role.stateCode); });
                };
            try {
                // The settings kept in the working folder are used once an earlier entry or
                // archive gave them, otherwise the program folder's.
                connect =
                    dataset::connectFromSetup(settingsGiven_ ? folder_ : programFolder_, role.stateCode);
            } catch (const dao::DaoError& error) {
                // With no connect string the copy is not opened at all.
                problem =
                    QStringLiteral("the settings database %1 it will stand beside gives no connect string "
                                   "for it: %2")
                        .arg(dataset::indexDatabaseName(), withoutFullStop(error.reason()));
            }
        }
        if (problem.isEmpty()) {
            try {
                auto db = dao::Database::open(copy, false, true, connect);
                const QString quick = db->scalar(QStringLiteral("PRAGMA quick_check")).toString();
                // quick_check yields the single text "ok" when it finds nothing.
                if (quick != QLatin1String("ok")) {
                    // "*** in database main ***" heads the engine's findings, a line each.
                    QStringList found = quick.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                    found.removeIf([](const QString& line) { return line.startsWith(QLatin1String("***")); });
                    problem = QStringLiteral("it is damaged (%1)").arg(found.join(QStringLiteral("; ")));
                } else if (const QString lacks = missing ? missing(*db) : QString(); !lacks.isEmpty())
                    problem = QStringLiteral("it is not %1 as VELK reads it: %2").arg(kind, lacks);
                else if (const QString foreign = foreignContent(*db); !foreign.isEmpty())
                    problem = QStringLiteral("it is not %1 as an update delivers it: %2").arg(kind, foreign);
            } catch (const dao::DaoError& error) {
                problem = QStringLiteral("it cannot be opened as %1: %2")
                              .arg(kind, withoutFullStop(error.reason()));
            }
        }
        // Only an entry that passed gets a digest. Only a state database's password is carried,
        // and only a passing settings entry is remembered as the source.
        if (problem.isEmpty()) checked.insert(i, fileDigest(copy));
        if (problem.isEmpty() && !role.stateCode.isEmpty())
            carried_.insert(role.stateCode, dao::passwordFromConnect(connect));
        if (problem.isEmpty() && role.settings) {
            settingsArchive_ = zip.path();
            settingsEntry_ = e.name;
        }
        // The settings stay for the databases of this archive and the next ones.
        if (!role.settings) QFile::remove(copy);
        if (!problem.isEmpty()) return refused(e.name, problem);
        // Reached only when the entry passed, so only an accepted settings database sets the flag.
        settingsGiven_ = settingsGiven_ || role.settings;
    }
    return QString();
}

QString ArchiveDatabases::checkBeside() {
    // No archive brought settings, so the program folder's own pairing stands.
    if (!settingsGiven_) return QString();
    for (const QString& st : dataset::codes()) {
        QString password;
        // The carried password is used when an archive brought that database. Otherwise the
        // program folder's database is used, if it exists and opens with the program folder's
        // settings. A database that is absent or does not open is skipped.
        if (carried_.contains(st)) {
            password = carried_.value(st);
        } else {
            const QString db = files::findFileNoCase(programFolder_, dataset::stateDatabaseName(st));
            if (!QFileInfo::exists(db)) continue;
            try {
                const QString connect = dataset::connectFromSetup(programFolder_, st);
                dao::Database::open(db, false, true, connect);
                password = dao::passwordFromConnect(connect);
            } catch (const dao::DaoError&) {
                continue; // it does not open now either: the update takes nothing away
            }
        }
        QString why = QStringLiteral("its password differs");
        try {
            // An equal password moves on to the next data set. A different one refuses with "its
            // password differs", and a missing connect string refuses with its reason. The first
            // mismatch ends the check.
            if (dao::passwordFromConnect(dataset::connectFromSetup(folder_, st)) == password) continue;
        } catch (const dao::DaoError& error) {
            why = withoutFullStop(error.reason());
        }
        return entryRefusal(
            settingsArchive_, settingsEntry_,
            QStringLiteral("the %1 database that would stand beside it does not open with it (%2)")
                .arg(st, why));
    }
    return QString();
}

} // namespace maintenance
