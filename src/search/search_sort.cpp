/*
 * Maps a search grid column to the keys its result is ordered by, and names the expiry column for
 * a state. The expiry order uses only the month and day of EXPIRE, never its year, and NAME1
 * breaks ties.
 */
#include "search/search_sort.h"

#include "dataset/data_set.h"

namespace search {

QString expiresCaption(const QString& state) {
    return dataset::isNewYork(state) ? QStringLiteral("Anniversary") : QStringLiteral("Expires");
}

QVector<dao::OrderKey> searchOrder(int colnum) {
    using F = dao::OrderKey::Function;
    switch (colnum) {
    case kColFile:
        return {{QStringLiteral("FILE")}};
    case kColName:
        return {{QStringLiteral("NAME1")}};
    case kColExpires:
        return {{QStringLiteral("EXPIRE"), F::Month}, {QStringLiteral("EXPIRE"), F::Day}, {QStringLiteral("NAME1")}};
    default:
        return {};
    }
}

} // namespace search
