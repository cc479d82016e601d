// What a restore or merge does with one record: its note, and which of its user fields it takes
// from the backup. The restore's loop asks these for every backed-up record it finds.
#pragma once

#include <QVariant>
#include <QVariantList>

#include <optional>

namespace maintenance {

enum class NotesPass {
    Replace, // a restore: the backed-up note replaces the record's note
    Append,  // a merge: the backed-up note goes after a note that holds text, on a line of its own
    // The restore an update left pending: what was written into the new database since is kept,
    // and the backup fills only what is still the user's to fill there.
    Pending,
};

// True for a note or field that holds more than blanks (Null and "" do not).
bool holdsText(const QVariant& value);

// Bits of what was written into a record since an update replaced its database (user_writes.h):
// the user fields in the order of restoredUserFields(), then the note.
inline constexpr unsigned fieldWritten(int field) {
    return 1u << field;
}
inline constexpr unsigned kNoteWritten = 1u << 8;

struct RestoredNote {
    std::optional<QVariant> write; // the value to store; nothing when the note stays as it is
    bool counted = false;          // among the notes restored
    bool kept = false;             // the pending restore's: the user's, written since the update
};
// The record's note (current) and the backed-up one (saved). writtenSince: the note was written
// since the update (the pending restore only); even emptied, it is then the user's and kept.
RestoredNote restoredNote(NotesPass pass, const QVariant& current, const QVariant& saved, bool writtenSince);

// Which of a record's user fields, in the order of restoredUserFields(), are taken from the backup.
struct TakenFields {
    bool field[8] = {};
};
// A restore and a merge take them all. The pending restore, and an update saving a data set whose
// restore still waits, take only those that are not the user's: a field that holds more than
// blanks (an Omit of "Y") or was written since the update (written's bits), even to blank, is. The
// three free fields go together only when one side's User1 carries the address override: a street
// and a "City ST Zip" of two addresses make none. Otherwise each field is taken on its own.
TakenFields takenFromSaved(NotesPass pass, const QVariantList& current, const QVariantList& saved,
                           unsigned written);

} // namespace maintenance
