/*
 * Copies a company's tables one by one from one store to another, with the folder's server
 * settings deciding whether a path under it means a file or a server table. copyTable rebuilds a
 * table, loads it in one transaction and compares both sides through check(). Both directions copy
 * between the company folder and a staging folder beside it, using the same relative paths. The
 * company folder changes over last: toServer writes the settings into it, toFiles moves the files
 * in and renames the settings away. Failures give nullopt, with the reason in error.
 */
#include "foundation/startup/TreeMigration.h"

#include "foundation/store/BulkInsert.h"
#include "foundation/store/Connection.h"
#include "foundation/store/Table.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace qx {

namespace {

// A null error is accepted, so the steps below report without testing it; the new text replaces
// any earlier one.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Paths here are joined by plain concatenation, so a folder must end in exactly one slash:
// "/dane/firma" becomes "/dane/firma/", while "/" stays as it is.
QString slashed(const QString &folder)
{
    QString f = QDir(folder).absolutePath();
    return f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/');
}

// The description the copy is made from: the source's own, with the rules the program knows
// for it (a file keeps its rules in the file's own language, a server builds them anew).
std::optional<TableDef> descriptionFor(const QString &source, const TreeMigration::Description &program,
                                       QString *error)
{
    QString why;
    auto def = Table::describe(source, &why);
    if (!def) {
        fail(error, QStringLiteral("Nie można odczytać opisu tabeli %1: %2").arg(Table::storeName(source), why));
        return std::nullopt;
    }
    // program may be an empty function or may not know this table; in both cases takeRulesFrom
    // gets null. Its refusal ends the copy before anything at the target is touched.
    const auto known = program ? program(source) : std::nullopt;
    if (!takeRulesFrom(*def, known ? &*known : nullptr)) {
        fail(error, QStringLiteral("Tabela %1 ma reguły, których program nie zna; uruchom najpierw "
                                   "\"fakturnik-cli naprawa\".")
                        .arg(Table::storeName(source)));
        return std::nullopt;
    }
    return def;
}

// Copies one table whole, in one transaction, and checks the copy against its source.
std::optional<TreeMigration::TableCheck> copyTable(const QString &source, const QString &target,
                                                   const QString &relative,
                                                   const TreeMigration::Description &program, QString *error)
{
    auto def = descriptionFor(source, program, error);
    if (!def)
        return std::nullopt;
    QString why;
    // An interrupted run can leave tables behind without FIRMA.DB, because tables are copied in
    // sorted order and "BAZA/USER.DB" comes before it. Such a leftover is replaced, not added to.
    if (Table::tableExists(target) && !Table::dropTable(target, &why)) {
        fail(error, QStringLiteral("Nie można usunąć niedokończonej kopii %1: %2").arg(relative, why));
        return std::nullopt;
    }
    // relative may carry subfolders such as "2026/FIN/", which have to exist under the target
    // first.
    if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !Table::create(target, *def, &why)) {
        fail(error, QStringLiteral("Nie można utworzyć tabeli %1: %2").arg(relative, why));
        return std::nullopt;
    }
    {
        // The inner scope ends both cursors before check() opens the two tables again.
        Table from;
        Table to;
        if (!from.open(source)) {
            fail(error, from.lastError());
            return std::nullopt;
        }
        if (!to.open(target) || !to.beginTransaction()) {
            fail(error, to.lastError());
            return std::nullopt;
        }
        QStringList names;
        for (const FieldDef &f : from.fields())
            names << f.name;
        BulkInsert insert;
        // The records are taken as the source stores them, so the rules stay off during the load.
        // A field's position in names is also its position in insert.
        bool ok = insert.prepare(to, names, BulkInsert::Rules::Suspended);
        // ok is tested before the body, so after a failed prepare no value is set and no record is
        // added.
        for (from.first(); ok && !from.eof(); from.next()) {
            for (int i = 0; i < names.size(); ++i)
                insert[i] = from.value(names[i]);
            ok = insert.add();
        }
        // finish() stands on the left so that it runs even after a failed add(); the other way
        // round, && would skip it and the rules would not be put back.
        ok = insert.finish() && ok;
        if (!ok || !to.commitTransaction()) {
            // insert has no message when only the commit failed, and then the table's own is used.
            // It is read before the rollback, which could replace it.
            const QString reason = insert.lastError().isEmpty() ? to.lastError() : insert.lastError();
            to.rollbackTransaction();
            fail(error, QStringLiteral("Nie można przepisać tabeli %1: %2").arg(relative, reason));
            return std::nullopt;
        }
    }
    // Both tables are read again from their stores, so the comparison covers what was committed,
    // not the values that passed through memory.
    auto before = TreeMigration::check(source, error);
    auto after = before ? TreeMigration::check(target, error) : std::nullopt;
    if (!after)
        return std::nullopt;
    if (before->records != after->records || before->checksum != after->checksum) {
        fail(error, QStringLiteral("Kopia tabeli %1 różni się od źródła (rekordy: %2 i %3).")
                        .arg(relative)
                        .arg(before->records)
                        .arg(after->records));
        return std::nullopt;
    }
    // check() left the full path it was given. The report needs the relative one, which toServer
    // also joins to the staging folder when it drops finished copies.
    after->path = relative;
    return after;
}

// A hidden working folder beside the company folder (same disk), of this run: ".firma.serwer-123/".
QString besideFolder(const QString &root, const QString &purpose)
{
    // cleanPath drops the trailing slash; with it, fileName() would be empty and the folder's name
    // would be lost.
    const QFileInfo folder(QDir::cleanPath(root));
    return slashed(folder.absolutePath()) + QLatin1Char('.') + folder.fileName() + QLatin1Char('.') + purpose
        + QLatin1Char('-') + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('/');
}

QString stamp() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")); }

} // namespace

QStringList TreeMigration::tableFiles(const QString &folder)
{
    const QString root = slashed(folder);
    QStringList found;
    QDirIterator it(root, {QStringLiteral("*.DB")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // root ends in a slash, so cutting off its length leaves "2026/FIN/NAGFAKS.DB" with no
        // slash in front.
        const QString relative = path.mid(root.size());
        // Folders of our own making (moved-aside tables, half-made trees) are not the company's.
        if (relative.startsWith(QLatin1Char('.')) || relative.contains(QStringLiteral("/."))
            || relative.startsWith(QStringLiteral("przed-migracja-")))
            continue;
        found << relative;
    }
    // The directory iterator promises no order; sorting makes progress and report the same from
    // run to run.
    found.sort();
    return found;
}

std::optional<TreeMigration::TableCheck> TreeMigration::check(const QString &filePath, QString *error)
{
    Table table;
    if (!table.open(filePath)) {
        fail(error, table.lastError());
        return std::nullopt;
    }
    TableCheck result;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QList<FieldDef> fields = table.fields();
    // The order of records counts: the same records read in another order give another checksum.
    for (table.first(); !table.eof(); table.next()) {
        ++result.records;
        for (const FieldDef &f : fields) {
            const QVariant v = table.value(f.name);
            // Each value with its kind, so an empty field, "" and 0 all differ.
            if (v.isNull() || (f.isText() && v.toString().isNull())) {
                hash.addData(QByteArrayView("\x01"));
            } else if (f.type == FieldType::Number) {
                hash.addData(QByteArrayView("\x02"));
                // 17 significant digits are enough to tell any two doubles apart; 0.1 is hashed as
                // "0.10000000000000001".
                hash.addData(QByteArray::number(v.toDouble(), 'g', 17));
            } else if (f.isIntegral()) {
                hash.addData(QByteArrayView("\x03"));
                hash.addData(QByteArray::number(v.toLongLong()));
            } else {
                hash.addData(QByteArrayView("\x04"));
                hash.addData(v.toString().toUtf8());
            }
            // Closes the field, so "ab" followed by "c" does not hash like "a" followed by "bc".
            hash.addData(QByteArrayView("\x1f"));
        }
        // Closes the record. One holding the integer 5 and an empty field is hashed as the bytes
        // 03 35 1f 01 1f 1e.
        hash.addData(QByteArrayView("\x1e"));
    }
    result.path = filePath;
    result.checksum = hash.result().toHex();
    return result;
}

std::optional<TreeMigration::Report> TreeMigration::toServer(const QString &folder, const ServerAddress &server,
                                                             const Description &description,
                                                             const Progress &progress, QString *error)
{
    const QString root = slashed(folder);
    if (ServerStore::settingsOf(root)) {
        fail(error, QStringLiteral("Firma w katalogu %1 jest już na serwerze.").arg(root));
        return std::nullopt;
    }
    const QStringList tables = tableFiles(root);
    if (!tables.contains(QStringLiteral("FIRMA.DB"))) {
        fail(error, QStringLiteral("W katalogu %1 nie ma danych firmy.").arg(root));
        return std::nullopt;
    }
    if (!Connection::createServerDatabase(server, error))
        return std::nullopt;
    // The copies are made through a folder of their own that names the server, so the company
    // folder keeps working from its files until every copy is checked.
    const QString staging = besideFolder(root, QStringLiteral("serwer"));
    QDir(staging).removeRecursively();
    const ServerStore::Settings settings{server, QString()};
    if (!QDir().mkpath(staging) || !ServerStore::writeSettings(staging, settings, error))
        return std::nullopt;
    // Each return below comes after this call. It does not remove tables from the server; those
    // have to be dropped separately.
    auto cleanUp = [&] { QDir(staging).removeRecursively(); ServerStore::forgetSettings(); };
    // This looks on the server, not on the disk, which works only because the settings were
    // written into staging just before.
    if (Table::tableExists(staging + QStringLiteral("FIRMA.DB"))) {
        cleanUp();
        fail(error, QStringLiteral("Baza %1 na serwerze zawiera już dane firmy.").arg(server.database));
        return std::nullopt;
    }
    Report report;
    for (const QString &relative : tables) {
        if (progress)
            progress(relative);
        auto copied = copyTable(root + relative, staging + relative, relative, description, error);
        if (!copied) {
            // What was copied goes: the company stays in its files, the server as it was.
            for (const TableCheck &done : std::as_const(report.tables))
                Table::dropTable(staging + done.path);
            // The failed table is not in the report yet, so it is dropped by its own path. All
            // drops come before cleanUp(), because staging paths lead to the server only while its
            // settings file exists.
            Table::dropTable(staging + relative);
            cleanUp();
            return std::nullopt;
        }
        report.tables << *copied;
    }
    cleanUp();
    // This write is the switch: until it succeeds, the company folder names no server and its
    // files remain in use.
    if (!ServerStore::writeSettings(root, settings, error))
        return std::nullopt;
    return report;
}

std::optional<TreeMigration::Report> TreeMigration::toFiles(const QString &folder, const Description &description,
                                                            const Progress &progress, QString *error)
{
    const QString root = slashed(folder);
    const auto settings = ServerStore::settingsOf(root, error);
    if (!settings) {
        // A reason already in error is kept, so the general text appears only when settingsOf gave
        // none. Callers should pass an empty string.
        if (error && error->isEmpty())
            *error = QStringLiteral("Firma w katalogu %1 nie jest na serwerze.").arg(root);
        return std::nullopt;
    }
    // The list comes from the server, since table files still in the folder may date from before
    // the move there.
    const auto tables = Connection::serverTables(*settings, error);
    if (!tables)
        return std::nullopt;
    // The files are made in a folder beside the company's (no server named there) and moved in
    // once every copy is checked.
    const QString staging = besideFolder(root, QStringLiteral("pliki"));
    QDir(staging).removeRecursively();
    // With a server set for every folder, staging would lead to the server too and no files would
    // be made.
    if (ServerStore::defaultServer()) {
        fail(error, QStringLiteral("Przeniesienie do plików nie działa, gdy QX_SERWER wskazuje serwer dla każdego katalogu."));
        return std::nullopt;
    }
    Report report;
    for (const QString &relative : *tables) {
        if (progress)
            progress(relative);
        auto copied = copyTable(root + relative, staging + relative, relative, description, error);
        if (!copied) {
            // The copies are plain files inside staging, so removing the folder undoes everything
            // so far.
            QDir(staging).removeRecursively();
            return std::nullopt;
        }
        report.tables << *copied;
    }
    // Table files from before the move to the server are kept, out of the way.
    const QStringList old = tableFiles(root);
    // QFile::rename does not overwrite, so old files must leave before new ones of the same name
    // can move in.
    if (!old.isEmpty()) {
        // The name starts with the prefix that tableFiles skips, so a later run does not take
        // these files for the company's tables.
        report.movedAside = root + QStringLiteral("przed-migracja-") + stamp() + QLatin1Char('/');
        for (const QString &relative : old) {
            const QString to = report.movedAside + relative;
            QDir().mkpath(QFileInfo(to).absolutePath());
            // The empty suffix is the table file itself. Its -wal may hold writes not yet in that
            // file, and left behind it would lie beside the new table of the same name.
            for (const char *suffix : {"", "-wal", "-shm"})
                if (QFileInfo::exists(root + relative + QLatin1String(suffix))
                    && !QFile::rename(root + relative + QLatin1String(suffix), to + QLatin1String(suffix))) {
                    QDir(staging).removeRecursively();
                    fail(error, QStringLiteral("Nie można przenieść pliku %1 do %2.").arg(relative, report.movedAside));
                    return std::nullopt;
                }
        }
    }
    for (const QString &relative : *tables) {
        // Subfolders may be missing here when a table was first created on the server.
        QDir().mkpath(QFileInfo(root + relative).absolutePath());
        if (!QFile::rename(staging + relative, root + relative)) {
            fail(error, QStringLiteral("Nie można przenieść pliku %1 do katalogu firmy.").arg(relative));
            return std::nullopt;
        }
    }
    QDir(staging).removeRecursively();
    // The company now reads its files; the server's settings are kept beside them.
    const QString settingsFile = root + ServerStore::settingsFileName();
    // Renaming the settings is the switch back to files. It comes last because the copies were
    // read through root with these settings, and the new files must already be in place.
    if (!QFile::rename(settingsFile, settingsFile + QStringLiteral(".") + stamp())) {
        fail(error, QStringLiteral("Nie można zmienić nazwy pliku %1.").arg(settingsFile));
        return std::nullopt;
    }
    ServerStore::forgetSettings();
    return report;
}

} // namespace qx
