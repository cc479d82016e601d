// A search over PRIME as one value: its lookups' conditions, class memberships and order keys. The
// SQL text shown, copied and saved is derived from it, and so are the terms the list, print and
// export run; no one reads the text back.
#pragma once

#include "platform/dao/query_terms.h"
#include "search/lookup_parameter.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

namespace search {

class Search {
public:
    // Every record, in no order.
    Search() = default;
    // The one employer of that key (Export Record).
    static Search oneRecord(const QString& file, const QString& sequence);

    // "SELECT * FROM PRIME", then " WHERE " & the clause when there is one, then " ORDER BY " & the
    // keys when there are any.
    QString text() const;
    // The clause without "WHERE"; "" when every record is selected.
    QString whereClause() const;

    const QVector<dao::OrderKey>& order() const { return order_; }
    // The same rows in the order of keys (none: in no order of their own).
    Search sortedBy(const QVector<dao::OrderKey>& keys) const;
    Search withoutOrder() const { return sortedBy({}); }

    // The search as the recordset runs it: the clause's conditions one by one, cheapest first, and
    // the class tests last, as memberships tested against the classes' employers held in memory.
    dao::QueryTerms terms() const;

private:
    friend Search buildSearch(const SqlParameters& lookups);

    // A condition of the AND-list: as the text writes it, and as the recordset runs it (later when
    // it costs a function call a row).
    struct Condition {
        QString text, run;
        bool late = false;
    };
    // The fields whose included ranges form a group of their own, any of which may hold; in the
    // order the clause joins them.
    enum Group { County, Zip, Area, Sic, User1, User2, User3, GroupCount };

    QVector<Condition> conditions_;
    std::array<QStringList, GroupCount> groups_;
    QStringList classIn_, classOut_; // class ranges
    QVector<dao::OrderKey> order_;
};

} // namespace search
