// The tables of a company kept on a PostgreSQL server: one database per company, one schema per
// folder of its tree, one table per table file. The description of each table (its fields as
// the program knows them, its indexes and rules) is kept beside it in the schema's "_qx_opisy";
// the value and sort-key columns the indexes use are stored generated columns with the same
// expressions as in the files, over text compared byte by byte ("C"), so both stores order
// every index the same way. Locks between workstations are advisory locks: a write transaction
// takes its folder's write lock at once (as a file's write lock), a table opened alone takes the
// table's lock, and every cursor on a shared connection holds the same lock shared.
#include "foundation/store/Backend.h"

#include "foundation/store/IndexColumns.h"
#include "foundation/store/PolishCollation.h"
#include "foundation/store/Table.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace qx {

namespace {

// The opis() function made by serverHelperSetup() spells this name out in its own text, so the two
// have to change together.
const QString kDescriptions = QStringLiteral("_qx_opisy");
// The schema of the helper functions. It stands second on the search path, which is how a plain
// ifnull() in the shared expressions is found.
const QString kHelpers = QStringLiteral("qx");
// The message of a number given twice, raised by the rule under this code.
const QString kRuleState = QStringLiteral("QX001");

// Money, whole numbers and yes/no values share bigint; Number alone is a floating type. The size
// of an Alpha field is not part of the column, so the server does not enforce it. The last return
// serves a value outside the listed types.
QString columnType(const FieldDef &f)
{
    switch (f.type) {
    case FieldType::Alpha:
    case FieldType::Memo:
        return QStringLiteral("text COLLATE \"C\"");
    case FieldType::Number:
        return QStringLiteral("double precision");
    case FieldType::Integer:
    case FieldType::AutoIncrement:
    case FieldType::Money:
    case FieldType::Logical:
        return QStringLiteral("bigint");
    }
    return QStringLiteral("text");
}

// --- the description kept beside a table ----------------------------------------------------

QJsonObject toJson(const TableDef &def)
{
    // The short keys are read back by fromJson() and sit in stored descriptions, so renaming one
    // means changing both sides and the stored texts. The triggers are not written: adding the
    // rules on reading makes them again.
    QJsonArray fields;
    for (const FieldDef &f : def.fields)
        fields.append(QJsonObject{{QStringLiteral("n"), f.name},
                                  {QStringLiteral("t"), fieldTypeLetter(f.type)},
                                  {QStringLiteral("s"), f.size},
                                  {QStringLiteral("r"), f.required}});
    QJsonArray indexes;
    for (const IndexDef &ix : def.indexes)
        indexes.append(QJsonObject{{QStringLiteral("n"), ix.name}, {QStringLiteral("f"), QJsonArray::fromStringList(ix.fields)}});
    QJsonArray rules;
    for (const UniqueNumberRule &r : def.uniqueNumbers)
        rules.append(QJsonObject{{QStringLiteral("n"), r.name},
                                 {QStringLiteral("k"), QJsonArray::fromStringList(r.keyFields)},
                                 {QStringLiteral("f"), r.numberField},
                                 {QStringLiteral("s"), r.selfField},
                                 {QStringLiteral("m"), r.message}});
    return QJsonObject{{QStringLiteral("name"), def.name},
                       {QStringLiteral("fields"), fields},
                       {QStringLiteral("indexes"), indexes},
                       {QStringLiteral("rules"), rules}};
}

QStringList stringList(const QJsonValue &v)
{
    QStringList list;
    for (const QJsonValue &e : v.toArray())
        list << e.toString();
    return list;
}

std::optional<TableDef> fromJson(const QByteArray &text)
{
    // Text that is not JSON, or not an object, gives an empty object here and so no description.
    // Missing keys inside one read as empty text, 0 or false.
    const QJsonObject o = QJsonDocument::fromJson(text).object();
    if (o.isEmpty())
        return std::nullopt;
    TableDef def(o.value(QStringLiteral("name")).toString());
    for (const QJsonValue &v : o.value(QStringLiteral("fields")).toArray()) {
        const QJsonObject f = v.toObject();
        const auto type = fieldTypeOfLetter(f.value(QStringLiteral("t")).toString());
        if (!type)
            return std::nullopt;
        def.fields.append({f.value(QStringLiteral("n")).toString(), *type, f.value(QStringLiteral("s")).toInt(),
                           f.value(QStringLiteral("r")).toBool()});
    }
    for (const QJsonValue &v : o.value(QStringLiteral("indexes")).toArray()) {
        const QJsonObject ix = v.toObject();
        def.indexes.append({ix.value(QStringLiteral("n")).toString(), stringList(ix.value(QStringLiteral("f")))});
    }
    for (const QJsonValue &v : o.value(QStringLiteral("rules")).toArray()) {
        const QJsonObject r = v.toObject();
        // Rules come after the fields because uniqueNumber() looks up the field types to write the
        // file form of the triggers, with '' for text and 0 for numbers.
        def.uniqueNumber(r.value(QStringLiteral("n")).toString(), stringList(r.value(QStringLiteral("k"))),
                         r.value(QStringLiteral("f")).toString(), r.value(QStringLiteral("s")).toString(),
                         r.value(QStringLiteral("m")).toString());
    }
    return def;
}

// --- a number given once, as a server rule ----------------------------------------------------

QStringList uniqueNumberSql(const TableDef &def, const UniqueNumberRule &rule)
{
    // Gives one function and the two triggers that call it, in that order, since a trigger needs
    // its function to exist. For table FAKT and rule NR they are "FAKT#NR", "NR_insert" and
    // "NR_update"; dropStatements() finds the function again by the FAKT# in front.
    const QString table = quotedName(def.name);
    // NEW is read through its plain fields: in a BEFORE trigger the server has not yet computed
    // the stored generated columns of the new row.
    auto orEmpty = [&def](const QString &field) {
        const int fi = def.fieldIndex(field);
        const bool text = fi >= 0 && def.fields[fi].isText();
        return QStringLiteral("coalesce(NEW.%1,%2)").arg(quotedName(field), text ? QStringLiteral("''") : QStringLiteral("0"));
    };
    QStringList same;
    for (const QString &f : rule.keyFields)
        same << QStringLiteral("%1 = %2").arg(quotedName(QStringLiteral("_V_") + f), orEmpty(f));
    same << QStringLiteral("%1 = NEW.%2").arg(quotedName(QStringLiteral("_V_") + rule.numberField), quotedName(rule.numberField));
    // The record itself by its own field (not necessarily indexed).
    const int self = def.fieldIndex(rule.selfField);
    const QString selfEmpty = self >= 0 && def.fields[self].isText() ? QStringLiteral("''") : QStringLiteral("0");
    same << QStringLiteral("coalesce(%1,%2) <> %3").arg(quotedName(rule.selfField), selfEmpty, orEmpty(rule.selfField));
    const QString function = quotedName(def.name + QLatin1Char('#') + rule.name);
    QStringList changed;
    for (const QString &f : rule.keyFields + QStringList{rule.numberField})
        changed << quotedName(f);
    // The function's places are filled in one arg() call, so a % sign in the rule's message is not
    // taken for another place. SET search_path FROM CURRENT fixes the path at creation, so the
    // plain table name finds this folder's table whatever path a later session has. RETURN NEW
    // lets the row through; a null from a BEFORE trigger would drop it without an error.
    return {
        QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $qx$\n"
                       "BEGIN\n"
                       "  IF %2 > 0 AND EXISTS (SELECT 1 FROM %3 WHERE %4) THEN\n"
                       "    RAISE EXCEPTION USING ERRCODE = '%5', MESSAGE = %6;\n"
                       "  END IF;\n"
                       "  RETURN NEW;\n"
                       "END $qx$")
            .arg(function, orEmpty(rule.numberField), table, same.join(QStringLiteral(" AND ")), kRuleState,
                 quotedLiteral(rule.message)),
        QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 FOR EACH ROW EXECUTE FUNCTION %3()")
            .arg(quotedName(rule.name + QStringLiteral("_insert")), table, function),
        QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %4()")
            .arg(quotedName(rule.name + QStringLiteral("_update")), changed.join(QStringLiteral(", ")), table, function),
    };
}

// --- rows ---------------------------------------------------------------------------------------

// A value as the file store gives it: integers as qint64, reals as double, text as QString, an
// empty field as a null QString.
QVariant normalized(const QVariant &v)
{
    if (v.isNull())
        return QVariant(QMetaType::fromType<QString>());
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QString:
        return v;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return QVariant(v.toLongLong());
    case QMetaType::Float:
        return QVariant(v.toDouble());
    default:
        return v;
    }
}

class PostgresReader final : public RowReader {
public:
    explicit PostgresReader(const QSqlDatabase &db) : query_(db) {}

    bool prepare(const QString &sql) override
    {
        // Not forward-only: the driver would then read row by row, and any other statement on
        // the connection (a look-up while a cursor reads its batch) would cut the rows off.
        query_.setForwardOnly(false);
        // Sums of whole numbers come as exact decimals: read as text, made numbers below.
        query_.setNumericalPrecisionPolicy(QSql::HighPrecision);
        return query_.prepare(sql) || fail();
    }

    void bind(int index, const QVariant &value) override { query_.bindValue(index, value); }

    bool exec() override
    {
        if (!query_.exec())
            return fail();
        state_.clear();
        text_.clear();
        const bool select = query_.isSelect();
        changes_ = select ? 0 : query_.numRowsAffected();
        decimal_.clear();
        if (select) {
            const QSqlRecord record = query_.record();
            decimal_.resize(record.count());
            for (int i = 0; i < record.count(); ++i)
                decimal_[i] = record.field(i).typeID() == kNumericType;
        }
        return true;
    }

    // false stands for both the end of the rows and a failure; errorCode() tells them apart, as
    // fail() runs only when the query holds an error.
    bool next() override { return query_.next() || (query_.lastError().isValid() && fail()); }

    QVariant value(int column) const override
    {
        // A sum of bigint columns arrives as text: "1250" becomes the integer 1250, while "12.50"
        // does not read as whole and becomes the double 12.5. A whole number too large for 64 bits
        // also ends as a double.
        QVariant v = normalized(query_.value(column));
        if (column < decimal_.size() && decimal_[column] && !v.isNull() && v.typeId() == QMetaType::QString) {
            bool whole = false;
            const qint64 n = v.toString().toLongLong(&whole);
            return whole ? QVariant(n) : QVariant(v.toString().toDouble());
        }
        return v;
    }

    void finish() override { query_.finish(); }
    qint64 rowsChanged() const override { return changes_; }
    int errorCode() const override { return state_.isEmpty() ? 0 : 1; }
    QString errorText() const override { return text_; }
    QString errorState() const override { return state_; }

private:
    static constexpr int kNumericType = 1700; // the server's numeric

    bool fail()
    {
        const QSqlError e = query_.lastError();
        // An error without a server code, such as a connection that broke, is filed under 08000,
        // which describeError() reports as a lost connection.
        state_ = e.nativeErrorCode().isEmpty() ? QStringLiteral("08000") : e.nativeErrorCode();
        text_ = e.databaseText().isEmpty() ? e.text() : e.databaseText();
        return false;
    }

    QSqlQuery query_;
    QVector<bool> decimal_;
    qint64 changes_ = 0;
    QString state_;
    QString text_;
};

class PostgresBackend final : public Backend {
public:
    QString driverName() const override { return QStringLiteral("QPSQL"); }

    QString connectOptions(int busyTimeoutMs) const override
    {
        Q_UNUSED(busyTimeoutMs);
        return QStringLiteral("connect_timeout=10;application_name=fakturnik");
    }

    // lock_timeout is in milliseconds and also bounds the wait for the advisory lock in
    // beginWrite(). When it runs out the server answers 55P03, which describeError() words as a
    // busy table. The message level keeps out notices such as those of IF NOT EXISTS, and the 0
    // keeps the server from ending a session whose transaction sits idle.
    QStringList connectionSetup(int busyTimeoutMs) const override
    {
        return {QStringLiteral("SET client_min_messages = warning"),
                QStringLiteral("SET lock_timeout = %1").arg(busyTimeoutMs),
                QStringLiteral("SET idle_in_transaction_session_timeout = 0")};
    }

    // The lock belongs to the session, not to a transaction, so it outlasts commits and ends with
    // the connection. It is tried, not waited for: a table open elsewhere gives 55P03 at once.
    QStringList exclusiveSetup(const QString &table) const override
    {
        return {QStringLiteral("SELECT %1.otworz(%2, true)").arg(kHelpers, quotedLiteral(table))};
    }
    QString sharedOpen(const QString &table) const override
    {
        return QStringLiteral("SELECT %1.otworz(%2, false)").arg(kHelpers, quotedLiteral(table));
    }
    // The keys must be computed just as in otworz(). Shared session locks are counted, so each
    // sharedOpen() needs its own sharedClose(), run with the same current schema, or a lock stays
    // behind.
    QString sharedClose(const QString &table) const override
    {
        return QStringLiteral("SELECT pg_advisory_unlock_shared(hashtext(current_schema()), hashtext(%1))").arg(quotedLiteral(table));
    }

    // The lock goes with COMMIT or ROLLBACK, so there is no matching unlock. Here a fixed word is
    // the first key and the schema the second; the table locks have the schema first, which sets
    // the two kinds apart.
    QStringList beginWrite() const override
    {
        // Writers to one folder take turns, as writers to one file do: a number is read and
        // given under the same lock.
        return {QStringLiteral("BEGIN"),
                QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('qx-zapis'), hashtext(current_schema()))")};
    }

    // The order matters: the table, then the indexes and rules over it, the description last. The
    // statements are only written here, not run, and an empty list means failure.
    QStringList createStatements(const TableDef &def, QString *error) const override
    {
        QStringList columns;
        // BY DEFAULT, unlike ALWAYS, lets an insert give its own _rowid.
        columns << QStringLiteral("_rowid bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
        for (const FieldDef &f : def.fields)
            columns << quoted(f.name) + QLatin1Char(' ') + columnType(f) + (f.required ? QStringLiteral(" NOT NULL") : QString());
        for (const GeneratedColumn &g : generatedColumns(def)) {
            QString type = QStringLiteral("text COLLATE \"C\"");
            // NUMERIC is the file's type and is not used here: mid(3) cuts off the _V_ and the
            // field's own type is taken, so _V_KWOTA over a Money field is bigint like the field
            // itself.
            if (g.sqlType != QLatin1String("TEXT")) {
                const int fi = def.fieldIndex(g.name.mid(3));
                type = fi >= 0 ? columnType(def.fields[fi]) : QStringLiteral("double precision");
            }
            columns << QStringLiteral("%1 %2 GENERATED ALWAYS AS (%3) STORED").arg(quoted(g.name), type, g.expression);
        }
        QStringList list;
        list << QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(def.name), columns.join(QStringLiteral(", ")));
        for (const IndexDef &ix : def.indexes) {
            QString sql = createIndexSql(def, ix, error);
            if (sql.isEmpty())
                return {};
            // Index names are the schema's: the table's name keeps them apart.
            list << sql;
        }
        list += supportIndexSql(def);
        // The triggers in def.triggers are in SQLite's language. Those that match a rule's file
        // form, letter for letter, are passed over, since uniqueNumberSql() writes the same rule
        // for the server; any other has no server form and refuses the table.
        const QStringList fileForms = [&def] {
            QStringList forms;
            for (const UniqueNumberRule &r : def.uniqueNumbers)
                forms += uniqueNumberTriggers(def, r);
            return forms;
        }();
        for (const QString &trigger : def.triggers)
            if (!fileForms.contains(trigger)) {
                if (error)
                    *error = QStringLiteral("Reguła tabeli %1 zapisana w języku pliku nie działa na serwerze.").arg(def.name);
                return {};
            }
        for (const UniqueNumberRule &r : def.uniqueNumbers)
            list += uniqueNumberSql(def, r);
        // A description left under the same name is removed first, as the name is the primary key
        // there. The JSON goes in with one arg() call, so % signs in it stay as they are.
        list << QStringLiteral("DELETE FROM %1 WHERE tabela = %2").arg(kDescriptions, quotedLiteral(def.name))
             << QStringLiteral("INSERT INTO %1 (tabela, opis) VALUES (%2, %3)")
                    .arg(kDescriptions, quotedLiteral(def.name),
                         quotedLiteral(QString::fromUtf8(QJsonDocument(toJson(def)).toJson(QJsonDocument::Compact))));
        return list;
    }

    bool readDefinition(const QSqlDatabase &db, const QString &table, TableDef &def, QString *error) const override
    {
        QSqlQuery q(db);
        // Asked so that nothing fails: a failed statement would spoil a transaction under way.
        q.prepare(QStringLiteral("SELECT %1.opis(?::text)").arg(kHelpers));
        q.addBindValue(table);
        if (!q.exec()) {
            if (error)
                *error = q.lastError().databaseText();
            return false;
        }
        // opis() answers NULL when the table or its description is absent, so absence arrives here
        // as a null and not as an error. def is written to only at the end, once the text has been
        // read.
        if (!q.next() || q.value(0).isNull()) {
            if (error)
                *error = QStringLiteral("Brak tabeli %1 na serwerze").arg(table);
            return false;
        }
        auto read = fromJson(q.value(0).toString().toUtf8());
        if (!read) {
            if (error)
                *error = QStringLiteral("Opis tabeli %1 na serwerze jest uszkodzony").arg(table);
            return false;
        }
        def = *read;
        return true;
    }

    bool tableExists(const QSqlDatabase &db, const QString &table) const override
    {
        QSqlQuery q(db);
        // to_regclass() gives NULL for an unknown name where a cast would raise an error.
        // quote_ident() keeps the case of the name, which the server would otherwise fold to lower
        // case. A failed query also reads as no table.
        q.prepare(QStringLiteral("SELECT to_regclass(quote_ident(current_schema()) || '.' || quote_ident(?)) IS NOT NULL"));
        q.addBindValue(table);
        return q.exec() && q.next() && q.value(0).toBool();
    }

    QStringList dropStatements(const QSqlDatabase &db, const QString &table) const override
    {
        QSqlQuery q(db);
        // The rules' functions carry the table's name and "#" in front of theirs.
        q.prepare(QStringLiteral("SELECT p.oid::regprocedure::text FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                                 "WHERE n.nspname = current_schema() AND starts_with(p.proname, ?)"));
        q.addBindValue(QString(table + QLatin1Char('#')));
        // The table goes before the functions: its triggers depend on them, and DROP FUNCTION
        // without CASCADE is refused while they exist. The function names come from regprocedure
        // already quoted where needed and with their argument list.
        QStringList statements{QStringLiteral("DROP TABLE IF EXISTS %1 CASCADE").arg(quoted(table))};
        if (q.exec())
            while (q.next())
                statements << QStringLiteral("DROP FUNCTION IF EXISTS %1").arg(q.value(0).toString());
        statements << QStringLiteral("DELETE FROM %1 WHERE tabela = %2").arg(kDescriptions, quotedLiteral(table));
        return statements;
    }

    bool dropTable(const QSqlDatabase &db, const QString &table, QString *error) const override
    {
        QSqlQuery q(db);
        // The list brings its own BEGIN and COMMIT, so this must not be called inside an open
        // transaction: the COMMIT would end that one too. On an error the rollback leaves table,
        // functions and description as they were.
        const QStringList statements = QStringList{QStringLiteral("BEGIN")} + dropStatements(db, table)
            + QStringList{QStringLiteral("COMMIT")};
        for (const QString &sql : statements)
            if (!q.exec(sql)) {
                if (error)
                    *error = q.lastError().databaseText();
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
                return false;
            }
        return true;
    }

    bool mayWrite(const QSqlDatabase &db, const QString &table) const override
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT has_table_privilege(quote_ident(current_schema()) || '.' || quote_ident(?), 'INSERT,UPDATE,DELETE')"));
        q.addBindValue(table);
        // Any one of the three privileges is enough for a yes. When the question itself fails the
        // answer is also yes, and a refusal then shows up at the write.
        return !q.exec() || !q.next() || q.value(0).toBool();
    }

    bool suspendRules(const QSqlDatabase &db, const QString &table, QStringList *restore, QString *error) const override
    {
        // Disables the triggers for every session, not just this one, until the statement left in
        // restore is run. USER spares the triggers the server keeps for its constraints. restore
        // gets its statement only after the disabling worked.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(quoted(table)))) {
            if (error)
                *error = q.lastError().databaseText();
            return false;
        }
        restore->append(QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(quoted(table)));
        return true;
    }

    QString quoted(const QString &name) const override { return quotedName(name); }
    QString rowId() const override { return QStringLiteral("_rowid"); }
    QString returningRowId() const override { return QStringLiteral(" RETURNING _rowid"); }
    QString sameValueOperator() const override { return QStringLiteral(" IS NOT DISTINCT FROM "); }
    QString orderColumn(const FieldDef &field, bool namedIndex) const override
    {
        // qx:: is needed: inside the class the plain name means this method and not the shared
        // function.
        return qx::orderColumn(field, namedIndex).name;
    }
    QString valueExpression(const FieldDef &field) const override { return qx::orderColumn(field, false).expression; }
    QString sortKeyExpression(const QString &expression) const override { return polishSortKeySql(expression); }

    QString describeError(const QString &code, const QString &text, const QString &name) const override
    {
        // Failures that may pass when tried again: a lock not given in time, a deadlock, a
        // serialization conflict.
        if (code == QLatin1String("55P03") || code == QLatin1String("40P01") || code == QLatin1String("40001"))
            return QStringLiteral("Tabela %1 jest zajęta przez inny program. Spróbuj ponownie za chwilę.").arg(name);
        if (code == QLatin1String("53100"))
            return QStringLiteral("Brak miejsca na dysku serwera. Zmiana w tabeli %1 nie została zapisana.").arg(name);
        if (code == QLatin1String("23505") || code == kRuleState)
            return QStringLiteral("W tabeli %1 jest już rekord o takim kluczu.").arg(name);
        if (code == QLatin1String("25006") || code == QLatin1String("42501"))
            return QStringLiteral("Tabela %1 jest tylko do odczytu.").arg(name);
        // Prefixes, because whole classes of codes mean a lost connection; the 08000 set by fail()
        // lands here.
        if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P")))
            return QStringLiteral("Brak połączenia z serwerem bazy danych (tabela %1). Zmiana nie została zapisana.").arg(name);
        return QStringLiteral("Błąd bazy danych w tabeli %1: %2").arg(name, text);
    }

    std::unique_ptr<RowReader> reader(const QSqlDatabase &db) const override
    {
        return std::make_unique<PostgresReader>(db);
    }
};

} // namespace

const Backend &Backend::postgres()
{
    static const PostgresBackend backend;
    return backend;
}

QStringList serverHelperSetup()
{
    // ifnull as the file store has it (the value and sort-key expressions are written once for
    // both), and the opening of a table shared or alone.
    return {
        QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(kHelpers),
        QStringLiteral("CREATE OR REPLACE FUNCTION %1.ifnull(a anycompatible, b anycompatible) RETURNS anycompatible "
                       "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT coalesce(a, b)'")
            .arg(kHelpers),
        QStringLiteral("CREATE OR REPLACE FUNCTION %1.opis(tabela text) RETURNS text LANGUAGE plpgsql STABLE AS $qx$\n"
                       "DECLARE wynik text;\n"
                       "BEGIN\n"
                       "  IF to_regclass(quote_ident(current_schema()) || '._qx_opisy') IS NULL\n"
                       "     OR to_regclass(quote_ident(current_schema()) || '.' || quote_ident(tabela)) IS NULL THEN\n"
                       "    RETURN NULL;\n"
                       "  END IF;\n"
                       "  EXECUTE format('SELECT opis FROM %I._qx_opisy WHERE tabela = $1', current_schema()) INTO wynik USING tabela;\n"
                       "  RETURN wynik;\n"
                       "END $qx$")
            .arg(kHelpers),
        QStringLiteral("CREATE OR REPLACE FUNCTION %1.otworz(tabela text, wylacznie boolean) RETURNS void "
                       "LANGUAGE plpgsql AS $qx$\n"
                       "BEGIN\n"
                       "  IF wylacznie THEN\n"
                       "    IF NOT pg_try_advisory_lock(hashtext(current_schema()), hashtext(tabela)) THEN\n"
                       "      RAISE EXCEPTION USING ERRCODE = '55P03', MESSAGE = 'Tabela ' || tabela || ' jest otwarta w innym programie.';\n"
                       "    END IF;\n"
                       "  ELSIF NOT pg_try_advisory_lock_shared(hashtext(current_schema()), hashtext(tabela)) THEN\n"
                       "    RAISE EXCEPTION USING ERRCODE = '55P03', MESSAGE = 'Tabela ' || tabela || ' jest otwarta na wyłączność w innym programie.';\n"
                       "  END IF;\n"
                       "END $qx$")
            .arg(kHelpers),
    };
}

QStringList serverSchemaSetup(const QString &schema)
{
    // tabela is the primary key, so a table has one description per schema. This has to run before
    // a table is created there, because createStatements() ends by writing into it.
    return {QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(quotedName(schema)),
            QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2 (tabela text COLLATE \"C\" PRIMARY KEY, opis text NOT NULL)")
                .arg(quotedName(schema), kDescriptions)};
}

QString serverSearchPath(const QString &schema)
{
    // The folder's schema comes first, so plain names, CREATE and current_schema() mean it, and
    // with that the lock keys too. A schema that does not exist is passed over and
    // current_schema() would then be the helpers' one, so serverSchemaSetup() has to come before.
    return QStringLiteral("SET search_path TO %1, %2").arg(quotedName(schema), kHelpers);
}

} // namespace qx
