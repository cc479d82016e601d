/*
 * Holds the lookup editor's eighteen fields in one static table and the rules it applies to them,
 * with no widgets involved. Every lookup by position goes through lookupField, so callers check
 * positions with isValidField first, as dataSetMessage, onceOnlyMessage and the category helpers
 * do. acceptEntry runs the checks in a fixed order and stops at the first refusal: field chosen,
 * empty zip, lookup count, data set, storable text, per-field values, then once-only. Only when
 * all pass does it build the new lookup from the caption, padded FROM, adjusted THRU and field
 * code.
 */
#include "search/field_rules.h"

#include "dataset/data_set.h"
#include "dataset/text_rules.h"
#include "search/search_file.h"
#include "search/sql_builder.h"

#include <array>

namespace search {

namespace {

// Takes Latin-1 names; sorted stays true and codeHidden false unless the caller changes them.
CategoryTable category(const char* table, const char* code, const char* name, int keyColumn, bool searchFor) {
    CategoryTable c;
    c.table = QString::fromLatin1(table);
    c.codeColumn = QString::fromLatin1(code);
    c.nameColumn = QString::fromLatin1(name);
    c.keyColumn = keyColumn;
    c.searchFor = searchFor;
    return c;
}

// MERIT gets no ORDER BY in categorySql, so its rows keep their stored order; its key column is
// the code.
CategoryTable meritTable() {
    CategoryTable c = category("MERIT", "CODE", "DESCRIPTION", 0, false);
    c.sorted = false;
    c.codeHidden = true;
    return c;
}

// Built once on first call. The row order must match FieldPos, since lookupField indexes by
// position: kMerit is 9, the tenth row.
const std::array<LookupField, kFieldCount>& fields() {
    static const std::array<LookupField, kFieldCount> table = {{
        {"Expiration Date", "EXPIRE", true, DataSets::All, std::nullopt},
        {"Experience Mod.", "MOD", true, DataSets::All, std::nullopt},
        {"Employer Name", "NAME1", true, DataSets::All, std::nullopt},
        {"Zip Code", "ZIP", false, DataSets::All, std::nullopt},
        {"County", "COUNTY", false, DataSets::All, category("COUNTY", "CODE", "COUNTY", 1, true)},
        {"Class Code", "CLASS", false, DataSets::All, category("CLASSLIST", "CLASS", "DESC", 1, true)},
        {"SIC Code", "SIC", false, DataSets::All, category("SICCODES", "CODE", "DESC", 1, true)},
        {"# of Employees", "EMPLOYEES", true, DataSets::All,
         category("EMPLOYEES", "CODE", "DESCRIPTION", 0, false)},
        {"Sales", "SALES", true, DataSets::All, category("SALES", "CODE", "DESCRIPTION", 0, false)},
        {"Merit Class", "MERIT", false, DataSets::PmDmOnly, meritTable()},
        {"Area Code", "AREA", false, DataSets::All, std::nullopt},
        {"New Records", "NEWREC", true, DataSets::All, std::nullopt},
        {"NJ A/R Only", "NJARONLY", true, DataSets::NjOnly, std::nullopt},
        {"File #", "FILENUM", true, DataSets::All, std::nullopt},
        {"User1 Field", "User1", true, DataSets::All, std::nullopt},
        {"User2 Field", "User2", true, DataSets::All, std::nullopt},
        {"User3 Field", "User3", true, DataSets::All, std::nullopt},
        {"Issue Year", "ISSUE1", true, DataSets::All, std::nullopt},
    }};
    return table;
}

// Only ASCII 0 to 9, unlike QChar::isDigit, which also accepts other scripts' decimal digits.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Exactly one digit: "7" passes, while "07" and "" fail.
bool isBandCode(const QString& s) {
    return s.size() == 1 && isDigit(s.at(0));
}

} // namespace

bool isValidField(int pos) {
    return pos >= 0 && pos < kFieldCount;
}

const LookupField& lookupField(int pos) {
    Q_ASSERT(isValidField(pos));
    return fields()[size_t(pos)];
}

QString fieldCaption(int pos, const QString& state) {
    // Only the expiry field changes caption by state; every other field keeps its table caption.
    if (pos == kExpire && dataset::isNewYork(state)) return QStringLiteral("Anniversary");
    return lookupField(pos).caption;
}

QStringList fieldCaptions(const QString& state) {
    QStringList out;
    for (int i = 0; i < kFieldCount; ++i)
        out << fieldCaption(i, state);
    return out;
}

QStringList fieldCodes() {
    QStringList out;
    for (const LookupField& f : fields())
        out << f.code;
    return out;
}

QString dataSetMessage(int pos, const QString& state) {
    // Out-of-range positions get no message here; acceptEntry refuses them before it calls this.
    if (!isValidField(pos)) return QString();
    switch (lookupField(pos).dataSets) {
    case DataSets::PmDmOnly:
        if (!dataset::hasMeritClasses(state)) return QString::fromLatin1(msg::kPmDmOnly);
        break;
    case DataSets::NjOnly:
        if (!dataset::isNewJersey(state)) return QString::fromLatin1(msg::kNjOnly);
        break;
    case DataSets::All:
        break;
    }
    return QString();
}

// QDate clamps the day: 2024-11-30 plus three months is 2025-02-28, giving "0225".
QString fileNumberThru(const QDate& today) {
    const QDate d = today.addMonths(3);
    return QStringLiteral("%1%2").arg(d.month(), 2, 10, QChar(u'0')).arg(d.year() % 100, 2, 10, QChar(u'0'));
}

// Fields not handled below get empty boxes, no selection and a visible THRU.
FieldDefaults fieldDefaults(int pos, const QDate& today) {
    FieldDefaults d;
    switch (pos) {
    case kExpire:
        d.from = QStringLiteral("0101");
        d.thru = QStringLiteral("1231");
        // The whole "0101" is selected, so typing replaces it; mod selects all five characters of
        // "0.000".
        d.fromSelection = 4;
        break;
    case kMod:
        d.from = QStringLiteral("0.000");
        d.thru = QStringLiteral("9.999");
        d.fromSelection = 5;
        break;
    case kFileNum:
        d.from = QStringLiteral("0795");
        d.thru = fileNumberThru(today);
        break;
    case kIssueYear:
        // FROM and THRU both hold the current year, so by default a single year is searched.
        d.from = QString::number(today.year()).rightJustified(4, u'0');
        d.thru = d.from;
        break;
    case kMerit:
        d.thruShown = false;
        break;
    default:
        break;
    }
    return d;
}

// FROM is checked before THRU and the first bad box decides the message. Fields not listed here
// always pass.
EntryCheck checkFieldValues(int pos, const QString& from, const QString& thru) {
    auto fail = [](const char* text, FocusBox focus) { return EntryCheck{QString::fromLatin1(text), focus}; };
    switch (pos) {
    case kExpire:
    case kNjArOnly: {
        const char* text = pos == kExpire ? msg::kDateMMDD : msg::kDateMMYY;
        if (!isFourDigits(from)) return fail(text, FocusBox::None);
        if (!isFourDigits(thru)) return fail(text, FocusBox::Thru);
        break;
    }
    case kMod:
        if (!isDecimalNumber(from)) return fail(msg::kInvalidMod, FocusBox::None);
        if (!isDecimalNumber(thru)) return fail(msg::kInvalidMod, FocusBox::Thru);
        break;
    case kEmployees:
    case kSales: {
        const char* text = pos == kEmployees ? msg::kInvalidEmployees : msg::kInvalidSales;
        // Band codes send focus to FROM, whereas date and mod failures in FROM leave focus where
        // it is.
        if (!isBandCode(from)) return fail(text, FocusBox::From);
        if (!isBandCode(thru)) return fail(text, FocusBox::Thru);
        break;
    }
    default:
        break;
    }
    return EntryCheck{};
}

QString onceOnlyMessage(int pos, const SqlParameters& lookups) {
    if (!isValidField(pos) || !lookupField(pos).onceOnly) return QString();
    const QString& code = lookupField(pos).code;
    // Only once-only fields are checked; any other field may repeat freely.
    for (const SQLPARAMETER& p : lookups) {
        if (p.SQLEXPR == code) return QString::fromLatin1(msg::kOnceOnly);
    }
    return QString();
}

QString adjustedThru(const QString& from, const QString& thru) {
    // Blanks count as empty: THRU "  " with FROM "0101" stores "0101".
    return thru.trimmed().isEmpty() ? from : thru;
}

QString paddedZip(const QString& from, const QString& thru) {
    // FROM "8" gives "80000"; FROM "" with THRU "08999" gives "00000"; both empty keeps FROM.
    // Longer text is not cut, because truncate is false.
    if (from.trimmed().isEmpty()) return thru.trimmed().isEmpty() ? from : QStringLiteral("00000");
    return from.leftJustified(5, u'0', false);
}

AcceptResult acceptEntry(int pos, const QString& state, const QString& from, const QString& thru,
                         bool exclude, const SqlParameters& lookups) {
    AcceptResult r;
    if (!isValidField(pos)) {
        r.check = EntryCheck{QString::fromLatin1(msg::kNoFieldSelected), FocusBox::None};
        return r;
    }
    // Checked before the lookup count, so Accept on an empty zip stays silent even when the list
    // is full.
    if (pos == kZip && from.trimmed().isEmpty() && thru.trimmed().isEmpty()) {
        r.nothing = true;
        return r;
    }
    if (lookups.size() >= kMaxLookups) {
        r.check = EntryCheck{QStringLiteral("A search can hold no more than %1 lookups.").arg(kMaxLookups),
                             FocusBox::None};
        return r;
    }
    // A lookup the data set cannot run (NJ A/R elsewhere than NJ; merit outside PM and DM, which
    // would search for a MOD of 0) is refused here rather than saved.
    if (const QString m = dataSetMessage(pos, state); !m.isEmpty()) {
        r.check = EntryCheck{m, FocusBox::None};
        return r;
    }
    // The focus goes to whichever box holds the unstorable text, FROM first.
    for (const QString* box : {&from, &thru}) {
        if (const QString m = storableTextProblem(*box); !m.isEmpty()) {
            r.check = EntryCheck{m, box == &from ? FocusBox::From : FocusBox::Thru};
            return r;
        }
    }
    r.check = checkFieldValues(pos, from, thru);
    if (!r.check.ok()) return r;
    if (const QString m = onceOnlyMessage(pos, lookups); !m.isEmpty()) {
        r.check = EntryCheck{m, FocusBox::None};
        return r;
    }
    // Accepting leaves the box being typed, so FROM is padded as on leaving it.
    const QString stored = pos == kZip ? paddedZip(from, thru) : from;
    r.lookup.SQLFIELD = fieldCaption(pos, state);
    r.lookup.SQLFROM = stored;
    r.lookup.SQLTHRU = adjustedThru(stored, thru);
    r.lookup.SQLEXPR = lookupField(pos).code;
    r.lookup.SQLEXCLUDE = exclude;
    return r;
}

PickResult pickCategory(int pos, const QString& from, const QString& thru, const QString& code,
                        const QString& description) {
    PickResult r{from, thru};
    // Merit puts the description into both boxes, because its THRU is hidden.
    if (pos == kMerit) {
        r.from = description;
        r.thru = description;
        return r;
    }
    // The code goes into the first empty box; with both boxes filled, neither changes.
    QString* placed = nullptr;
    if (dataset::isEmptyText(from)) {
        r.from = code;
        placed = &r.from;
    } else if (dataset::isEmptyText(thru)) {
        r.thru = code;
        placed = &r.thru;
    }
    // A SIC group code widens THRU to the end of its group: picking "5800" into an empty FROM sets
    // THRU to "5899". If the code landed in THRU, as "1200", THRU becomes "1299".
    if (pos == kSic && placed && placed->endsWith(QLatin1String("00")))
        r.thru = placed->left(2) + QLatin1String("99");
    return r;
}

QString categoryColumn(int pos, int col) {
    if (!isValidField(pos) || !lookupField(pos).category) return QString();
    const CategoryTable& c = *lookupField(pos).category;
    // Column 0 is the code; any other value gives the name.
    return col == 0 ? c.codeColumn : c.nameColumn;
}

QString categorySql(int pos, int keyColumn) {
    if (!isValidField(pos) || !lookupField(pos).category) return QString();
    const CategoryTable& c = *lookupField(pos).category;
    // Unsorted tables ignore keyColumn. For County with keyColumn 1 the text is "SELECT * FROM
    // COUNTY ORDER BY COUNTY.COUNTY".
    if (!c.sorted) return QStringLiteral("SELECT * FROM %1").arg(c.table);
    return QStringLiteral("SELECT * FROM %1 ORDER BY %1.%2").arg(c.table, categoryColumn(pos, keyColumn));
}

int findCategoryRow(const QStringList& keys, const QString& text) {
    for (int i = 0; i < keys.size(); ++i) {
        // Linear scan that relies on the keys' order. For keys ["ALPHA","BETA"], "b" gives 1, "z"
        // gives -1, and empty text gives 0.
        if (QString::compare(keys.at(i), text, Qt::CaseInsensitive) >= 0) return i;
    }
    return -1;
}

} // namespace search
