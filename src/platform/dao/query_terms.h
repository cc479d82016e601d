// A query on one table handed over in its parts rather than as one text: its conditions, its
// memberships and the keys of its order as values. The recordset writes the SQL it runs from them
// and reads them faster than SQLite alone would (engine/README.md); no text is read back.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace dao {

// A key of an order: a column, or a registered function of it, ascending or descending.
struct OrderKey {
    enum class Function { None, Month, Day };
    QString column;
    Function function = Function::None;
    bool descending = false;
    bool operator==(const OrderKey&) const = default;
};

// "<column> IN (<subquery> UNION ALL <subquery> ...)", or NOT IN: the values of any of the
// sub-queries, each of which selects one column.
struct MembershipTerm {
    QString column;
    bool negated = false;
    QStringList subqueries; // Jet dialect
};

struct QueryTerms {
    QString table;          // every column of its rows, as SELECT * gives them
    QStringList conditions; // Jet dialect, each whole; all must hold, tested in this order, then the memberships
    QVector<MembershipTerm> memberships;
    QVector<OrderKey> orderBy; // none: the rows in the order SQLite reads them
};

} // namespace dao
