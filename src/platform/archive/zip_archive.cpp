/*
 * Reads a zip archive with libzip and writes its entries into a folder. open() stats the file,
 * opens it read-only and turns each entry of the table of contents into an Entry with its name,
 * recorded size, permission bits, relative path and any reason it may not be extracted; no entry
 * data are read at that point. verify() and the extraction calls both stream entry data through
 * readEntry, which holds each entry to its recorded size and reports progress; extraction writes
 * into a ReplacingFile that is committed only after the whole entry was read. extractAll runs
 * check() before writing anything. Every failure is stored in error_ and errorString_ through fail
 * or failEntry, and verify, check and extract first clear them through begin(). lookup_ is shared
 * across entries: destination() consults it and each extraction records what it created in it.
 */
#include "platform/archive/zip_archive.h"

#include "platform/files/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace archive {

namespace {

// Size of the read buffer: each zip_fread asks for at most 256 KiB.
constexpr zip_uint64_t kChunk = 256 * 1024;
// Deflate shrinks real files (databases, programs, text) far less than this; an archive whose
// entries claim to grow more is built to fill the disk. Small archives are let through, since
// runs of zeros shrink this well.
constexpr qint64 kMaxExpansion = 200;
// 64 MiB: check() applies the expansion ratio only when the total expanded size is above this. A 1
// MB archive expanding to 50 MB passes. A 1,048,576-byte archive expanding to 300,000,000 bytes is
// refused, since 300,000,000 / 200 = 1,500,000 is more than its file size.
constexpr qint64 kExpansionFloor = qint64(64) << 20;

QString systemText(int err) {
    // Text for an errno value, decoded from the local 8-bit encoding.
    return QString::fromLocal8Bit(std::strerror(err));
}

QString zipText(int code) {
    // Builds a short-lived zip_error_t from a libzip code only to get its message, and frees it
    // before returning.
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

// Why zip_open refused a file, in words a user can act on.
QString openReason(int code, int err) {
    // code is libzip's error code. err is the system error number passed in by the caller, and
    // only the open, read and seek cases show it.
    switch (code) {
    case ZIP_ER_NOENT: return QStringLiteral("it does not exist");
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK: return QStringLiteral("it cannot be read (%1)").arg(systemText(err));
    case ZIP_ER_NOZIP: return QStringLiteral("it is not a zip archive, or it is incomplete");
    case ZIP_ER_INCONS: return QStringLiteral("it is damaged (its table of contents does not match its contents)");
    case ZIP_ER_MULTIDISK: return QStringLiteral("it is one part of an archive split over several files");
    default: return zipText(code);
    }
}

// Why an entry's data could not be read back, completing "the entry X ...".
QString readReason(zip_error_t* e) {
    // The libzip code picks the wording. For read and seek failures the system error held in the
    // same zip_error_t is shown.
    switch (zip_error_code_zip(e)) {
    case ZIP_ER_CRC: return QStringLiteral("does not match its checksum");
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA: return QStringLiteral("holds damaged compressed data");
    case ZIP_ER_EOF: return QStringLiteral("runs past the end of the archive");
    case ZIP_ER_READ:
    case ZIP_ER_SEEK: return QStringLiteral("cannot be read (%1)").arg(systemText(zip_error_code_system(e)));
    default: return QStringLiteral("cannot be read (%1)").arg(QString::fromUtf8(zip_error_strerror(e)));
    }
}

} // namespace

ZipArchive::~ZipArchive() {
    // zip_discard releases the handle without writing anything back; the archive is only ever
    // opened read-only.
    close();
}

void ZipArchive::close() {
    // entries_ and lookup_ are emptied as well, so count() is 0 afterwards. path_, fileSize_ and
    // the last error stay as they were.
    if (zip_) zip_discard(zip_);
    zip_ = nullptr;
    entries_.clear();
    lookup_.clear();
}

bool ZipArchive::fail(Error error, const QString& message) {
    error_ = error;
    errorString_ = message;
    // Always returns false, so callers can write "return fail(...)".
    return false;
}

bool ZipArchive::begin() {
    error_ = Error::None;
    errorString_.clear();
    // Clears the previous error, so each operation reports only its own. With no archive open it
    // fails with Error::Open.
    return isOpen() || fail(Error::Open, QStringLiteral("No archive is open."));
}

bool ZipArchive::failEntry(Error error, int index, const QString& reason) {
    // index must be valid (at() asserts it). Reasons for Damaged read as verb phrases after the
    // entry's name, as readReason builds them. Refused and Write reasons follow a colon.
    const QString name = entries_.at(index).name;
    switch (error) {
    case Error::Damaged:
        return fail(error, QStringLiteral("The archive %1 is damaged: the entry \"%2\" %3.").arg(path_, name, reason));
    case Error::Refused:
        return fail(error, QStringLiteral("The entry \"%2\" of the archive %1 is refused: %3.").arg(path_, name, reason));
    default:
        return fail(error,
                    QStringLiteral("The entry \"%2\" of the archive %1 cannot be written: %3.").arg(path_, name, reason));
    }
}

bool ZipArchive::open(const QString& path) {
    // Closing first means a failed open leaves no archive open. refuse closes again, so the
    // entries listed before a failure are dropped too.
    close();
    path_ = path;
    error_ = Error::None;
    errorString_.clear();
    auto refuse = [&](const QString& reason) {
        close();
        return fail(Error::Open, QStringLiteral("The archive %1 cannot be opened: %2.").arg(path, reason));
    };

    // The file name as file-system bytes, used by both stat and zip_open.
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::stat(native.constData(), &st) != 0)
        return refuse(errno == ENOENT ? QStringLiteral("it does not exist")
                                      : QStringLiteral("it cannot be read (%1)").arg(systemText(errno)));
    if (S_ISDIR(st.st_mode)) return refuse(QStringLiteral("it is a folder"));
    // libzip would take an empty file for an empty archive; an empty download is a failed one.
    if (st.st_size == 0) return refuse(QStringLiteral("it is empty (0 bytes)"));
    // Kept as the denominator of the expansion check in check().
    fileSize_ = st.st_size;

    // Without libzip's strict consistency check: archivers differ in small ways it would refuse.
    // Damage that matters is found by reading the data back (verify).
    int code = 0;
    zip_ = zip_open(native.constData(), ZIP_RDONLY, &code);
    // errno is read right after zip_open, so the read, open and seek reasons describe that
    // failure.
    if (!zip_) return refuse(openReason(code, errno));

    const zip_int64_t n = zip_get_num_entries(zip_, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t zs;
        zip_stat_init(&zs);
        // One entry without a readable name refuses the whole archive. Entries are numbered from 1
        // in the message.
        if (zip_stat_index(zip_, zip_uint64_t(i), 0, &zs) != 0 || !(zs.valid & ZIP_STAT_NAME))
            return refuse(QStringLiteral("its entry %1 cannot be read (%2)")
                              .arg(i + 1)
                              .arg(QString::fromUtf8(zip_strerror(zip_))));
        Entry e;
        e.name = QString::fromUtf8(zs.name);
        // An entry whose size libzip does not know counts as 0 bytes, so readEntry then treats any
        // data in it as too long.
        e.size = (zs.valid & ZIP_STAT_SIZE) ? qint64(zs.size) : 0;

        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // If this call fails, system and attributes keep their zero starting values and unixMode
        // comes out 0.
        zip_file_get_external_attributes(zip_, zip_uint64_t(i), 0, &system, &attributes);
        // On archives made on Unix, the high 16 bits of the external attributes hold st_mode. For
        // example, 0100644 gives type S_IFREG and mode 0644. Other systems give 0, meaning no type
        // and no recorded permissions.
        const unsigned unixMode = system == ZIP_OPSYS_UNIX ? attributes >> 16 : 0;
        const unsigned type = unixMode & S_IFMT;

        e.path = entryPath(e.name);
        // A Unix directory type makes the entry a folder even when its name does not mark it as
        // one.
        if (type == S_IFDIR) e.path.directory = true;
        e.directory = e.path.directory;
        // Permissions are taken only for plain types. Links and special files keep 0, but they are
        // refused below anyway.
        if (type == 0 || type == S_IFREG || type == S_IFDIR) e.mode = unixMode & 0777;

        // Only the first reason is kept, in this order: the path's own refusal, the file type,
        // encryption, then the compression method.
        if (!e.path.refusal.isEmpty())
            e.refusal = e.path.refusal;
        else if (type == S_IFLNK)
            e.refusal = QStringLiteral("it is a symbolic link");
        else if (type != 0 && type != S_IFREG && type != S_IFDIR)
            e.refusal = QStringLiteral("it is neither a file nor a folder");
        else if ((zs.valid & ZIP_STAT_ENCRYPTION_METHOD) && zs.encryption_method != ZIP_EM_NONE)
            e.refusal = QStringLiteral("it is encrypted");
        else if ((zs.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(zs.comp_method, 0))
            e.refusal = QStringLiteral("it is compressed by a method that cannot be read (%1)").arg(zs.comp_method);
        // Refused entries are still listed, so indexes into entries_ match libzip's indexes.
        entries_.append(e);
    }
    return true;
}

bool ZipArchive::readEntry(int index, files::ReplacingFile* out, Progress& progress, const ProgressFn& report) {
    // Resets the per-entry fields of progress but carries totalDone across entries. out is null
    // when the data are only checked (verify).
    const Entry& e = entries_.at(index);
    progress.entry = index;
    progress.name = e.name;
    progress.entryDone = 0;
    progress.entrySize = e.size;
    // The report callback is called before any data are read, so a cancel can stop the run before
    // this entry is touched.
    if (report && !report(progress)) return fail(Error::Cancelled, QStringLiteral("Cancelled."));

    zip_file_t* file = zip_fopen_index(zip_, zip_uint64_t(index), 0);
    if (!file) return failEntry(Error::Damaged, index, readReason(zip_get_error(zip_)));
    // One buffer per entry, reused for every chunk.
    QByteArray buffer(qsizetype(kChunk), Qt::Uninitialized);
    bool ok = true;
    for (;;) {
        // At most one byte past the recorded size: what was checked against the free space is that size.
        const zip_uint64_t want = std::min(kChunk, zip_uint64_t(e.size - progress.entryDone) + 1);
        const zip_int64_t n = zip_fread(file, buffer.data(), want);
        if (n < 0) {
            ok = failEntry(Error::Damaged, index, readReason(zip_file_get_error(file)));
            break;
        }
        // zip_fread returns 0 at the end of the entry's data.
        if (n == 0) break;
        // The check runs before the write, so the bytes beyond the recorded size are never
        // written.
        if (progress.entryDone + n > e.size) {
            ok = failEntry(Error::Damaged, index,
                           QStringLiteral("holds more than its recorded %1 bytes").arg(e.size));
            break;
        }
        if (out && !out->write(buffer.constData(), n)) {
            ok = failEntry(Error::Write, index, out->reason());
            break;
        }
        progress.entryDone += n;
        progress.totalDone += n;
        if (report && !report(progress)) {
            ok = fail(Error::Cancelled, QStringLiteral("Cancelled."));
            break;
        }
    }
    // The libzip file is closed on every path out of the loop.
    zip_fclose(file);
    // This is skipped after an earlier failure, so that failure's message stays. Otherwise it
    // catches data shorter than recorded.
    if (ok && progress.entryDone != e.size)
        ok = failEntry(Error::Damaged, index,
                       QStringLiteral("holds %1 bytes instead of %2").arg(progress.entryDone).arg(e.size));
    return ok;
}

bool ZipArchive::verify(const ProgressFn& progress) {
    if (!begin()) return false;
    Progress p;
    p.entryCount = count();
    for (const Entry& e : std::as_const(entries_))
        if (!e.directory && e.refusal.isEmpty()) p.totalSize += e.size;
    for (int i = 0; i < count(); ++i) {
        // Entries that cannot be read at all are refused by check(); their data are not looked at.
        if (entries_[i].directory || !entries_[i].refusal.isEmpty()) continue;
        if (!readEntry(i, nullptr, p, progress)) {
            // A cancel's bare "Cancelled." is replaced with a sentence naming the archive. Other
            // errors keep the sentence failEntry built.
            if (error_ == Error::Cancelled)
                errorString_ = QStringLiteral("Checking the archive %1 was cancelled.").arg(path_);
            return false;
        }
    }
    return true;
}

Destination ZipArchive::destination(int index, const QString& folder) const {
    const Entry& e = entries_.at(index);
    // A refused entry gets a Destination that carries only the refusal.
    if (!e.refusal.isEmpty()) {
        Destination d;
        d.refusal = e.refusal;
        return d;
    }
    // lookup_ is mutable, so this const method can use and fill the shared listing of the folder.
    return resolveDestination(folder, e.path, &lookup_);
}

qint64 ZipArchive::expandedSize() const {
    qint64 total = 0;
    // Sums the recorded sizes of all file entries, refused ones included.
    for (const Entry& e : entries_)
        if (!e.directory) total += e.size;
    return total;
}

bool ZipArchive::check(const QString& folder) {
    if (!begin()) return false;
    // Integer division keeps the comparison inside qint64, where multiplying fileSize_ by 200
    // would not be needed. The expansion test runs before any entry is looked at.
    if (const qint64 expanded = expandedSize();
        expanded > kExpansionFloor && expanded / kMaxExpansion > fileSize_)
        return fail(
            Error::Refused,
            QStringLiteral("The archive %1 is refused: its %2 bytes would expand to %3 bytes, more than %4 "
                           "times their size.")
                .arg(path_)
                .arg(fileSize_)
                .arg(expanded)
                .arg(kMaxExpansion));
    QHash<QString, int> filePaths; // case-folded, since destinations are found without regard to case
    for (int i = 0; i < count(); ++i) {
        const Destination d = destination(i, folder);
        if (!d.refusal.isEmpty()) return failEntry(Error::Refused, i, d.refusal);
        if (entries_[i].directory) continue;
        // Entries are keyed by their relative path, case-folded, so "Data/A.db" and "data/a.DB"
        // collide.
        const QString key = entries_[i].path.segments.join(QLatin1Char('/')).toCaseFolded();
        if (const auto other = filePaths.constFind(key); other != filePaths.cend())
            return failEntry(
                Error::Refused, i,
                QStringLiteral("the entry \"%1\" before it has the same name").arg(entries_[*other].name));
        // Only files are keyed, so two directory entries for the same folder are allowed.
        filePaths.insert(key, i);
    }
    // One entry must not need a folder where another puts a file.
    for (int i = 0; i < count(); ++i) {
        const QStringList& segments = entries_[i].path.segments;
        // A file's last segment is the file itself, so only the segments before it are folders.
        // For example, "a/b/c.txt" needs "a" and "a/b", and is refused if the archive also has a
        // file "a".
        const qsizetype folders = entries_[i].directory ? segments.size() : segments.size() - 1;
        for (qsizetype k = 1; k <= folders; ++k)
            if (filePaths.contains(segments.mid(0, k).join(QLatin1Char('/')).toCaseFolded()))
                return failEntry(Error::Refused, i,
                                 QStringLiteral("it needs a folder where the archive also puts a file"));
    }
    return true;
}

bool ZipArchive::extractEntry(int index, const QString& folder, Progress& progress, const ProgressFn& report,
                              const BeforeReplaceFn& beforeReplace) {
    const Entry& e = entries_.at(index);
    const Destination d = destination(index, folder);
    if (!d.refusal.isEmpty()) return failEntry(Error::Refused, index, d.refusal);

    if (e.directory) {
        // A folder entry is only created; no data are read. It is then reported as a step of size
        // 0.
        if (!QDir().mkpath(d.path))
            return failEntry(Error::Write, index, QStringLiteral("the folder %1 cannot be created").arg(d.path));
        noteCreated(folder, d.path);
        progress.entry = index;
        progress.name = e.name;
        progress.entryDone = progress.entrySize = 0;
        if (report && !report(progress)) return fail(Error::Cancelled, QStringLiteral("Cancelled."));
        return true;
    }

    const QString parent = QFileInfo(d.path).path();
    if (!QDir().mkpath(parent))
        return failEntry(Error::Write, index, QStringLiteral("the folder %1 cannot be created").arg(parent));
    // New folders are recorded in lookup_ so later entries resolve against them.
    noteCreated(folder, parent);
    // A new file takes the permissions the archive records; a replaced one keeps its own (a
    // database shared by a group stays so).
    files::ReplacingFile out(d.path, e.mode != 0 ? e.mode : 0666);
    if (!out.ok()) return failEntry(Error::Write, index, out.reason());
    // When reading fails or is cancelled, this returns before commit, so the file at d.path is not
    // replaced.
    if (!readEntry(index, &out, progress, report)) return false;
    // Runs only once the data are whole and just before the temporary file takes the destination's
    // place.
    if (beforeReplace) beforeReplace(d.path, out.tempPath());
    if (!out.commit()) return failEntry(Error::Write, index, out.reason());
    // Records the file so that a later entry landing on the same name finds it.
    lookup_.created(d.path);
    return true;
}

void ZipArchive::noteCreated(const QString& folder, const QString& path) {
    // Walks up from path, recording each level deeper than folder. For example, folder "/x" and
    // path "/x/a/b" record "/x/a/b" and then "/x/a", and the walk stops at "/x".
    for (QString p = path; p.size() > folder.size() && p.contains(QLatin1Char('/')); p = QFileInfo(p).path())
        lookup_.created(p);
}

bool ZipArchive::extract(int index, const QString& folder, const ProgressFn& progress,
                         const BeforeReplaceFn& beforeReplace) {
    // Extracts one entry without check(): only the entry's own refusal applies, not the expansion
    // or duplicate-name tests.
    if (!begin()) return false;
    Progress p;
    p.entryCount = count();
    // totalSize is this entry alone, so progress measures this run only.
    p.totalSize = entries_.at(index).directory ? 0 : entries_.at(index).size;
    if (extractEntry(index, folder, p, progress, beforeReplace)) return true;
    if (error_ == Error::Cancelled)
        errorString_ = QStringLiteral("Extracting the archive %1 was cancelled.").arg(path_);
    return false;
}

bool ZipArchive::extractAll(const QString& folder, const ProgressFn& progress) {
    // check() has already called begin(). Nothing is written unless every entry passes.
    if (!check(folder)) return false;
    Progress p;
    p.entryCount = count();
    // Unlike verify, totalSize here counts every file entry.
    for (const Entry& e : std::as_const(entries_))
        if (!e.directory) p.totalSize += e.size;
    for (int i = 0; i < count(); ++i) {
        if (!extractEntry(i, folder, p, progress)) {
            if (error_ == Error::Cancelled)
                errorString_ = QStringLiteral("Extracting the archive %1 was cancelled.").arg(path_);
            return false;
        }
    }
    return true;
}

} // namespace archive
