/*
 * Checks table files and rebuilds their indexes, order columns and triggers from a description.
 * run() reports on a list of tables and calls repairTable() for each; that method reads the
 * structure file, opens the table alone and compares the two with matches() before changing
 * anything. A table on a server is only reindexed. For a file, the drop and rebuild steps run in
 * one transaction, chained through a single ok flag, so the first failure skips the later
 * statements and is rolled back. If the failure text speaks of corruption, rebuildFromRows()
 * copies the records into a new file and swaps it in.
 */
#include "foundation/store/IndexRepair.h"

#include "foundation/store/ServerStore.h"
#include "foundation/store/StoreInternals.h"

#include "foundation/store/IndexColumns.h"
#include "foundation/store/PolishCollation.h"
#include "foundation/store/StructureFile.h"
#include "foundation/store/Table.h"

#include <QFileInfo>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>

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
        // Names match without regard to case, but position and type must agree. Size counts for
        // Alpha alone: an Alpha of 20 against one of 30 is a mismatch, while sizes recorded for
        // other types are ignored.
        if (a.name.compare(b.name, Qt::CaseInsensitive) != 0 || a.type != b.type
            || (a.type == FieldType::Alpha && a.size != b.size)) {
            *why = QStringLiteral("pole %1 nie zgadza się z tabelą").arg(b.name);
            return false;
        }
    }
    QSet<QString> names;
    int primaries = 0;
    // Names are kept in upper case, so Nazwa and NAZWA count as the same index, as they would to
    // SQLite. A second main index is caught by the counter instead, after the loop.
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

// Runs one statement with its values bound by position, in the order of the ? marks. why must not
// be null; it is written on failure and left alone on success, which lets callers chain calls with
// && and keep the first reason.
bool exec(QSqlDatabase db, const QString &sql, QString *why, const QVariantList &binds = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &b : binds)
        q.addBindValue(b);
    errno = 0;
    if (!q.exec()) {
        *why = isDiskFull(q.lastError()) ? diskFullText() : q.lastError().text();
        return false;
    }
    return true;
}

} // namespace

QStringList IndexRepair::checkIntegrity(const QString &basePath)
{
    const QString file = basePath + QStringLiteral(".DB");
    if (!Table::tableExists(file))
        return {QStringLiteral("brak pliku %1").arg(Table::storeName(file))};
    Table table;
    if (!table.open(file))
        return {QStringLiteral("nie można otworzyć: %1").arg(table.lastError())};
    if (ServerStore::locate(file)) {
        // The server keeps its own files whole; what is left to see is that every record reads.
        if (!table.count())
            return {QStringLiteral("sprawdzenie przerwane: %1").arg(table.lastError())};
        return {};
    }
    QSqlQuery q(StoreInternals::database(table));
    // The check stops after five problems. A file with none answers with the single row ok, which
    // is left out below, so an empty list means nothing was found.
    if (!q.exec(QStringLiteral("PRAGMA integrity_check(5)")))
        return {QStringLiteral("sprawdzenie przerwane: %1").arg(q.lastError().text())};
    QStringList problems;
    while (q.next()) {
        const QString line = q.value(0).toString();
        if (line != QLatin1String("ok"))
            problems << line;
    }
    return problems;
}

namespace {

// The triggers of a table as its description gives them, in place of those it has.
bool restoreTriggers(QSqlDatabase db, const QString &table, const TableDef &description, int *count, QString *why)
{
    // The names are gathered first and the query is gone before the first DROP, since SQLite
    // refuses to drop things while a statement is still reading.
    QStringList existing;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type='trigger' AND tbl_name=?"));
        q.addBindValue(table);
        if (!q.exec()) {
            *why = q.lastError().text();
            return false;
        }
        while (q.next())
            existing << q.value(0).toString();
    }
    for (const QString &name : existing)
        if (!exec(db, QStringLiteral("DROP TRIGGER %1").arg(quoted(name)), why))
            return false;
    for (const QString &trigger : description.triggers)
        if (!exec(db, QString(trigger).replace(QStringLiteral("%T"), quoted(table)), why))
            return false;
    *count = int(description.triggers.size());
    return true;
}

// A table whose indexes cannot be dropped in place: its rows go into a new file built from
// the description, which then takes the old file's place.
bool rebuildFromRows(const QString &basePath, const TableDef &real, const TableDef &described,
                     const TableDef *description, QString *done, QString *why)
{
    const QString file = basePath + QStringLiteral(".DB");
    const QString fresh = file + QStringLiteral(".nowy");
    const QString damaged = file + QStringLiteral(".uszkodzony");
    // Leftovers of an earlier attempt go first, and the -wal and -shm side files with them, or
    // SQLite could take an old log for part of the new file.
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(fresh + QLatin1String(suffix));
    TableDef def = real;
    def.indexes = described.indexes;
    def.triggers = description ? description->triggers : QStringList();
    if (!Table::create(fresh, def, why))
        return false;
    // Start values that differ, so counts that could not be read fail the copied != rows test
    // below instead of passing as equal.
    qint64 copied = -1;
    qint64 rows = -2;
    {
        Table target;
        if (!target.open(fresh, Connection::Mode::Exclusive)) {
            *why = target.lastError();
            return false;
        }
        QSqlDatabase db = StoreInternals::database(target);
        QStringList columns;
        for (const FieldDef &f : real.fields)
            columns << quoted(f.name);
        const QString list = columns.join(QLatin1Char(','));
        // The damaged file is attached beside the new one and copied in a single statement. NOT
        // INDEXED makes the read go through the table's own pages and keep away from its indexes.
        // The fields are named because generated columns cannot be inserted into; the new file
        // computes its own.
        bool ok = exec(db, QStringLiteral("ATTACH DATABASE ? AS uszkodzona"), why, {file})
            && target.beginTransaction()
            && exec(db, QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM uszkodzona.%1 NOT INDEXED")
                            .arg(quoted(real.name), list), why)
            && target.commitTransaction();
        QSqlQuery q(db);
        if (ok && q.exec(QStringLiteral("SELECT (SELECT count(*) FROM main.%1), (SELECT count(*) FROM uszkodzona.%1 NOT INDEXED)")
                            .arg(quoted(real.name)))
            && q.next()) {
            copied = q.value(0).toLongLong();
            rows = q.value(1).toLongLong();
        }
        // Lets go of the attached file: DETACH fails while a statement is still reading from it.
        q.finish();
        exec(db, QStringLiteral("DETACH DATABASE uszkodzona"), why);
        if (!ok || copied != rows) {
            if (why->isEmpty())
                *why = QStringLiteral("nie wszystkie rekordy dały się odczytać");
            target.close();
            for (const char *suffix : {"", "-wal", "-shm"})
                QFile::remove(fresh + QLatin1String(suffix));
            return false;
        }
    }
    // The old file stays beside the new one: nothing is deleted before its replacement is whole.
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(damaged + QLatin1String(suffix));
    // QFile::rename() does not overwrite, which is why the copy kept from an earlier repair had to
    // go just before this.
    if (!QFile::rename(file, damaged)) {
        *why = QStringLiteral("nie można odłożyć pliku %1").arg(file);
        return false;
    }
    // The side files follow under the damaged file's new name: they belong to it, and if they
    // stayed SQLite would pair them with the new file.
    for (const char *suffix : {"-wal", "-shm"})
        if (QFileInfo::exists(file + QLatin1String(suffix)))
            QFile::rename(file + QLatin1String(suffix), damaged + QLatin1String(suffix));
    if (!QFile::rename(fresh, file)) {
        QFile::rename(damaged, file);
        *why = QStringLiteral("nie można zastąpić pliku %1").arg(file);
        return false;
    }
    *done = QStringLiteral("tabela przepisana do nowego pliku (rekordy: %1, indeksy: %2, reguły: %3); "
                           "uszkodzony plik zachowano jako %4")
                .arg(copied)
                .arg(described.indexes.size())
                .arg(def.triggers.size())
                .arg(damaged);
    return true;
}

// SQLite words a damaged file as "database disk image is malformed", so the decision rests on the
// message text. Other failures, such as a full disk, are reported without rewriting the file.
bool isCorrupt(const QString &reason)
{
    return reason.contains(QStringLiteral("malformed"), Qt::CaseInsensitive)
        || reason.contains(QStringLiteral("corrupt"), Qt::CaseInsensitive);
}

} // namespace

bool IndexRepair::repairTable(const QString &basePath, QString *why, const TableDef *description, QString *done)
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
    if (ServerStore::locate(basePath + QStringLiteral(".DB"))) {
        // A server's indexes and rules are built from the description it keeps: they are built
        // again in place.
        QSqlQuery reindex(StoreInternals::database(table));
        if (!reindex.exec(QStringLiteral("REINDEX TABLE %1").arg(quotedName(real.name))))
            return failed(reindex.lastError().databaseText());
        if (done)
            *done = QStringLiteral("odtworzono indeksy: %1, reguły: %2").arg(real.indexes.size()).arg(real.uniqueNumbers.size());
        return true;
    }

    QSqlDatabase db = StoreInternals::database(table);
    const QString name = real.name;
    // CREATE, DROP and ALTER take part in SQLite's transactions, so a rollback brings back the old
    // indexes, columns and triggers together.
    if (!table.beginTransaction())
        return failed(table.lastError());
    bool ok = true;

    // Drop every index of the table, then build the described ones.
    QStringList existing;
    {
        QSqlQuery q(db);
        // Indexes SQLite made for itself from constraints have no sql text and cannot be dropped
        // by name.
        q.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name=? "
                                 "AND sql IS NOT NULL"));
        q.addBindValue(name);
        ok = q.exec();
        while (ok && q.next())
            existing << q.value(0).toString();
    }
    for (const QString &ix : existing)
        ok = ok && exec(db, QStringLiteral("DROP INDEX %1").arg(quoted(ix)), &reason);
    // _qx_indexes lists the table's indexes by name and fields; it is emptied here and filled
    // again in step with the indexes made below.
    ok = ok && exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS _qx_indexes (name TEXT, fields TEXT)"), &reason)
        && exec(db, QStringLiteral("DELETE FROM _qx_indexes"), &reason);

    // Order columns the described indexes need that the table does not have yet.
    QSet<QString> existingColumns;
    {
        QSqlQuery q(db);
        // table_xinfo and not table_info, because the latter leaves out generated columns and they
        // would be added a second time.
        ok = ok && q.exec(QStringLiteral("PRAGMA table_xinfo(%1)").arg(quoted(name)));
        while (ok && q.next())
            existingColumns.insert(q.value(1).toString().toUpper());
    }
    TableDef rebuilt = real;
    rebuilt.indexes = described->indexes;
    for (const GeneratedColumn &g : generatedColumns(rebuilt)) {
        if (existingColumns.contains(g.name.toUpper()))
            continue;
        // VIRTUAL because SQLite cannot add a STORED generated column to an existing table. The
        // column must be there before the index over it is created.
        ok = ok && exec(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3 GENERATED ALWAYS AS (%4) VIRTUAL")
                                .arg(quoted(name), quoted(g.name), g.sqlType, g.expression),
                        &reason);
    }
    // An index over RD and NRD is recorded as RD;NRD: the field names, not the generated columns
    // it is built on.
    for (const IndexDef &ix : rebuilt.indexes) {
        const QString sql = createIndexSql(rebuilt, ix, &reason);
        ok = ok && !sql.isEmpty() && exec(db, sql, &reason)
            // The main index is named "" here as in a table just made, so a repair that did its
            // work writes back what was there.
            && exec(db, QStringLiteral("INSERT INTO _qx_indexes VALUES (ifnull(?, ''), ?)"), &reason,
                    {QVariant(ix.name), ix.fields.join(QLatin1Char(';'))});
    }
    for (const QString &sql : supportIndexSql(rebuilt))
        ok = ok && exec(db, sql, &reason);
    int triggers = 0;
    // Without a description the existing triggers stay as they are and are merely counted for the
    // report.
    if (description)
        ok = ok && restoreTriggers(db, name, *description, &triggers, &reason);
    else if (ok) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='trigger' AND tbl_name=?"));
        q.addBindValue(name);
        if (q.exec() && q.next())
            triggers = q.value(0).toInt();
    }
    if (!ok) {
        table.rollbackTransaction();
        if (!isCorrupt(reason))
            return failed(reason);
        // A damaged index: the rows themselves are built into a new file.
        table.close();
        // The table is closed by now because the rewrite attaches its file from another connection
        // and then renames it, which the exclusive opening would stand in the way of.
        QString rebuiltWhy;
        QString rebuiltDone;
        if (!rebuildFromRows(basePath, real, *described, description, &rebuiltDone, &rebuiltWhy))
            return failed(QStringLiteral("%1; przepisanie rekordów do nowego pliku nie powiodło się: %2")
                              .arg(reason, rebuiltWhy));
        if (done)
            *done = rebuiltDone;
        return true;
    }
    if (!table.commitTransaction())
        return failed(table.lastError());
    if (done)
        *done = QStringLiteral("odtworzono indeksy: %1, reguły: %2").arg(rebuilt.indexes.size()).arg(triggers);
    return true;
}

// repairTable() writes no lines itself, so the last line is still the "..." one of the same table
// when replaceLastLine() is called. One table that fails does not stop the rest.
void IndexRepair::run(const QStringList &basePaths, const Output &appendLine,
                      const Output &replaceLastLine, const Describe &describe)
{
    appendLine(QStringLiteral("Bazy danych używane w programie:"));
    for (const QString &path : basePaths)
        appendLine(path);
    appendLine(QStringLiteral("Odtwarzanie baz danych używanych w programie:"));
    for (const QString &path : basePaths) {
        appendLine(path + QStringLiteral(" ..."));
        const std::optional<TableDef> description = describe ? describe(path) : std::nullopt;
        QString why;
        QString done;
        const bool repaired = repairTable(path, &why, description ? &*description : nullptr, &done);
        replaceLastLine(path + (repaired ? QStringLiteral(" naprawiono.") : QStringLiteral(" nienaprawiono.")));
        appendLine(QStringLiteral("    ") + (repaired ? done : QStringLiteral("przyczyna: ") + why));
    }
    appendLine(QStringLiteral("KONIEC"));
}

} // namespace qx
