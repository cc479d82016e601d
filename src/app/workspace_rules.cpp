/*
 * Checks workspace names, lists, creates and deletes workspace folders below the program folder,
 * and reads and writes the one-line VELK.INI that remembers the last workspace and state. Listing
 * uses Qt, while creating and removing use POSIX mkdir and rmdir so that the system's errno text
 * can be reported. The name, create and delete functions return "" on success and otherwise a
 * reason text, ready for the dialog to show.
 */
#include "app/workspace_rules.h"

#include "platform/files/atomic_file.h"
#include "platform/files/bounded_read.h"
#include "platform/files/folders.h"
#include "platform/files/quoted_line.h"
#include "platform/files/win1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace velk {

namespace {
// One line of a workspace name and a state code; anything much larger is not ours.
constexpr qint64 kMaxIniBytes = 64 * 1024;

// A link is checked first because isDir() follows the link to its target; a link is named together
// with its target in the message.
QString kindOf(const QFileInfo& entry) {
    if (entry.isSymLink()) return QStringLiteral("a link to ") + entry.symLinkTarget();
    return entry.isDir() ? QStringLiteral("a folder") : QStringLiteral("a file");
}
} // namespace

QString workspaceNameProblem(const QString& name) {
    if (name.isEmpty()) return QStringLiteral("The workspace name is empty.");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("The workspace name cannot be \"") + name + QStringLiteral("\".");
    // The first bad character decides the message: for a"/b the double quote is reported, not the
    // slash.
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return QStringLiteral("The workspace name cannot contain a \"/\" or \"\\\".");
        if (c == QLatin1Char('"')) return QStringLiteral("The workspace name cannot contain a double quote.");
        // Other_Control covers characters such as tab, CR and LF.
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("The workspace name cannot contain a control character.");
    }
    return QString();
}

QStringList listWorkspaces(const QString& folder) {
    QStringList names;
    // Hidden and System entries are included, so hidden folders are listed as workspaces too.
    for (const QFileInfo& entry :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        if (entry.isDir()) names << entry.fileName(); // a link is followed to what it leads to
    // Names are sorted ignoring case, and ties are broken by a case-sensitive comparison so the
    // order is fixed: "alpha", "Beta", "Alpha" sorts to "Alpha", "alpha", "Beta".
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

bool hasSavedSearches(const QString& folder) {
    // Only files directly in the folder are checked; sub-folders are not entered.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    return std::any_of(entries.begin(), entries.end(), [](const QFileInfo& f) {
        return f.fileName().endsWith(QLatin1String(".VKD"), Qt::CaseInsensitive);
    });
}

QString createWorkspaceFolder(const QString& folder, const QString& name) {
    // A name differing only in letter case counts as there, as on the original's file system.
    const QFileInfo there(files::findFileNoCase(folder, name));
    // isSymLink catches a dangling link, for which exists() is false.
    if (there.exists() || there.isSymLink())
        return QStringLiteral("The program folder already holds %1, %2.")
            .arg(there.fileName(), kindOf(there));
    const QString path = files::joinPath(folder, name);
    // The 0777 mode is reduced by the process umask.
    if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0)
        return QStringLiteral("%1 cannot be made: %2")
            .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    return QString();
}

QString deleteWorkspaceFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (info.isSymLink())
        return QStringLiteral("%1 is a link to %2. A linked workspace is not deleted: the folder it leads to "
                              "keeps its searches.")
            .arg(folder, info.symLinkTarget());
    if (!info.isDir()) return QStringLiteral("%1 is %2, not a folder.").arg(folder, kindOf(info));
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& f : entries)
        if (!f.isSymLink() && f.isFile())
            QFile::remove(f.absoluteFilePath()); // a file that stays makes the removal below fail
    // rmdir removes only an empty folder.
    if (::rmdir(QFile::encodeName(folder).constData()) != 0)
        return QStringLiteral("%1 cannot be removed: %2")
            .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    return QString();
}

QString iniPath(const QString& tempDir) {
    return tempDir.isEmpty() ? QString() : files::joinPath(tempDir, QStringLiteral("VELK.INI"));
}

std::optional<WorkspaceChoice> readIni(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    // A link planted in place of the file is not followed.
    const files::BoundedRead r = files::readRegularFile(path, kMaxIniBytes, false);
    if (!r.ok()) return std::nullopt;
    const QList<QByteArray> lines = files::splitLines(r.bytes);
    if (lines.isEmpty()) return std::nullopt;
    // Written in UTF-8; a file of an earlier version is Windows-1252, which is (nearly) never valid UTF-8.
    const files::LineCoding coding =
        files::isValidUtf8(lines.front()) ? files::LineCoding::Utf8 : files::LineCoding::Win1252;
    bool ok = false;
    const QVariantList fields = files::readQuotedLine(lines.front(), &ok, coding);
    // Fields beyond the second are ignored.
    if (!ok || fields.size() < 2) return std::nullopt;
    return WorkspaceChoice{fields[0].toString(), fields[1].toString()};
}

bool writeIni(const QString& path, const WorkspaceChoice& choice, QString* error) {
    if (path.isEmpty()) {
        if (error) *error = QStringLiteral("no temporary folder");
        return false;
    }
    // The whole file is replaced through atomicWrite, always written as UTF-8.
    return files::atomicWrite(
        path, files::writeQuotedLine({choice.workspace, choice.state}, files::LineCoding::Utf8), error);
}

} // namespace velk
