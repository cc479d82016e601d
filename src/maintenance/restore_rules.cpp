/*
 * Decides, for one backed-up record, what a restore, a merge or the pending restore does with its
 * note and which of its eight user fields it takes from the backup. restoredNote returns an
 * optional value to write plus a counted or kept flag, and takenFromSaved returns one flag per
 * field. Both read only their arguments, so the caller writes the results and adds up the counts.
 */
#include "maintenance/restore_rules.h"

#include "dataset/text_rules.h"
#include "dataset/user_fields.h"

#include <algorithm>

namespace maintenance {

namespace {
// Index of the field that is the user's only when it reads exactly "Y" in upper case, rather than
// whenever it holds text.
constexpr int kOmit = 7;

bool sameValue(const QVariant& a, const QVariant& b) {
    // Null and an empty string differ here although both convert to "", so a Null saved note over
    // an empty current one is still written.
    return a.isNull() == b.isNull() && a.toString() == b.toString();
}
} // namespace

bool holdsText(const QVariant& value) {
    if (value.isNull()) return false;
    const QString text = value.toString();
    // Only the space character counts as blank: "   " gives false, while a tab or a line break
    // gives true.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c != QLatin1Char(' '); });
}

RestoredNote restoredNote(NotesPass pass, const QVariant& current, const QVariant& saved, bool writtenSince) {
    RestoredNote r;
    if (pass == NotesPass::Append) {
        if (saved.isNull()) return r; // nothing to add, and the record's note is kept
        r.counted = true;
        // When the condition holds, a current "a" and a saved "b" become "a\r\nb"; otherwise the
        // saved note simply replaces the current one.
        r.write = dataset::sortsAfter(current, QString())
                      ? QVariant(current.toString() + QStringLiteral("\r\n") + saved.toString())
                      : saved;
        return r;
    }
    if (sameValue(current, saved)) {
        r.counted = true; // there already
        return r;
    }
    // Only the pending restore keeps the record's note, when it was written since or holds text;
    // such a note is then neither written nor counted.
    if (pass == NotesPass::Pending && (writtenSince || holdsText(current))) {
        r.kept = true;
        return r;
    }
    r.counted = true;
    r.write = saved;
    return r;
}

TakenFields takenFromSaved(NotesPass pass, const QVariantList& current, const QVariantList& saved,
                           unsigned written) {
    TakenFields taken;
    const auto usersOwn = [&](int i) {
        if (written & fieldWritten(i)) return true;
        return i == kOmit ? current.value(i).toString() == QLatin1String("Y") : holdsText(current.value(i));
    };
    for (int i = 0; i < 8; ++i)
        taken.field[i] = pass != NotesPass::Pending || !usersOwn(i);
    if (pass == NotesPass::Pending && (dataset::hasOverrideMarker(current.value(0).toString()) ||
                                       dataset::hasOverrideMarker(saved.value(0).toString()))) {
        // Example: with User1 and User2 free but User3 the user's, free is false, so none of the
        // three is taken.
        const bool free = taken.field[0] && taken.field[1] && taken.field[2];
        for (int i = 0; i < 3; ++i)
            taken.field[i] = free;
    }
    return taken;
}

} // namespace maintenance
