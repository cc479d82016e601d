/*
 * Reads, checks and writes saved-search files, with one quoted line per lookup holding six fields:
 * title, field, from, thru, expression and the exclude flag. Writing refuses text that cannot be
 * stored, too many lookups or a file that is too large before it writes atomically. Reading loads
 * a size-bounded regular file and parses it whole, rejecting malformed lines, control characters
 * and too many lookups. readSearchTitle parses only the first nonblank line.
 */
#include "search/search_file.h"

#include "platform/files/atomic_file.h"
#include "platform/files/bounded_read.h"
#include "platform/files/quoted_line.h"
#include "platform/files/win1252.h"

#include <algorithm>

namespace search {

namespace {

// Field 6 as the original's Boolean conversion reads it: #TRUE#/#FALSE#, True/False or a number.
bool toExclude(const QVariant& v, bool* ok) {
    *ok = true;
    // Examples: "TRUE" gives true, "-1" gives true, "0" gives false, and "yes" sets ok to false.
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    const QString text = v.toString().trimmed();
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    bool numeric = false;
    const double d = text.toDouble(&numeric);
    *ok = numeric;
    return numeric && d != 0.0;
}

bool isControl(QChar c) {
    // Tab counts as a control character too, because it is below 0x20.
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

// Always returns false, so a failing caller can return its result directly.
bool setError(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

bool readWhole(const QString& path, QByteArray* contents, QString* error) {
    const files::BoundedRead r = files::readRegularFile(path, kMaxSearchFileBytes);
    // ReadFailed, and any outcome the switch does not list, falls through to the generic message
    // after the switch.
    switch (r.outcome) {
    case files::BoundedRead::Read:
        *contents = r.bytes;
        return true;
    case files::BoundedRead::CannotOpen:
        return setError(error, QStringLiteral("Cannot open the saved search %1: %2").arg(path, r.reason()));
    case files::BoundedRead::NotRegular:
        return setError(error,
                        QStringLiteral("%1 is not a saved search: it is not a regular file.").arg(path));
    case files::BoundedRead::TooLarge:
        return setError(error, QStringLiteral("%1 is not a saved search: it is larger than %2 KB.")
                                   .arg(path)
                                   .arg(kMaxSearchFileBytes / 1024));
    case files::BoundedRead::ReadFailed:
        break;
    }
    return setError(error, QStringLiteral("Cannot read the saved search %1: %2").arg(path, r.reason()));
}

} // namespace

// For example, 3 gives "SEARCH3.VKD".
QString searchFileName(int n) {
    return QStringLiteral("SEARCH%1.VKD").arg(n);
}

QString twinName(const QString& fileName) {
    // Replaces the last three characters, so "SEARCH3.VKD" becomes "SEARCH3.XCL".
    return fileName.left(fileName.size() - 3) + QStringLiteral("XCL");
}

// Per-character checks run first, and the first problem found is reported. Only when the whole
// text fails the Win-1252 test is it scanned code point by code point to name the first character
// that fails. The generic message covers text in which no single character fails alone.
QString storableTextProblem(const QString& text) {
    for (QChar c : text) {
        if (c == u'"') return QStringLiteral("Double quotes cannot be used in a search.");
        if (c == u'\r' || c == u'\n') return QStringLiteral("Line breaks cannot be used in a search.");
        if (isControl(c)) return QStringLiteral("Control characters cannot be used in a search.");
    }
    if (!files::isWin1252Encodable(text)) {
        for (qsizetype i = 0; i < text.size();) {
            // A surrogate pair is taken as one character, so the message shows the whole code
            // point. A lone high surrogate at the end is taken alone.
            const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const QString one = text.mid(i, len);
            if (!files::isWin1252Encodable(one))
                return QStringLiteral("The character \"%1\" cannot be saved in a search.").arg(one);
            i += len;
        }
        return QStringLiteral("This text holds a character that cannot be saved in a search.");
    }
    return QString();
}

// Drops every code point that storableTextProblem rejects; for example, a"b becomes ab.
QString withoutUnstorable(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString one = text.mid(i, len);
        if (storableTextProblem(one).isEmpty()) out += one;
        i += len;
    }
    return out;
}

// Every line carries the same title, and each lookup's SQLDESC is ignored.
QByteArray formatSearchFile(const QString& title, const SqlParameters& lookups) {
    QByteArray out;
    for (const SQLPARAMETER& p : lookups)
        out += files::writeQuotedLine({title, p.SQLFIELD, p.SQLFROM, p.SQLTHRU, p.SQLEXPR, p.SQLEXCLUDE});
    return out;
}

// The exclude flag is a bool, so only the text fields are checked. The checks cover text, then
// count, then size, and none of them writes anything when it fails.
bool writeSearchFile(const QString& path, const QString& title, const SqlParameters& lookups,
                     QString* error) {
    QStringList texts{title};
    for (const SQLPARAMETER& p : lookups)
        texts << p.SQLFIELD << p.SQLFROM << p.SQLTHRU << p.SQLEXPR;
    for (const QString& t : texts) {
        const QString problem = storableTextProblem(t);
        if (!problem.isEmpty())
            return setError(error, QStringLiteral("The search was not saved to %1. %2").arg(path, problem));
    }
    if (lookups.size() > kMaxLookups)
        return setError(error,
                        QStringLiteral("The search was not saved to %1. It holds more than %2 lookups.")
                            .arg(path)
                            .arg(kMaxLookups));
    const QByteArray contents = formatSearchFile(title, lookups);
    if (contents.size() > kMaxSearchFileBytes)
        return setError(error,
                        QStringLiteral("The search was not saved to %1. It would be larger than %2 KB.")
                            .arg(path)
                            .arg(kMaxSearchFileBytes / 1024));
    QString why;
    // The atomic writer's own message is passed on unchanged.
    if (!files::atomicWrite(path, contents, &why)) return setError(error, why);
    return true;
}

bool parseSearchFile(const QByteArray& contents, SqlParameters* lookups, QString* error) {
    SqlParameters result;
    const QList<QByteArray> lines = files::splitLines(contents);
    // Line numbers in messages count from 1 over every line, blank ones included.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).trimmed().isEmpty()) continue;
        bool ok = false;
        const QVariantList f = files::readQuotedLine(lines.at(i), &ok);
        bool excludeOk = false;
        // toExclude runs only on six-field lines, so a wrong field count is reported before any
        // check of the flag.
        const bool exclude = f.size() == 6 ? toExclude(f.at(5), &excludeOk) : false;
        if (!ok || f.size() != 6 || !excludeOk)
            return setError(error, QStringLiteral("Line %1 is not a lookup of six fields.").arg(i + 1));
        for (int k = 0; k < 5; ++k) {
            const QString text = f.at(k).toString();
            if (std::any_of(text.cbegin(), text.cend(), isControl))
                return setError(error, QStringLiteral("Line %1 holds a control character.").arg(i + 1));
        }
        // The count is tested before appending, so the first line beyond kMaxLookups fails. The
        // result is assigned only at the end, so on failure *lookups is left as it was.
        if (result.size() == kMaxLookups)
            return setError(error, QStringLiteral("It holds more than %1 lookups.").arg(kMaxLookups));
        SQLPARAMETER p;
        p.SQLDESC = f.at(0).toString();
        p.SQLFIELD = f.at(1).toString();
        p.SQLFROM = f.at(2).toString();
        p.SQLTHRU = f.at(3).toString();
        p.SQLEXPR = f.at(4).toString();
        p.SQLEXCLUDE = exclude;
        result.append(p);
    }
    *lookups = result;
    return true;
}

bool readSearchFile(const QString& path, SqlParameters* lookups, QString* error) {
    // Cleared first, so after any failure the caller gets an empty list. An empty file parses to
    // no lookups and succeeds.
    lookups->clear();
    QByteArray contents;
    if (!readWhole(path, &contents, error)) return false;
    QString why;
    if (!parseSearchFile(contents, lookups, &why))
        return setError(error, QStringLiteral("The saved search %1 cannot be read. %2").arg(path, why));
    return true;
}

bool readSearchTitle(const QString& path, QString* title, QString* error) {
    QByteArray contents;
    if (!readWhole(path, &contents, error)) return false;
    // Only the first lookup is needed; a fault further down shows when the search is run or edited.
    for (const QByteArray& line : files::splitLines(contents)) {
        if (line.trimmed().isEmpty()) continue;
        SqlParameters first;
        QString why;
        // A successful parse of a single nonblank line yields exactly one lookup, which first()
        // then reads.
        if (!parseSearchFile(line, &first, &why))
            return setError(error, QStringLiteral("The saved search %1 cannot be read. %2").arg(path, why));
        *title = first.first().SQLDESC;
        return true;
    }
    // Reached when the file has no lines or only blank ones.
    return setError(error, QStringLiteral("The saved search %1 is empty.").arg(path));
}

} // namespace search
