#include "app/pending_upgrade.h"

#include "platform/files/atomic_file.h"
#include "platform/files/bounded_read.h"
#include "platform/files/folders.h"

#include <QFile>

#include <sys/stat.h>

namespace velk {

namespace {
// An update program is a few megabytes; a file far larger is not one.
constexpr qint64 kMaxUpgradeBytes = 256 * 1024 * 1024;
} // namespace

QString installPendingUpgrade(const QString& folder) {
    const QString pending = files::findFileNoCase(folder, QStringLiteral("UPGRADE.NEW"));
    if (files::fileLength(pending) <= 0) return QString();
    // A link in its place is not followed, nor is anything but a regular file read.
    const files::BoundedRead read = files::readRegularFile(pending, kMaxUpgradeBytes, false);
    if (!read.ok())
        return QStringLiteral("%1 cannot be read: %2")
            .arg(pending, read.outcome == files::BoundedRead::TooLarge ? QStringLiteral("it is too large")
                          : read.outcome == files::BoundedRead::NotRegular
                              ? QStringLiteral("it is %1").arg(files::irregularKind(pending))
                              : read.reason());
    struct stat st;
    const mode_t mode = ::stat(QFile::encodeName(pending).constData(), &st) == 0 ? (st.st_mode & 0777) : 0755;
    files::ReplacingFile target(files::findFileNoCase(folder, QStringLiteral("UPGRADE.EXE")), mode);
    if (!target.write(read.bytes.constData(), read.bytes.size()) || !target.commit())
        return QStringLiteral("UPGRADE.EXE cannot be replaced: %1").arg(target.reason());
    if (!QFile::remove(pending)) return QStringLiteral("%1 cannot be deleted").arg(pending);
    return QString();
}

} // namespace velk
