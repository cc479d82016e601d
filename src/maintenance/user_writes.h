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

// Starts following the writes, unless they are followed already. Throws dao::DaoError.
void followUserWrites(dao::Database& state);
// Stops following them; what was followed stays readable until forgotten. Throws dao::DaoError.
void stopFollowingUserWrites(dao::Database& state);
// Forgets what was written (after stopFollowingUserWrites). Throws dao::DaoError.
void forgetUserWrites(dao::Database& state);

// SQL for what was written of the record whose key is that of the row named alias ("p"): the bits
// of restore_rules.h, 0 when nothing was or writes are not followed.
QString writtenSince(dao::Database& state, const QString& alias);

} // namespace maintenance
