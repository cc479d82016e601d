#include "maintenance/user_writes.h"

#include "maintenance/backup_database.h"
#include "maintenance/restore_rules.h"
#include "platform/dao/dao.h"
#include "platform/dao/statement.h"

#include <QStringList>

namespace maintenance {

namespace {

const QString kTable = QStringLiteral("_velk_written");
// The row that says the restore has settled: no record has an empty key.
const QString kSettled = QStringLiteral("FILE = '' AND SEQUENCE = ''");

// A change the user can see: blanks around a text, and Null against an empty text, are none, so a
// box passed through without typing writes nothing the restore would keep.
QString changed(const QString& column) {
    return QStringLiteral("(coalesce(trim(NEW.%1), '') IS NOT coalesce(trim(OLD.%1), '') COLLATE BINARY)")
        .arg(column);
}

QString recordWritten(const QString& bits) {
    return QStringLiteral("INSERT INTO %1 (FILE, SEQUENCE, WRITTEN) VALUES (NEW.FILE, NEW.SEQUENCE, %2) "
                          "ON CONFLICT (FILE, SEQUENCE) DO UPDATE SET WRITTEN = WRITTEN | excluded.WRITTEN;")
        .arg(kTable, bits);
}

} // namespace

void followUserWrites(dao::Database& state) {
    // Looked at under the write lock: another copy may be settling the restore right now.
    dao::Transaction follow(state);
    if (userWritesSettled(state)) return;
    const QStringList fields = restoredUserFields();
    QStringList bits;
    for (int i = 0; i < fields.size(); ++i)
        bits << QStringLiteral("(%1 << %2)").arg(changed(fields[i])).arg(i);
    const QString fieldBits = bits.join(QStringLiteral(" | "));
    const QString note = QString::number(kNoteWritten);
    for (const QString& sql :
         {QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (FILE TEXT NOT NULL, SEQUENCE TEXT NOT NULL, "
                         "WRITTEN INTEGER NOT NULL, PRIMARY KEY (FILE, SEQUENCE))")
              .arg(kTable),
          QStringLiteral(
              "CREATE TRIGGER IF NOT EXISTS %1_fields AFTER UPDATE OF %2 ON PRIME WHEN %3 <> 0 BEGIN %4 END")
              .arg(kTable, fields.join(QStringLiteral(", ")), fieldBits, recordWritten(fieldBits)),
          QStringLiteral(
              "CREATE TRIGGER IF NOT EXISTS %1_note AFTER UPDATE OF NOTES ON NOTES WHEN %2 BEGIN %3 END")
              .arg(kTable, changed(QStringLiteral("NOTES")), recordWritten(note)),
          // The first note of a record loaded without its notes row adds the row.
          QStringLiteral(
              "CREATE TRIGGER IF NOT EXISTS %1_new_note AFTER INSERT ON NOTES WHEN trim(NEW.NOTES) > '' "
              "BEGIN %2 END")
              .arg(kTable, recordWritten(note))})
        state.executeBound(sql, {});
    follow.commit();
}

void stopFollowingUserWrites(dao::Database& state) {
    for (const char* trigger : {"fields", "note", "new_note"})
        state.executeBound(QStringLiteral("DROP TRIGGER IF EXISTS %1_%2").arg(kTable, QLatin1String(trigger)),
                           {});
}

void settleUserWrites(dao::Database& state) {
    followUserWrites(state); // the table, where nothing was followed
    stopFollowingUserWrites(state);
    state.executeBound(
        QStringLiteral("INSERT OR IGNORE INTO %1 (FILE, SEQUENCE, WRITTEN) VALUES ('', '', 0)").arg(kTable),
        {});
}

bool userWritesSettled(dao::Database& state) {
    return state.tableExists(kTable) &&
           state.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE %2)").arg(kTable, kSettled))
               .toBool();
}

bool holdsUserWrites(dao::Database& db) {
    return db.tableExists(kTable);
}

QString writtenSince(dao::Database& state, const QString& alias) {
    // Nothing written, as right after an update: no look-up for every record.
    if (!state.tableExists(kTable) ||
        !state.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE NOT (%2))").arg(kTable, kSettled))
             .toBool())
        return QStringLiteral("0");
    return QStringLiteral("coalesce((SELECT w.WRITTEN FROM main.%1 w WHERE w.FILE = %2.FILE AND "
                          "w.SEQUENCE = %2.SEQUENCE), 0)")
        .arg(kTable, alias);
}

} // namespace maintenance
