// Ordering of a search's result by a column of the search grid.
#pragma once

#include "platform/dao/query_terms.h"

#include <QString>
#include <QVector>

namespace search {

// Search grid columns: 0 "File", 1 "Seq", 2 "Name", 3 "Expires" ("Anniversary" in NY), 4 Omit (hidden).
inline constexpr int kColFile = 0;
inline constexpr int kColSeq = 1;
inline constexpr int kColName = 2;
inline constexpr int kColExpires = 3;

// Caption of the expiry column in a data set.
QString expiresCaption(const QString& state);
// The order by a column: FILE (0), NAME1 (2), MONTH(EXPIRE), DAY(EXPIRE), NAME1 (3); none for another
// column, which leaves the result as it is.
QVector<dao::OrderKey> searchOrder(int colnum);

} // namespace search
