/*
 * Turns a Search's parts into SQL text and into the terms the recordset runs. whereClause puts the
 * class include and exclude subqueries on CLASS first, then the AND-list, then each field group as
 * a parenthesised OR-list; text wraps that clause in a SELECT with an ORDER BY. terms holds the
 * same parts but reorders them by cost and turns class ranges into membership terms instead of
 * subquery text.
 */
#include "search/search.h"

#include "dataset/text_rules.h"
#include "platform/dao/jet_sql.h"

namespace search {

namespace {

// Each class range is appended to this prefix, both in the clause text and in the subqueries of
// terms.
const char* const kClassSubquery = "SELECT FILESEQ FROM CLASS WHERE ";

// The parts joined, "" unless the result is present; wrapped in parentheses when asked.
QString joined(const QStringList& list, const char* separator, bool wrap = false) {
    const QString text = list.join(QLatin1String(separator));
    // The result is empty whenever dataset::isPresent rejects the joined text, so callers can test
    // isEmpty; e.g. {"A","B"} with " OR " and wrap gives "(A OR B)".
    if (!dataset::isPresent(text)) return QString();
    return wrap ? "(" + text + ")" : text;
}

// Example: column X with Function::Month and descending gives "MONTH(X) DESC".
QString keyText(const dao::OrderKey& key) {
    QString text = key.column;
    if (key.function == dao::OrderKey::Function::Month) text = "MONTH(" + text + ")";
    if (key.function == dao::OrderKey::Function::Day) text = "DAY(" + text + ")";
    return key.descending ? text + " DESC" : text;
}

} // namespace

// Text and run are the same and late stays false, so terms puts both with the early conditions.
Search Search::oneRecord(const QString& file, const QString& sequence) {
    Search s;
    for (const QString& c : {"FILE = " + dao::quoteLiteral(file), "SEQUENCE = " + dao::quoteLiteral(sequence)})
        s.conditions_.append({c, c});
    return s;
}

QString Search::whereClause() const {
    QStringList andList;
    for (const Condition& c : conditions_)
        andList << c.text;
    const QString include = joined(classIn_, " OR ");
    const QString exclude = joined(classOut_, " OR ");

    QString clause;
    const QString sub = QStringLiteral("FILESEQ IN (") + kClassSubquery;
    const QString notSub = QStringLiteral("FILESEQ NOT IN (") + kClassSubquery;
    // All include ranges are ORed inside one subquery, e.g. ranges r1 and r2 give "FILESEQ IN
    // (SELECT FILESEQ FROM CLASS WHERE r1 OR r2)".
    if (!include.isEmpty() && !exclude.isEmpty())
        clause = sub + include + ") AND " + notSub + exclude + ")";
    else if (!include.isEmpty())
        clause = sub + include + ")";
    else if (!exclude.isEmpty())
        clause = notSub + exclude + ")";

    // The AND-list comes first, then the groups in enum order; empty parts are skipped, and " AND
    // " is added only after a clause that is already present.
    QStringList rest{joined(andList, " AND ")};
    for (const QStringList& g : groups_)
        rest << joined(g, " OR ", true);
    for (const QString& part : rest) {
        if (part.isEmpty()) continue;
        if (dataset::isPresent(clause)) clause += " AND ";
        clause += part;
    }
    return clause;
}

QString Search::text() const {
    const QString clause = whereClause();
    QString text = QStringLiteral("SELECT * FROM PRIME");
    if (dataset::isPresent(clause)) text += " WHERE " + clause;
    QStringList keys;
    for (const dao::OrderKey& key : order_)
        keys << keyText(key);
    if (!keys.isEmpty()) text += " ORDER BY " + keys.join(QStringLiteral(", "));
    return text;
}

// Copies the whole search and replaces only the order keys.
Search Search::sortedBy(const QVector<dao::OrderKey>& keys) const {
    Search sorted = *this;
    sorted.order_ = keys;
    return sorted;
}

dao::QueryTerms Search::terms() const {
    dao::QueryTerms terms;
    terms.table = QStringLiteral("PRIME");
    // Cheapest first, as the engine tests them in the order given: plain comparisons of a column,
    // then the ranges of a field, then the expiry (a function call a row), then the classes.
    for (const Condition& c : conditions_)
        if (!c.late) terms.conditions << c.run;
    for (const QStringList& g : groups_)
        if (const QString group = joined(g, " OR ", true); !group.isEmpty()) terms.conditions << group;
    for (const Condition& c : conditions_)
        if (c.late) terms.conditions << c.run;
    // A class list's employers are those of any of its ranges, each range read on its own.
    for (const bool negated : {false, true}) {
        const QStringList& ranges = negated ? classOut_ : classIn_;
        if (ranges.isEmpty()) continue;
        dao::MembershipTerm m{QStringLiteral("FILESEQ"), negated, {}};
        for (const QString& range : ranges)
            m.subqueries << QLatin1String(kClassSubquery) + range;
        terms.memberships.append(m);
    }
    terms.orderBy = order_;
    return terms;
}

} // namespace search
