// The notes and user fields written into a state database since an update replaced it, followed
// while the update's restore waits: a note or field the user emptied is then told from one the
// update delivered blank, and the restore leaves it as the user left it. Triggers in the database
// itself follow every writer, in this copy of the program or another.
#pragma once

#include <QString>

namespace dao {
class Database;
}

namespace maintenance {

// Starts following the writes, unless they are followed already or the restore has settled in this
// database. Throws dao::DaoError.
void followUserWrites(dao::Database& state);
// Stops following them; what was followed stays readable. Throws dao::DaoError.
void stopFollowingUserWrites(dao::Database& state);
// Marks, in the restore's own transaction, that the waiting backup has gone into this database:
// the writes are followed no more, and what was followed stays for a backup taken while the marker
// cannot be removed. A marker found again (the copy stopped before it went, or another copy ran the
// same restore meanwhile) then asks for nothing more. Throws dao::DaoError.
void settleUserWrites(dao::Database& state);
bool userWritesSettled(dao::Database& state);
// Whether db holds what is followed or settled here: a database an update delivers holds none, since
// it would keep the saved notes and fields out of itself.
bool holdsUserWrites(dao::Database& db);

// SQL for what was written of the record whose key is that of the row named alias ("p"): the bits
// of restore_rules.h, 0 when nothing was or writes are not followed.
QString writtenSince(dao::Database& state, const QString& alias);

} // namespace maintenance
