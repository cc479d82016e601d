// Backup, restore and merge of a data set's user data: the notes of table NOTES and the user
// fields of table PRIME, copied between the state database VELK<st>.MDB and a backup database
// BACKUP<st>.MDB (backup_database.h).
//
// Each run is all or nothing. A backup is built under a temporary name beside its target and
// renamed over it only when complete, so the earlier backup stays whole until then; a restore or
// merge writes the state database in one transaction and only reads the backup. A failure throws
// dao::DaoError naming the file and the reason, and leaves both databases as they were.
#pragma once

#include "maintenance/restore_rules.h"

#include <QString>
#include <QVariantList>
#include <QVector>

namespace maintenance {

struct RecordKey {
    QString FILE;
    QString SEQUENCE;
};
// How a message names a record: "1234567-01".
QString recordName(const RecordKey& key);

struct BackupCounts {
    long long notes = 0;  // NOTES rows saved
    long long fields = 0; // PRIME rows saved, one per record however many fields it holds
    // An earlier file at the backup's name that could not be read as a backup: where it was moved
    // to, and why it was not read. Empty when there was none.
    QString setAside, setAsideReason;
};

enum class EarlierBackup {
    Replaced, // the new backup replaces it
    // It still waits to be restored into this database (its restore marker is there): the new
    // backup keeps its data wherever the database holds none written since (see takenFromSaved).
    Kept,
};
// Kept while folder's restore marker for the data set waits: its backup there is then the only
// copy of what the user had before the update.
EarlierBackup earlierBackupIn(const QString& folder, const QString& stateCode);

// Saves into a new backup database at backupDbPath, replacing the file there (of any letter
// case) when complete: every note that holds at least one character, and the ten user fields of
// every record with a user field that holds at least one character or an Omit of "Y". The state
// database is opened with connect and only read. A file at backupDbPath that cannot be read as a
// backup is moved aside (counts say where), never replaced; so are temporary files left by a run
// that was killed.
BackupCounts backupUserData(const QString& mainDbPath, const QString& backupDbPath, const QString& connect,
                            EarlierBackup earlier = EarlierBackup::Replaced);

struct UnappliedAddress {
    RecordKey key;
    QString reason;
};

struct RestoreCounts {
    long long notes = 0;  // notes written
    long long fields = 0; // records whose user fields were written
    // A pending restore: notes, and records with fields, written since the update (other than the
    // backup's) and kept.
    long long keptNotes = 0, keptFields = 0;
    // Records whose note another copy of the program has open for editing: their note and user
    // fields are left as they are, since its detail form shows and writes them.
    QVector<RecordKey> lockedRecords;
    // The marker of the update's restore, kept since records of the backup were being edited: their
    // saved notes and fields come when the data set is next chosen.
    QString markerKept;
    // Records whose backed-up address override could not be applied; their address stays.
    QVector<UnappliedAddress> unappliedAddresses;
    // The pending restore had settled before (in another copy, or in a run stopped before its
    // marker went): nothing was written, and only the marker was taken away.
    bool restoredBefore = false;
    // The backup was the one an update's restore waits for, whose marker could not be taken away:
    // the marker's name. That restore then runs again when the data set is next chosen.
    QString markerLeft;
};

// Writes the backup's notes and user fields into the records of the state database with the same
// FILE and SEQUENCE (opened with connect), and applies each address override whose street and
// "City ST Zip" pass the record detail form's checks (restore_rules.h decides per record).
// Backed-up rows without a record are passed over; no row is added. A record whose note lock
// another holder has keeps its note and fields. stateCode is the data set written into.
// The restore an update left waiting in the state database's folder is settled by this run when it
// brings in that restore's backup (the pending restore, or a restore or merge of the same file, or
// of a copy of it) with none of its records being edited elsewhere: its marker is taken away.
// While it waits, the pending restore follows what is written into the database (user_writes.h),
// from before its own first attempt on; once it has settled there, a marker found again only goes.
RestoreCounts copyBackupIntoState(const QString& mainDbPath, const QString& backupDbPath,
                                  const QString& stateCode, const QString& connect, NotesPass pass);

// The completion messages.
QString backupMessage(const BackupCounts& counts, const QString& backupDbPath);
QString restoreMessage(const RestoreCounts& counts, const QString& backupDbPath);

// The runs as the backup form and the workspace dialog call them: hourglass, the run, then the
// completion message ("Backup Complete", "Restore Complete" or "Merge Complete"). A failure
// throws dao::DaoError with the pointer back to the default and no message shown.
void BackupUserData(const QString& MainDbPath, const QString& BackupDbPath, const QString& StateCode,
                    const QString& connect, EarlierBackup earlier = EarlierBackup::Replaced);
void RestoreUserData(const QString& MainDbPath, const QString& BackupDbPath, const QString& StateCode,
                     const QString& connect);
// The restore an update left pending (NotesPass::Pending), titled "Restore Complete".
void RestorePendingUserData(const QString& MainDbPath, const QString& BackupDbPath, const QString& StateCode,
                            const QString& connect);
void MergeUserData(const QString& MainDbPath, const QString& BackupDbPath, const QString& StateCode,
                   const QString& connect);

} // namespace maintenance
