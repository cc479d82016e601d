// An update program left for the next start: UPGRADE.NEW in the program folder takes the place of
// UPGRADE.EXE.
#pragma once

#include <QString>

namespace velk {

// When folder holds UPGRADE.NEW (any letter case) with something in it, copies it over UPGRADE.EXE
// and deletes it. The copy is written beside UPGRADE.EXE and put in its place only when whole, so a
// failure leaves both files as they were and the next start tries again. "" when there was nothing
// to do or it was done; otherwise why not.
QString installPendingUpgrade(const QString& folder);

} // namespace velk
