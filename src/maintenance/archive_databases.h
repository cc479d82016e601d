// The databases an update archive carries, looked at before anything is installed: each is opened
// from a copy in a folder of this copy's own as the database its name says it is, so that a
// damaged file, another data set's database or a stranger's SQLite file never replaces one.
#pragma once

#include "maintenance/archive_installer.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace archive {
class ZipArchive;
}

namespace maintenance {

class ArchiveDatabases {
public:
    // programFolder: where the archives go, whose VELKI.MDB gives the connect strings until an
    // archive brings its own.
    ArchiveDatabases(const QString& programFolder, const StateLayout& stateLayout);
    ~ArchiveDatabases();
    ArchiveDatabases(const ArchiveDatabases&) = delete;
    ArchiveDatabases& operator=(const ArchiveDatabases&) = delete;

    // Why a database entry of zip is not what its name says, naming the archive and the entry; ""
    // when each is. Archives are given in the order they are installed: a VELK<st>.MDB is opened
    // with the connect string of the VELKI.MDB it will sit beside, its archive's own or else the
    // last one given before, or else the program folder's.
    // checked: the digest (fileDigest) of each database entry as it was looked at, by its index.
    QString check(archive::ZipArchive& zip, InstallHost& host, QHash<int, QByteArray>& checked);

    // After every archive was given: why the last VELKI.MDB given does not open a data set's
    // database that would stand beside it (an archive's, or one the program folder keeps), naming
    // its archive; "" when it opens each, or when no archive carries one.
    QString checkBeside();

private:
    QString programFolder_;
    StateLayout stateLayout_;
    QString folder_;                          // the copies' folder; "" when it could not be had
    QString folderError_;                     // why not
    bool settingsGiven_ = false;              // folder_ holds the VELKI.MDB of an archive given before
    QString settingsArchive_, settingsEntry_; // where it came from
    QHash<QString, QString> carried_;         // the password of each data set's database an archive carries
};

// The SHA-256 of the file at path, so that what is installed can be held against what was checked:
// a zip archive's own checksums are easily matched by other data. Empty when it cannot be read.
QByteArray fileDigest(const QString& path);

} // namespace maintenance
