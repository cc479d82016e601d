/*
 * Finds the program's folder and a private per-user folder for working files, looks names up
 * regardless of case, and measures files and free space. The program folder, working-file folder
 * and free-space query each have a process-wide override, held in a function-local static, that
 * replaces the normal lookup once set. GetTempDir takes its folder from the override,
 * XDG_STATE_HOME or HOME, creates missing parts with mode 0700, then refuses it unless it is a
 * real folder owned by the effective user that group and others cannot write. NoCaseLookup caches
 * one case-folded listing per folder, and created() adds new files to a listing already cached.
 */
#include "platform/files/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace files {

namespace {

// Empty means no override; the static lives inside a function so it exists before its first use.
QString& programFolderOverride() {
    static QString folder;
    return folder;
}

QString& tempDirOverride() {
    static QString folder;
    return folder;
}

std::function<qint64(const QString&)>& freeSpaceOverride() {
    static std::function<qint64(const QString&)> free;
    return free;
}

QString withoutTrailingSlash(QString folder) {
    // Keeps a lone "/" intact: "/a//" becomes "/a", "/" stays "/".
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

QString homeFolder() {
    const QString home = QString::fromLocal8Bit(qgetenv("HOME"));
    if (!home.isEmpty()) return home;
    // The password database is asked only when HOME is unset or empty; "" when neither names a
    // folder.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return QString::fromLocal8Bit(pw->pw_dir);
    return QString();
}

QString defaultTempDir() {
    const QString xdg = QString::fromLocal8Bit(qgetenv("XDG_STATE_HOME"));
    // A relative XDG_STATE_HOME is invalid and must be ignored.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return joinPath(xdg, QStringLiteral("velk"));
    const QString home = homeFolder();
    // A relative HOME is refused as well, so the state folder never depends on the working
    // directory.
    if (home.isEmpty() || !QDir::isAbsolutePath(home)) return QString();
    return joinPath(home, QStringLiteral(".local/state/velk"));
}

// Creates every missing component of path with mode 0700 (the parents too, as the XDG base
// directory rules ask for state folders).
bool makePrivatePath(const QByteArray& path) {
    struct stat st;
    // Anything already there, even a file or a link, counts as made; privateFolderProblem rejects
    // it afterwards.
    if (::lstat(path.constData(), &st) == 0) return true; // what it is, isPrivateFolder judges
    if (errno != ENOENT) return false;
    const qsizetype slash = path.lastIndexOf('/');
    // "/x" has no parent to make, and a name without a slash is made in the current folder.
    if (slash > 0) {
        const QByteArray parent = path.left(slash);
        // A parent may be a link of the user's own (a home on another disk); only the folder itself may not.
        if (::stat(parent.constData(), &st) != 0 && !makePrivatePath(parent)) return false;
    }
    // EEXIST covers another process making the same folder between the lstat and the mkdir.
    return ::mkdir(path.constData(), 0700) == 0 || errno == EEXIST;
}

// The folder may hold the last choice of workspace and copies of the user's data: accept it only
// when it is a folder of ours that nobody else can write into, and not a link to one (lstat): a
// link planted where the folder belongs would lead the files elsewhere. "" when it is; else why not.
QString privateFolderProblem(const QByteArray& path) {
    struct stat st;
    if (::lstat(path.constData(), &st) != 0) return QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("it is a link to %1").arg(QFile::symLinkTarget(QFile::decodeName(path)));
    if (!S_ISDIR(st.st_mode)) return QStringLiteral("it is not a folder");
    if (st.st_uid != ::geteuid()) return QStringLiteral("it belongs to another user");
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return QStringLiteral("other users may write into it");
    return QString();
}

} // namespace

QString programFolder() {
    if (!programFolderOverride().isEmpty()) return programFolderOverride();
    // Without a QCoreApplication, the folder comes from the running executable's link in /proc.
    if (QCoreApplication::instance()) return withoutTrailingSlash(QCoreApplication::applicationDirPath());
    return withoutTrailingSlash(QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).path());
}

void setProgramFolder(const QString& folder) {
    programFolderOverride() = withoutTrailingSlash(folder);
}

QString GetTempDir(QString* why) {
    auto fail = [why](const QString& reason) {
        if (why) *why = reason;
        return QString();
    };
    // An override skips the XDG and HOME lookup but is still cleaned, created and checked below.
    QString folder = tempDirOverride().isEmpty() ? defaultTempDir() : tempDirOverride();
    if (folder.isEmpty())
        return fail(QStringLiteral("No private folder for working files: neither XDG_STATE_HOME nor HOME "
                                   "names a folder."));
    // cleanPath turns "a//b/../c" into "a/c", so one folder always gives one native path.
    folder = withoutTrailingSlash(QDir::cleanPath(folder));
    const QByteArray native = QFile::encodeName(folder);
    if (!makePrivatePath(native))
        return fail(QStringLiteral("The private folder %1 cannot be made: %2")
                        .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    if (const QString problem = privateFolderProblem(native); !problem.isEmpty())
        return fail(QStringLiteral("The private folder %1 cannot be used: %2.").arg(folder, problem));
    // After withoutTrailingSlash only "/" still ends in a slash, so root comes back as "/" and not
    // "//".
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

void setTempDirOverride(const QString& folder) {
    tempDirOverride() = folder;
}

QString findFileNoCase(const QString& folder, const QString& name) {
    const QString exact = joinPath(folder, name);
    // The folder is listed only when the exact name is missing; when no entry matches, the exact
    // path is returned, ready to be created.
    if (QFileInfo::exists(exact)) return exact;
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return joinPath(folder, entry);
    return exact;
}

QString NoCaseLookup::find(const QString& folder, const QString& name) {
    const QString exact = joinPath(folder, name);
    if (QFileInfo::exists(exact)) return exact;
    const QString key = withoutTrailingSlash(folder);
    // Trailing slashes are dropped from the key so "a/" and "a" share one listing, in the form
    // created() looks up.
    auto listing = listings_.find(key);
    if (listing == listings_.end()) {
        // Inserted before listing, so an unreadable folder caches an empty listing and is not
        // listed again.
        listing = listings_.insert(key, {});
        const QStringList entries =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& entry : entries)
            listing->insert(entry.toCaseFolded(), entry);
    }
    const auto found = listing->constFind(name.toCaseFolded());
    return found == listing->cend() ? exact : joinPath(folder, *found);
}

void NoCaseLookup::created(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // A bare name is not tracked; a file in the root is filed under "/", the key
    // withoutTrailingSlash gives for root.
    if (slash < 0) return;
    const auto listing = listings_.find(slash == 0 ? QStringLiteral("/") : path.left(slash));
    // Only folders already cached are updated; one listed later finds the file on disk.
    if (listing != listings_.end()) listing->insert(path.mid(slash + 1).toCaseFolded(), path.mid(slash + 1));
}

bool existsNoCase(const QString& folder, const QString& name) {
    return QFileInfo::exists(findFileNoCase(folder, name));
}

bool sameFile(const QString& a, const QString& b) {
    struct stat sa, sb;
    // stat follows links, so a link and its target count as the same file; a missing path gives
    // false.
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

qint64 freeSpace(const QString& folder) {
    if (freeSpaceOverride()) return freeSpaceOverride()(folder);
    struct statvfs vfs;
    if (::statvfs(QFile::encodeName(folder).constData(), &vfs) != 0) return -1;
    // f_bavail counts the blocks free to unprivileged users, multiplied by the fragment size; -1
    // when statvfs fails.
    return qint64(vfs.f_bavail) * qint64(vfs.f_frsize);
}

void setFreeSpaceOverride(qint64 bytes) {
    // A negative count removes the override and restores the real query.
    if (bytes < 0)
        freeSpaceOverride() = nullptr;
    else
        freeSpaceOverride() = [bytes](const QString&) { return bytes; };
}

void setFreeSpaceOverride(std::function<qint64(const QString& folder)> free) {
    freeSpaceOverride() = std::move(free);
}

qint64 fileLength(const QString& path) {
    struct stat st;
    // A missing path or anything but a regular file gives 0, the same as an empty file.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return st.st_size;
}

QString joinPath(const QString& folder, const QString& name) {
    // Slashes at the join are reduced to one: joinPath("/a/", "/b") gives "/a/b" and joinPath("/",
    // "x") gives "/x".
    if (folder.isEmpty()) return name;
    qsizetype start = 0;
    while (start < name.size() && name.at(start) == QLatin1Char('/'))
        ++start;
    QString base = folder;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QLatin1Char('/') + name.mid(start);
}

} // namespace files
