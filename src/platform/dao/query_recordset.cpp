#include "platform/dao/query_recordset.h"

#include "platform/dao/engine/member_set.h"
#include "platform/dao/engine/result_order.h"
#include "platform/dao/jet_sql.h"
#include "platform/dao/sqlite_util.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace dao {

using namespace detail;

namespace {

// Rows read ahead of the one asked for. A result that fits is read whole and its statement
// finalised at once, so the common small query holds no read lock on the shared file.
constexpr int kReadAhead = 512;
// Rows whose values stay in memory; earlier ones keep only their rowid (when the query has one).
constexpr size_t kCachedRows = 4096;
const char* const kRowidColumn = "__velk_rowid";
// A row number no result reaches: fetching towards it reads to the end.
constexpr long long kPastTheEnd = std::numeric_limits<long long>::max() / 2;

QVariant storageOf(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QVariant();
    if (v.typeId() == QMetaType::QDate) return dateToStorage(v.toDate());
    if (v.typeId() == QMetaType::Bool) return qlonglong(v.toBool() ? 1 : 0);
    return v;
}

// sql prepared on db; nullptr when SQLite refuses it.
sqlite3_stmt* prepareOn(sqlite3* db, const QString& sql) {
    sqlite3_stmt* st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return nullptr;
    }
    return st;
}

// " ORDER BY " and the keys on the table named qualifier; "" for no key.
QString orderClause(const QVector<OrderKey>& keys, const QString& qualifier) {
    QStringList sql;
    for (const OrderKey& key : keys)
        sql << orderKeySql(key, qualifier);
    return sql.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + sql.join(QStringLiteral(", "));
}

} // namespace

QString QueryRecordset::bodyOf(Database& db, const QueryTerms& terms, SetsInUse* sets, int* rc) {
    const QString table = quoteName(terms.table);
    QStringList conditions;
    for (const QString& c : terms.conditions)
        conditions << u'(' + translateJetSql(c) + u')';
    // Each membership against a set of the sub-queries' values, as they stand in this transaction
    // (read in it, or kept since the last change); one the set cannot answer as the engine would
    // is left to the engine.
    db.noteOutsideChanges();
    for (const MembershipTerm& m : terms.memberships) {
        QStringList subqueries;
        for (const QString& sub : m.subqueries)
            subqueries << translateJetSql(sub);
        const QString column = table + u'.' + quoteName(m.column);
        std::shared_ptr<const MemberSet> set =
            db.memberSets().get(db.handle(), db.changeSeq(), terms.table, m.column, subqueries, rc);
        if (*rc != SQLITE_OK) return QString();
        if (!set) {
            conditions << column + (m.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) +
                              subqueries.join(QStringLiteral(" UNION ALL ")) + u')';
            continue;
        }
        sets->inUse.push_back(std::make_unique<MemberSetInUse>(*set));
        sets->sets.push_back(std::move(set));
        conditions << (m.negated ? QStringLiteral("NOT ") : QString()) +
                          QStringLiteral("velk_in(%1, %2)").arg(sets->inUse.back()->id()).arg(column);
    }
    QString body = QStringLiteral("FROM ") + table;
    if (!conditions.isEmpty()) body += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return body;
}

std::vector<qint64> QueryRecordset::rowidsOf(Database& db, const QueryTerms& terms) {
    const QString op = QStringLiteral("read from");
    const QString table = quoteName(terms.table);
    SetsInUse sets;
    Places places;
    int rc = SQLITE_OK;
    ReadTransaction snapshot(db.handle());
    const QString body = bodyOf(db, terms, &sets, &rc);
    if (rc == SQLITE_OK && !terms.orderBy.isEmpty() &&
        readOrderedRows(db.handle(), db.orders(), {terms.table, table, body, terms.orderBy, {}}, &places, &rc) ==
            OrderOutcome::Done)
        return std::move(places.rowids);
    if (rc != SQLITE_OK) db.fail(op, reasonFor(db.handle(), rc));
    // As SQLite reads them.
    sqlite3_stmt* st = prepareOn(db.handle(), QStringLiteral("SELECT %1.rowid ").arg(table) + body +
                                                  orderClause(terms.orderBy, table));
    if (!st) db.fail(op, reasonFor(db.handle(), sqlite3_extended_errcode(db.handle())));
    std::vector<qint64> rowids;
    int step;
    while ((step = sqlite3_step(st)) == SQLITE_ROW)
        rowids.push_back(sqlite3_column_int64(st, 0));
    const int code = step == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db.handle());
    sqlite3_finalize(st);
    if (code != SQLITE_OK) db.fail(op, reasonFor(db.handle(), code));
    return rowids;
}

QueryRecordset::QueryRecordset(Database& db, const QString& jetSql, RecordsetType type, int options)
    : Recordset(db, type) {
    forwardOnly_ = type_ == RecordsetType::Snapshot && (options & ForwardOnly);
    updatable_ = false;
    prepareRows(translateJetSql(jetSql));
    start();
}

QueryRecordset::QueryRecordset(Database& db, const QueryTerms& terms, RecordsetType type, int options)
    : Recordset(db, type), sets_(std::make_unique<SetsInUse>()) {
    const QString op = QStringLiteral("read from");
    forwardOnly_ = type_ == RecordsetType::Snapshot && (options & ForwardOnly);
    updatable_ = type_ == RecordsetType::Dynaset && !(options & ReadOnly) && !db.readOnly();
    // Each row's rowid comes first: a dynaset writes through it, and both kinds keep only the
    // rowids (and keys) of rows passed over, reading their values again when they are revisited.
    const QString table = quoteName(terms.table);
    const QString head = QStringLiteral("SELECT %1.rowid AS %2, * ").arg(table, QLatin1String(kRowidColumn));
    baseTable_ = terms.table;
    firstField_ = 1;
    refetchSql_ = QStringLiteral("SELECT * FROM %1 WHERE %1.rowid = ?").arg(table);
    prepareRows(head + QStringLiteral("FROM ") + table + QStringLiteral(" WHERE 0")); // names the fields
    finishRead();
    // Rows are known by their table's key (index PRIMARY).
    QStringList keyColumns, keyTerms;
    for (const QString& key : db.indexColumns(baseTable_, QStringLiteral("PRIMARY"))) {
        const auto at = std::find_if(originColumns_.begin(), originColumns_.end(),
                                     [&](const QString& c) { return c.compare(key, Qt::CaseInsensitive) == 0; });
        if (at == originColumns_.end()) { // a key the table lacks: by rowid only
            keyFields_.clear();
            keyColumns.clear();
            break;
        }
        keyFields_.push_back(int(at - originColumns_.begin()));
        keyColumns << key;
        keyTerms << table + u'.' + quoteName(key) + QStringLiteral(" = ?");
    }
    if (!keyFields_.empty())
        keyRefetchSql_ = QStringLiteral("SELECT %1.rowid, * FROM %1 WHERE ").arg(table) +
                         keyTerms.join(QStringLiteral(" AND "));

    // An ordered result is known whole at once as its rows in order (their rowids and keys), read
    // in one read transaction, and its rows are read by rowid as they are looked at: the count is
    // exact, any row is reached without reading those before it, and no read lock stays. A result
    // the engine does not order is read as SQLite reads it, its first row in the same transaction.
    int rc = SQLITE_OK;
    ReadTransaction snapshot(db.handle());
    const QString body = bodyOf(db, terms, sets_.get(), &rc);
    const QString rows = head + body + orderClause(terms.orderBy, table);
    Places places;
    OrderOutcome outcome = rc == SQLITE_OK ? OrderOutcome::NotHere : OrderOutcome::Failed;
    // A forward-only read takes the rows as SQLite reads them when it reads them in order anyway.
    if (outcome == OrderOutcome::NotHere && !terms.orderBy.isEmpty() &&
        !(forwardOnly_ && readsInOrder(db.handle(), rows)))
        outcome = readOrderedRows(db.handle(), db.orders(), {terms.table, table, body, terms.orderBy, keyColumns},
                                  &places, &rc);
    switch (outcome) {
    case OrderOutcome::Done:
        rowids_ = std::move(places.rowids);
        keyAt_ = std::move(places.keyAt);
        keys_ = std::move(places.keys);
        deleted_.assign(rowids_.size(), false);
        done_ = true;
        sets_.reset(); // read whole: nothing tests against them any more
        break;
    case OrderOutcome::Failed:
        fail(op, reasonFor(db.handle(), rc));
    case OrderOutcome::NotHere:
        prepareRows(rows);
        break;
    }
    start();
}

void QueryRecordset::nameFields(sqlite3_stmt* st) {
    QStringList names, types;
    originColumns_.clear();
    for (int c = firstField_; c < sqlite3_column_count(st); ++c) {
        names << QString::fromUtf8(sqlite3_column_name(st, c));
        types << normalizeType(sqlite3_column_decltype(st, c));
        QString origin;
        if (!baseTable_.isEmpty()) {
            const char* table = sqlite3_column_table_name(st, c);
            const char* column = sqlite3_column_origin_name(st, c);
            if (table && column && QString::fromUtf8(table).compare(baseTable_, Qt::CaseInsensitive) == 0)
                origin = QString::fromUtf8(column);
        }
        originColumns_ << origin;
    }
    setFields(names, types);
}

void QueryRecordset::prepareRows(const QString& sql) {
    Database& db = *db_;
    stmt_ = prepareOn(db.handle(), sql);
    if (!stmt_) fail(QStringLiteral("read from"), reasonFor(db.handle(), sqlite3_extended_errcode(db.handle())));
    nameFields(stmt_);
}

void QueryRecordset::start() {
    if (fieldNames_.isEmpty()) {
        finishRead();
        fail(QStringLiteral("read from"), QStringLiteral("the SQL text is not a query that returns rows"));
    }
    if (fetchTo(0)) // Jet opens a query on its first row
        moveTo(0);
    else
        eof_ = true;
}

QueryRecordset::~QueryRecordset() {
    release();
}

void QueryRecordset::finishRead() {
    if (stmt_) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

void QueryRecordset::release() {
    finishRead();
    sets_.reset(); // after the statement that tests against them
    if (refetch_) {
        sqlite3_finalize(refetch_);
        refetch_ = nullptr;
    }
    if (keyRefetch_) {
        sqlite3_finalize(keyRefetch_);
        keyRefetch_ = nullptr;
    }
}

void QueryRecordset::remember(long long n) const {
    if (refetchSql_.isEmpty()) return; // without rowids every row stays
    cached_.push_back(n);
    forgetOldest(cached_.size() - std::min(cached_.size(), kCachedRows), n);
}

void QueryRecordset::forgetOldest(size_t count, long long keep) const {
    for (; count > 0 && !cached_.empty(); --count) {
        const long long old = cached_.front();
        cached_.pop_front();
        if (old != keep && old >= base_ && size_t(old - base_) < rows_.size())
            rows_[size_t(old - base_)].clear();
    }
}

void QueryRecordset::prepareOnce(sqlite3_stmt*& st, const QString& sql) const {
    if (st) return;
    const QString op = QStringLiteral("read from");
    Database& db = database(op);
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db.handle(), utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK) {
        const QString reason = reasonFor(db.handle(), sqlite3_extended_errcode(db.handle()));
        sqlite3_finalize(st);
        st = nullptr;
        fail(op, reason);
    }
}

void QueryRecordset::appendRowKey(std::string& out, sqlite3_stmt* st, int firstColumn) const {
    for (int f : keyFields_)
        appendKey(out, st, firstColumn + f);
}

bool QueryRecordset::sameKey(sqlite3_stmt* st, long long n, int firstColumn) const {
    if (!keyed()) return true;
    std::string key;
    appendRowKey(key, st, firstColumn);
    return keys_.compare(keyAt_[size_t(n - base_)], key.size(), key) == 0;
}

bool QueryRecordset::readByKey(long long n, QVariantList* row) const {
    const QString op = QStringLiteral("read from");
    Database& db = database(op);
    prepareOnce(keyRefetch_, keyRefetchSql_);
    bindKey(keyRefetch_, keys_.data() + keyAt_[size_t(n - base_)], int(keyFields_.size()));
    const int rc = sqlite3_step(keyRefetch_);
    row->clear();
    if (rc == SQLITE_ROW) {
        // The row may sit under another rowid now (a release loaded since): reads and writes follow it.
        rowids_[size_t(n - base_)] = sqlite3_column_int64(keyRefetch_, 0);
        const int cols = sqlite3_column_count(keyRefetch_);
        row->reserve(cols - 1);
        for (int c = 1; c < cols; ++c)
            row->append(readColumn(keyRefetch_, c));
    }
    const int code =
        rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db.handle());
    sqlite3_reset(keyRefetch_);
    sqlite3_clear_bindings(keyRefetch_);
    if (code != SQLITE_OK) fail(op, reasonFor(db.handle(), code));
    return rc == SQLITE_ROW;
}

QVariantList& QueryRecordset::rowSlot(long long n) const {
    const size_t at = size_t(n - base_);
    if (at >= rows_.size()) rows_.resize(at + 1);
    return rows_[at];
}

const QVariantList& QueryRecordset::rowAt(long long n) const {
    QVariantList& row = rowSlot(n);
    if (!row.isEmpty() || refetchSql_.isEmpty() || deleted_[size_t(n - base_)]) return row;
    const QString op = QStringLiteral("read from");
    Database& db = database(op);
    prepareOnce(refetch_, refetchSql_);
    sqlite3_bind_int64(refetch_, 1, rowids_[size_t(n - base_)]);
    const int rc = sqlite3_step(refetch_);
    // Another connection may have deleted the row and given its rowid to another: the row read
    // must still have the key it had.
    const bool moved = rc == SQLITE_ROW && !sameKey(refetch_, n, 0);
    if (rc == SQLITE_ROW && !moved) {
        const int cols = sqlite3_column_count(refetch_);
        row.reserve(cols);
        for (int c = 0; c < cols; ++c)
            row.append(readColumn(refetch_, c));
    }
    const int code =
        rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db.handle());
    sqlite3_reset(refetch_);
    if (code != SQLITE_OK) fail(op, reasonFor(db.handle(), code));
    if ((rc == SQLITE_DONE || moved) && !(keyed() && readByKey(n, &row))) { // deleted since it was read
        deleted_[size_t(n - base_)] = true;
        row.clear();
        return row;
    }
    remember(n);
    return row;
}

bool QueryRecordset::fetchTo(long long n) {
    if (n < base_) return false; // behind a forward-only read
    if (n < loaded()) return true;
    if (done_) return false;
    if (!db_ || !stmt_) fail(QStringLiteral("read from"), QStringLiteral("the recordset is closed"));
    const int cols = sqlite3_column_count(stmt_);
    const long long want = forwardOnly_ ? n : std::max(n, loaded() + kReadAhead - 1);
    // Rows well before the one asked for are only passed over: when they can be read again by
    // rowid they keep just that, and their values are neither read nor converted.
    const long long keepFrom = refetchSql_.isEmpty() ? 0 : n - kReadAhead;
    size_t passed = 0;
    // Rows passed over push the oldest rows out of memory as reading them would have.
    auto forgetForPassed = [&] {
        forgetOldest(cached_.size() + passed - std::min(cached_.size() + passed, kCachedRows), -1);
        passed = 0;
    };
    while (loaded() <= want) {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_DONE) {
            done_ = true;
            finishRead(); // the whole result is read: free the statement and its lock now
            break;
        }
        if (rc != SQLITE_ROW) {
            const QString reason = reasonFor(db_->handle(), sqlite3_extended_errcode(db_->handle()));
            finishRead();
            done_ = true;
            fail(QStringLiteral("read from"), reason);
        }
        if (forwardOnly_) { // keeps no row behind the one just read
            base_ = loaded();
            rows_.clear();
            rowids_.clear();
            deleted_.clear();
            keyAt_.clear();
            keys_.clear();
        }
        if (keyed()) {
            keyAt_.push_back(quint32(keys_.size()));
            appendRowKey(keys_, stmt_, firstField_);
        }
        if (loaded() < keepFrom) {
            rows_.emplace_back();
            rowids_.push_back(sqlite3_column_int64(stmt_, 0));
            deleted_.push_back(false);
            ++passed;
            continue;
        }
        if (passed) forgetForPassed();
        QVariantList row;
        row.reserve(cols - firstField_);
        for (int c = firstField_; c < cols; ++c)
            row.append(readColumn(stmt_, c));
        rows_.push_back(std::move(row));
        rowids_.push_back(firstField_ ? sqlite3_column_int64(stmt_, 0) : -1);
        deleted_.push_back(false);
        remember(loaded() - 1);
    }
    if (passed) forgetForPassed();
    return n < loaded();
}

void QueryRecordset::reachEnd() {
    while (!done_)
        fetchTo(kPastTheEnd);
}

void QueryRecordset::moveTo(long long n) {
    pos_ = n;
    eof_ = false;
    reached_ = std::max(reached_, n + 1);
}

void QueryRecordset::requireScrollable(const QString& operation, long long target) const {
    if (forwardOnly_ && target < pos_)
        fail(operation, QStringLiteral("a forward-only recordset cannot move backwards"));
}

void QueryRecordset::MoveFirst() {
    const QString op = QStringLiteral("move to the first row of");
    database(op);
    abandonEdit();
    requireScrollable(op, 0);
    if (fetchTo(0)) {
        moveTo(0);
    } else {
        pos_ = -1;
        eof_ = true;
    }
}

void QueryRecordset::MoveLast() {
    const QString op = QStringLiteral("move to the last row of");
    database(op);
    abandonEdit();
    // Passes every remaining row (an ordered result knows them all already); the last row is read
    // when it is looked at.
    reachEnd();
    if (rowids_.empty()) { // a forward-only read keeps the last row it read
        pos_ = -1;
        eof_ = true;
        return;
    }
    moveTo(loaded() - 1);
}

void QueryRecordset::MoveNext() {
    const QString op = QStringLiteral("move to the next row of");
    database(op);
    abandonEdit();
    if (eof_) fail(op, QStringLiteral("No current record."));
    const long long target = pos_ + 1;
    if (fetchTo(target)) {
        moveTo(target);
    } else {
        pos_ = std::max(pos_, loaded() - 1);
        eof_ = true;
        if (loaded() == 0) pos_ = -1;
    }
}

void QueryRecordset::MovePrevious() {
    const QString op = QStringLiteral("move to the previous row of");
    database(op);
    abandonEdit();
    if (pos_ < 0) fail(op, QStringLiteral("No current record."));
    if (forwardOnly_) fail(op, QStringLiteral("a forward-only recordset cannot move backwards"));
    if (eof_) {
        eof_ = false; // back onto the last row
        return;
    }
    --pos_;
}

long long QueryRecordset::AbsolutePosition() {
    database(QStringLiteral("move to a row of"));
    return pos_ >= 0 && !eof_ ? pos_ : -1;
}

void QueryRecordset::setAbsolutePosition(long long n) {
    const QString op = QStringLiteral("move to a row of");
    database(op);
    abandonEdit();
    if (n < 0) fail(op, QStringLiteral("the position %1 is not valid").arg(n));
    requireScrollable(op, n);
    if (fetchTo(n)) {
        moveTo(n);
    } else {
        reachEnd();
        pos_ = loaded() - 1;
        eof_ = true;
        reached_ = std::max(reached_, loaded());
    }
}

Bookmark QueryRecordset::bookmark() const {
    if (pos_ < 0 || eof_)
        fail(QStringLiteral("mark the current row of"), QStringLiteral("No current record."));
    return pos_;
}

void QueryRecordset::setBookmark(Bookmark b) {
    const QString op = QStringLiteral("return to a marked row of");
    database(op);
    abandonEdit();
    if (b < 0 || b >= loaded() || b < base_) fail(op, QStringLiteral("Not a valid bookmark."));
    moveTo(b);
}

bool QueryRecordset::refreshCurrentRow() {
    if (type_ != RecordsetType::Dynaset || refetchSql_.isEmpty()) return false;
    const QString op = QStringLiteral("read from");
    Database& db = database(op);
    db.noteOutsideChanges();
    if (pos_ < 0 || eof_ || pos_ < base_ || pos_ >= loaded()) return false;
    const size_t at = size_t(pos_ - base_);
    if (deleted_[at]) return false;
    if (!hasCurrent()) return true; // read again just now (by rowid, then key), and gone
    QVariantList& held = rowSlot(pos_);
    const QVariantList before = held;
    QVariantList row;
    if (!keyed()) {
        held.clear();
        rowAt(pos_);
        return deleted_[at] || held != before;
    }
    if (!readByKey(pos_, &row)) { // the key is gone
        deleted_[at] = true;
        held.clear();
        return true;
    }
    const bool changed = row != before;
    held = std::move(row);
    return changed;
}

bool QueryRecordset::hasCurrent() const {
    if (pos_ < 0 || eof_ || pos_ < base_) return false;
    if (pos_ >= loaded()) return false;
    rowAt(pos_); // a row read again may turn out deleted
    return !deleted_[size_t(pos_ - base_)];
}

bool QueryRecordset::currentDeleted() const {
    if (pos_ < base_ || eof_) return false;
    if (pos_ >= loaded()) return false;
    return (rowAt(pos_), deleted_[size_t(pos_ - base_)]);
}

QVariant QueryRecordset::currentValue(int index) const {
    if (currentDeleted()) fail(QStringLiteral("read a field from"), QStringLiteral("Record is deleted."));
    if (!hasCurrent()) fail(QStringLiteral("read a field from"), QStringLiteral("No current record."));
    return fromStorage(rowAt(pos_).value(index), Kind(fieldKinds_[size_t(index)]));
}

void QueryRecordset::deleteRow() {
    Database& db = database(QStringLiteral("delete a row from"));
    db.executeBound(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteName(baseTable_)),
                    {rowids_[size_t(pos_ - base_)]});
    deleted_[size_t(pos_ - base_)] = true;
}

void QueryRecordset::writeRow(bool isNew) {
    const QString op = QStringLiteral("save a row in");
    Database& db = database(op);
    if (!updatable_) fail(op, QStringLiteral("the recordset is not updatable"));
    if (!isNew && !hasCurrent()) fail(op, QStringLiteral("No current record."));
    QStringList cols;
    QVariantList params;
    std::vector<int> which;
    for (int i = 0; i < changed_.size(); ++i) {
        if (!changed_[i]) continue;
        if (originColumns_.value(i).isEmpty())
            fail(op, QStringLiteral("the field %1 cannot be updated").arg(fieldNames_[i]));
        cols << quoteName(originColumns_[i]);
        params << editBuf_[i];
        which.push_back(i);
    }
    if (which.empty() && !isNew) return;
    const QString table = quoteName(baseTable_);
    if (isNew) {
        if (cols.isEmpty())
            db.executeBound(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table), {});
        else
            db.executeBound(
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(table, cols.join(QStringLiteral(", ")),
                         QStringList(cols.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                params);
        lastModified_ = -1; // a new row is not part of this result until it is opened again
        return;
    }
    const size_t at = size_t(pos_ - base_);
    params << rowids_[at];
    db.runBound(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(table, cols.join(QStringLiteral(" = ?, "))),
                params, table, cols);
    if (keyed() && std::any_of(which.begin(), which.end(), [&](int i) {
            return std::find(keyFields_.begin(), keyFields_.end(), i) != keyFields_.end();
        })) {
        // A key written here is the row's key from now on.
        prepareOnce(refetch_, refetchSql_);
        sqlite3_bind_int64(refetch_, 1, rowids_[at]);
        if (sqlite3_step(refetch_) == SQLITE_ROW) {
            keyAt_[at] = quint32(keys_.size());
            appendRowKey(keys_, refetch_, 0);
        }
        sqlite3_reset(refetch_);
    }
    rowAt(pos_);
    for (int i : which) // the cached row shows what was written
        if (QVariantList& held = rowSlot(pos_); !held.isEmpty()) held[i] = storageOf(editBuf_[i]);
    lastModified_ = pos_;
}

} // namespace dao
