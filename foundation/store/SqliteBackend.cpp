// The table files as SQLite databases: one file per table, its indexes over generated value
// columns, the description kept beside the table in the file itself. Rows are read through
// SQLite's own C interface on the connection the Qt driver opened: the driver's per-field cost
// is the larger part of a scan otherwise.
#include "foundation/store/Backend.h"

#include "foundation/store/IndexColumns.h"
#include "foundation/store/PolishCollation.h"
#include "foundation/store/Table.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace qx {

namespace {

// The leading _qx matters: readDefinition skips names that begin so when it looks for the one
// table of the file. The table holds one row for each index, with its field names joined by
// semicolons, and is read back in row id order.
const QString kIndexTable = QStringLiteral("_qx_indexes");


// Goes by the storage class of the value in this row, not by the declared type of the column, so
// one column can give a number in one record and a text in the next.
inline QVariant columnValue(sqlite3_stmt *stmt, int column)
{
    // The type has to be asked before the value is fetched: once SQLite has converted a value, the
    // type it reports is undefined.
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT: {
        // The text first, then its length: asking the length first may convert it twice.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt, column)));
    }
    // SQLite answers a blob of no bytes with a null pointer, which QByteArray turns into a null
    // array.
    case SQLITE_BLOB: {
        const auto *blob = static_cast<const char *>(sqlite3_column_blob(stmt, column));
        return QVariant(QByteArray(blob, sqlite3_column_bytes(stmt, column)));
    }
    default:
        // As the driver gives an empty field: a null text.
        return QVariant(QMetaType::fromType<QString>());
    }
}

// Puts a column into a value the record had before (a reused record): a number into a number,
// ASCII text into the text's own storage when nobody else holds it, so reading a record into a
// reused one allocates nothing. Anything else becomes a new value as columnValue gives it.
inline void readColumnInto(sqlite3_stmt *stmt, int column, QVariant &out)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        out.setValue(qint64(sqlite3_column_int64(stmt, column)));
        return;
    case SQLITE_FLOAT:
        out.setValue(sqlite3_column_double(stmt, column));
        return;
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const uchar *>(sqlite3_column_text(stmt, column));
        const int size = sqlite3_column_bytes(stmt, column);
        // The byte count serves as the character count here, which holds for ASCII alone. Resizing
        // detaches the string when its characters are shared, so a copy of the earlier value held
        // elsewhere keeps its text.
        if (size > 0 && out.typeId() == QMetaType::QString && out.isDetached()) {
            QString &s = *static_cast<QString *>(out.data());
            s.resize(size);
            QChar *chars = s.data();
            int i = 0;
            // Stops at the first byte of a longer UTF-8 sequence. The bytes C5 81 41 (size 3) stop
            // at i = 0, and the whole text is then decoded below into its two characters,
            // replacing the half-filled string.
            while (i < size && text[i] < 0x80) {
                chars[i] = QChar(text[i]);
                ++i;
            }
            if (i == size)
                return;
        }
        out = QVariant(QString::fromUtf8(reinterpret_cast<const char *>(text), size));
        return;
    }
    case SQLITE_BLOB:
        out = columnValue(stmt, column);
        return;
    default:
        // A value that is already a null text stays untouched, so a field that is empty in record
        // after record costs nothing.
        if (out.typeId() != QMetaType::QString || !out.isNull())
            out = QVariant(QMetaType::fromType<QString>());
        return;
    }
}

// One prepared statement and its cursor. The order of calls is prepare, bind, exec, next until it
// gives false, then finish, after which it can be bound and run again. The connection is borrowed
// and the statement owned, so a reader has to go before the connection closes; Table::close clears
// its statements first for that reason.
class SqliteReader final : public RowReader {
public:
    explicit SqliteReader(sqlite3 *db) : db_(db) {}
    ~SqliteReader() override
    {
        if (stmt_)
            sqlite3_finalize(stmt_);
    }

    // A failed prepare leaves stmt_ null: bind then does nothing and exec returns false, with the
    // code and text of this failure still there to be read.
    bool prepare(const QString &sql) override
    {
        if (stmt_) {
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
        }
        if (!db_)
            return fail(SQLITE_MISUSE, QStringLiteral("brak połączenia z bazą"));
        const QByteArray text = sql.toUtf8();
        const int rc = sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt_, nullptr);
        return rc == SQLITE_OK ? true : fail(rc, QString::fromUtf8(sqlite3_errmsg(db_)));
    }

    // SQLite refuses new values for a statement that has been stepped and not reset, so finish
    // must come between the last row read and the next bind.
    void bind(int index, const QVariant &value) override
    {
        if (!stmt_)
            return;
        // Callers count parameters from 0, SQLite counts them from 1.
        const int i = index + 1;
        if (value.isNull()) {
            sqlite3_bind_null(stmt_, i);
            return;
        }
        switch (value.typeId()) {
        case QMetaType::QString: {
            const QByteArray text = value.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes at once; the local array is gone before
            // exec runs.
            sqlite3_bind_text(stmt_, i, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        // Booleans go in as 0 or 1 along with the whole numbers.
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Bool:
            sqlite3_bind_int64(stmt_, i, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            sqlite3_bind_double(stmt_, i, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            sqlite3_bind_blob(stmt_, i, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        // Other types are stored by the text QVariant makes of them; a type with no text form
        // gives an empty text.
        default: {
            const QByteArray text = value.toString().toUtf8();
            sqlite3_bind_text(stmt_, i, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        }
    }

    // Runs the statement up to its first row and keeps that row for next. A statement that returns
    // no rows, such as a DELETE, has done its whole work when this returns.
    bool exec() override
    {
        if (!stmt_)
            return false;
        sqlite3_reset(stmt_);
        // The first step runs the statement, so a busy or broken file fails here as it does
        // with the driver.
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
            firstPending_ = true;
            hasRow_ = rc == SQLITE_ROW;
            // Copied at once, because the next writing statement on the connection replaces the
            // count. SQLite does not reset it for a SELECT, so rowsChanged means something only
            // after a write.
            changes_ = sqlite3_changes(db_);
            code_ = SQLITE_OK;
            return true;
        }
        sqlite3_reset(stmt_);
        return fail(sqlite3_extended_errcode(db_), QString::fromUtf8(sqlite3_errmsg(db_)));
    }

    // The first call hands out the row exec already stepped to; later calls step on. An error half
    // way also gives false, like the end of the rows, and is told apart only by errorCode.
    bool next() override
    {
        if (!stmt_)
            return false;
        if (firstPending_) {
            firstPending_ = false;
            return hasRow_;
        }
        // Stepping a finished statement would start it again from its first row, so the end is
        // remembered in hasRow_.
        if (!hasRow_)
            return false;
        const int rc = sqlite3_step(stmt_);
        hasRow_ = rc == SQLITE_ROW;
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            fail(sqlite3_extended_errcode(db_), QString::fromUtf8(sqlite3_errmsg(db_)));
        return hasRow_;
    }

    QVariant value(int column) const override { return columnValue(stmt_, column); }

    void values(int first, int count, QVariant *out) const override
    {
        for (int i = 0; i < count; ++i)
            readColumnInto(stmt_, first + i, out[i]);
    }

    // The reset ends the read the statement holds open on the file. The bound values survive it,
    // and the statement stays prepared for another exec.
    void finish() override
    {
        if (stmt_)
            sqlite3_reset(stmt_);
        firstPending_ = hasRow_ = false;
    }

    qint64 rowsChanged() const override { return changes_; }
    int errorCode() const override { return code_; }
    QString errorText() const override { return error_; }

private:
    // Returns false so that callers can return it directly. A later successful exec clears the
    // code but leaves the text, so errorText counts only while errorCode is not SQLITE_OK.
    bool fail(int code, const QString &text)
    {
        code_ = code;
        error_ = text;
        return false;
    }

    // Borrowed from the Qt driver, never closed here; null when handleOf found no SQLite handle.
    sqlite3 *db_;
    sqlite3_stmt *stmt_ = nullptr;
    bool firstPending_ = false;
    bool hasRow_ = false;
    qint64 changes_ = 0;
    int code_ = SQLITE_OK;
    QString error_;
};

// The driver wraps its handle in a QVariant. The type name is checked before the cast, so the
// handle of another driver gives null, and prepare then fails with a message instead of using a
// wrong pointer.
sqlite3 *handleOf(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// Has no fields of its own, so one constant object serves every table. Most methods only give SQL
// text or lists of statements, which the caller runs in the order given.
class SqliteBackend final : public Backend {
public:
    QString driverName() const override { return QStringLiteral("QSQLITE"); }

    QString connectOptions(int busyTimeoutMs) const override
    {
        return QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs);
    }

    // The timeout comes first so that the statements after it wait for a busy file. With WAL
    // readers and a writer do not block each other; with synchronous=FULL each commit is synced to
    // disk, which Table::flush relies on.
    QStringList connectionSetup(int busyTimeoutMs) const override
    {
        // A file that is not an SQLite database fails at the first statement that reads it.
        return {QStringLiteral("PRAGMA busy_timeout=%1").arg(busyTimeoutMs), QStringLiteral("PRAGMA journal_mode=WAL"),
                QStringLiteral("PRAGMA synchronous=FULL"), QStringLiteral("SELECT count(*) FROM sqlite_master")};
    }

    // The locking mode has to be set before the transaction starts, as the lock it takes is the
    // one that is kept.
    QStringList exclusiveSetup(const QString &) const override
    {
        // Taking a write lock once makes the exclusive locking mode keep it until close.
        return {QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"), QStringLiteral("BEGIN EXCLUSIVE"),
                QStringLiteral("COMMIT")};
    }

    // Takes the write lock at the start. A plain BEGIN would take it at the first write, where a
    // transaction that has already read can be refused although it waits.
    QStringList beginWrite() const override { return {QStringLiteral("BEGIN IMMEDIATE")}; }

    // The order is the table, the index list, each index with its row in that list, the supporting
    // indexes and last the triggers. An empty list means failure, with the reason in error; the
    // callers in Table treat it so.
    QStringList createStatements(const TableDef &def, QString *error) const override
    {
        QStringList columns;
        for (const FieldDef &f : def.fields)
            columns << quoted(f.name) + QLatin1Char(' ') + sqlColumnType(f)
                    + (f.required ? QStringLiteral(" NOT NULL") : QString());
        for (const GeneratedColumn &g : generatedColumns(def))
            columns << QStringLiteral("%1 %2 GENERATED ALWAYS AS (%3) VIRTUAL").arg(quoted(g.name), g.sqlType, g.expression);
        QStringList list;
        list << QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(def.name), columns.join(QStringLiteral(", ")));
        list << QStringLiteral("CREATE TABLE %1 (name TEXT, fields TEXT)").arg(kIndexTable);
        for (const IndexDef &ix : def.indexes) {
            const QString sql = createIndexSql(def, ix, error);
            if (sql.isEmpty())
                return {};
            // An index over the fields A and B is noted as "A;B", the form readDefinition splits
            // again.
            list << sql
                 << QStringLiteral("INSERT INTO %1 VALUES (%2, %3)")
                        .arg(kIndexTable, quotedLiteral(ix.name), quotedLiteral(ix.fields.join(QLatin1Char(';'))));
        }
        list += supportIndexSql(def);
        // Triggers are kept with %T where the table's name belongs, so one description can create
        // a table under another name; readDefinition puts the %T back.
        for (const QString &trigger : def.triggers)
            list << QString(trigger).replace(QStringLiteral("%T"), quoted(def.name));
        return list;
    }

    // The file's name plays no part: the table is whatever remains once the program's and SQLite's
    // own tables are left out. In LIKE an underscore stands for any character, hence the ESCAPE.
    bool readDefinition(const QSqlDatabase &db, const QString &, TableDef &def, QString *error) const override
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT "
                                   "LIKE '\\_qx%' ESCAPE '\\' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"))) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        // No table or more than one means that the file is not one of the program's, and it is
        // refused rather than guessed at.
        if (names.size() != 1) {
            if (error)
                *error = QStringLiteral("Plik nie zawiera tabeli programu");
            return false;
        }
        def = TableDef(names.first());
        if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(def.name)))) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        while (q.next()) {
            // Columns 1, 2 and 3 of the answer are the name, the declared type and the NOT NULL
            // mark. One unknown type refuses the whole table.
            auto field = fieldFromSqlColumn(q.value(1).toString(), q.value(2).toString(), q.value(3).toInt() != 0);
            if (!field) {
                if (error)
                    *error = QStringLiteral("Nieznany typ pola %1").arg(q.value(1).toString());
                return false;
            }
            def.fields.append(*field);
        }
        // Row id order gives the triggers in the order they were created.
        q.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='trigger' AND tbl_name=? ORDER BY rowid"));
        q.addBindValue(def.name);
        if (q.exec())
            while (q.next())
                def.triggers << q.value(0).toString().replace(quoted(def.name), QStringLiteral("%T"));
        // A file without the index list is still accepted, as a table with no indexes.
        if (q.exec(QStringLiteral("SELECT name, fields FROM %1 ORDER BY rowid").arg(kIndexTable))) {
            while (q.next())
                def.indexes.append({q.value(0).toString(), q.value(1).toString().split(QLatin1Char(';'), Qt::SkipEmptyParts)});
        }
        return true;
    }

    QString quoted(const QString &name) const override { return quotedName(name); }
    QString rowId() const override { return QStringLiteral("rowid"); }
    // IS holds for two NULLs, where = does not. Table::post compares a record with its earlier
    // values through it, so an empty field counts as unchanged.
    QString sameValueOperator() const override { return QStringLiteral(" IS "); }
    QString queryOnly() const override { return QStringLiteral("PRAGMA query_only = ON"); }

    // A negative cache_size counts KiB, so this is 131072 KiB or 128 MiB.
    QStringList bulkSetup() const override
    {
        // A big page cache keeps the indexes in memory while the records go in.
        return {QStringLiteral("PRAGMA cache_size=-131072")};
    }

    // Appends the SQL of the triggers to restore and then drops them; the caller runs restore to
    // bring them back. No transaction is opened here, so after a failure half way only the
    // caller's rollback returns those already dropped.
    bool suspendRules(const QSqlDatabase &db, const QString &table, QStringList *restore,
                      QString *error) const override
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ? ORDER BY rowid"));
        q.addBindValue(table);
        if (!q.exec()) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        QStringList names;
        while (q.next()) {
            names << q.value(0).toString();
            restore->append(q.value(1).toString());
        }
        // The read of sqlite_master must be over before the drops, which change that same table.
        q.finish();
        for (const QString &name : std::as_const(names))
            if (!q.exec(QStringLiteral("DROP TRIGGER %1").arg(quoted(name)))) {
                if (error)
                    *error = q.lastError().text();
                return false;
            }
        return true;
    }
    QString orderColumn(const FieldDef &field, bool namedIndex) const override
    {
        return qx::orderColumn(field, namedIndex).name;
    }
    QString valueExpression(const FieldDef &field) const override { return qx::orderColumn(field, false).expression; }
    QString sortKeyExpression(const QString &expression) const override { return polishSortKeySql(expression); }

    QString describeError(const QString &nativeCode, const QString &text, const QString &name) const override
    {
        // The extended code keeps the primary one in its low byte: 2067, a broken unique index,
        // gives 19, which is SQLITE_CONSTRAINT. A code that is not a number becomes 0 and takes
        // the general message.
        switch (nativeCode.toInt() & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return QStringLiteral("Tabela %1 jest zajęta przez inny program. Spróbuj ponownie za chwilę.").arg(name);
        case SQLITE_FULL:
            return QStringLiteral("Brak miejsca na dysku. Zmiana w tabeli %1 nie została zapisana.").arg(name);
        case SQLITE_CONSTRAINT:
            return QStringLiteral("W tabeli %1 jest już rekord o takim kluczu.").arg(name);
        case SQLITE_READONLY:
            return QStringLiteral("Tabela %1 jest tylko do odczytu.").arg(name);
        case SQLITE_IOERR:
            return QStringLiteral("Błąd odczytu lub zapisu pliku tabeli %1.").arg(name);
        default:
            return QStringLiteral("Błąd bazy danych w tabeli %1: %2").arg(name, text);
        }
    }

    // The caller owns the reader and must let go of it before the connection.
    std::unique_ptr<RowReader> reader(const QSqlDatabase &db) const override
    {
        return std::make_unique<SqliteReader>(handleOf(db));
    }
};

} // namespace

// Built at the first call and kept until the program ends, so references to it may be stored.
const Backend &Backend::sqlite()
{
    static const SqliteBackend backend;
    return backend;
}

} // namespace qx
