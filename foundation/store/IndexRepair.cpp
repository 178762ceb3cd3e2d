#include "foundation/store/IndexRepair.h"
#include "foundation/store/StoreInternals.h"

#include "foundation/store/IndexColumns.h"
#include "foundation/store/PolishCollation.h"
#include "foundation/store/StructureFile.h"
#include "foundation/store/Table.h"

#include <QSqlError>
#include <QSqlQuery>

namespace qx {

namespace {

QString quoted(const QString &name) { return quotedName(name); }

// The structure file must describe the table as it is: the same fields in the same order with
// the same types, and indexes only over existing fields.
bool matches(const TableDef &real, const TableDef &described, QString *why)
{
    if (real.fields.size() != described.fields.size()) {
        *why = QStringLiteral("liczba pól się nie zgadza");
        return false;
    }
    for (int i = 0; i < real.fields.size(); ++i) {
        const FieldDef &a = real.fields[i];
        const FieldDef &b = described.fields[i];
        if (a.name.compare(b.name, Qt::CaseInsensitive) != 0 || a.type != b.type
            || (a.type == FieldType::Alpha && a.size != b.size)) {
            *why = QStringLiteral("pole %1 nie zgadza się z tabelą").arg(b.name);
            return false;
        }
    }
    QSet<QString> names;
    int primaries = 0;
    for (const IndexDef &ix : described.indexes) {
        if (ix.isPrimary())
            ++primaries;
        else if (names.contains(ix.name.toUpper())) {
            *why = QStringLiteral("indeks %1 powtórzony").arg(ix.name);
            return false;
        }
        names.insert(ix.name.toUpper());
        for (const QString &f : ix.fields) {
            if (real.fieldIndex(f) < 0) {
                *why = QStringLiteral("indeks %1 używa nieznanego pola %2").arg(ix.name, f);
                return false;
            }
        }
        static const QRegularExpression validName(QStringLiteral("^[A-Za-z0-9_]*$"));
        if (!validName.match(ix.name).hasMatch()) {
            *why = QStringLiteral("nieprawidłowa nazwa indeksu %1").arg(ix.name);
            return false;
        }
    }
    if (primaries > 1) {
        *why = QStringLiteral("więcej niż jeden indeks główny");
        return false;
    }
    return true;
}

bool exec(QSqlDatabase db, const QString &sql, QString *why, const QVariantList &binds = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec()) {
        *why = q.lastError().text();
        return false;
    }
    return true;
}

} // namespace

bool IndexRepair::repairTable(const QString &basePath, QString *why)
{
    QString reason;
    auto failed = [&](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    auto described = StructureFile::read(basePath + QStringLiteral(".STR"), &reason);
    if (!described)
        return failed(QStringLiteral("plik struktury: ") + reason);

    Table table;
    if (!table.open(basePath + QStringLiteral(".DB"), Connection::Mode::Exclusive))
        return failed(table.lastError());
    const TableDef real = table.definition();
    if (!matches(real, *described, &reason))
        return failed(reason);

    QSqlDatabase db = StoreInternals::database(table);
    const QString name = real.name;
    if (!table.beginTransaction())
        return failed(table.lastError());
    bool ok = true;

    // Drop every index of the table, then build the described ones.
    QStringList existing;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name=? "
                                 "AND sql IS NOT NULL"));
        q.addBindValue(name);
        ok = q.exec();
        while (ok && q.next())
            existing << q.value(0).toString();
    }
    for (const QString &ix : existing)
        ok = ok && exec(db, QStringLiteral("DROP INDEX %1").arg(quoted(ix)), &reason);
    ok = ok && exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS _qx_indexes (name TEXT, fields TEXT)"), &reason)
        && exec(db, QStringLiteral("DELETE FROM _qx_indexes"), &reason);

    // Order columns the described indexes need that the table does not have yet.
    QSet<QString> existingColumns;
    {
        QSqlQuery q(db);
        ok = ok && q.exec(QStringLiteral("PRAGMA table_xinfo(%1)").arg(quoted(name)));
        while (ok && q.next())
            existingColumns.insert(q.value(1).toString().toUpper());
    }
    TableDef rebuilt = real;
    rebuilt.indexes = described->indexes;
    for (const GeneratedColumn &g : generatedColumns(rebuilt)) {
        if (existingColumns.contains(g.name.toUpper()))
            continue;
        ok = ok && exec(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3 GENERATED ALWAYS AS (%4) VIRTUAL")
                                .arg(quoted(name), quoted(g.name), g.sqlType, g.expression),
                        &reason);
    }
    for (const IndexDef &ix : rebuilt.indexes) {
        const QString sql = createIndexSql(rebuilt, ix, &reason);
        ok = ok && !sql.isEmpty() && exec(db, sql, &reason)
            && exec(db, QStringLiteral("INSERT INTO _qx_indexes VALUES (?, ?)"), &reason,
                    {ix.name, ix.fields.join(QLatin1Char(';'))});
    }
    for (const QString &sql : supportIndexSql(rebuilt))
        ok = ok && exec(db, sql, &reason);
    if (!ok) {
        table.rollbackTransaction();
        return failed(reason);
    }
    if (!table.commitTransaction())
        return failed(table.lastError());
    return true;
}

void IndexRepair::run(const QStringList &basePaths, const Output &appendLine,
                      const Output &replaceLastLine)
{
    appendLine(QStringLiteral("Bazy danych używane w programie:"));
    for (const QString &path : basePaths)
        appendLine(path);
    appendLine(QStringLiteral("Odtwarzanie baz danych używanych w programie:"));
    for (const QString &path : basePaths) {
        appendLine(path + QStringLiteral(" ..."));
        const bool repaired = repairTable(path);
        replaceLastLine(path + (repaired ? QStringLiteral(" naprawiono.") : QStringLiteral(" nienaprawiono.")));
    }
    appendLine(QStringLiteral("KONIEC"));
}

} // namespace qx
