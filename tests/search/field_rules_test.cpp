// The lookup editor's field rules, case by case as a user would meet them.
#include "search/field_rules.h"
#include "search/search_file.h"

#include <gtest/gtest.h>

using namespace search;

namespace {

// Builds a one-entry lookup list whose caption (SQLFIELD) and code (SQLEXPR) can be set
// separately. FROM and THRU are both "X", so the entry is filled. The once-only tests use it to
// show that the code is compared and the caption is not.
SqlParameters oneLookup(const char* caption, const char* code) {
    SQLPARAMETER p;
    p.SQLFIELD = QString::fromLatin1(caption);
    p.SQLEXPR = QString::fromLatin1(code);
    p.SQLFROM = p.SQLTHRU = QStringLiteral("X");
    return {p};
}

} // namespace

// The PA captions and the codes form two parallel lists of 18 entries. A field's position, such as
// kExpire or kMod, picks both its caption and the code stored in the search file.
TEST(FieldRules, ListOfFieldsCaptionsAndCodes) {
    const QStringList pa = fieldCaptions("PA");
    EXPECT_EQ(pa, QStringList({"Expiration Date", "Experience Mod.", "Employer Name", "Zip Code", "County",
                               "Class Code", "SIC Code", "# of Employees", "Sales", "Merit Class",
                               "Area Code", "New Records", "NJ A/R Only", "File #", "User1 Field",
                               "User2 Field", "User3 Field", "Issue Year"}));
    EXPECT_EQ(fieldCodes(), QStringList({"EXPIRE", "MOD", "NAME1", "ZIP", "COUNTY", "CLASS", "SIC",
                                         "EMPLOYEES", "SALES", "MERIT", "AREA", "NEWREC", "NJARONLY",
                                         "FILENUM", "User1", "User2", "User3", "ISSUE1"}));
    // NY reads "Anniversary" but keeps the expiry's code.
    EXPECT_EQ(fieldCaption(kExpire, "NY"), "Anniversary");
    // mid(1) drops entry 0, so NY differs from PA only in the expiry caption; every later caption
    // is the same.
    EXPECT_EQ(fieldCaptions("NY").mid(1), pa.mid(1));
    // Each of these states keeps "Expiration Date"; only NY renames the expiry field.
    for (const char* st : {"DE", "NJ", "PA", "PM", "DM"})
        EXPECT_EQ(fieldCaption(kExpire, st), "Expiration Date") << st;
}

// The defaults a field gets when it is chosen in the list. Today is fixed at 15 Dec 2025, so the
// date-based values are known: the File # THRU "0326" is three months after December 2025, and the
// Issue Year is 2025 in both boxes.
TEST(FieldRules, DefaultsWhenChosen) {
    const QDate today(2025, 12, 15);
    // fromSelection is 4 for the expiry and 5 for the mod, which are the lengths of "0101" and
    // "0.000". Every other listed field gets 0.
    const struct {
        int pos;
        const char* from;
        const char* thru;
        int selection;
    } rows[] = {
        {kExpire, "0101", "1231", 4},    {kMod, "0.000", "9.999", 5}, {kFileNum, "0795", "0326", 0},
        {kIssueYear, "2025", "2025", 0}, {kName, "", "", 0},          {kCounty, "", "", 0},
        {kNjArOnly, "", "", 0},
    };
    for (const auto& r : rows) {
        const FieldDefaults d = fieldDefaults(r.pos, today);
        EXPECT_EQ(d.from, r.from) << r.pos;
        EXPECT_EQ(d.thru, r.thru) << r.pos;
        EXPECT_EQ(d.fromSelection, r.selection) << r.pos;
        EXPECT_TRUE(d.thruShown) << r.pos;
    }
    // Merit hides its THRU box; AcceptTable shows that its THRU then takes FROM.
    EXPECT_FALSE(fieldDefaults(kMerit, today).thruShown);
    // "File #" THRU: three months ahead.
    EXPECT_EQ(fileNumberThru(QDate(2024, 1, 1)), "0424");
    // QDate::addMonths clamps the day to the end of the target month, so 30 Nov 2024 becomes 28
    // Feb 2025, which is "0225".
    EXPECT_EQ(fileNumberThru(QDate(2024, 11, 30)), "0225"); // Feb 28 2025
    // 2 Oct 2099 plus three months is January 2100. Only the last two year digits are kept, giving
    // "0100".
    EXPECT_EQ(fileNumberThru(QDate(2099, 10, 2)), "0100");
}

// Merit is refused in every state but PM and DM, and NJ A/R Only in every state but NJ. An empty
// message means the field may be used.
TEST(FieldRules, DataSetLimits) {
    for (const char* st : {"DE", "NJ", "NY", "PA"})
        EXPECT_EQ(dataSetMessage(kMerit, st), "This field can only be used with PM & DM Databases.") << st;
    for (const char* st : {"DE", "NY", "PA", "PM", "DM"})
        EXPECT_EQ(dataSetMessage(kNjArOnly, st), "This field can only be used with New Jersey.") << st;
    EXPECT_EQ(dataSetMessage(kMerit, "PM"), "");
    EXPECT_EQ(dataSetMessage(kMerit, "DM"), "");
    EXPECT_EQ(dataSetMessage(kNjArOnly, "NJ"), "");
    // Every other field has no data-set limit, checked here in PA.
    for (int i = 0; i < kFieldCount; ++i) {
        if (i == kMerit || i == kNjArOnly) continue;
        EXPECT_EQ(dataSetMessage(i, "PA"), "") << i;
    }
}

// Each case goes to acceptEntry with an empty list of existing lookups, so only the value,
// data-set and storable-text checks can refuse it. The once-only and count limits are tested
// further on. The expiry rows show that four digits are enough: "1301" passes and "1.25" fails.
// The mod rows show that any order passes but a comma, an exponent or extra words fail. The rows
// with an empty THRU show the fields where THRU takes FROM.
TEST(FieldRules, AcceptTable) {
    const struct {
        int pos;
        const char* state;
        const char* from;
        const char* thru;
        const char* message; // "" when accepted
        const char* storedThru;
        bool exclude = false;
    } cases[] = {
        // Expiration date: four characters and numeric, no order and no month check.
        {kExpire, "PA", "0101", "0331", "", "0331"},
        {kExpire, "PA", "1301", "0101", "", "0101"},
        {kExpire, "PA", "1101", "0228", "", "0228"},
        {kExpire, "PA", "101", "0331", "Date must be in the form MMDD!", ""},
        {kExpire, "PA", "0101", "", "Date must be in the form MMDD!", ""},
        {kExpire, "PA", "01a1", "0331", "Date must be in the form MMDD!", ""},
        {kExpire, "PA", "0101", "03311", "Date must be in the form MMDD!", ""},
        {kExpire, "PA", "1.25", "0331", "Date must be in the form MMDD!", ""},
        {kExpire, "PA", " 101", "0331", "Date must be in the form MMDD!", ""},
        {kExpire, "NY", "0101", "1231", "", "1231"},
        // Mod: numeric, FROM above THRU is fine.
        {kMod, "PA", "1.2", "0.9", "", "0.9"},
        {kMod, "PA", "0.000", "9.999", "", "9.999"},
        {kMod, "PA", "x", "0.9", "Invalid mod!", ""},
        {kMod, "PA", "1.2", "", "Invalid mod!", ""},
        {kMod, "PA", "1", "1,5", "Invalid mod!", ""},
        {kMod, "PA", "1e3", "2", "Invalid mod!", ""},
        {kMod, "PA", ".9", "1.", "", "1."},
        {kMod, "PA", "0 OR 1=1", "2", "Invalid mod!", ""},
        // Employees and sales: one band character each.
        {kEmployees, "PA", "3", "", "Invalid employee category!", ""},
        {kEmployees, "PA", "3", "7", "", "7"},
        {kEmployees, "PA", "", "7", "Invalid employee category!", ""},
        {kEmployees, "PA", "10", "7", "Invalid employee category!", ""},
        {kEmployees, "PA", "A", "7", "Invalid employee category!", ""},
        {kSales, "PA", "0", "9", "", "9"},
        {kSales, "PA", "0", "", "Invalid sales category!", ""},
        {kSales, "PA", " ", "1", "Invalid sales category!", ""},
        // NJ A/R: MMYY in NJ only.
        {kNjArOnly, "NJ", "0795", "1299", "", "1299"},
        {kNjArOnly, "NJ", "795", "1299", "Date must be in the form MMYY!", ""},
        {kNjArOnly, "NJ", "0795", "", "Date must be in the form MMYY!", ""},
        {kNjArOnly, "PA", "0795", "1299", "This field can only be used with New Jersey.", ""},
        // Merit in PM and DM only; THRU is hidden and takes FROM.
        {kMerit, "PM", "Credit", "", "", "Credit"},
        {kMerit, "PA", "Credit", "Credit", "This field can only be used with PM & DM Databases.", ""},
        // Unchecked fields; an empty THRU takes FROM, blanks count as empty.
        {kName, "PA", "A", "M", "", "M"},
        {kName, "PA", "SMITH", "   ", "", "SMITH"},
        {kCounty, "PA", "001", "", "", "001"},
        {kFileNum, "PA", "0795", "0326", "", "0326"},
        {kIssueYear, "PA", "2024", "", "", "2024"},
        {kUser1, "PA", "O'BRIEN", "", "", "O'BRIEN"},
        {kSic, "PA", "1500", "1599", "", "1599", true},
        {kZip, "PA", "19000", "", "", "19000"},
        // No field.
        {-1, "PA", "1", "2", "No field selected!", ""},
        // Text the saved-search file cannot carry.
        {kName, "PA", "A\"B", "", "Double quotes cannot be used in a search.", ""},
    };
    // Only an accepted case goes on to check the built lookup. FROM is stored as typed, THRU as
    // storedThru. The code and the state's caption come from the field table. The exclude flag is
    // kept, and SQLDESC stays empty for typed entries.
    for (const auto& c : cases) {
        const AcceptResult r = acceptEntry(c.pos, c.state, c.from, c.thru, c.exclude, {});
        EXPECT_EQ(r.check.message, c.message) << c.pos << " " << c.from << "/" << c.thru;
        // An empty C string marks an accepted case.
        if (*c.message == 0) {
            EXPECT_EQ(r.lookup.SQLFROM, c.from);
            EXPECT_EQ(r.lookup.SQLTHRU, c.storedThru);
            EXPECT_EQ(r.lookup.SQLEXPR, lookupField(c.pos).code);
            EXPECT_EQ(r.lookup.SQLFIELD, fieldCaption(c.pos, c.state));
            EXPECT_EQ(r.lookup.SQLEXCLUDE, c.exclude);
            EXPECT_TRUE(r.lookup.SQLDESC.isEmpty());
        }
    }
}

// The focus after a refusal. With both boxes empty, Employees reports FROM. Sales with FROM "1"
// and no THRU reports THRU.
TEST(FieldRules, AcceptFocusAfterRefusal) {
    // Employees and sales report FROM first and put the focus there.
    EXPECT_EQ(acceptEntry(kEmployees, "PA", "", "", false, {}).check.focus, FocusBox::From);
    EXPECT_EQ(acceptEntry(kSales, "PA", "1", "", false, {}).check.focus, FocusBox::Thru);
    // Other checks move the focus only for a failing THRU.
    EXPECT_EQ(acceptEntry(kExpire, "PA", "1", "1231", false, {}).check.focus, FocusBox::None);
    EXPECT_EQ(acceptEntry(kExpire, "PA", "0101", "12", false, {}).check.focus, FocusBox::Thru);
    EXPECT_EQ(acceptEntry(kMod, "PA", "1", "", false, {}).check.focus, FocusBox::Thru);
}

// kMaxLookups - 1 zip lookups already exist, so one more brings the search to kMaxLookups and is
// accepted. With one more existing lookup the next one is refused, and the message names 200. Zip
// is a repeatable field, so the once-only rule plays no part here.
TEST(FieldRules, ASearchHoldsAsManyLookupsAsItsFileIsReadWith) {
    const SqlParameters full(kMaxLookups - 1, oneLookup("Zip Code", "ZIP").first());
    EXPECT_TRUE(acceptEntry(kZip, "PA", "19000", "", false, full).check.ok());
    EXPECT_EQ(acceptEntry(kZip, "PA", "19000", "", false, full + full.mid(0, 1)).check.message,
              "A search can hold no more than 200 lookups.");
}

// The once-only rule compares codes. A second COUNTY lookup passes, a second NAME1 does not. An
// EXPIRE lookup is found whether its caption reads "Expiration Date" or "Anniversary". An
// "Employer Name" caption stored under the User1 code does not block a name.
TEST(FieldRules, OnceOnlyComparesCodes) {
    const QString once = "This field cannot be used more than once in a search.";
    // A second county is fine, a second name is not.
    EXPECT_TRUE(acceptEntry(kCounty, "PA", "002", "", false, oneLookup("County", "COUNTY")).check.ok());
    EXPECT_EQ(acceptEntry(kName, "PA", "B", "", false, oneLookup("Employer Name", "NAME1")).check.message,
              once);
    // A search made outside NY, edited in NY, and the other way: the expiry lookup is still found.
    EXPECT_EQ(acceptEntry(kExpire, "NY", "0101", "0331", false, oneLookup("Expiration Date", "EXPIRE"))
                  .check.message,
              once);
    EXPECT_EQ(
        acceptEntry(kExpire, "PA", "0101", "0331", false, oneLookup("Anniversary", "EXPIRE")).check.message,
        once);
    // The same caption under another code does not count.
    EXPECT_TRUE(acceptEntry(kName, "PA", "B", "", false, oneLookup("Employer Name", "User1")).check.ok());
    // The value check comes before the once-only check.
    EXPECT_EQ(acceptEntry(kMod, "PA", "x", "1", false, oneLookup("Experience Mod.", "MOD")).check.message,
              "Invalid mod!");
    // Each field is checked against a list that already holds its own code. Only zip, county,
    // class, SIC, merit and area give an empty message; every other field gives the once-only
    // message.
    for (int pos = 0; pos < kFieldCount; ++pos) {
        const bool repeatable = QList<int>{kZip, kCounty, kClass, kSic, kMerit, kArea}.contains(pos);
        const SqlParameters list = oneLookup("x", lookupField(pos).code.toLatin1().constData());
        EXPECT_EQ(onceOnlyMessage(pos, list), repeatable ? "" : once) << pos;
    }
}

// paddedZip fills a short FROM with zeros on the right: "190" becomes "19000" and "1" becomes
// "10000". Five or nine digits stay as typed. An empty or blank FROM becomes "00000" only when
// THRU holds non-blank text. With THRU blank too, FROM is returned unchanged, blanks and all.
TEST(FieldRules, BoxTexts) {
    // FROM as left, with THRU: an empty one becomes "00000" (up to THRU) only when THRU holds a zip.
    const std::tuple<const char*, const char*, const char*> zips[] = {
        {"190", "", "19000"},   {"1", "19199", "10000"},
        {"19103", "", "19103"}, {"191031234", "", "191031234"},
        {"", "19099", "00000"}, {"  ", "19099", "00000"},
        {"", "", ""},           {"  ", " ", "  "}};
    for (const auto& [typed, thru, padded] : zips)
        EXPECT_EQ(paddedZip(typed, thru), padded) << typed << "/" << thru;
    // Accepting pads FROM as leaving it does; with both boxes empty nothing is added, and nothing said.
    const AcceptResult upTo = acceptEntry(kZip, "PA", "", "19099", false, {});
    EXPECT_TRUE(upTo.check.ok());
    EXPECT_FALSE(upTo.nothing);
    EXPECT_EQ(upTo.lookup.SQLFROM, "00000");
    EXPECT_EQ(upTo.lookup.SQLTHRU, "19099");
    // "190" with an empty THRU: FROM is padded first, and then the empty THRU takes the padded
    // "19000".
    EXPECT_EQ(acceptEntry(kZip, "PA", "190", "", false, {}).lookup.SQLTHRU, "19000");
    // Both boxes empty or blank: nothing is set and the check is ok, so Accept adds nothing and
    // shows no message.
    for (const char* blank : {"", "   "}) {
        const AcceptResult none = acceptEntry(kZip, "PA", blank, blank, false, {});
        EXPECT_TRUE(none.nothing && none.check.ok()) << '"' << blank << '"';
    }
    // Text is storable when each character fits Windows-1252. Double quotes and line breaks get
    // their own messages. Any other character gets a message that quotes it.
    EXPECT_EQ(storableTextProblem("North"), "");
    EXPECT_EQ(storableTextProblem(QStringLiteral("Caf\u00e9 \u20ac")), ""); // both in Windows-1252
    EXPECT_EQ(storableTextProblem("say \"hi\""), "Double quotes cannot be used in a search.");
    EXPECT_EQ(storableTextProblem("a\nb"), "Line breaks cannot be used in a search.");
    EXPECT_EQ(storableTextProblem(QStringLiteral("x\U0001F600")),
              QStringLiteral("The character \"\U0001F600\" cannot be saved in a search."));
    // withoutUnstorable drops the same characters that storableTextProblem reports: the emoji and
    // the CJK character go, and the accented e stays.
    EXPECT_EQ(withoutUnstorable("say \"hi\""), "say hi");
    EXPECT_EQ(withoutUnstorable(QStringLiteral("a\U0001F600b\u4e2d\u00e9")), QStringLiteral("ab\u00e9"));
}

// pickCategory places a picked category. For SIC, a code ending in "00" stands for its whole
// hundred. With both boxes empty, 1500 fills FROM with 1500 and THRU with 1599. With FROM filled,
// 1700 puts 1799 in THRU. A code such as 1731 fills only the first empty box. When both boxes are
// filled the pick goes nowhere. County and class fill FROM and then THRU, and a blank FROM counts
// as empty. Merit writes the description "Credit", not the code "2", into both boxes, even over
// filled ones.
TEST(FieldRules, CategoryPicks) {
    const struct {
        int pos;
        const char *from, *thru, *code, *desc, *newFrom, *newThru;
    } rows[] = {
        {kSic, "", "", "1500", "Building", "1500", "1599"},
        {kSic, "1500", "1599", "1700", "Trade", "1500", "1599"}, // both filled: nowhere
        {kSic, "1500", "", "1731", "Electric", "1500", "1731"},
        {kSic, "1500", "", "1700", "Trade", "1500", "1799"},
        {kSic, "", "", "1731", "Electric", "1731", ""},
        {kCounty, "", "", "001", "Adams", "001", ""},
        {kCounty, "001", "", "005", "Berks", "001", "005"},
        {kCounty, " ", "", "100", "Erie", "100", ""}, // a blank counts as empty; no SIC rule here
        {kClass, "", "", "8800", "Clerical", "8800", ""},
        {kEmployees, "3", "", "7", "1000+", "3", "7"},
        {kMerit, "Debit", "Debit", "2", "Credit", "Credit", "Credit"},
    };
    for (const auto& r : rows) {
        const PickResult p = pickCategory(r.pos, r.from, r.thru, r.code, r.desc);
        EXPECT_EQ(p.from, r.newFrom) << r.pos << " " << r.code;
        EXPECT_EQ(p.thru, r.newThru) << r.pos << " " << r.code;
    }
}

TEST(FieldRules, CategoryTables) {
    // The second argument picks the sort column: 1 sorts by the name or description column, 0 by
    // the code. Merit ignores it, and fields without a category table give an empty string.
    EXPECT_EQ(categorySql(kCounty, 1), "SELECT * FROM COUNTY ORDER BY COUNTY.COUNTY");
    EXPECT_EQ(categorySql(kCounty, 0), "SELECT * FROM COUNTY ORDER BY COUNTY.CODE");
    EXPECT_EQ(categorySql(kClass, 1), "SELECT * FROM CLASSLIST ORDER BY CLASSLIST.DESC");
    EXPECT_EQ(categorySql(kClass, 0), "SELECT * FROM CLASSLIST ORDER BY CLASSLIST.CLASS");
    EXPECT_EQ(categorySql(kSic, 1), "SELECT * FROM SICCODES ORDER BY SICCODES.DESC");
    EXPECT_EQ(categorySql(kEmployees, 0), "SELECT * FROM EMPLOYEES ORDER BY EMPLOYEES.CODE");
    EXPECT_EQ(categorySql(kSales, 1), "SELECT * FROM SALES ORDER BY SALES.DESCRIPTION");
    EXPECT_EQ(categorySql(kMerit, 0), "SELECT * FROM MERIT");
    EXPECT_EQ(categorySql(kMerit, 1), "SELECT * FROM MERIT");
    for (int pos : {0, 1, 2, 3, 10, 11, 12, 13, 14, 15, 16, 17})
        EXPECT_EQ(categorySql(pos, 0), "") << pos;
    // Key column at first: the name for county, class and SIC, the code for the rest; "Search for"
    // with the first three only.
    for (int pos : {kCounty, kClass, kSic, kEmployees, kSales, kMerit}) {
        // County, class and SIC open keyed on the name column (1) and offer "Search for".
        // Employees, sales and merit open keyed on the code (0) and do not.
        const bool named = pos == kCounty || pos == kClass || pos == kSic;
        EXPECT_EQ(lookupField(pos).category->keyColumn, named ? 1 : 0) << pos;
        EXPECT_EQ(lookupField(pos).category->searchFor, named) << pos;
    }
    // "Search for" finds in memory; an apostrophe is just a character.
    const QStringList names = {"Adams", "Berks", "Bucks", "Chester", "O'Hara"};
    // findCategoryRow returns the first row whose name starts with the typed text, ignoring case.
    // "b" finds Berks (row 1) before Bucks, "BU" finds Bucks (row 2), an empty text finds row 0,
    // and no match gives -1. The apostrophe in "O'" is matched like any other character.
    const std::pair<const char*, int> finds[] = {{"b", 1}, {"BU", 2}, {"", 0}, {"O'", 4}, {"z", -1}};
    for (const auto& [typed, row] : finds)
        EXPECT_EQ(findCategoryRow(names, typed), row) << typed;
    // An empty list finds nothing, whatever is typed.
    EXPECT_EQ(findCategoryRow({}, "a"), -1);
}
