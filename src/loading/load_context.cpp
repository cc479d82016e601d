/*
 * Composes the message a LoadFailure carries and keeps a LoadContext's refusals, merged per file
 * and reason, for their total and one-line summary.
 */
#include "loading/load_context.h"

#include <QStringList>

namespace loading {

namespace {

// There are three heads. A load refused before it began names no file. A record above 0 gives "The
// data load stopped at record 12 of SIC.DAT.", and record 0 names the file only. Each message then
// adds the reason and nothingChangedText, with blank lines between.
QString messageOf(const QString& file, long long record, const QString& reason, bool started) {
    QString text;
    if (!started)
        text = QStringLiteral("The data release cannot be loaded:");
    else if (record > 0)
        text = QStringLiteral("The data load stopped at record %1 of %2.").arg(record).arg(file);
    else
        text = QStringLiteral("The data load stopped on %1.").arg(file);
    return text + QStringLiteral("\r\n\r\n") + reason + QStringLiteral("\r\n\r\n") + nothingChangedText();
}

} // namespace

LoadFailure::LoadFailure(const QString& file, long long record, const QString& reason)
    : LoadFailure(file, record, reason, true) {}

LoadFailure::LoadFailure(const QString& file, long long record, const QString& reason, bool started)
    : platform::Failure(messageOf(file, record, reason, started)), file_(file), record_(record),
      reason_(reason), started_(started) {}

LoadFailure LoadFailure::refused(const QString& file, const QStringList& problems) {
    // Record 0 and started false select the refusal head, and the problems become the reason, one
    // per line.
    return LoadFailure(file, 0, problems.join(QStringLiteral("\r\n")), false);
}

QString nothingChangedText() {
    return QStringLiteral("Nothing was changed: the data is as it was before, and the release files were "
                          "kept, so the load is offered again at the next start.");
}

void LoadContext::refuse(const QString& file, const QString& reason, long long count) {
    // A count of 0 or less adds nothing, so no pair shows with 0. Calling refuse("SIC.DAT", r, 2)
    // and then refuse("SIC.DAT", r) leaves one entry with count 3.
    if (count <= 0) return;
    for (Refusal& r : refusals) {
        if (r.file == file && r.reason == reason) {
            r.count += count;
            return;
        }
    }
    refusals.append({file, reason, count});
}

long long LoadContext::refusedCount() const {
    long long n = 0;
    for (const Refusal& r : refusals)
        n += r.count;
    return n;
}

QString LoadContext::refusalSummary() const {
    QStringList parts;
    for (const Refusal& r : refusals)
        parts << QStringLiteral("%1: %2 %3").arg(r.file).arg(r.count).arg(r.reason);
    return parts.join(QStringLiteral("; "));
}

} // namespace loading
