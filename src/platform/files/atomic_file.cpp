#include "platform/files/atomic_file.h"

#include "platform/files/bounded_read.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace files {

namespace {

mode_t currentUmask() {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

// Makes a rename into the folder of path durable.
void syncFolderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray dir = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Files in the making carry this mark, so that those a killed run left can be told from the user's.
constexpr char kTempMark[] = ".velk-XXXXXX";

// Removes what killed runs left in the making for the file base of dir ("" or ending in "/"), with
// their journals: each is locked by its writer as long as that runs (on this machine or another),
// and a file just made is given a minute, in case it is not locked yet. Only the same target's: the
// folder may be the user's, whose hidden files are none of this program's. The folder is listed
// once per process, unless fresh: an install writes thousands of files into one folder.
void removeAbandoned(const QByteArray& dir, const QByteArray& base, bool fresh = false) {
    static std::mutex mutex;
    static QHash<QByteArray, QList<QByteArray>> leftovers; // per folder, the names in the making found
    static const QRegularExpression temp(QStringLiteral("^\\..+\\.velk-[A-Za-z0-9]{6}$"));
    const QByteArray prefix = '.' + base + ".velk-";
    QList<QByteArray> mine;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        auto found = leftovers.find(dir);
        if (found == leftovers.end() || fresh) {
            QList<QByteArray> names;
            const QDir folder(dir.isEmpty() ? QStringLiteral(".") : QFile::decodeName(dir));
            for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
                if (temp.match(name).hasMatch()) names << QFile::encodeName(name);
            found = leftovers.insert(dir, names);
        }
        for (auto it = found->begin(); it != found->end();) {
            if (it->size() == prefix.size() + 6 && it->startsWith(prefix)) {
                mine << *it;
                it = found->erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const QByteArray& name : std::as_const(mine)) {
        const QByteArray path = dir + name;
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            st.st_mtime < std::time(nullptr) - 60 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlink(path.constData());
            ::unlink((path + "-journal").constData()); // a database built there leaves one
        }
        ::close(fd);
    }
}

// The folder of target ("" or ending in "/") and the name its files in the making are named after.
std::pair<QByteArray, QByteArray> tempNaming(const QByteArray& target) {
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray base = target.mid(slash + 1);
    return {target.left(slash + 1), base.size() <= 200 ? base : QByteArray("replacement")};
}

} // namespace

void removeAbandonedFor(const QStringList& targets) {
    QSet<QByteArray> listed;
    for (const QString& target : targets) {
        const auto [dir, stem] = tempNaming(QFile::encodeName(target));
        removeAbandoned(dir, stem, !listed.contains(dir));
        listed.insert(dir);
    }
}

ReplacingFile::ReplacingFile(const QString& target, mode_t newFileMode)
    : target_(QFile::encodeName(target)), newFileMode_(newFileMode) {
    const auto [dir, stem] = tempNaming(target_);
    // Hidden, so that a listing of the folder never offers a half-written file.
    temp_ = dir + '.' + stem + kTempMark;
    removeAbandoned(dir, stem);
    fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        fail("no temporary file can be created beside it", errno);
        temp_.clear();
        return;
    }
    // Held until the file is in place or removed: it tells a running writer from a killed one.
    ::flock(fd_, LOCK_EX | LOCK_NB);
}

ReplacingFile::~ReplacingFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.isEmpty()) ::unlink(temp_.constData());
}

QString ReplacingFile::tempPath() const {
    return QFile::decodeName(temp_);
}

bool ReplacingFile::fail(const char* what, int err) {
    if (what_.isEmpty()) {
        what_ = QString::fromUtf8(what);
        err_ = err;
    }
    return false;
}

QString ReplacingFile::reason() const {
    return QStringLiteral("%1 (%2)").arg(what_, QString::fromLocal8Bit(std::strerror(err_)));
}

bool ReplacingFile::write(const char* data, qint64 size) {
    if (!ok() || fd_ < 0) return fail("writing failed", EBADF);
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("writing failed", errno);
        }
        data += n;
        size -= n;
    }
    return true;
}

bool ReplacingFile::commit() {
    if (!ok() || fd_ < 0) return fail("writing failed", EBADF);
    struct stat st;
    // lstat: a link in the target's place is replaced, so its target's permissions are not copied.
    const mode_t mode = ::lstat(target_.constData(), &st) == 0 && S_ISREG(st.st_mode)
                            ? (st.st_mode & 07777)
                            : (newFileMode_ & ~currentUmask());
    if (::fchmod(fd_, mode) != 0) return fail("setting its permissions failed", errno);
    if (::fsync(fd_) != 0) return fail("flushing failed", errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return fail("closing failed", errno);
    if (::rename(temp_.constData(), target_.constData()) != 0) return fail("it cannot be replaced", errno);
    temp_.clear();
    syncFolderOf(target_);
    return true;
}

QString notAFile(const QString& path) {
    const QFileInfo target(path);
    return target.exists() && !target.isFile() ? irregularKind(path) : QString();
}

bool atomicWrite(const QString& path, const QByteArray& contents, QString* error) {
    ReplacingFile file(path);
    if (file.write(contents.constData(), contents.size()) && file.commit()) return true;
    if (error) *error = QStringLiteral("Cannot write %1: %2").arg(path, file.reason());
    return false;
}

QString moveIntoPlace(const QString& temp, const QString& target) {
    QFile::remove(target + QStringLiteral("-journal"));
    const QByteArray to = QFile::encodeName(target);
    if (::rename(QFile::encodeName(temp).constData(), to.constData()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    syncFolderOf(to);
    return QString();
}

QString copyIntoPlace(const QString& source, const QString& target, QFileDevice::Permissions permissions) {
    const QString temp = target + QStringLiteral(".new-%1").arg(::getpid());
    QFile::remove(temp);
    QFile in(source);
    if (!in.copy(temp)) {
        QFile::remove(temp);
        return QStringLiteral("%1 cannot be copied to %2: %3").arg(source, temp, in.errorString());
    }
    QFile::setPermissions(temp, permissions);
    if (const QString reason = moveIntoPlace(temp, target); !reason.isEmpty()) {
        QFile::remove(temp);
        return QStringLiteral("%1 cannot be replaced: %2").arg(target, reason);
    }
    return QString();
}

} // namespace files
