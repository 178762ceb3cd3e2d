/*
 * Presents one table, in a file or on a server, as a cursor over its records in index order. open
 * reads the description, takes the primary index and goes to the first record; the moves then read
 * batches into buffer_ around pos_, each batch starting from the key of the record at the edge.
 * insert and edit work on editValues_ until post or cancel, and a move posts a pending change
 * first and stays where it is if that fails. Position changes end in afterScroll, which tells the
 * listeners, detail tables among them. The questions and changes over a Condition bypass the
 * cursor and leave buffer_ as it was.
 */
#include "foundation/store/Table.h"

#include "foundation/store/Backend.h"
#include "foundation/store/ServerStore.h"
#include "foundation/store/IndexColumns.h"
#include "foundation/store/PolishCollation.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace qx {

namespace {

// Records read by one query of the cursor, and the size of a step when a filter has to be run over
// the table.
constexpr int kBatch = 256;
// 4 * 256 = 1024 records, the size next and prior trim buffer_ back to and the most that spare_
// keeps for reuse.
constexpr size_t kMaxBuffered = 4 * kBatch;

QString quoted(const QString &name) { return quotedName(name); }

QString placeholders(int n)
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << QStringLiteral("?");
    return list.join(QLatin1Char(','));
}

// SQL compares such a row from left to right: (a,b) > (1,5) holds for a above 1, and for a = 1
// with b above 5. The cursor and the ranges rest on this.
QString rowValue(const QStringList &exprs)
{
    return QLatin1Char('(') + exprs.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Runs one statement and drops its result. error is written only on failure, so a caller that
// stops at the first failure keeps that message.
bool execSql(QSqlDatabase db, const QString &sql, QString *error, const QVariantList &binds = {})
{
    QSqlQuery q(db);
    bool ok;
    if (binds.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        for (const QVariant &v : binds)
            q.addBindValue(v);
        ok = ok && q.exec();
    }
    if (!ok && error)
        *error = q.lastError().text();
    return ok;
}

struct TypeName {
    FieldType type;
    const char *prefix; // upper-case start of the declared type
};

// Declared types chosen so SQLite gives each the right affinity (INTEGER, TEXT, REAL) and a
// person reading the file with the sqlite3 tool still sees what the field is.
const TypeName kTypeNames[] = {
    {FieldType::AutoIncrement, "SERIAL INTEGER"},
    {FieldType::Money, "MONEY INTEGER"},
    {FieldType::Logical, "BOOLEAN INTEGER"},
    {FieldType::Number, "DOUBLE"},
    {FieldType::Memo, "MEMO TEXT"},
    {FieldType::Alpha, "VARCHAR"},
    {FieldType::Integer, "INTEGER"},
};

} // namespace

// Searches the types through fieldTypeLetter, so the letters are written down in one place. A type
// missing from this list would have a letter that cannot be read back.
std::optional<FieldType> fieldTypeOfLetter(const QString &letter)
{
    for (FieldType t : {FieldType::Alpha, FieldType::Integer, FieldType::AutoIncrement, FieldType::Money,
                        FieldType::Number, FieldType::Logical, FieldType::Memo})
        if (fieldTypeLetter(t) == letter)
            return t;
    return std::nullopt;
}

QString fieldTypeLetter(FieldType type)
{
    switch (type) {
    case FieldType::Alpha: return QStringLiteral("A");
    case FieldType::Integer: return QStringLiteral("I");
    case FieldType::AutoIncrement: return QStringLiteral("+");
    case FieldType::Money: return QStringLiteral("$");
    case FieldType::Number: return QStringLiteral("N");
    case FieldType::Logical: return QStringLiteral("L");
    case FieldType::Memo: return QStringLiteral("M");
    }
    return {};
}

// An Alpha field of size 30 gives VARCHAR(30), a Memo of size 0 gives MEMO TEXT and one of size 10
// gives MEMO TEXT(10). fieldFromSqlColumn reads these texts back, so both go by kTypeNames.
QString sqlColumnType(const FieldDef &field)
{
    for (const TypeName &t : kTypeNames) {
        if (t.type != field.type)
            continue;
        QString name = QLatin1String(t.prefix);
        if (field.type == FieldType::Alpha || (field.type == FieldType::Memo && field.size > 0))
            name += QStringLiteral("(%1)").arg(field.size);
        return name;
    }
    return QStringLiteral("TEXT");
}

// The inverse of sqlColumnType: "varchar(30)" gives Alpha with size 30, "MONEY INTEGER" gives
// Money with size 0. Matching is by the start of the text, and an unlisted type gives nothing.
std::optional<FieldDef> fieldFromSqlColumn(const QString &name, const QString &declaredType,
                                           bool notNull)
{
    const QString upper = declaredType.trimmed().toUpper();
    for (const TypeName &t : kTypeNames) {
        if (!upper.startsWith(QLatin1String(t.prefix)))
            continue;
        FieldDef f{name, t.type, 0, notNull};
        const int open = upper.indexOf(QLatin1Char('('));
        const int close = upper.indexOf(QLatin1Char(')'));
        if (open > 0 && close > open)
            f.size = upper.mid(open + 1, close - open - 1).trimmed().toInt();
        return f;
    }
    return std::nullopt;
}

QString sortKeyColumn(const QString &field) { return QStringLiteral("_K_") + field; }

// The table's name is part of the index name because SQL index names are shared by the tables of a
// schema: index X of table T becomes ix_T_X.
QString sqlIndexName(const QString &table, const IndexDef &index)
{
    return index.isPrimary() ? QStringLiteral("pk_") + table
                             : QStringLiteral("ix_%1_%2").arg(table, index.name);
}

// ---------------------------------------------------------------------------------------------

Table::Table(QString displayName) : displayName_(std::move(displayName)) {}

// The link goes first, so that the master no longer calls a listener of a table that is gone. This
// speaks to the master, which must therefore still exist: destroy or unlink details before their
// master.
Table::~Table()
{
    clearMasterLink();
    close();
}

// A path that belongs to a server goes to createOnServer. For a file, the statements run in one
// transaction, and a failure removes the file again, so no half-made table stays behind.
bool Table::create(const QString &filePath, const TableDef &def, QString *error)
{
    if (auto where = ServerStore::locate(filePath))
        return createOnServer(filePath, *where, def, error);
    if (QFileInfo::exists(filePath)) {
        if (error)
            *error = QStringLiteral("Plik %1 już istnieje").arg(filePath);
        return false;
    }
    QString err;
    bool ok = false;
    {
        // The connection lives only in this block: the file has to be closed before the failure
        // branch can remove it.
        auto conn = Connection::open(filePath, Connection::Mode::Exclusive, &err, true);
        if (conn) {
            QSqlDatabase db = conn->database();
            const QStringList statements = conn->backend().createStatements(def, &err);
            // Once a step fails the rest are skipped, so err keeps the first reason. The missing
            // COMMIT leaves the transaction to be undone when the connection closes.
            ok = !statements.isEmpty() && execSql(db, QStringLiteral("BEGIN"), &err);
            for (const QString &sql : statements)
                ok = ok && execSql(db, sql, &err);
            ok = ok && execSql(db, QStringLiteral("COMMIT"), &err);
        }
    }
    if (!ok) {
        // The log and shared memory files go too; left behind, a later file of the same name would
        // find another file's log beside it.
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(filePath + QLatin1String(suffix));
        if (error)
            *error = err;
        return false;
    }
    // Gives the group write access whatever the process's umask left out, so that other users in
    // it can work on the same table.
    QFile::setPermissions(filePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                        | QFileDevice::ReadGroup | QFileDevice::WriteGroup);
    return true;
}

// Like create, but within a shared schema: what was made before a failure is undone by ROLLBACK,
// as there is no file to remove.
bool Table::createOnServer(const QString &filePath, const ServerTable &where, const TableDef &def, QString *error)
{
    QString err;
    auto conn = Connection::open(filePath, Connection::Mode::Shared, &err, true);
    if (!conn) {
        if (error)
            *error = err;
        return false;
    }
    QSqlDatabase db = conn->database();
    const Backend &backend = conn->backend();
    // On a server the table is named by its file: that is how the program finds it again.
    TableDef named = def;
    named.name = where.table;
    const QStringList statements = backend.createStatements(named, &err);
    bool ok = !statements.isEmpty();
    const QStringList begin = backend.beginWrite();
    for (const QString &sql : begin)
        ok = ok && execSql(db, sql, &err);
    // Asked inside the transaction, so a name already taken ends in the same ROLLBACK as a failed
    // statement.
    if (ok && backend.tableExists(db, where.table)) {
        err = QStringLiteral("Tabela %1 już istnieje na serwerze").arg(where.table);
        ok = false;
    }
    for (const QString &sql : statements)
        ok = ok && execSql(db, sql, &err);
    ok = ok && execSql(db, QStringLiteral("COMMIT"), &err);
    if (!ok) {
        // Passes no error pointer, so the reason already in err is not overwritten.
        execSql(db, QStringLiteral("ROLLBACK"), nullptr);
        if (error)
            *error = err;
        return false;
    }
    return true;
}

// Gives a server table a new description and keeps its records: they are copied aside, the table
// is dropped and made anew, and they are put back, in one transaction. copies pairs old fields
// with new ones; when empty, fields of the same name are carried over. Unpaired new fields are
// left to the new table's defaults.
bool Table::upgradeOnServer(const QString &filePath, const TableDef &def, QString *error, const QList<FieldCopy> &copies)
{
    QString err;
    auto failed = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const auto where = ServerStore::locate(filePath);
    if (!where)
        return failed(QStringLiteral("Tabela %1 nie jest na serwerze").arg(filePath));
    // A connection of its own holding the table alone: no other program reads it meanwhile.
    auto conn = Connection::open(filePath, Connection::Mode::Exclusive, &err);
    if (!conn)
        return failed(err);
    QSqlDatabase db = conn->database();
    const Backend &backend = conn->backend();
    TableDef current;
    if (!backend.readDefinition(db, where->table, current, &err))
        return failed(err);
    TableDef named = def;
    named.name = where->table;
    QList<FieldCopy> carried = copies;
    if (carried.isEmpty())
        for (const FieldDef &f : named.fields)
            carried.append({f.name, f.name});
    // For a pair from A to B, taken gets "A" AS "B" and kept gets "B", so the temporary table
    // already bears the new names. A pair with a field unknown on either side is passed over.
    QStringList taken, kept; // a field as the old table names it, and as def does
    for (const FieldCopy &c : std::as_const(carried)) {
        const int to = named.fieldIndex(c.to);
        const int from = current.fieldIndex(c.from);
        if (to < 0 || from < 0)
            continue;
        taken << backend.quoted(current.fields[from].name) + QStringLiteral(" AS ") + backend.quoted(named.fields[to].name);
        kept << backend.quoted(named.fields[to].name);
    }
    // With nothing to carry over the records would be lost, so the upgrade stops before touching
    // the table.
    if (kept.isEmpty())
        return failed(QStringLiteral("Tabela %1 nie ma żadnego z pól opisu").arg(where->table));
    const QString columns = kept.join(QLatin1Char(','));
    const QString table = backend.quoted(where->table);
    // Built before the transaction starts, so a description that gives no statements fails with
    // the old table untouched.
    const QStringList create = backend.createStatements(named, &err);
    if (create.isEmpty())
        return failed(err);
    auto run = [&](const QStringList &statements) {
        for (const QString &sql : statements)
            if (!execSql(db, sql, &err))
                return false;
        return true;
    };
    QStringList restore;
    // The order matters. The triggers are taken off the new table before the records return, so
    // its rules do not run on old records, and are restored before COMMIT. Sorting by the old row
    // id, kept in _kolejnosc, puts the records back in their old order. The temporary table
    // disappears with the commit.
    const bool ok = run(backend.beginWrite())
        && run(QStringList{QStringLiteral("CREATE TEMPORARY TABLE _qx_przed ON COMMIT DROP AS SELECT %1 AS _kolejnosc, %2 FROM %3")
                               .arg(backend.rowId(), taken.join(QLatin1Char(',')), table)}
               + backend.dropStatements(db, where->table) + create)
        && backend.suspendRules(db, where->table, &restore, &err)
        && run({QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM _qx_przed ORDER BY _kolejnosc").arg(table, columns)})
        && run(restore) && run({QStringLiteral("COMMIT")});
    if (!ok) {
        execSql(db, QStringLiteral("ROLLBACK"), nullptr);
        return failed(err);
    }
    return true;
}

// On a server, false also means that the connection could not be opened.
bool Table::tableExists(const QString &filePath)
{
    if (!ServerStore::locate(filePath))
        return QFileInfo::exists(filePath);
    QString err;
    auto conn = Connection::open(filePath, Connection::Mode::Shared, &err);
    return conn && conn->backend().tableExists(conn->database(), tableNameOf(filePath));
}

// Dropping a table file that does not exist counts as success.
bool Table::dropTable(const QString &filePath, QString *error)
{
    if (!ServerStore::locate(filePath)) {
        bool ok = true;
        // The removal stands before "&& ok", so the remaining files are still tried after one
        // could not be removed.
        for (const char *suffix : {"", "-wal", "-shm"})
            if (QFileInfo::exists(filePath + QLatin1String(suffix)))
                ok = QFile::remove(filePath + QLatin1String(suffix)) && ok;
        if (!ok && error)
            *error = QStringLiteral("Nie można usunąć pliku %1").arg(filePath);
        return ok;
    }
    QString err;
    auto conn = Connection::open(filePath, Connection::Mode::Shared, &err);
    if (!conn || !conn->backend().dropTable(conn->database(), tableNameOf(filePath), &err)) {
        if (error)
            *error = err;
        return false;
    }
    return true;
}

// A file that does not exist yet counts as writable, and so does a server table whose connection
// cannot be opened: the answer is no only when the store itself says so.
bool Table::isWritableTable(const QString &filePath)
{
    if (!ServerStore::locate(filePath))
        return !QFileInfo::exists(filePath) || (QFile::permissions(filePath) & QFileDevice::WriteOwner);
    QString err;
    auto conn = Connection::open(filePath, Connection::Mode::Shared, &err);
    return !conn || conn->backend().mayWrite(conn->database(), tableNameOf(filePath));
}

QString Table::storeName(const QString &filePath)
{
    if (auto where = ServerStore::locate(filePath))
        return QStringLiteral("%1 (serwer %2, %3)").arg(where->table, where->server.url(),
                                                        where->schema.isEmpty() ? QStringLiteral("katalog firmy") : where->schema);
    return filePath;
}

// Uses a connection of its own, so a description can be had without opening a Table. It includes
// the triggers, which definition does not.
std::optional<TableDef> Table::describe(const QString &filePath, QString *error)
{
    auto conn = Connection::open(filePath, Connection::Mode::Shared, error);
    if (!conn)
        return std::nullopt;
    TableDef def;
    if (!conn->backend().readDefinition(conn->database(), tableNameOf(filePath), def, error))
        return std::nullopt;
    return def;
}

// Closes what was open first, without posting a pending change. The description has to be read
// before the shared lock, which needs the table's name, and before the order, which needs the
// indexes. On failure the table is left without a connection.
bool Table::open(const QString &filePath, Connection::Mode mode)
{
    close();
    lastError_.clear();
    QString err;
    connection_ = Connection::open(filePath, mode, &err);
    if (!connection_)
        return fail(err);
    filePath_ = filePath;
    if (!loadSchema()) {
        connection_.reset();
        return false;
    }
    // An empty statement from the backend means that there is no lock to take. When one is taken,
    // holdShared counts it on the connection, and close gives it back with -1.
    if (mode == Connection::Mode::Shared) {
        const QString lock = connection_->backend().sharedOpen(sqlName_);
        QSqlDatabase db = connection_->database();
        if (!lock.isEmpty() && !execSql(db, lock, &err)) {
            connection_.reset();
            return fail(QStringLiteral("Tabela %1 jest otwarta na wyłączność w innym programie.").arg(sqlName_));
        }
        sharedLock_ = !lock.isEmpty();
        if (sharedLock_)
            connection_->holdShared(sqlName_, 1);
    }
    state_ = TableState::Browse;
    currentIndex_ = -1;
    // Without a primary index currentIndex_ stays -1, which means row id order.
    for (int i = 0; i < indexes_.size(); ++i)
        if (indexes_[i].isPrimary())
            currentIndex_ = i;
    rebuildOrder();
    range_.reset();
    // A linked detail starts with the records of the master's current record instead of the whole
    // table.
    if (master_)
        applyMasterRange();
    else
        first();
    return true;
}

bool Table::loadSchema()
{
    TableDef def;
    QString err;
    if (!connection_->backend().readDefinition(connection_->database(), tableNameOf(filePath_), def, &err))
        return fail(err);
    // Prepared statements and column lists belong to the old description and would read wrong
    // columns after a change of fields.
    statements_.clear();
    selectList_.clear();
    readFields_.clear();
    fieldIsRead_.clear();
    sqlName_ = def.name;
    storedFields_ = def.fields;
    indexes_ = def.indexes;
    // Stored fields come first and calculated ones after them. Much of the code depends on this:
    // an index below storedFields_.size() is a column of the table, and a higher one less that
    // size is a place in calcValues_.
    layout_.setFields(storedFields_, calcFields_);
    calcValues_ = QVector<QVariant>(calcFields_.size());
    return true;
}

// Drops a change that was not posted. The statements are cleared before the connection is let go,
// as they are prepared on it, and the shared lock is given back while the connection is still
// there.
void Table::close()
{
    if (state_ == TableState::Inactive && !connection_)
        return;
    state_ = TableState::Inactive;
    statements_.clear();
    buffer_.clear();
    spare_.clear();
    pos_ = -1;
    eof_ = bof_ = true;
    editValues_.clear();
    if (sharedLock_ && connection_) {
        QSqlDatabase db = connection_->database();
        execSql(db, connection_->backend().sharedClose(sqlName_), nullptr);
        connection_->holdShared(sqlName_, -1);
    }
    sharedLock_ = false;
    connection_.reset();
}

bool Table::isExclusive() const { return connection_ && connection_->isExclusive(); }

QSqlDatabase Table::database() const
{
    return connection_ ? connection_->database() : QSqlDatabase();
}

// Put together from what loadSchema kept, so it has no triggers; describe reads those.
TableDef Table::definition() const
{
    TableDef def(sqlName_);
    def.fields = storedFields_;
    def.indexes = indexes_;
    return def;
}

// May be called before or after open: the layout is rebuilt here, and loadSchema builds it again
// with the same calculated fields.
void Table::addCalculatedField(const FieldDef &field)
{
    calcFields_.append(field);
    layout_.setFields(storedFields_, calcFields_);
    calcValues_ = QVector<QVariant>(calcFields_.size());
    calcRowid_ = -1;
}

// --- index, range, filter ------------------------------------------------------------------

void Table::rebuildOrder()
{
    // The three lists run in parallel: entry i of each is the SQL column, the field number and the
    // folding of the same index field. With no index they stay empty and the row id alone gives
    // the order.
    orderExprs_.clear();
    orderFields_.clear();
    orderCaseFolded_.clear();
    if (currentIndex_ < 0)
        return;
    const IndexDef &ix = indexes_[currentIndex_];
    for (const QString &f : ix.fields) {
        // A field the table does not store is left out of all three lists, so they stay in step.
        const int fi = layout_.indexOf(f);
        if (fi < 0 || fi >= storedFields_.size())
            continue;
        const FieldDef &field = storedFields_[fi];
        // Named indexes order text by its sort key; the primary index goes by the text itself.
        // keyValue needs the same choice to build keys that compare with the column.
        const bool folded = !ix.isPrimary() && field.isText();
        orderExprs_ << quoted(orderColumn(field, !ix.isPrimary()).name);
        orderFields_ << fi;
        orderCaseFolded_ << folded;
    }
}

// Changes the order and stays on the same record when it can. The range goes, as its values
// belonged to the fields of the old index. An empty name that no index bears selects row id order;
// an unknown name fails and changes nothing.
bool Table::setIndex(const QString &indexName)
{
    int found = -1;
    for (int i = 0; i < indexes_.size(); ++i)
        if (indexes_[i].name.compare(indexName, Qt::CaseInsensitive) == 0)
            found = i;
    if (found < 0 && !indexName.isEmpty())
        return fail(QStringLiteral("Brak indeksu %1 w tabeli %2").arg(indexName, sqlName_));
    // The same index again leaves range and position alone.
    if (found == currentIndex_)
        return true;
    // A copy, as the moves below replace buffer_, where the current record lives.
    const std::optional<Row> keep = current() ? std::optional<Row>(*current()) : std::nullopt;
    currentIndex_ = found;
    rebuildOrder();
    range_.reset();
    if (master_) {
        applyMasterRange();
    } else if (keep) {
        // Read again by row id, because the record may have been deleted meanwhile; then the
        // cursor goes to the first one.
        auto row = fetchByRowid(keep->rowid);
        if (row)
            positionOn(*row);
        else
            first();
    } else {
        first();
    }
    return true;
}

QString Table::indexName() const
{
    return currentIndex_ >= 0 ? indexes_[currentIndex_].name : QString();
}

QStringList Table::indexFields() const
{
    return currentIndex_ >= 0 ? indexes_[currentIndex_].fields : QStringList();
}

// Makes a value comparable with the value columns, in which nothing is NULL: an empty text gives
// "", an empty number 0.0 and the other empty types 0. Folded text becomes its Polish sort key.
QVariant Table::keyValue(int fieldIndex, const QVariant &value, bool folded) const
{
    const FieldDef &f = storedFields_[fieldIndex];
    if (f.isText()) {
        // A null QString would be bound as SQL NULL, which no comparison matches.
        QString s = value.toString();
        if (s.isNull())
            s = QLatin1String("");
        return folded ? polishSortKey(s) : s;
    }
    const QVariant stored = toStorage(f.type, value);
    if (f.type == FieldType::Number)
        return stored.isNull() ? QVariant(0.0) : stored;
    return stored.isNull() ? QVariant(qint64(0)) : stored;
}

// Values missing from a short list count as empty ones, and values beyond the index's fields are
// dropped.
QVariantList Table::toKey(const QVariantList &values, int count) const
{
    QVariantList key;
    for (int i = 0; i < count && i < orderFields_.size(); ++i)
        key << keyValue(orderFields_[i], values.value(i), orderCaseFolded_[i]);
    return key;
}

// Either end may name only the leading fields of the index. Over the fields A and B, the start {7}
// with the end {7} gives the records with A = 7, whatever B is. Values beyond the index's fields
// are ignored.
void Table::setRange(const QVariantList &start, const QVariantList &end)
{
    const int n = std::min<int>(orderExprs_.size(), std::max(start.size(), end.size()));
    Range r;
    r.start = toKey(start, std::min<int>(n, start.size()));
    r.end = toKey(end, std::min<int>(n, end.size()));
    range_ = r;
    first();
}

void Table::cancelRange()
{
    range_.reset();
    first();
}

// The condition is SQL text and goes into the WHERE clause as it stands, in brackets; binds must
// match its question marks in order. It works together with the range and the filter function.
void Table::setSqlFilter(const QString &condition, const QVariantList &binds)
{
    sqlFilter_ = condition;
    sqlFilterBinds_ = binds;
    first();
}

void Table::clearSqlFilter()
{
    sqlFilter_.clear();
    sqlFilterBinds_.clear();
    first();
}

// Translated before anything is replaced: an unknown field leaves the earlier filter in force and
// the reason in lastError_.
bool Table::setCondition(const Condition &condition)
{
    QVariantList binds;
    const auto sql = conditionSql(condition, binds);
    if (!sql)
        return false;
    setSqlFilter(*sql, binds);
    return true;
}

void Table::clearCondition() { clearSqlFilter(); }

// This function is called for records already read, so it narrows what range and SQL filter let
// through, and recordCount and readRows have to walk the table to apply it.
void Table::setFilter(Filter filter)
{
    filter_ = std::move(filter);
    first();
}

void Table::clearFilter()
{
    filter_ = nullptr;
    first();
}

// Follows another table: its scrolls set this table's range anew. The link may be made while this
// table is closed, and open then applies it. The listener holds a pointer to this table, so the
// link must be cleared before the table goes, as the destructor does.
void Table::setMasterLink(Table *master, const QStringList &masterFields,
                          const QVariantList &constantKey)
{
    clearMasterLink();
    master_ = master;
    masterFields_ = masterFields;
    masterConstantKey_ = constantKey;
    masterListenerId_ = master->addScrollListener([this] {
        if (isOpen())
            applyMasterRange();
    });
    if (isOpen())
        applyMasterRange();
}

void Table::clearMasterLink()
{
    // Speaks to the master, so it must still be alive here. Calling this without a link does
    // nothing.
    if (master_)
        master_->removeScrollListener(masterListenerId_);
    master_ = nullptr;
    masterListenerId_ = -1;
}

// Matches the master's field values, followed by the constant key, to the leading fields of this
// table's current index. Both ends of the range are the same, so rangeWhere makes only equalities
// of them.
void Table::applyMasterRange()
{
    // A master record not written yet has no details: the detail must not go on showing
    // (and editing) the records of the master's previous record.
    if (!master_ || !master_->isOpen() || master_->isEmpty() || master_->state() == TableState::Insert) {
        // An empty range would show the whole table, so showing nothing needs its own mark.
        Range r;
        r.matchesNothing = true;
        range_ = r;
        first();
        return;
    }
    QVariantList values;
    for (const QString &f : masterFields_)
        values << master_->value(f);
    values += masterConstantKey_;
    setRange(values, values);
}

// Gives the condition for filter and range without the word WHERE, empty when there is none.
// Values are added to binds in the order of the question marks, the filter's first, as its text is
// put in front at the end. equalPrefix returns how many leading index fields are fixed by
// equality.
QString Table::rangeWhere(QVariantList &binds, RangeSide skip, int *equalPrefix) const
{
    if (equalPrefix)
        *equalPrefix = 0;
    // Nothing is added to binds here, as the text has no question mark.
    if (range_ && range_->matchesNothing)
        return QStringLiteral("1 = 0");
    QString condition;
    if (!sqlFilter_.isEmpty()) {
        condition = QLatin1Char('(') + sqlFilter_ + QLatin1Char(')');
        binds += sqlFilterBinds_;
    }
    if (!range_)
        return condition;
    // Leading terms both ends share become equalities; the rest are row-value bounds. An end
    // implied by the cursor's own position is left out, so SQLite seeks by the position.
    QStringList parts;
    const int common = std::min(range_->start.size(), range_->end.size());
    int same = 0;
    // Over the fields A and B, the start {7,5} with the end {7,9} gives A = ?, then (B) >= (?) and
    // (B) <= (?), with same = 1. The start {7,5} with the end {7} leaves nothing for the upper
    // end: the records with A = 7 and B from 5 up.
    while (same < common && range_->start[same] == range_->end[same]) {
        parts << orderExprs_[same] + QStringLiteral(" = ?");
        binds << range_->start[same];
        ++same;
    }
    if (equalPrefix)
        *equalPrefix = same;
    const int startRest = int(range_->start.size()) - same;
    const int endRest = int(range_->end.size()) - same;
    if (skip != RangeSide::Lower && startRest > 0) {
        parts << rowValue(orderExprs_.mid(same, startRest)) + QStringLiteral(" >= (") + placeholders(startRest)
                + QLatin1Char(')');
        binds += range_->start.mid(same);
    }
    if (skip != RangeSide::Upper && endRest > 0) {
        parts << rowValue(orderExprs_.mid(same, endRest)) + QStringLiteral(" <= (") + placeholders(endRest)
                + QLatin1Char(')');
        binds += range_->end.mid(same);
    }
    if (!condition.isEmpty())
        parts.prepend(condition);
    return parts.join(QStringLiteral(" AND "));
}

QString Table::selectList() const
{
    // The same for every statement while the table is open: built once.
    if (selectList_.isEmpty()) {
        QStringList cols;
        // The row id is column 0, so readRow takes the fields from column 1 on. Both must change
        // together.
        cols << rowId();
        if (readFields_.isEmpty())
            for (const FieldDef &f : storedFields_)
                cols << quoted(f.name);
        for (const int fi : readFields_)
            cols << quoted(storedFields_[fi].name);
        selectList_ = cols.join(QLatin1Char(','));
    }
    return selectList_;
}

QVariantList Table::keyOf(const QVector<QVariant> &values, qint64 rowid) const
{
    // The same values the generated order columns hold, computed here instead of read back.
    QVariantList key;
    key.reserve(orderFields_.size() + 1);
    // Computed from the index fields' values, which is why readOnlyFields keeps those fields in
    // the list even when they were not asked for.
    for (int i = 0; i < orderFields_.size(); ++i)
        key << keyValue(orderFields_[i], values.value(orderFields_[i]), orderCaseFolded_[i]);
    // The row id at the end makes the key unique, so records with equal index values are neither
    // skipped nor repeated at a batch's edge.
    key << rowid;
    return key;
}

// Computed at the first need and kept in the row, as most records pass by without their key being
// asked for. The reference points into the row and lasts only as long as the row does.
const QVariantList &Table::keyOf(const Row &row) const
{
    if (row.key.isEmpty())
        row.key = keyOf(row.values, row.rowid);
    return row.key;
}

// Keeps prepared statements by their SQL text, so a repeated query skips the parsing. The
// reference holds only until the next call, which may clear the list, and callers finish with it
// before that. A failed prepare shows at exec.
RowReader &Table::statement(const QString &sql) const
{
    stayConnected();
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
        // The whole list is dropped at 64 texts; a statement needed again is simply prepared anew.
        if (statements_.size() >= 64)
            statements_.clear();
        std::shared_ptr<RowReader> reader = connection_->backend().reader(connection_->database());
        reader->prepare(sql);
        it = statements_.insert(sql, reader);
    }
    return *it.value();
}

// Fills a row in place, so one taken from spare_ keeps its storage. At the end of the rows it
// returns before touching the row, and fetch relies on that to take the key of the last record
// read.
bool Table::readRow(RowReader &q, Row &row) const
{
    if (!q.next())
        return false;
    row.rowid = q.value(0).toLongLong();
    row.values.resize(storedFields_.size());
    if (readFields_.isEmpty())
        q.values(1, int(row.values.size()), row.values.data());
    // Values go to the places of their fields, not to consecutive ones, so a field number means
    // the same whether some or all fields are read.
    for (int k = 0; k < readFields_.size(); ++k)
        q.values(1 + k, 1, &row.values[readFields_[k]]);
    // A reused row still has the key of its earlier record.
    row.key.clear();
    return true;
}

// Reads up to limit records past the key in after, or from the end where dir starts. Going
// backward they come nearest first, so callers turn them round. Each query continues from a key
// and not from an offset, so its cost does not grow with the position, and records inserted or
// deleted before it do not shift it.
std::vector<Table::Row> Table::fetch(Direction dir, const QVariantList *after, int limit,
                                     const QString &extraWhere,
                                     const QVariantList &extraBinds) const
{
    std::vector<Row> result;
    if (!connection_)
        return result;
    result.reserve(std::min(limit, kBatch));
    QStringList keyExprs = orderExprs_;
    keyExprs << rowId();
    const bool forward = dir == Direction::Forward;
    QStringList orderBy;
    for (const QString &e : keyExprs)
        orderBy << e + (forward ? QString() : QStringLiteral(" DESC"));

    QVariantList cursorKey = after ? *after : QVariantList();
    // Without a filter one query of limit rows is enough. With one, batches of 256 are read until
    // limit records have passed or the table ends.
    const int batch = filter_ ? kBatch : std::max(1, limit);
    for (;;) {
        QVariantList binds;
        QStringList w;
        int equal = 0;
        // The key already read lies within the range, so the bound behind it holds for what
        // follows. equal tells how many key columns are fixed.
        const QString range = rangeWhere(binds, cursorKey.isEmpty() ? RangeSide::None
                                                 : forward ? RangeSide::Lower : RangeSide::Upper, &equal);
        if (!range.isEmpty())
            w << range;
        if (!extraWhere.isEmpty()) {
            w << extraWhere;
            binds += extraBinds;
        }
        if (!cursorKey.isEmpty()) {
            // Past the position: one row value over the index columns after the fixed ones, which
            // SQLite answers with an index seek.
            const int rest = int(keyExprs.size()) - equal;
            // With the range A = 7 and the position (7,5) at row id 17, going forward gives A = ?
            // AND (B,rowid) > (?,?) with the values 7, 5 and 17. The fixed column is left out of
            // the comparison.
            w << rowValue(keyExprs.mid(equal)) + (forward ? QStringLiteral(" > (") : QStringLiteral(" < ("))
                    + placeholders(rest) + QLatin1Char(')');
            binds += cursorKey.mid(equal);
        }
        QString sql = QStringLiteral("SELECT %1 FROM %2").arg(selectList(), quoted(sqlName_));
        if (!w.isEmpty())
            sql += QStringLiteral(" WHERE ") + w.join(QStringLiteral(" AND "));
        sql += QStringLiteral(" ORDER BY ") + orderBy.join(QLatin1Char(',')) + QStringLiteral(" LIMIT ?");
        // Bound and not written into the text, so queries with different limits share one prepared
        // statement.
        binds << batch;

        RowReader &q = statement(sql);
        for (int i = 0; i < binds.size(); ++i)
            q.bind(i, binds[i]);
        // Ends the reading with the records gathered so far and the reason in lastError_; the
        // result alone does not tell an error from the end of the table.
        if (!q.exec()) {
            const_cast<Table *>(this)->lastError_ = describeError(q);
            q.finish();
            break;
        }
        int got = 0;
        Row row = spareRow();
        // The last row read: the one kept last, unless the filter turned it away.
        bool lastKept = false;
        while (readRow(q, row)) {
            ++got;
            lastKept = passes(row);
            if (lastKept) {
                result.push_back(std::move(row));
                row = spareRow();
                if (int(result.size()) >= limit)
                    break;
            }
        }
        q.finish();
        // Fewer rows than asked for means the table has no more in this direction.
        if (int(result.size()) >= limit || got < batch)
            break;
        // A kept record was moved into result, so its key is taken there; a rejected one is still
        // in row. Going on from the last record read, not the last one kept, stops the loop from
        // reading rejected records again.
        cursorKey = keyOf(lastKept ? result.back() : row);
    }
    return result;
}

// Rows beyond the limit are simply freed. Their values stay inside and are overwritten by readRow.
void Table::recycle(Row &&row) const
{
    if (spare_.size() < kMaxBuffered)
        spare_.push_back(std::move(row));
}

void Table::recycleBuffer()
{
    for (Row &row : buffer_)
        recycle(std::move(row));
    buffer_.clear();
}

Table::Row Table::spareRow() const
{
    if (spare_.empty())
        return Row();
    Row row = std::move(spare_.back());
    spare_.pop_back();
    return row;
}

// Asks fetch for a single record, so range and filters apply to it as well.
std::optional<Table::Row> Table::fetchFirstMatching(Direction dir, const QVariantList *after,
                                                    const QString &extraWhere,
                                                    const QVariantList &extraBinds) const
{
    auto rows = fetch(dir, after, 1, extraWhere, extraBinds);
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

// Looks only at the row id: range, SQL filter and filter function are not applied. It therefore
// finds a record that the cursor itself would not show.
std::optional<Table::Row> Table::fetchByRowid(qint64 rowid) const
{
    if (!connection_)
        return std::nullopt;
    RowReader &q = statement(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(selectList(), quoted(sqlName_), rowId()));
    q.bind(0, rowid);
    Row row;
    const bool found = q.exec() && readRow(q, row);
    q.finish();
    if (!found)
        return std::nullopt;
    return row;
}

bool Table::passes(const Row &row) const
{
    if (!filter_)
        return true;
    // The filter gets a copy widened to the whole layout. Calculated fields are empty in it, so a
    // filter cannot decide by them.
    QVector<QVariant> values = row.values;
    values.resize(layout_.count());
    return filter_(RecordView(&layout_, &values));
}

// --- movement --------------------------------------------------------------------------------

const Table::Row *Table::current() const
{
    if (pos_ < 0 || pos_ >= int(buffer_.size()))
        return nullptr;
    return &buffer_[pos_];
}

// Leaves the record alone in buffer_; next and prior read its neighbours when they are needed. The
// row passed in must not be one of buffer_, which is cleared first.
void Table::positionOn(const Row &row)
{
    buffer_.clear();
    buffer_.push_back(row);
    pos_ = 0;
    eof_ = bof_ = false;
    afterScroll();
}

void Table::setEmpty()
{
    buffer_.clear();
    pos_ = -1;
    eof_ = bof_ = true;
    afterScroll();
}

void Table::afterScroll()
{
    // Forgets the calculated values even while the listeners are held back, so a read in between
    // is never answered from another record.
    calcRowid_ = -1;
    if (controlsDisabled_ > 0)
        return;
    // Copy: a listener may add or remove listeners.
    const auto listeners = listeners_;
    for (const auto &l : listeners)
        l.second();
}

// Calls nest: only the one that brings the count to zero tells the listeners, once for the moves
// made meanwhile. A call too many does nothing.
void Table::enableControls()
{
    if (controlsDisabled_ > 0 && --controlsDisabled_ == 0)
        afterScroll();
}

// Ids are never used twice, so one that was removed cannot hit a later listener.
int Table::addScrollListener(Listener listener)
{
    const int id = nextListenerId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void Table::removeScrollListener(int id)
{
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [id](const auto &l) { return l.first == id; }),
                     listeners_.end());
}

void Table::first()
{
    if (!isOpen())
        return;
    // A failed post keeps the cursor on the record being edited, with the reason in lastError_.
    if (state_ != TableState::Browse && !post())
        return;
    // Before the reading, so that fetch can fill the storage of the old records.
    recycleBuffer();
    auto rows = fetch(Direction::Forward, nullptr, kBatch);
    if (rows.empty()) {
        setEmpty();
        return;
    }
    buffer_.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    pos_ = 0;
    // Set although a record is current: bof_ here means that nothing lies before the position.
    bof_ = true;
    eof_ = false;
    afterScroll();
}

void Table::last()
{
    if (!isOpen())
        return;
    if (state_ != TableState::Browse && !post())
        return;
    recycleBuffer();
    auto rows = fetch(Direction::Backward, nullptr, kBatch);
    if (rows.empty()) {
        setEmpty();
        return;
    }
    // The records came last one first; reading them in reverse puts buffer_ back into index order.
    buffer_.assign(std::make_move_iterator(rows.rbegin()), std::make_move_iterator(rows.rend()));
    pos_ = int(buffer_.size()) - 1;
    eof_ = true;
    bof_ = false;
    afterScroll();
}

// Steps within buffer_ and reads another batch only at its edge. At the end of the table eof_ is
// set, the last record stays current and no listener is called.
void Table::next()
{
    if (!isOpen())
        return;
    if (state_ != TableState::Browse && !post())
        return;
    if (buffer_.empty()) {
        eof_ = true;
        return;
    }
    if (pos_ + 1 >= int(buffer_.size())) {
        auto rows = fetch(Direction::Forward, &keyOf(buffer_.back()), kBatch);
        if (rows.empty()) {
            eof_ = true;
            return;
        }
        for (auto &r : rows)
            buffer_.push_back(std::move(r));
        // Drops records from the front, and each one moves the position down. From pos_ = 1023 in
        // 1024 records, 256 new ones make 1280; 256 are dropped, pos_ becomes 767 and the step
        // below makes it 768.
        while (buffer_.size() > kMaxBuffered && pos_ > 0) {
            recycle(std::move(buffer_.front()));
            buffer_.pop_front();
            --pos_;
        }
    }
    ++pos_;
    bof_ = false;
    eof_ = false;
    afterScroll();
}

// The mirror image of next: before the first record bof_ is set and the position stays.
void Table::prior()
{
    if (!isOpen())
        return;
    if (state_ != TableState::Browse && !post())
        return;
    if (buffer_.empty()) {
        bof_ = true;
        return;
    }
    if (pos_ <= 0) {
        auto rows = fetch(Direction::Backward, &keyOf(buffer_.front()), kBatch);
        if (rows.empty()) {
            bof_ = true;
            return;
        }
        // The nearest record comes first, so pushing them to the front one by one keeps the index
        // order. Each push also moves the current record one place on: after 256 of them pos_ is
        // 256, and the step below goes to 255.
        for (auto &r : rows) {
            buffer_.push_front(std::move(r));
            ++pos_;
        }
        // Trims from the far end, so pos_ needs no change.
        while (buffer_.size() > kMaxBuffered && pos_ < int(buffer_.size()) - 1) {
            recycle(std::move(buffer_.back()));
            buffer_.pop_back();
        }
    }
    --pos_;
    eof_ = false;
    bof_ = false;
    afterScroll();
}

// Counts what the cursor can show, so range and filters apply. With a filter function the table is
// walked in steps of 1024 records; otherwise the database counts.
qint64 Table::recordCount()
{
    if (!isOpen())
        return 0;
    if (filter_) {
        qint64 n = 0;
        QVariantList key;
        for (;;) {
            auto rows = fetch(Direction::Forward, key.isEmpty() ? nullptr : &key, kBatch * 4);
            n += qint64(rows.size());
            // Fewer than asked for means the end was reached, and the key for another step is not
            // needed.
            if (int(rows.size()) < kBatch * 4)
                break;
            key = keyOf(rows.back());
        }
        return n;
    }
    QVariantList binds;
    const QString range = rangeWhere(binds);
    QString sql = QStringLiteral("SELECT count(*) FROM %1").arg(quoted(sqlName_));
    if (!range.isEmpty())
        sql += QStringLiteral(" WHERE ") + range;
    auto n = scalar(sql, binds);
    return n ? n->toLongLong() : 0;
}

// Looks for an exact match on as many leading index fields as the key has values. The record must
// also lie in the range and pass the filters. When none is found the cursor stays where it is.
bool Table::findKey(const QVariantList &key)
{
    if (!isOpen() || orderExprs_.isEmpty())
        return false;
    if (state_ != TableState::Browse && !post())
        return false;
    const int n = std::min<int>(key.size(), orderExprs_.size());
    const QString where = rowValue(orderExprs_.mid(0, n)) + QStringLiteral(" = (")
        + placeholders(n) + QLatin1Char(')');
    auto row = fetchFirstMatching(Direction::Forward, nullptr, where, toKey(key, n));
    if (!row)
        return false;
    positionOn(*row);
    return true;
}

// Goes to the first record at or after the key in index order. When the key lies beyond the last
// record, that one becomes current with eof_ set.
void Table::findNearest(const QVariantList &key)
{
    if (!isOpen() || orderExprs_.isEmpty())
        return;
    if (state_ != TableState::Browse && !post())
        return;
    const int n = std::min<int>(key.size(), orderExprs_.size());
    const QString where = rowValue(orderExprs_.mid(0, n)) + QStringLiteral(" >= (")
        + placeholders(n) + QLatin1Char(')');
    auto row = fetchFirstMatching(Direction::Forward, nullptr, where, toKey(key, n));
    if (row) {
        positionOn(*row);
    } else {
        last();
        eof_ = true;
    }
}

// Searches by any stored fields, in the current order and within range and filters, and stops at
// the first match. Without a match the position is kept. With no fields at all the first record
// matches.
bool Table::locate(const QStringList &fields, const QVariantList &values, int options)
{
    if (!isOpen() || fields.size() != values.size())
        return false;
    if (state_ != TableState::Browse && !post())
        return false;
    QStringList conds;
    QVariantList binds;
    for (int i = 0; i < fields.size(); ++i) {
        const int fi = layout_.indexOf(fields[i]);
        if (fi < 0 || fi >= storedFields_.size())
            return fail(QStringLiteral("Brak pola %1 w tabeli %2").arg(fields[i], sqlName_));
        const FieldDef &f = storedFields_[fi];
        const QString col = quoted(f.name);
        // Compares numbers written in different ways. A field with "PL 526-10" becomes 52610
        // through the replacements, and a searched "526 10" keeps its digits, also 52610. The
        // field loses only the listed separators and PL, the searched text everything but digits.
        if (f.isText() && (options & DigitsOnly)) {
            QString expr = QStringLiteral("upper(ifnull(%1,''))").arg(col);
            for (const char *separator : {"-", " ", ".", "/", "PL"})
                expr = QStringLiteral("replace(%1,'%2','')").arg(expr, QLatin1String(separator));
            QString v = values[i].toString();
            v.remove(QRegularExpression(QStringLiteral("[^0-9]")));
            // The length is that of the converted text, as it is compared with the start of the
            // converted field.
            if (options & PartialKey)
                conds << QStringLiteral("substr(%1,1,%2) = ?").arg(expr).arg(v.size());
            else
                conds << expr + QStringLiteral(" = ?");
            binds << v;
        } else if (f.isText()) {
            const bool ci = options & CaseInsensitive;
            // Both sides go through the same conversion. In the exact form an empty field counts
            // as "", so a search for an empty text finds it too.
            const QString expr = ci ? polishSortKeySql(col) : QStringLiteral("ifnull(%1,'')").arg(col);
            const QString v = ci ? polishSortKey(values[i].toString()) : values[i].toString();
            if (options & PartialKey)
                conds << QStringLiteral("substr(%1,1,%2) = ?").arg(expr).arg(v.size());
            else
                conds << expr + QStringLiteral(" = ?");
            binds << v;
        } else if (values[i].isNull()) {
            // A comparison with NULL by = is never true, so an empty number has its own test.
            conds << col + QStringLiteral(" IS NULL");
        } else {
            conds << col + QStringLiteral(" = ?");
            binds << toStorage(f.type, values[i]);
        }
    }
    auto row = fetchFirstMatching(Direction::Forward, nullptr, conds.join(QStringLiteral(" AND ")),
                                  binds);
    if (!row)
        return false;
    positionOn(*row);
    return true;
}

// Reads a page without moving the cursor or touching buffer_. An offset past the end, like a
// failed query, gives an empty page.
Table::Page Table::readRows(qint64 offset, int count) const
{
    Page page;
    if (!connection_ || count <= 0 || offset < 0)
        return page;
    std::vector<Row> rows;
    // The database cannot count what the function lets through, so the records before offset are
    // read and thrown away.
    if (filter_) {
        QVariantList key;
        qint64 skipped = 0;
        while (int(rows.size()) < count) {
            auto batch = fetch(Direction::Forward, key.isEmpty() ? nullptr : &key, kBatch);
            if (batch.empty())
                break;
            key = keyOf(batch.back());
            for (auto &r : batch) {
                if (skipped < offset)
                    ++skipped;
                else if (int(rows.size()) < count)
                    rows.push_back(std::move(r));
            }
            if (int(batch.size()) < kBatch)
                break;
        }
    } else {
        QVariantList binds;
        const QString range = rangeWhere(binds);
        QStringList keyExprs = orderExprs_;
        keyExprs << rowId();
        const qint64 total = const_cast<Table *>(this)->recordCount();
        // In the second half the rows are counted from the end, so the database skips fewer of
        // them.
        const bool fromEnd = offset > total / 2;
        QStringList orderBy;
        for (const QString &e : keyExprs)
            orderBy << e + (fromEnd ? QStringLiteral(" DESC") : QString());
        // With 1000 records, offset 900 and count 50, the reverse order skips 1000 - 900 - 50 = 50
        // rows and reads 50, records 949 down to 900. With offset 980 nothing is skipped and the
        // limit is 20, as only 20 are left.
        const qint64 first = fromEnd ? std::max<qint64>(0, total - offset - count) : offset;
        const qint64 limit = fromEnd ? std::min<qint64>(count, total - offset) : count;
        if (limit <= 0)
            return page;
        QString sql = QStringLiteral("SELECT %1 FROM %2").arg(selectList(), quoted(sqlName_));
        if (!range.isEmpty())
            sql += QStringLiteral(" WHERE ") + range;
        sql += QStringLiteral(" ORDER BY ") + orderBy.join(QLatin1Char(','))
            + QStringLiteral(" LIMIT %1 OFFSET %2").arg(limit).arg(first);
        // A reader of its own: the numbers stand in the text, so each page would take another
        // place among the kept statements.
        const auto reader = connection_->backend().reader(connection_->database());
        RowReader &q = *reader;
        q.prepare(sql);
        for (int i = 0; i < binds.size(); ++i)
            q.bind(i, binds[i]);
        if (!q.exec())
            return page;
        Row row;
        while (readRow(q, row)) {
            rows.push_back(std::move(row));
            row = Row();
        }
        q.finish();
        // Turns the rows read from the end back into index order.
        if (fromEnd)
            std::reverse(rows.begin(), rows.end());
    }
    for (auto &r : rows) {
        page.bookmarks << Bookmark(r.rowid);
        page.values << r.values;
    }
    return page;
}

// Counts from 0 the records before the current one. Gives -1 when there is no current record, when
// the filter does not let it through, and when the query fails.
qint64 Table::currentPosition() const
{
    const Row *row = current();
    if (!row || !connection_)
        return -1;
    if (filter_) {
        qint64 n = 0;
        QVariantList key;
        for (;;) {
            auto batch = fetch(Direction::Forward, key.isEmpty() ? nullptr : &key, kBatch);
            for (const Row &r : batch) {
                if (r.rowid == row->rowid)
                    return n;
                ++n;
            }
            if (int(batch.size()) < kBatch)
                return -1;
            key = keyOf(batch.back());
        }
    }
    QVariantList binds;
    const QString range = rangeWhere(binds);
    QStringList keyExprs = orderExprs_;
    keyExprs << rowId();
    // The whole key with the row id is compared, so records with equal index values still have
    // different positions.
    QString sql = QStringLiteral("SELECT count(*) FROM %1 WHERE %2 < (%3)")
                      .arg(quoted(sqlName_), rowValue(keyExprs), placeholders(keyExprs.size()));
    if (!range.isEmpty())
        sql += QStringLiteral(" AND ") + range;
    // The key's question marks come before those of the range, so its values go first.
    QVariantList all = keyOf(*row);
    all += binds;
    auto n = scalar(sql, all);
    return n ? n->toLongLong() : -1;
}

Bookmark Table::bookmark() const
{
    const Row *row = current();
    return row ? Bookmark(row->rowid) : Bookmark();
}

// Goes by row id alone, so it can lead to a record outside the range or filters. A deleted record
// gives false and the cursor does not move.
bool Table::gotoBookmark(const Bookmark &bookmark)
{
    if (!isOpen() || !bookmark.isValid())
        return false;
    if (state_ != TableState::Browse && !post())
        return false;
    auto row = fetchByRowid(bookmark.rowid_);
    if (!row)
        return false;
    positionOn(*row);
    return true;
}

// Reads the current record again. When it is gone or the filter now rejects it, the next one after
// its old place becomes current, and failing that the last. While a record is being edited nothing
// happens, so the change is not lost.
void Table::refresh()
{
    if (!isOpen() || state_ != TableState::Browse)
        return;
    const Row *row = current();
    if (!row) {
        first();
        return;
    }
    // A copy taken while the old record is still in buffer_; it marks the place even after the
    // record is deleted.
    const QVariantList oldKey = keyOf(*row);
    auto fresh = fetchByRowid(row->rowid);
    if (fresh && passes(*fresh)) {
        positionOn(*fresh);
        return;
    }
    auto rows = fetch(Direction::Forward, &oldKey, 1);
    if (!rows.empty()) {
        positionOn(rows.front());
        return;
    }
    last();
}

// --- values ------------------------------------------------------------------------------------

QVariant Table::value(const QString &field) const
{
    // Looks in three places: the calculated values, the values being edited, or the current
    // record. An unknown field, or one left out by readOnlyFields, gives an empty value and a
    // warning in the log.
    const int i = layout_.indexOf(field);
    if (i < 0) {
        qWarning("Table %s has no field %s", qPrintable(sqlName_), qPrintable(field));
        return {};
    }
    if (i >= storedFields_.size()) {
        ensureCalculated();
        return calcValues_.value(i - storedFields_.size());
    }
    if (!fieldIsRead_.isEmpty() && !fieldIsRead_[i]) {
        qWarning("Table %s reads only some fields, not %s", qPrintable(sqlName_), qPrintable(field));
        return {};
    }
    if (state_ == TableState::Edit || state_ == TableState::Insert)
        return editValues_.value(i);
    const Row *row = current();
    return row ? row->values.value(i) : QVariant();
}

// Limits reading to some fields, or with an empty list goes back to all of them. The names are
// checked before anything changes, so an unknown one leaves the earlier choice. While it is in
// force edit and post refuse, as the fields not read have no values to write.
bool Table::readOnlyFields(const QStringList &fields)
{
    if (!isOpen())
        return fail(QStringLiteral("Tabela nie jest otwarta"));
    if (state_ != TableState::Browse)
        return fail(QStringLiteral("Tabela %1: najpierw trzeba zapisać albo anulować zmianę rekordu").arg(sqlName_));
    QVector<bool> read;
    if (!fields.isEmpty()) {
        read.fill(false, storedFields_.size());
        for (const QString &name : fields) {
            const int fi = layout_.indexOf(name);
            if (fi < 0 || fi >= storedFields_.size())
                return fail(QStringLiteral("Brak pola %1 w tabeli %2").arg(name, sqlName_));
            read[fi] = true;
        }
        // The indexes' fields give the order and the ranges.
        for (const IndexDef &ix : std::as_const(indexes_))
            for (const QString &name : ix.fields)
                if (const int fi = layout_.indexOf(name); fi >= 0 && fi < storedFields_.size())
                    read[fi] = true;
    }
    fieldIsRead_ = read;
    readFields_.clear();
    for (int fi = 0; fi < read.size(); ++fi)
        if (read[fi])
            readFields_ << fi;
    // The list is built once and kept, so it has to be emptied for the new choice to take effect.
    selectList_.clear();
    // Records read before hold other fields: none of them is reused.
    spare_.clear();
    refresh();
    return true;
}

// The view points at the live values and copies nothing: use it before the cursor moves or the
// change is posted. Without a current record it sees an empty list.
RecordView Table::record() const
{
    static const QVector<QVariant> empty;
    if (state_ == TableState::Edit || state_ == TableState::Insert)
        return RecordView(&layout_, &editValues_);
    const Row *row = current();
    return RecordView(&layout_, row ? &row->values : &empty);
}

void Table::ensureCalculated() const
{
    // calculating_ stops the handler from starting itself again when it asks for a calculated
    // field; it then gets the value as far as it has been set.
    if (calcFields_.isEmpty() || !calcHandler_ || calculating_)
        return;
    const Row *row = current();
    const bool browsing = state_ == TableState::Browse;
    const qint64 id = row ? row->rowid : 0;
    // While browsing, the values of one record are computed once. afterScroll sets calcRowid_ to
    // -1, which forces a new run.
    if (browsing && calcRowid_ == id)
        return;
    calculating_ = true;
    calcValues_.fill(QVariant());
    calcHandler_(const_cast<Table &>(*this));
    calculating_ = false;
    // During an edit nothing is remembered, because the fields the calculation uses may change
    // with each setValue.
    calcRowid_ = browsing ? id : -1;
}

// A calculated field can be set in any state and runs no rules, which is how the calculation
// handler delivers its results. A stored one needs insert or edit first and is converted to its
// storage form.
bool Table::setValue(const QString &field, const QVariant &value)
{
    const int i = layout_.indexOf(field);
    if (i < 0)
        return fail(QStringLiteral("Brak pola %1 w tabeli %2").arg(field, sqlName_));
    if (i >= storedFields_.size()) {
        calcValues_[i - storedFields_.size()] = value;
        return true;
    }
    if (state_ != TableState::Edit && state_ != TableState::Insert)
        return fail(QStringLiteral("Tabela %1 nie jest w trybie edycji").arg(sqlName_));
    editValues_[i] = toStorage(storedFields_[i].type, value);
    // Names are looked up in upper case, as addChangeRule stores them. The rules run after the
    // value is in place and can read it; an outcome that is not ok is reported and does not take
    // the value back.
    const auto rules = changeRules_.constFind(storedFields_[i].name.toUpper());
    if (rules != changeRules_.constEnd()) {
        // A rule may add rules or set this field again: run the list as it was.
        const std::vector<ChangeRule> run = *rules;
        const QString name = storedFields_[i].name;
        for (const ChangeRule &rule : run)
            report(rule(*this, name));
    }
    return true;
}

void Table::addChangeRule(const QString &field, ChangeRule rule)
{
    if (rule)
        changeRules_[field.toUpper()].push_back(std::move(rule));
}

// Without a reporter the outcomes gather in pendingOutcomes_, so none is lost.
void Table::report(RuleOutcome outcome)
{
    if (outcome.isOk())
        return;
    if (outcomeReporter_)
        outcomeReporter_(outcome);
    else
        pendingOutcomes_.push_back(std::move(outcome));
}

// --- editing -----------------------------------------------------------------------------------

void Table::insert()
{
    if (!isOpen())
        return;
    if (state_ != TableState::Browse && !post())
        return;
    const Row *row = current();
    // A copy of where the cursor was, for cancel to return to.
    positionBeforeInsert_ = row ? std::optional<Row>(*row) : std::nullopt;
    editValues_ = QVector<QVariant>(storedFields_.size());
    originalValues_.clear();
    editRowid_ = 0;
    // Set before the master's values go in, as setValue refuses stored fields while browsing.
    state_ = TableState::Insert;
    calcRowid_ = -1;
    if (master_ && master_->isOpen() && !master_->isEmpty()) {
        // Fills the leading index fields the way applyMasterRange matches them: first the master's
        // values, then the constants. The new record so belongs to the master's current one, and
        // the change rules of these fields run.
        const QStringList fields = indexFields();
        for (int i = 0; i < masterFields_.size() && i < fields.size(); ++i)
            setValue(fields[i], master_->value(masterFields_[i]));
        for (int i = 0; i < masterConstantKey_.size() && masterFields_.size() + i < fields.size(); ++i)
            setValue(fields[masterFields_.size() + i], masterConstantKey_[i]);
    }
    // The current record is now the new one: its details and its watchers follow it.
    afterScroll();
}

// Keeps the values twice: editValues_ takes the changes, and originalValues_ stays as read, for
// post to see whether another program changed the record. Calling it during an edit or insert
// changes nothing.
bool Table::edit()
{
    if (!isOpen())
        return false;
    if (state_ == TableState::Edit || state_ == TableState::Insert)
        return true;
    if (!readFields_.isEmpty())
        return fail(QStringLiteral("Tabela %1 jest czytana w części pól: nie można zmienić rekordu").arg(sqlName_));
    const Row *row = current();
    if (!row)
        return fail(QStringLiteral("Tabela %1 jest pusta").arg(sqlName_));
    editValues_ = row->values;
    originalValues_ = row->values;
    editRowid_ = row->rowid;
    state_ = TableState::Edit;
    calcRowid_ = -1;
    return true;
}

// For text, an empty field and "" count as the same; for other types, empty and 0 differ. A new
// record is never reported as modified.
bool Table::isModified() const
{
    if (state_ != TableState::Edit)
        return false;
    for (int i = 0; i < storedFields_.size(); ++i) {
        const QVariant &now = editValues_[i];
        const QVariant &read = originalValues_[i];
        const bool same = storedFields_[i].isText() ? now.toString() == read.toString()
                          : now.isNull() || read.isNull() ? now.isNull() == read.isNull()
                                                           : now == read;
        if (!same)
            return true;
    }
    return false;
}

// Takes back the changes but stays in edit; cancel is what leaves it.
void Table::revertEdits()
{
    if (state_ != TableState::Edit)
        return;
    editValues_ = originalValues_;
    calcRowid_ = -1;
}

bool Table::checkBeforePost()
{
    for (int i = 0; i < storedFields_.size(); ++i) {
        const FieldDef &f = storedFields_[i];
        const QVariant &v = editValues_[i];
        // Measures characters of the text, not bytes. A size of 0 sets no limit.
        if (f.type == FieldType::Alpha && f.size > 0 && v.toString().size() > f.size)
            return fail(QStringLiteral("Pole %1: tekst dłuższy niż %2 znaków.").arg(f.name).arg(f.size));
        // An empty counter field is allowed, because post numbers it for a new record.
        if (f.required && v.isNull() && f.type != FieldType::AutoIncrement)
            return fail(QStringLiteral("Pole %1 musi być wypełnione.").arg(f.name));
        if (f.type == FieldType::Money && !v.isNull() && !Money::fromUnits(v.toLongLong()).isInRange())
            return fail(QStringLiteral("Pole %1: kwota poza zakresem (najwyżej %2 zł).").arg(f.name, Money::rangeText()));
    }
    return true;
}

// Gives true when there is nothing to write, so the moves can call it freely. On failure the state
// stays Edit or Insert with the values kept, and the user can correct and try again.
bool Table::post()
{
    if (state_ == TableState::Browse || state_ == TableState::Inactive)
        return true;
    lastError_.clear();
    if (!readFields_.isEmpty())
        return fail(QStringLiteral("Tabela %1 jest czytana w części pól: nie można zapisać rekordu").arg(sqlName_));
    if (refusesWrites())
        return false;
    stayConnected();
    // Runs before the checks, so the values it fills in are checked too.
    if (beforePostHandler_)
        beforePostHandler_(*this);
    if (!checkBeforePost())
        return false;
    QSqlDatabase db = connection_->database();
    QString err;
    if (state_ == TableState::Insert) {
        // The number is drawn and the record written in one transaction, so they succeed or fail
        // together.
        if (!connection_->begin())
            return fail(describeSqlError(connection_->lastSqlError()));
        QSqlQuery q(db);
        for (int i = 0; i < storedFields_.size(); ++i) {
            // A number given by the caller is kept; only an empty one is drawn.
            if (storedFields_[i].type != FieldType::AutoIncrement || !editValues_[i].isNull())
                continue;
            // With 41 as the highest number the new record gets 42, and in an empty table it gets
            // 1. The number of a deleted last record is therefore given again.
            q.exec(QStringLiteral("SELECT ifnull(max(%1),0)+1 FROM %2")
                       .arg(quoted(storedFields_[i].name), quoted(sqlName_)));
            editValues_[i] = q.next() ? q.value(0) : QVariant(qint64(1));
            q.finish();
        }
        QStringList cols;
        for (const FieldDef &f : storedFields_)
            cols << quoted(f.name);
        const QString returning = connection_->backend().returningRowId();
        q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(quoted(sqlName_), cols.join(QLatin1Char(',')), placeholders(cols.size()))
                  + returning);
        for (const QVariant &v : editValues_)
            q.addBindValue(v);
        if (!q.exec()) {
            const QString message = describeSqlError(q.lastError());
            connection_->rollback();
            // The next attempt must draw its numbers anew, as another program may have taken them
            // by then.
            for (int i = 0; i < storedFields_.size(); ++i)
                if (storedFields_[i].type == FieldType::AutoIncrement)
                    editValues_[i] = QVariant();
            return fail(message);
        }
        // A backend with a returning clause answers the INSERT with a row holding the row id;
        // otherwise the driver is asked for it.
        const qint64 rowid = returning.isEmpty() ? q.lastInsertId().toLongLong()
                                                 : (q.next() ? q.value(0).toLongLong() : 0);
        q.finish();
        lastInsertedRowid_ = rowid;
        if (!connection_->commit())
            return fail(describeSqlError(connection_->lastSqlError()));
        state_ = TableState::Browse;
        // Read back, so that the current record shows what the database stored, whatever its
        // triggers changed. It becomes current even when range or filters would not show it.
        if (auto row = fetchByRowid(rowid))
            positionOn(*row);
        return true;
    }

    // Edit: the record is written only if nobody changed it since it was read.
    QStringList sets;
    QStringList same;
    QVariantList binds;
    for (int i = 0; i < storedFields_.size(); ++i)
        sets << quoted(storedFields_[i].name) + QStringLiteral(" = ?");
    for (const QVariant &v : editValues_)
        binds << v;
    // The order follows the question marks of the UPDATE: new values, row id, original values.
    binds << editRowid_;
    for (int i = 0; i < storedFields_.size(); ++i) {
        // The backend's operator lets two empty fields count as equal; with = a record with an
        // empty field would never match.
        same << quoted(storedFields_[i].name) + connection_->backend().sameValueOperator() + QStringLiteral("?");
        binds << originalValues_[i];
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %4 = ? AND %3")
                  .arg(quoted(sqlName_), sets.join(QLatin1Char(',')), same.join(QStringLiteral(" AND ")), rowId()));
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (!q.exec())
        return fail(describeSqlError(q.lastError()));
    // No row matched the row id together with the original values. Looking for the row id alone
    // tells a changed record from a deleted one. The edit stays open in both cases.
    if (q.numRowsAffected() == 0) {
        q.finish();
        const bool exists = fetchByRowid(editRowid_).has_value();
        return fail(exists ? QStringLiteral("Rekord został zmieniony przez inny program od chwili "
                                            "odczytu. Zmiana nie została zapisana.")
                           : QStringLiteral("Rekord został usunięty przez inny program. Zmiana "
                                            "nie została zapisana."));
    }
    q.finish();
    state_ = TableState::Browse;
    if (auto row = fetchByRowid(editRowid_)) {
        // An unchanged key means an unchanged place, so the neighbours in buffer_ still fit. A
        // changed key moves the record elsewhere, and buffer_ is started anew around it.
        if (!buffer_.empty() && pos_ >= 0 && buffer_[pos_].rowid == row->rowid
            && keyOf(buffer_[pos_]) == keyOf(*row)) {
            buffer_[pos_] = *row; // same place in the order: keep the neighbours
            afterScroll();
        } else {
            positionOn(*row);
        }
    }
    return true;
}

// Leaves an edit on the same record. After an insert it returns to the record that was current
// before, or to the first one when that is gone or there was none.
void Table::cancel()
{
    if (state_ == TableState::Edit) {
        state_ = TableState::Browse;
        editValues_.clear();
        afterScroll();
    } else if (state_ == TableState::Insert) {
        state_ = TableState::Browse;
        editValues_.clear();
        if (positionBeforeInsert_) {
            auto row = fetchByRowid(positionBeforeInsert_->rowid);
            if (row)
                positionOn(*row);
            else
                first();
        } else {
            first();
        }
    }
}

// During an insert there is nothing to delete, so the new record is just dropped. After a deletion
// the next record becomes current, or the previous one with eof_ set, or the table is empty.
bool Table::remove()
{
    if (!isOpen())
        return false;
    if (state_ == TableState::Insert) {
        cancel();
        return true;
    }
    if (state_ == TableState::Edit)
        cancel();
    const Row *row = current();
    if (!row)
        return fail(QStringLiteral("Tabela %1 jest pusta").arg(sqlName_));
    // Copied, as buffer_ is replaced below while the key of the deleted record is still needed.
    const Row gone = *row;
    if (refusesWrites())
        return false;
    QSqlQuery q(connection_->database());
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quoted(sqlName_), rowId()));
    q.addBindValue(gone.rowid);
    if (!q.exec())
        return fail(describeSqlError(q.lastError()));
    q.finish();
    const QVariantList goneKey = keyOf(gone);
    // The key only marks a place in the order, so it works although its record no longer exists.
    auto after = fetch(Direction::Forward, &goneKey, kBatch);
    if (!after.empty()) {
        buffer_.assign(std::make_move_iterator(after.begin()), std::make_move_iterator(after.end()));
        pos_ = 0;
        eof_ = bof_ = false;
        afterScroll();
        return true;
    }
    auto before = fetch(Direction::Backward, &goneKey, 1);
    if (!before.empty()) {
        positionOn(before.front());
        eof_ = true;
        return true;
    }
    setEmpty();
    return true;
}

// Where the backend has a statement for it, the whole connection refuses writes. Otherwise the
// connection remembers the table's name, and refusesWrites asks for it before each change.
bool Table::keepReadOnly()
{
    if (!connection_)
        return false;
    const QString statement = connection_->backend().queryOnly();
    if (statement.isEmpty()) {
        connection_->keepReadOnly(sqlName_);
        return true;
    }
    QSqlQuery q(connection_->database());
    if (!q.exec(statement))
        return fail(describeSqlError(q.lastError()));
    return true;
}

void Table::flush()
{
    // Every post is its own committed transaction with synchronous=FULL: already on disk.
}

// For changes that have to succeed together; end it with commitTransaction or rollbackTransaction.
bool Table::beginTransaction()
{
    if (!connection_)
        return false;
    if (!connection_->begin())
        return fail(describeSqlError(connection_->lastSqlError()));
    return true;
}

bool Table::commitTransaction()
{
    if (!connection_)
        return false;
    if (!connection_->commit())
        return fail(describeSqlError(connection_->lastSqlError()));
    return true;
}

void Table::rollbackTransaction()
{
    // Only the database goes back. Records already in buffer_ are not read again here, so they may
    // show what was undone.
    if (connection_)
        connection_->rollback();
}

// --- questions and changes over a condition ---------------------------------------------------

QString Table::valueColumn(int fieldIndex) const
{
    // A field of the primary index has its value column, which the index holds; any other is
    // compared through the same expression.
    const FieldDef &f = storedFields_[fieldIndex];
    for (const IndexDef &ix : indexes_)
        if (ix.isPrimary())
            for (const QString &name : ix.fields)
                if (name.compare(f.name, Qt::CaseInsensitive) == 0)
                    return quoted(orderColumn(f, false).name);
    return orderColumn(f, false).expression;
}

// Joins the terms with AND and adds their values to binds in the same order. No terms give an
// empty text, which means every record. An unknown field gives nothing, with the reason in
// lastError_, so a misspelt name cannot widen a change to more records.
std::optional<QString> Table::conditionSql(const Condition &where, QVariantList &binds) const
{
    QStringList parts;
    for (const Condition::Term &t : where.terms()) {
        // The two record terms have no field, so they are dealt with before the field is looked
        // up.
        if (t.op == Condition::Op::NotRecord) {
            parts << rowId() + QStringLiteral(" <> ?");
            binds << t.records.value(0);
            continue;
        }
        // The row ids are whole numbers and can stand in the text, so binds gets nothing. An empty
        // list matches no record, since IN needs something to match.
        if (t.op == Condition::Op::Records) {
            QStringList ids;
            for (qint64 id : t.records)
                ids << QString::number(id);
            parts << (ids.isEmpty() ? QStringLiteral("1 = 0")
                                    : rowId() + QStringLiteral(" IN (") + ids.join(QLatin1Char(',')) + QLatin1Char(')'));
            continue;
        }
        const int fi = layout_.indexOf(t.field);
        if (fi < 0 || fi >= storedFields_.size()) {
            const_cast<Table *>(this)->lastError_ = QStringLiteral("Brak pola %1 w tabeli %2").arg(t.field, sqlName_);
            return std::nullopt;
        }
        const QString column = valueColumn(fi);
        auto compare = [&](const char *op) {
            parts << column + QLatin1Char(' ') + QLatin1String(op) + QStringLiteral(" ?");
            // Not folded, as valueColumn takes the unfolded form. An empty value is compared as ""
            // or 0, so Equal with an empty value also finds fields that are NULL.
            binds << keyValue(fi, t.values.value(0), false);
        };
        switch (t.op) {
        case Condition::Op::Equal: compare("="); break;
        case Condition::Op::NotEqual: compare("<>"); break;
        case Condition::Op::Less: compare("<"); break;
        case Condition::Op::AtMost: compare("<="); break;
        case Condition::Op::Greater: compare(">"); break;
        case Condition::Op::AtLeast: compare(">="); break;
        // In the value columns an empty field is '' or 0, so this leaves out NULL, empty text and
        // zero alike.
        case Condition::Op::NotEmpty:
            parts << column + (storedFields_[fi].isText() ? QStringLiteral(" <> ''") : QStringLiteral(" <> 0"));
            break;
        // Asks the field itself, because its value column turns NULL into '' or 0.
        case Condition::Op::IsNull:
            parts << quoted(storedFields_[fi].name) + QStringLiteral(" IS NULL");
            break;
        case Condition::Op::OneOf:
            if (t.values.isEmpty()) {
                parts << QStringLiteral("1 = 0");
            } else {
                parts << column + QStringLiteral(" IN (") + placeholders(t.values.size()) + QLatin1Char(')');
                for (const QVariant &v : t.values)
                    binds << keyValue(fi, v, false);
            }
            break;
        // The value here is the name of a second field, and the two fields of the same record are
        // compared.
        case Condition::Op::Differ: {
            const int other = layout_.indexOf(t.values.value(0).toString());
            if (other < 0 || other >= storedFields_.size()) {
                const_cast<Table *>(this)->lastError_ =
                    QStringLiteral("Brak pola %1 w tabeli %2").arg(t.values.value(0).toString(), sqlName_);
                return std::nullopt;
            }
            parts << column + QStringLiteral(" <> ") + valueColumn(other);
            break;
        }
        // Handled before the switch; listed so that it names each operation.
        case Condition::Op::NotRecord:
        case Condition::Op::Records:
            break;
        }
    }
    return parts.join(QStringLiteral(" AND "));
}

std::optional<QString> Table::orderSql(const QStringList &orderBy, Order order) const
{
    QStringList terms;
    const QString direction = order == Order::Descending ? QStringLiteral(" DESC") : QString();
    for (const QString &field : orderBy) {
        const int fi = layout_.indexOf(field);
        if (fi < 0 || fi >= storedFields_.size()) {
            const_cast<Table *>(this)->lastError_ = QStringLiteral("Brak pola %1 w tabeli %2").arg(field, sqlName_);
            return std::nullopt;
        }
        terms << valueColumn(fi) + direction;
    }
    // The row id decides between records with equal values, so the first record of an order is the
    // same each time. It follows the direction as well.
    terms << rowId() + direction;
    return terms.join(QLatin1Char(','));
}

// The reader belongs to the kept statements: the caller must finish it and may not hold on to it.
// Null means failure, with the reason in lastError_.
RowReader *Table::run(const QString &sql, const QVariantList &binds) const
{
    if (!connection_)
        return nullptr;
    RowReader &q = statement(sql);
    for (int i = 0; i < binds.size(); ++i)
        q.bind(i, binds[i]);
    if (!q.exec()) {
        const_cast<Table *>(this)->lastError_ = describeError(q);
        q.finish();
        return nullptr;
    }
    return &q;
}

namespace {

QString whereClause(const QString &condition)
{
    return condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
}

} // namespace

// Nothing means that the question failed, which callers must tell apart from false.
std::optional<bool> Table::exists(const Condition &where) const
{
    QVariantList binds;
    const auto condition = conditionSql(where, binds);
    if (!condition)
        return std::nullopt;
    RowReader *q = run(QStringLiteral("SELECT 1 FROM %1%2 LIMIT 1").arg(quoted(sqlName_), whereClause(*condition)), binds);
    if (!q)
        return std::nullopt;
    const bool found = q->next();
    q->finish();
    return found;
}

std::optional<qint64> Table::count(const Condition &where) const
{
    // With no fields the query holds count(*) alone.
    auto t = totals({}, where);
    if (!t)
        return std::nullopt;
    return t->count;
}

std::optional<QVariant> Table::highest(const QString &field, const Condition &where) const
{
    // Ordered by the value column and read once: with the condition on the fields before it in
    // an index, one seek.
    const int fi = layout_.indexOf(field);
    if (fi < 0 || fi >= storedFields_.size()) {
        const_cast<Table *>(this)->lastError_ = QStringLiteral("Brak pola %1 w tabeli %2").arg(field, sqlName_);
        return std::nullopt;
    }
    QVariantList binds;
    const auto condition = conditionSql(where, binds);
    if (!condition)
        return std::nullopt;
    const QString column = valueColumn(fi);
    // Empty fields take part as '' or 0. When no record matches the result is an empty value;
    // nothing at all is returned only on failure.
    RowReader *q = run(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %1 DESC LIMIT 1")
                           .arg(column, quoted(sqlName_), whereClause(*condition)),
                       binds);
    if (!q)
        return std::nullopt;
    const QVariant value = q->next() ? q->value(0) : QVariant();
    q->finish();
    return value;
}

// Asks for the number of records and the sums in one query, with the sums in the order of fields.
// Sums are in the storage form of the field and are 0 when no record matches or the fields are
// empty.
std::optional<Table::Totals> Table::totals(const QStringList &fields, const Condition &where) const
{
    QVariantList binds;
    const auto condition = conditionSql(where, binds);
    if (!condition)
        return std::nullopt;
    QStringList columns{QStringLiteral("count(*)")};
    for (const QString &field : fields) {
        const int fi = layout_.indexOf(field);
        if (fi < 0 || fi >= storedFields_.size()) {
            const_cast<Table *>(this)->lastError_ = QStringLiteral("Brak pola %1 w tabeli %2").arg(field, sqlName_);
            return std::nullopt;
        }
        columns << QStringLiteral("ifnull(sum(%1),0)").arg(quoted(storedFields_[fi].name));
    }
    RowReader *q = run(QStringLiteral("SELECT %1 FROM %2%3")
                           .arg(columns.join(QLatin1Char(',')), quoted(sqlName_), whereClause(*condition)),
                       binds);
    if (!q)
        return std::nullopt;
    Totals t;
    if (q->next()) {
        t.count = q->value(0).toLongLong();
        for (int i = 0; i < fields.size(); ++i)
            t.sums << q->value(1 + i);
    }
    q->finish();
    return t;
}

std::optional<QVariant> Table::sum(const QString &field, const Condition &where) const
{
    auto t = totals({field}, where);
    if (!t)
        return std::nullopt;
    return t->sums.value(0);
}

std::optional<QList<QVariantList>> Table::readValues(const QStringList &fields, const Condition &where,
                                                     const QStringList &orderBy, Order order) const
{
    // The limit -1 means all matching records.
    return readMatching(fields, where, orderBy, order, -1);
}

// An empty list means that no record matched; nothing means failure. firstValue gives an empty
// value in the first case.
std::optional<QVariantList> Table::firstValues(const QStringList &fields, const Condition &where,
                                               const QStringList &orderBy, Order order) const
{
    auto rows = readMatching(fields, where, orderBy, order, 1);
    if (!rows)
        return std::nullopt;
    return rows->isEmpty() ? QVariantList() : rows->first();
}

std::optional<QVariant> Table::firstValue(const QString &field, const Condition &where,
                                          const QStringList &orderBy, Order order) const
{
    auto values = firstValues({field}, where, orderBy, order);
    if (!values)
        return std::nullopt;
    return values->value(0);
}

// Gives the fields as stored, so a NULL stays empty here, unlike in highest. Condition and order
// are both translated before anything runs.
std::optional<QList<QVariantList>> Table::readMatching(const QStringList &fields, const Condition &where,
                                                       const QStringList &orderBy, Order order,
                                                       int limit) const
{
    QVariantList binds;
    const auto condition = conditionSql(where, binds);
    const auto orderTerms = orderSql(orderBy, order);
    if (!condition || !orderTerms)
        return std::nullopt;
    QStringList columns;
    for (const QString &field : fields) {
        const int fi = layout_.indexOf(field);
        if (fi < 0 || fi >= storedFields_.size()) {
            const_cast<Table *>(this)->lastError_ = QStringLiteral("Brak pola %1 w tabeli %2").arg(field, sqlName_);
            return std::nullopt;
        }
        columns << quoted(storedFields_[fi].name);
    }
    QString sql = QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
                      .arg(columns.join(QLatin1Char(',')), quoted(sqlName_), whereClause(*condition), *orderTerms);
    if (limit >= 0)
        sql += QStringLiteral(" LIMIT %1").arg(limit);
    RowReader *q = run(sql, binds);
    if (!q)
        return std::nullopt;
    QList<QVariantList> rows;
    while (q->next()) {
        QVariantList row;
        row.reserve(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            row << q->value(i);
        rows << row;
    }
    q->finish();
    return rows;
}

// Groups by the value columns, so NULL counts as equal to '' or 0 when duplicates are sought. The
// values of the first group with more than one record come back; an empty list means that there is
// none.
std::optional<QVariantList> Table::firstDuplicate(const QStringList &fields, const Condition &where) const
{
    QVariantList binds;
    const auto condition = conditionSql(where, binds);
    if (!condition)
        return std::nullopt;
    QStringList columns;
    for (const QString &field : fields) {
        const int fi = layout_.indexOf(field);
        if (fi < 0 || fi >= storedFields_.size()) {
            const_cast<Table *>(this)->lastError_ = QStringLiteral("Brak pola %1 w tabeli %2").arg(field, sqlName_);
            return std::nullopt;
        }
        columns << valueColumn(fi);
    }
    const QString list = columns.join(QLatin1Char(','));
    RowReader *q = run(QStringLiteral("SELECT %1 FROM %2%3 GROUP BY %1 HAVING count(*) > 1 LIMIT 1")
                           .arg(list, quoted(sqlName_), whereClause(*condition)),
                       binds);
    if (!q)
        return std::nullopt;
    QVariantList values;
    if (q->next())
        for (int i = 0; i < fields.size(); ++i)
            values << q->value(i);
    q->finish();
    return values;
}

// An empty condition deletes every record. The cursor is not told, so call refresh afterwards.
// Returns the number of records deleted.
std::optional<qint64> Table::removeWhere(const Condition &where)
{
    if (refusesWrites())
        return std::nullopt;
    QVariantList binds;
    const auto condition = conditionSql(where, binds);
    if (!condition)
        return std::nullopt;
    RowReader *q = run(QStringLiteral("DELETE FROM %1%2").arg(quoted(sqlName_), whereClause(*condition)), binds);
    if (!q)
        return std::nullopt;
    const qint64 n = q->rowsChanged();
    q->finish();
    return n;
}

// Writes straight to the table: change rules, the handler before post and checkBeforePost do not
// run, and buffer_ keeps the old values until refresh.
std::optional<qint64> Table::updateWhere(const Condition &where, const QStringList &fields,
                                         const QVariantList &values)
{
    if (refusesWrites())
        return std::nullopt;
    QStringList sets;
    QVariantList binds;
    for (int i = 0; i < fields.size(); ++i) {
        const int fi = layout_.indexOf(fields[i]);
        if (fi < 0 || fi >= storedFields_.size()) {
            fail(QStringLiteral("Brak pola %1 w tabeli %2").arg(fields[i], sqlName_));
            return std::nullopt;
        }
        sets << quoted(storedFields_[fi].name) + QStringLiteral(" = ?");
        // The new values go into binds before those of the condition, as SET comes before WHERE in
        // the text.
        binds << toStorage(storedFields_[fi].type, values.value(i));
    }
    // With nothing to set no statement is run, and the answer is no records.
    if (sets.isEmpty())
        return qint64(0);
    const auto condition = conditionSql(where, binds);
    if (!condition)
        return std::nullopt;
    RowReader *q = run(QStringLiteral("UPDATE %1 SET %2%3")
                           .arg(quoted(sqlName_), sets.join(QLatin1Char(',')), whereClause(*condition)),
                       binds);
    if (!q)
        return std::nullopt;
    const qint64 n = q->rowsChanged();
    q->finish();
    return n;
}

// Runs a query outside the kept statements and gives the first column of its first row. No row
// gives an empty value; a failure gives nothing and leaves lastError_ alone.
std::optional<QVariant> Table::scalar(const QString &sql, const QVariantList &binds) const
{
    if (!connection_)
        return std::nullopt;
    QSqlQuery q(connection_->database());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return std::nullopt;
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec())
        return std::nullopt;
    std::optional<QVariant> result;
    if (q.next())
        result = q.value(0);
    else
        result = QVariant();
    q.finish();
    return result;
}

// Returns false so that a method can record the reason and leave in one statement.
bool Table::fail(const QString &message)
{
    lastError_ = message;
    return false;
}

// Called before statements are used. A lost connection is opened again, and a changed generation
// means that the kept statements were prepared on an earlier one, so they are dropped and prepared
// anew when next asked for.
void Table::stayConnected() const
{
    if (!connection_)
        return;
    if (connection_->isLost())
        connection_->reopen();
    if (connection_->generation() != generation_) {
        statements_.clear();
        generation_ = connection_->generation();
    }
}

// Passes the code on to the connection and then lets the backend word the message. The user sees
// the display name when the table has one. describeError does the same for a RowReader.
QString Table::describeSqlError(const QSqlError &error) const
{
    if (connection_)
        connection_->noteFailure(error.nativeErrorCode());
    const QString name = displayName_.isEmpty() ? sqlName_ : displayName_;
    return connection_ ? connection_->backend().describeError(error.nativeErrorCode(),
                                                              error.databaseText().isEmpty() ? error.text() : error.databaseText(), name)
                       : error.text();
}

QString Table::describeError(const RowReader &reader) const
{
    connection_->noteFailure(reader.errorState());
    const QString name = displayName_.isEmpty() ? sqlName_ : displayName_;
    return connection_->backend().describeError(reader.errorState(), reader.errorText(), name);
}

const Backend &Table::backend() const { return connection_ ? connection_->backend() : Backend::sqlite(); }

bool Table::refusesWrites()
{
    // fail records the message and returns false, so its negation gives the true that stops the
    // caller.
    if (connection_ && connection_->isKeptReadOnly(sqlName_))
        return !fail(QStringLiteral("Tabela %1 jest tylko do odczytu.").arg(displayName_.isEmpty() ? sqlName_ : displayName_));
    return false;
}

QString Table::tableNameOf(const QString &filePath)
{
    // Cuts only the last extension: A.B.DB gives A.B.
    return QFileInfo(filePath).completeBaseName();
}

QString Table::rowId() const { return connection_ ? connection_->backend().rowId() : QStringLiteral("rowid"); }

} // namespace qx
