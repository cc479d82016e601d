/*
 * Checks lookups read back from a saved file and turns them into a Search. verifyLookups has to
 * pass first, because buildSearch pastes expiry, MOD and NJ A/R values into the SQL unquoted and
 * relies on those checks for their form. Every other range goes through dao::quoteLiteral. Each
 * lookup becomes one of these: a plain condition, an expiry condition with a written and a run
 * spelling, a CLASS range kept in an include or exclude list, or an included range kept with its
 * group. How these parts are combined is left to Search.
 */
#include "search/sql_builder.h"

#include "dataset/categories.h"
#include "dataset/data_set.h"
#include "platform/dao/jet_sql.h"

#include <QRegularExpression>

#include <functional>

namespace search {

namespace {

// Packs month and day into one number so that an MMDD lookup compares directly. For example, 15
// March is 3*100+15 = 315, the value the unquoted text 0315 stands for.
const QString kExpiry = QStringLiteral("(MONTH(EXPIRE)*100+DAY(EXPIRE))");

// The MOD value that stands for a merit class, "0" for a name that is none.
QString meritValue(const QString& from) {
    // The match is on the exact description, and the first category row with it wins.
    for (const dataset::CategoryRow& c : dataset::meritClasses())
        if (c.description == from) return c.code;
    return QStringLiteral("0");
}

// MMYY as the year-month number YYMM that PRIME.NJAR holds.
QString njarValue(const QString& mmyy) {
    // Example: "0705" gives right(2) = 5, so 500, plus left(2) = 7, so 507, the YYMM number 0507.
    return QString::number(mmyy.right(2).toInt() * 100 + mmyy.left(2).toInt());
}

// "<field> BETWEEN 'F' AND 'T'" or its NOT form.
QString quotedRange(const QString& field, const SQLPARAMETER& p, bool negate) {
    return field + (negate ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN ")) +
           dao::quoteLiteral(p.SQLFROM) + QStringLiteral(" AND ") + dao::quoteLiteral(p.SQLTHRU);
}

QString fieldName(const SQLPARAMETER& p) {
    // Names the lookup in warnings: the stored field name, or the code when the file left that
    // field empty.
    return p.SQLFIELD.isEmpty() ? p.SQLEXPR : p.SQLFIELD;
}

} // namespace

bool isFourDigits(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^[0-9]{4}$"));
    return re.match(text).hasMatch();
}

bool isDecimalNumber(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^ *-?([0-9]+(\\.[0-9]*)?|\\.[0-9]+) *$"));
    return re.match(text).hasMatch();
}

QString verifyLookups(const SqlParameters& lookups, const QString& state) {
    for (const SQLPARAMETER& p : lookups) {
        bool valid = true;
        // NJARONLY is refused outside NJ before its values are looked at. The first lookup that
        // fails ends the loop, so only one warning is ever returned.
        if (p.SQLEXPR == QLatin1String("NJARONLY")) {
            if (!dataset::isNewJersey(state))
                return QStringLiteral(
                    "This lookup contains a field that can only be used with the state of NJ!");
            valid = isFourDigits(p.SQLFROM) && isFourDigits(p.SQLTHRU);
        } else if (p.SQLEXPR == QLatin1String("EXPIRE")) {
            valid = isFourDigits(p.SQLFROM) && isFourDigits(p.SQLTHRU);
        } else if (p.SQLEXPR == QLatin1String("MOD")) {
            valid = isDecimalNumber(p.SQLFROM) && isDecimalNumber(p.SQLTHRU);
        }
        // Codes other than these three stay valid here, because their values are quoted when the
        // search is built.
        if (!valid)
            return QStringLiteral(
                       "This lookup contains an invalid value for the field %1: \"%2\" thru \"%3\"!")
                .arg(fieldName(p), p.SQLFROM, p.SQLTHRU);
    }
    return QString();
}

Search buildSearch(const SqlParameters& lookups) {
    Search s;
    auto groupOf = [](const QString& code) -> int {
        if (code == QLatin1String("COUNTY")) return Search::County;
        if (code == QLatin1String("ZIP")) return Search::Zip;
        if (code == QLatin1String("AREA")) return Search::Area;
        if (code == QLatin1String("SIC")) return Search::Sic;
        if (code == QLatin1String("User1")) return Search::User1;
        if (code == QLatin1String("User2")) return Search::User2;
        if (code == QLatin1String("User3")) return Search::User3;
        return -1;
    };
    // Column names of the group fields and of the plain quoted ranges, by code.
    auto columnOf = [](const QString& code) -> QString {
        if (code == QLatin1String("User1") || code == QLatin1String("User2") ||
            code == QLatin1String("User3"))
            return code.toUpper();
        if (code == QLatin1String("FILENUM")) return QStringLiteral("FILE");
        return code;
    };
    // Ordinary conditions are written and run with the same text.
    auto condition = [&](const QString& text) { s.conditions_.append({text, text}); };
    // A condition on the expiry's month * 100 + day: written as the text has it, and run with
    // MONTHDAY(EXPIRE), one call instead of two, after the others.
    auto expiryCondition = [&](const std::function<QString(const QString&)>& write) {
        s.conditions_.append({write(kExpiry), write(QStringLiteral("MONTHDAY(EXPIRE)")), true});
    };

    for (const SQLPARAMETER& p : lookups) {
        const QString& code = p.SQLEXPR;
        const QString& f = p.SQLFROM;
        const QString& t = p.SQLTHRU;
        const bool ex = p.SQLEXCLUDE;
        if (code == QLatin1String("EXPIRE")) {
            // A text comparison works because verified values are four digits. Example: 1101 thru
            // 0215 compares greater, so it becomes 1101..1231 OR 0101..0215. When excluded, it
            // becomes both NOT BETWEEN parts joined by AND, which keeps out the same days.
            if (QString::compare(f, t, Qt::CaseSensitive) > 0) { // the range runs over the year end
                expiryCondition([&](const QString& e) {
                    return ex ? e + " NOT BETWEEN " + f + " AND 1231 AND " + e + " NOT BETWEEN 0101 AND " + t
                              : "(" + e + " BETWEEN " + f + " AND 1231 OR " + e + " BETWEEN 0101 AND " + t + ")";
                });
            } else {
                expiryCondition(
                    [&](const QString& e) { return e + (ex ? " NOT BETWEEN " : " BETWEEN ") + f + " AND " + t; });
            }
        } else if (code == QLatin1String("MOD")) {
            // The verified numbers go in unquoted, and MOD is written in brackets.
            condition(QStringLiteral("[MOD]") + (ex ? " NOT BETWEEN " : " BETWEEN ") + f + " AND " + t);
        } else if (code == QLatin1String("MERIT")) {
            // MERIT uses only SQLFROM, a class description. A description with no category row
            // compares MOD with 0.
            condition(QStringLiteral("[MOD]") + (ex ? " NOT = " : " = ") + meritValue(f));
        } else if (code == QLatin1String("NJARONLY")) {
            condition(QStringLiteral("NJAR") + (ex ? " NOT BETWEEN " : " BETWEEN ") + njarValue(f) + " AND " +
                      njarValue(t));
        } else if (code == QLatin1String("CLASS")) {
            (ex ? s.classOut_ : s.classIn_) << quotedRange(QStringLiteral("CLASS"), p, false);
        } else if (const int g = groupOf(code); g >= 0) {
            // An excluded group range is its own NOT BETWEEN condition. Included ranges stay
            // together per group in groups_, for Search to combine.
            if (ex)
                condition(quotedRange(columnOf(code), p, true));
            else
                s.groups_[size_t(g)] << quotedRange(columnOf(code), p, false);
        } else if (code == QLatin1String("NAME1") || code == QLatin1String("EMPLOYEES") ||
                   code == QLatin1String("SALES") || code == QLatin1String("FILENUM") ||
                   code == QLatin1String("ISSUE1")) {
            condition(quotedRange(columnOf(code), p, ex));
        }
        // NEWREC and unknown codes add nothing.
    }
    return s;
}

} // namespace search
