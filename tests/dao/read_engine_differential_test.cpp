// The read engine (the ordered reads, the class sets, the kept index orders) against plain SQLite:
// seeded random searches of every lookup kind over small state databases of awkward values, run
// as the list runs them, as print and export read them, and as the SQL text runs on the same
// connection without the engine; the all-records orders walked, jumped into and sought in, each
// again after another connection's commit. VELK_DIFF_SEED sets the first seed, VELK_DIFF_CASES the number of searches.
#include "loading/state_schema.h"
#include "platform/dao/dao.h"
#include "platform/dao/jet_sql.h"
#include "platform/dao/sqlite_util.h"
#include "platform/dao/statement.h"
#include "platform/grid/data_control.h"
#include "search/field_rules.h"
#include "search/search_sort.h"
#include "search/sql_builder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

namespace {

quint64 envNumber(const char* name, quint64 fallback) {
    bool ok = false;
    const quint64 v = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? v : fallback;
}
const quint64 kSeed = envNumber("VELK_DIFF_SEED", 3401);
// 900 searches, each in three orders, and those before a commit again after it: some 2,800 cases;
// a third of that under the sanitizers, which run the engine some seven times slower.
#if defined(__SANITIZE_ADDRESS__)
const int kSearches = int(envNumber("VELK_DIFF_CASES", 300));
#else
const int kSearches = int(envNumber("VELK_DIFF_CASES", 900));
#endif
constexpr int kDatabases = 6;
const char* const kStates[] = {"NJ", "PM", "NY", "PA", "DM", "DE"};

class Rng {
public:
    explicit Rng(quint64 seed) : g_(seed) {}
    int below(int n) { return int(g_() % quint64(n)); }
    bool oneIn(int n) { return below(n) == 0; }
    QString of(const QStringList& list) { return list[below(int(list.size()))]; }

private:
    std::mt19937_64 g_;
};

// Values of the text columns, and what the lookups' ranges are cut from: case apart, accents,
// apostrophes, blanks before and after, digits among letters.
QStringList pool(QStringView values) {
    return values.toString().split(u'|');
}
const QStringList kNames =
    pool(u"ACME TOOLS|Acme Tools|O'BRIEN PLUMBING|o'brien|ÉCLAIR BAKERY|éclair|Eclair|"
         u"ZÜRICH RE|Zurich Re|DELTA|delta services|A|a|Z|ÆRO|ñandú|100 MAIN|Mc Donald's| LEADING");
const QStringList kCounties = pool(u"001|005|010|BUCKS|Bucks|Chester|ÖSTER|York");
const QStringList kZips = pool(u"19001|19050|08540|0854|1900|19120|0854a");
const QStringList kSics = pool(u"1521|0100|1711|5812|15|99");
const QStringList kAreas = pool(u"215|610|484|717|2|21");
const QStringList kBands = pool(u"1|2|3|5|7|a|A");
const QStringList kUsers = pool(u"alpha|ALPHA|Beta|Ça va|o'neil|ZULU|z|12");
const QStringList kClasses = pool(u"8810|5183|0005|9079|7219|2003|881|ABCD|abcd|Ö100");
const QStringList kFiles = pool(u"0001|01|0200|0399|0100a|02");
const QStringList kYears = pool(u"2019|2020 |20|2021|2017");
const QStringList kMerits = pool(u"Neutral|Credit|Debit|N/Q|Nothing");
const QStringList kMods = pool(u"0.95|1|1.20|.9|9.885|0.000|9.999|-1| 1.0 |2.|8.888");

// A value made awkward: case changed, blanks added, an apostrophe or an accent put in.
QString varied(Rng& r, QString s) {
    const int at = r.below(int(s.size()) + 1);
    // clang-format off
    switch (r.below(9)) {
    case 0: return s.toLower();
    case 1: return s.toUpper();
    case 2: return s + u' ';
    case 3: return s + QStringLiteral("   ");
    case 4: return s.insert(at, u'\'');
    case 5: return s.replace(u'E', u'É').replace(u'a', u'á');
    case 6: return s.left(at);
    default: return s;
    }
    // clang-format on
}

QVariant textValue(Rng& r, const QStringList& pool) {
    if (r.oneIn(14)) return QVariant(); // Null
    if (r.oneIn(25)) return QStringLiteral("");
    return varied(r, r.of(pool));
}

QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// A month and a two-digit year, as NJAR holds them (YYMM) or an MMYY lookup gives them.
int month(Rng& r) {
    return 1 + r.below(12);
}
int year(Rng& r) {
    return (95 + r.below(11)) % 100;
}

QVariant expiry(Rng& r) {
    if (r.oneIn(12)) return QVariant();
    if (r.oneIn(25)) return r.of({"2001-02-30", "garbage", "2001-13-01", " 2003-04-05"});
    if (r.oneIn(30)) return 2451910.5 + r.below(900); // a Julian day number, as dates may be stored
    const int m = r.oneIn(3) ? r.of({"1", "2", "12"}).toInt() : month(r);
    const int y = 1999 + r.below(7);
    const int days = QDate(y, m, 1).daysInMonth();
    const int d = r.oneIn(2) ? r.of({"1", "28", "29", "31"}).toInt() : 1 + r.below(days);
    return QStringLiteral("%1-%2-%3").arg(y).arg(twoDigits(m), twoDigits(std::min(d, days)));
}

// Inserts one employer (and its classes) with a FILE & SEQUENCE not yet taken, as the database
// compares them (without case). The values are drawn in order, one statement each, so that a seed
// gives the same rows whatever order a compiler evaluates arguments in.
void addEmployer(dao::Database& db, Rng& r, const QString& state) {
    QString file, seq;
    do {
        file = QStringLiteral("%1").arg(r.below(400), 4, 10, QLatin1Char('0'));
        if (r.oneIn(6)) file += r.of({"a", "A", "b", " "});
        seq = r.oneIn(4) ? QStringLiteral("02") : QStringLiteral("01");
    } while (db.scalar("SELECT count(*) FROM PRIME WHERE FILESEQ = ? OR (FILE = ? AND SEQUENCE = ?)",
                       {file + seq, file, seq})
                 .toInt() > 0);
    const QString fileseq = file + seq;
    QVariantList row{state, file, seq, r.oneIn(40) ? QVariant() : QVariant(fileseq)};
    for (const QStringList* p :
         {&kNames, &kZips, &kCounties, &kSics, &kAreas, &kBands, &kBands, &kUsers, &kUsers, &kUsers})
        row << textValue(r, *p);
    row << (r.oneIn(5) ? textValue(r, kNames) : row[4]) << (r.oneIn(5) ? textValue(r, kCounties) : row[6]);
    row << (r.oneIn(12)  ? QVariant()
            : r.oneIn(3) ? QVariant(r.of(kMods).toDouble())
                         : QVariant(r.below(300) / 100.0));
    const int yy = year(r);
    row << (r.oneIn(10) ? QVariant() : QVariant(yy * 100 + month(r)));
    row << expiry(r) << (r.oneIn(10) ? QVariant() : QVariant(2017 + r.below(6)));
    db.executeBound(
        "INSERT INTO PRIME (STATE, FILE, SEQUENCE, FILESEQ, NAME1, ZIP, COUNTY, SIC, AREA, EMPLOYEES, "
        "SALES, User1, User2, User3, NameSort, CountySort, MOD, NJAR, EXPIRE, ISSUE1, Omit) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ' ')",
        row);
    for (int c = r.below(4); c > 0; --c) { // class lists hold Nulls, and FILESEQ written otherwise
        const QVariant code = r.oneIn(15) ? QVariant() : QVariant(r.of(kClasses));
        const QVariant classFileseq =
            r.oneIn(100) ? QVariant() : QVariant(r.oneIn(5) ? varied(r, fileseq) : fileseq);
        db.executeBound("INSERT OR IGNORE INTO CLASS (FILE, SEQUENCE, CLASS, FILESEQ) VALUES (?, ?, ?, ?)",
                        {file, seq, code, classFileseq});
    }
}

// Another copy of the program commits employers added, removed and changed, and classes too.
void commitElsewhere(const QString& path, Rng& r, const QString& state) {
    auto other = dao::Database::open(path);
    other->setScratch();
    other->BeginTrans();
    for (int i = r.below(6); i > 0; --i)
        addEmployer(*other, r, state);
    // Rows picked by the seed, not by the engine's random().
    auto some = [&](const char* table, int rows) {
        return QStringLiteral(" WHERE rowid IN (SELECT rowid FROM %1 ORDER BY rowid * %2 % 1009 LIMIT %3)")
            .arg(QLatin1String(table))
            .arg(1 + r.below(1000))
            .arg(rows);
    };
    other->execute("DELETE FROM PRIME" + some("PRIME", r.below(6)));
    const QString changed = some("PRIME", 1 + r.below(8));
    other->executeBound("UPDATE PRIME SET NAME1 = ?, NameSort = ?, CountySort = ?, EXPIRE = ?, MOD = ?" +
                            changed,
                        {textValue(r, kNames), textValue(r, kNames), textValue(r, kCounties), expiry(r),
                         r.below(300) / 100.0});
    const QString reclassed = some("CLASS", 2 + r.below(12));
    other->executeBound("UPDATE OR IGNORE CLASS SET CLASS = ?" + reclassed, {textValue(r, kClasses)});
    other->execute("DELETE FROM CLASS" + some("CLASS", r.below(6)));
    other->CommitTrans();
}

std::unique_ptr<dao::Database> makeDatabase(const QString& path, Rng& r, const QString& state, int rows) {
    auto db = dao::Database::create(path);
    db->setScratch(); // thrown away after the test: commits need not wait for the disk
    db->BeginTrans();
    loading::createStateTables(*db, state);
    for (int i = 0; i < rows; ++i)
        addEmployer(*db, r, state);
    db->CommitTrans();
    return db;
}

// A field of the lookup editor that the data set offers.
int randomField(Rng& r, const QString& state) {
    int pos;
    do
        pos = r.below(search::kFieldCount);
    while (!search::dataSetMessage(pos, state).isEmpty());
    return pos;
}

// The values a text field's ranges are cut from.
const QStringList& valuesOf(int pos) {
    // clang-format off
    switch (pos) {
    case search::kName: return kNames;
    case search::kZip: return kZips;
    case search::kCounty: return kCounties;
    case search::kClass: return kClasses;
    case search::kSic: return kSics;
    case search::kEmployees: case search::kSales: return kBands;
    case search::kArea: return kAreas;
    case search::kUser1: case search::kUser2: case search::kUser3: return kUsers;
    case search::kIssueYear: return kYears;
    default: return kFiles;
    }
    // clang-format on
}

// Searches run on every database whatever the seed, where the data set offers their fields: each
// kind of lookup at its awkward edge. Lookups "CODE|FROM|THRU|x" (x: excluded), ";" between them.
// clang-format off
const char16_t* const kFixedSearches[] = {
    u"EXPIRE|1201|0131|", u"EXPIRE|1101|0228|x", u"CLASS|0005|8810|;CLASS|5183|5183|x", u"CLASS|ABCD|abcd|x",
    u"NAME1|o'brien|O'BRIEN PLUMBING|", u"NAME1|Ü|ö|", u"NAME1|éclair|éclair|x", u"NAME1|a  |z |",
    u"ISSUE1|2021|2019|", u"MOD|9.999|.9|", u"MERIT|Credit|Credit|", u"MERIT|Nothing|Nothing|x",
    u"NJARONLY|0196|1299|", u"User1|alpha |ZULU|;User2|a|z|x", u"COUNTY|001|010|;COUNTY|BUCKS|York|;ZIP|0854|19050|x",
    u"FILENUM|0399|0100|;SIC|15|99|x", u"NEWREC|0101|1231|"};
// clang-format on

SQLPARAMETER lookup(int pos, const QString& state, const QString& from, const QString& thru, bool excluded) {
    return {QString(), search::fieldCaption(pos, state), from, thru, search::lookupField(pos).code, excluded};
}

// A lookup of that field: ranges cut from the data's own values, FROM after THRU now and then,
// included or excluded.
SQLPARAMETER randomLookup(Rng& r, const QString& state, int pos) {
    SQLPARAMETER p = lookup(pos, state, QString(), QString(), r.oneIn(3));
    // clang-format off
    for (QString* box : {&p.SQLFROM, &p.SQLTHRU}) {
        switch (pos) {
        case search::kExpire: *box = twoDigits(month(r)), *box += r.of({"01", "15", "28", "29", "31"}); break;
        case search::kMod: *box = r.of(kMods); break;
        case search::kMerit: *box = r.of(kMerits); break;
        case search::kNjArOnly: *box = twoDigits(month(r)), *box += twoDigits(year(r)); break;
        default: *box = r.oneIn(4) && box == &p.SQLTHRU ? p.SQLFROM : varied(r, r.of(valuesOf(pos)));
        }
    }
    // clang-format on
    if (pos == search::kMerit) p.SQLTHRU = p.SQLFROM;
    // FROM after THRU is kept two times in three.
    if (r.oneIn(3) && p.SQLFROM > p.SQLTHRU && pos != search::kExpire) std::swap(p.SQLFROM, p.SQLTHRU);
    return p;
}

// A value as a failure shows it, told apart by type; rows one a line.
QString shown(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QStringLiteral("Null");
    if (v.typeId() == QMetaType::QDate) return u'#' + v.toDate().toString(Qt::ISODate) + u'#';
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 17);
    return v.typeId() == QMetaType::QString ? u'"' + v.toString() + u'"' : v.toString();
}
QString shown(const std::vector<QVariantList>& rows) {
    QStringList out;
    for (const QVariantList& row : rows) {
        QStringList values;
        for (const QVariant& v : row)
            values << shown(v);
        out << values.join(QStringLiteral(" | "));
    }
    return out.join(QStringLiteral("\n  "));
}

// Text as NOCASE compares it: A to Z folded, nothing else.
QString folded(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QStringLiteral("Null");
    QString s = v.toString();
    for (QChar& c : s)
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
    return u'"' + s + u'"';
}

// The fields compared: the key, the sorts' and those the lookups test.
const QStringList kFields =
    pool(u"FILE|SEQUENCE|NAME1|EXPIRE|FILESEQ|MOD|ZIP|COUNTY|SIC|AREA|EMPLOYEES|SALES|"
         u"NJAR|ISSUE1|User1|User2|User3");
enum { kFile = 0, kSequence = 1, kName = 2, kExpire = 3 };

// Rows as the recordset gives them, and each row's values of the order's terms as the database
// compares them (its sort key).
struct Rows {
    std::vector<QVariantList> rows;
    QStringList keys;
    QString error;
};

struct Reader {
    dao::Database& db;
    QStringList types; // of kFields
    dao::Statement monthDay{db, QStringLiteral("SELECT MONTH(?1), DAY(?1)")};

    void add(Rows& out, QVariantList row, int column) {
        QString key = folded(row[column == search::kColFile ? kFile : kName]);
        if (column == search::kColExpires) {
            monthDay.bind(1, row[kExpire]);
            monthDay.step();
            key = shown(monthDay.column(0)) + u'/' + shown(monthDay.column(1)) + u' ' + key;
            monthDay.reset();
        }
        out.keys << key;
        out.rows.push_back(std::move(row));
    }

    // Through the recordset the list's data control opens for a search sorted by a column.
    Rows viaEngine(const search::Search& search, int column, Rng& r) {
        Rows out;
        grid::DataControl control;
        control.setDatabase(&db);
        const search::Search sorted = search.sortedBy(search::searchOrder(column));
        control.RecordSource = sorted.text();
        control.RecordSourceTerms = sorted.terms();
        try {
            control.Refresh();
            dao::Recordset& rs = *control.Recordset();
            std::vector<int> at;
            for (const QString& f : kFields)
                at.push_back(rs.fieldIndex(f));
            auto row = [&] {
                QVariantList values;
                for (int i : at)
                    values << rs.value(i);
                return values;
            };
            rs.MoveLast(); // as the list counts the rows
            const long long count = rs.RecordCount();
            for (rs.MoveFirst(); !rs.atEOF(); rs.MoveNext())
                add(out, row(), column);
            if (count != qsizetype(out.rows.size())) out.error = QStringLiteral("RecordCount %1").arg(count);
            for (int jump = 0; jump < 3 && count > 0 && out.error.isEmpty(); ++jump) { // the grid's jumps
                rs.setAbsolutePosition(r.below(int(count)));
                if (row() != out.rows[size_t(rs.AbsolutePosition())])
                    out.error = QStringLiteral("the row at %1 differs from the row walked to")
                                    .arg(rs.AbsolutePosition());
            }
        } catch (const dao::DaoError& e) {
            out.error = e.message();
        }
        return out;
    }

    // As print reads it: a forward-only snapshot of its terms.
    Rows viaPrint(const search::Search& search, int column) {
        Rows out;
        try {
            auto rs = db.OpenRecordset(search.sortedBy(search::searchOrder(column)).terms(),
                                       dao::RecordsetType::Snapshot, dao::ForwardOnly);
            for (; !rs->atEOF(); rs->MoveNext()) {
                QVariantList row;
                for (const QString& f : kFields)
                    row << rs->value(f);
                add(out, std::move(row), column);
            }
        } catch (const dao::DaoError& e) {
            out.error = e.message();
        }
        return out;
    }

    // As export reads it: by its rowids in order, on a connection of its own.
    Rows viaExport(dao::Database& own, const search::Search& search, int column) {
        Rows out;
        try {
            dao::Statement st(own, "SELECT " + kFields.join(u',') + " FROM PRIME WHERE rowid = ?");
            for (const qint64 id : own.rowidsOf(search.sortedBy(search::searchOrder(column)).terms())) {
                st.bind(1, id);
                st.step();
                QVariantList row;
                for (int i = 0; i < kFields.size(); ++i)
                    row << dao::detail::fromStorage(st.column(i), types[i]);
                add(out, std::move(row), column);
                st.reset();
            }
        } catch (const dao::DaoError& e) {
            out.error = e.message();
        }
        return out;
    }

    // The same search's text with its order clause, translated, on the same connection.
    Rows viaSqlite(const search::Search& search, int column) {
        Rows out;
        try {
            dao::Statement st(db, dao::translateJetSql(search.sortedBy(search::searchOrder(column)).text()));
            std::vector<int> at;
            for (const QString& f : kFields)
                at.push_back(st.columnIndex(f));
            while (st.step()) {
                QVariantList row;
                for (size_t i = 0; i < at.size(); ++i)
                    row << dao::detail::fromStorage(st.column(at[i]), types[int(i)]);
                add(out, std::move(row), column);
            }
        } catch (const dao::DaoError& e) {
            out.error = e.message();
        }
        return out;
    }
};

// "" when both give the same rows, count and sort keys in order, and the same rows within each
// run of equal keys, whose order SQLite leaves open.
QString difference(const Rows& engine, const Rows& plain) {
    if (!engine.error.isEmpty() || !plain.error.isEmpty()) // the searches are all ones the program runs
        return QStringLiteral("engine: %1\nSQLite: %2").arg(engine.error, plain.error);
    if (engine.rows.size() != plain.rows.size())
        return QStringLiteral("%1 rows, SQLite %2").arg(engine.rows.size()).arg(plain.rows.size());
    for (size_t i = 0, end; i < plain.rows.size(); i = end) {
        if (engine.keys[i] != plain.keys[i])
            return QStringLiteral("at %1 the engine sorts %2 (%3), SQLite %4 (%5)")
                .arg(i)
                .arg(engine.keys[i], shown(std::vector{engine.rows[i]}), plain.keys[i],
                     shown(std::vector{plain.rows[i]}));
        for (end = i + 1; end < plain.rows.size() && plain.keys[end] == plain.keys[i]; ++end) {
        }
        auto tied = [&](const Rows& rows) { // the group's rows by FILE and SEQUENCE
            std::vector<QVariantList> g(rows.rows.begin() + i, rows.rows.begin() + end);
            std::sort(g.begin(), g.end(), [](const QVariantList& a, const QVariantList& b) {
                return std::pair(a[kFile].toString(), a[kSequence].toString()) <
                       std::pair(b[kFile].toString(), b[kSequence].toString());
            });
            return g;
        };
        if (const auto a = tied(engine), b = tied(plain); a != b)
            return QStringLiteral("rows %1 to %2 (key %3): engine\n  %4\nSQLite\n  %5")
                .arg(i)
                .arg(end - 1)
                .arg(plain.keys[i], shown(a), shown(b));
    }
    return QString();
}

class ReadEngineDifferential : public testsupport::TempDirTest {
protected:
    std::unique_ptr<dao::Database> open(int n, Rng& r, int rows) {
        file = path(QStringLiteral("VELK%1.MDB").arg(n));
        state = QString::fromLatin1(kStates[n % std::size(kStates)]);
        return makeDatabase(file, r, state, rows);
    }
    QString replay(int n, const QString& what) const {
        return QStringLiteral("replay: VELK_DIFF_SEED=%1 VELK_DIFF_CASES=%2, database %3 (%4): %5")
            .arg(kSeed)
            .arg(kSearches)
            .arg(n)
            .arg(state, what);
    }
    QString file, state;
};

TEST_F(ReadEngineDifferential, SearchesGiveSQLitesRowsInItsOrder) {
    for (int n = 0; n < kDatabases; ++n) {
        Rng r(kSeed + quint64(n));
        auto db = open(n, r, 80 + r.below(120));
        // Without the search index, names are sorted by the engine itself rather than read in order.
        if (n % 2) db->execute("DROP INDEX PRIME__KEYSEARCH");
        Reader reader{*db, {}};
        for (const QString& name : kFields)
            reader.types << db->columnType(QStringLiteral("PRIME"), name);
        auto own = dao::Database::open(file);
        auto check = [&](const QString& label, const SqlParameters& lookups) {
            const search::Search built = search::buildSearch(lookups);
            ASSERT_TRUE(search::verifyLookups(lookups, state).isEmpty()) << built.text().toStdString();
            for (int column : {search::kColName, search::kColFile, search::kColExpires}) {
                const QString sql = built.sortedBy(search::searchOrder(column)).text();
                const Rows plain = reader.viaSqlite(built, column);
                const Rows list = reader.viaEngine(built, column, r);
                QString diff = difference(list, plain);
                if (diff.isEmpty()) diff = difference(reader.viaPrint(built, column), plain);
                if (diff.isEmpty()) {
                    const Rows exported = reader.viaExport(*own, built, column);
                    diff = difference(exported, plain);
                    if (diff.isEmpty() && exported.rows != list.rows) diff = QStringLiteral("export's ties differ");
                }
                ASSERT_TRUE(diff.isEmpty()) << (diff + u'\n' + replay(n, label + u'\n' + sql)).toStdString();
            }
        };
        for (const char16_t* text : kFixedSearches) {
            const QString fixed = QString::fromUtf16(text);
            SqlParameters lookups;
            for (const QString& part : fixed.split(u';')) {
                const QStringList f = part.split(u'|');
                const int pos = int(search::fieldCodes().indexOf(f[0]));
                if (search::dataSetMessage(pos, state).isEmpty())
                    lookups << lookup(pos, state, f[1], f[2], f[3] == u"x");
            }
            ASSERT_NO_FATAL_FAILURE(check(QStringLiteral("fixed search ") + fixed, lookups));
        }
        for (int s = 0; s < kSearches / kDatabases; ++s) {
            SqlParameters lookups;
            for (int k = 1 + r.below(4), pos = -1; k > 0; --k) {
                // A field again now and then: its ranges are joined by OR, a class's included and
                // excluded ones both tested.
                if (pos < 0 || search::lookupField(pos).onceOnly || !r.oneIn(3)) pos = randomField(r, state);
                lookups << randomLookup(r, state, pos);
            }
            // Now and then another copy commits right after a search of classes, whose sets (and
            // orders) are kept: the same search again must see the commit.
            const bool commit = s % 20 == 19;
            if (commit) lookups << randomLookup(r, state, search::kClass);
            const QString label = QStringLiteral("search %1").arg(s);
            ASSERT_NO_FATAL_FAILURE(check(label, lookups));
            if (!commit) continue;
            commitElsewhere(file, r, state);
            ASSERT_NO_FATAL_FAILURE(check(label + QStringLiteral(" after a commit elsewhere"), lookups));
        }
    }
}

TEST_F(ReadEngineDifferential, AllRecordsOrdersFollowEveryCommit) {
    const struct {
        const char* index;
        const char* first;         // column
        const QStringList& sought; // values the type-ahead seeks on the first column
    } orders[] = {
        {"PRIMARY", "FILE", kFiles}, {"KEY2", "NameSort", kNames}, {"KEY3", "CountySort", kCounties}};
    for (int n = 0; n < kDatabases / 2; ++n) {
        Rng r(kSeed + 100 + quint64(n));
        auto db = open(n, r, 150 + r.below(300));
        auto rs = db->OpenTable(QStringLiteral("PRIME"));
        const std::vector<int> key{rs->fieldIndex("FILE"), rs->fieldIndex("SEQUENCE")};
        // FILE|SEQUENCE of the current row, of the one at a place, of places in a row (as gtest shows them).
        auto current = [&] {
            return rs->atEOF() || rs->atBOF()
                       ? std::string("none")
                       : (rs->text("FILE") + u'|' + rs->text("SEQUENCE")).toStdString();
        };
        auto place = [](const QStringList& keys, int at) { return keys.value(at, "none").toStdString(); };
        auto places = [](const QStringList& keys) { return keys.join(u' ').toStdString(); };
        for (int round = 0; round < 8; ++round) {
            for (const auto& o : orders) {
                SCOPED_TRACE(
                    replay(n, QStringLiteral("round %1, index %2").arg(round).arg(o.index)).toStdString());
                QStringList expected;
                dao::Statement plain(*db, QStringLiteral("SELECT FILE, SEQUENCE FROM PRIME ORDER BY ") +
                                              db->indexColumns("PRIME", o.index).join(u','));
                while (plain.step())
                    expected << plain.column(0).toString() + u'|' + plain.column(1).toString();
                const int count = int(expected.size());
                rs->setIndex(QString::fromLatin1(o.index));
                if (round % 4 < 2) { // the kept order made now; else the one kept before the change
                    rs->setAbsolutePosition(1 << 30);
                    ASSERT_TRUE(rs->atEOF());
                }
                for (int jump = 0; jump < 8; ++jump) {
                    const int at = r.below(count);
                    rs->setAbsolutePosition(at);
                    ASSERT_EQ(current(), place(expected, at)) << "at " << at;
                    ASSERT_EQ(rs->AbsolutePosition(), at);
                    rs->MoveNext();
                    ASSERT_EQ(current(), place(expected, at + 1));
                    QStringList read;
                    const auto rows = rs->rowsAt(at, 5, key);
                    for (const QVariantList& row : rows.value())
                        read << row[0].toString() + u'|' + row[1].toString();
                    ASSERT_EQ(places(read), places(expected.mid(at, 5)));
                }
                for (int seek = 0; seek < 4; ++seek) {
                    const QString text = varied(r, r.of(o.sought));
                    const QString before =
                        QStringLiteral("SELECT count(*) FROM PRIME WHERE %1 IS NULL OR %1 < ?");
                    const int at = db->scalar(before.arg(QLatin1String(o.first)), {text}).toInt();
                    rs->Seek(QStringLiteral(">="), {text});
                    ASSERT_EQ(rs->NoMatch() ? count : rs->AbsolutePosition(), at)
                        << "seek " << text.toStdString();
                    ASSERT_EQ(current(), place(expected, at)) << "seek " << text.toStdString();
                }
                QStringList walked;
                for (rs->MoveFirst(); !rs->atEOF(); rs->MoveNext())
                    walked << QString::fromStdString(current());
                ASSERT_EQ(places(walked), places(expected));
                ASSERT_EQ(rs->RecordCount(), count);
            }
            if (round % 2) {
                commitElsewhere(file, r, state);
                continue;
            }
            // Key columns of two orders written through the recordset itself, twice: the second
            // write comes after a pass over the stale orders has read the rows in the background.
            rs->setAbsolutePosition(r.below(int(rs->RecordCount())));
            for (int write = 0; write < 2; ++write) {
                rs->Edit();
                rs->setValue("NameSort", textValue(r, kNames));
                rs->setValue("CountySort", textValue(r, kCounties));
                rs->Update();
                rs->AbsolutePosition(); // starts the pass
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    }
}

} // namespace
