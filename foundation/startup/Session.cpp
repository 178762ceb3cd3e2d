/*
 * Opens and closes a program's tables and holds the helpers that edit, save, delete and copy their
 * records. openTable notes the table for deactivate to close, settles a described table's
 * read-only state with the user, opens it, lets companyUpgrade work on the company table and only
 * then writes a missing structure file. Saving and deleting flush the table on success and report
 * failures through showSaveError. Record copying, for copyStructure as for LayoutUpgrade, goes
 * through appendCopies in a single transaction.
 */
#include "foundation/startup/Session.h"
#include "foundation/startup/TableFiles.h"

#include "foundation/core/Messages.h"
#include "foundation/store/StructureFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace qx {

namespace {

constexpr QFileDevice::Permissions kWriteBits =
    QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup;

QFileInfoList filesOf(const QString &basePath)
{
    const QFileInfo base(basePath);
    QDir dir = base.absoluteDir();
    return dir.entryInfoList({base.fileName() + QStringLiteral(".*")}, QDir::Files);
}

} // namespace

// A missing file counts as not read-only, so false does not prove that the file is there.
bool isReadOnlyFile(const QString &path)
{
    // Permission bits, not access(): a program run by root can write anything, yet a table
    // copied from a read-only medium must still be noticed.
    return QFileInfo::exists(path) && !(QFile::permissions(path) & QFileDevice::WriteOwner);
}

// Returns the files that are still read-only afterwards; an empty list means success, or that
// nothing needed changing.
QStringList clearReadOnly(const QString &basePath)
{
    QStringList stuck;
    for (const QFileInfo &fi : filesOf(basePath)) {
        if (!isReadOnlyFile(fi.filePath()))
            continue;
        // Bits are added to those already set, so a file with mode 0444 becomes 0664 and others
        // keep their read access. The outcome is judged by looking at the file again below, not by
        // this call's result.
        QFile::setPermissions(fi.filePath(), QFile::permissions(fi.filePath()) | QFileDevice::ReadOwner
                                                 | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                 | QFileDevice::WriteGroup);
        if (isReadOnlyFile(fi.filePath()))
            stuck << fi.filePath();
    }
    return stuck;
}

// An empty description makes the opening quiet: no question about a read-only file, no entry in
// opened_, no structure file, and no message on failure except for a full disk.
bool Session::openTable(Table &table, const QString &basePath, const QString &description)
{
    const bool described = !description.isEmpty();
    if (described)
        opened_.append(basePath);
    // The same Table may be opened many times, but it is listed once; opened_ has no such check
    // and can repeat a path.
    if (!tables_.contains(&table))
        tables_.append(&table);

    const QString fileName = basePath + QStringLiteral(".DB");
    bool staysReadOnly = false;
    if (described && !Table::isWritableTable(fileName)) {
        // Asked before opening: SQLite cannot keep its journal next to a read-only table.
        const bool change = askYesNo(QStringLiteral("Uwaga baza: ") + fileName + QLatin1Char('\n')
                                         + QStringLiteral("jest w trybie Tylko Do Odczytu") + QLatin1Char('\n')
                                         + QStringLiteral("Czy zmienić automatycznie atrybut Bazy?"),
                                     MessageIcon::Warning);
        if (change) {
            table.close();
            for (const QString &stuck : clearReadOnly(basePath)) {
                Q_UNUSED(stuck);
                showError(QStringLiteral("Próba automatycznej zmiany atrybutu niepowiodła się.\r"
                                         "Proszę atrybuty bazy zmienic ręcznie."));
            }
        }
        // Tested again after the question, so a refusal and an attempt that did not work end the
        // same way: the table is opened and then kept read-only.
        staysReadOnly = !Table::isWritableTable(fileName);
    }

    table.close();
    // A name the caller has already given is kept; otherwise the description serves, or the file
    // name when there is none.
    if (table.displayName().isEmpty())
        table.setDisplayName(described ? description : QFileInfo(basePath).fileName());
    if (!table.open(fileName)) {
        // The full disk is recognised by its error text, so diskFullText() must give exactly the
        // string that the table reports.
        if (table.lastError() == diskFullText()) {
            // A full disk is not damaged data: say so, and what is left where.
            const QStorageInfo disk(QFileInfo(fileName).absolutePath());
            showError(QStringLiteral("Brak miejsca na dysku. Nie można otworzyć bazy : %1\nBaza : %2\n"
                                     "Wolne miejsce na dysku %3: %4 KB. Zwolnij miejsce i spróbuj ponownie.")
                          .arg(description.isEmpty() ? QFileInfo(basePath).fileName() : description, fileName,
                               disk.rootPath(), QString::number(disk.bytesAvailable() / 1024)));
            return false;
        }
        if (described)
            showError(QStringLiteral("Błąd otwarcia bazy : ") + description + QLatin1Char('\n')
                      + QStringLiteral("Baza : ") + fileName + QLatin1Char('\n')
                      + QStringLiteral("Użyj polecenia Narzędzia/Naprawa indeksów.") + QLatin1Char('\n')
                      + QStringLiteral("Jeżeli bład się powtórzy odtwórz dane z ARCHIWUM"));
        return false;
    }

    // "No" means the table stays read-only for this run, whoever runs the program.
    if (staysReadOnly)
        table.keepReadOnly();

    // Only the end of the path is compared, so the company table is recognised in whichever
    // directory it lies. This runs before the structure file is written, so that file describes
    // the layout after the upgrade.
    if (basePath.endsWith(QStringLiteral("FIRMA"), Qt::CaseInsensitive) && companyUpgrade)
        companyUpgrade(table, basePath);

    const QString structurePath = basePath + QStringLiteral(".STR");
    // An existing structure file is never rewritten here, which is why LayoutUpgrade::run deletes
    // it after a change of layout. Failing to write it does not make the opening fail.
    if (described && !QFileInfo::exists(structurePath)) {
        if (auto def = Table::describe(fileName))
            StructureFile::write(structurePath, *def);
    }
    return true;
}

// The session keeps the tables it opened: each must live as long as the session (the data
// modules open only their own members through it).
void Session::deactivate()
{
    // The list is kept after closing, so openTable can reopen the same objects without listing
    // them twice.
    for (Table *t : std::as_const(tables_))
        t->close();
}

void ensureEditing(Table &table)
{
    // A record already being edited or inserted is left alone, so calling this before each change
    // is harmless and a new record stays an insert.
    if (table.state() != TableState::Edit && table.state() != TableState::Insert)
        table.edit();
}

// True also when there was nothing to post; false for a closed table or a refused record, whose
// changes are then dropped.
bool saveTable(Table &table)
{
    if (!table.isOpen())
        return false;
    if (table.state() == TableState::Edit || table.state() == TableState::Insert) {
        if (!table.post()) {
            // The reason is copied first, because cancel and refresh may replace the table's last
            // error.
            const QString reason = table.lastError();
            table.cancel();
            table.refresh();
            showSaveError(reason);
            table.flush();
            return false;
        }
    }
    table.flush();
    return true;
}

bool removeRecord(Table &table)
{
    if (!table.remove()) {
        showSaveError(table.lastError());
        table.refresh();
        return false;
    }
    table.flush();
    return true;
}

void showSaveError(const QString &reason)
{
    showError(QStringLiteral("Błąd zapisu") + (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason));
}

// Leaves the table's controls disabled, so a call to restorePosition has to follow on the same
// table.
SavedPosition rememberPosition(Table &table)
{
    SavedPosition p{table.filePath(), table.indexName(), table.bookmark()};
    table.disableControls();
    return p;
}

void restorePosition(Table &table, const SavedPosition &position)
{
    // A bookmark means something only in the file it was taken from, so it is not applied to a
    // table since opened on another file.
    if (table.filePath() != position.tableFile)
        return;
    table.enableControls();
    // The index goes back before the bookmark, so the record is sought in the order in which it
    // was marked.
    table.setIndex(position.indexName);
    table.gotoBookmark(position.bookmark);
}

// Without either flag only the structure is made. copyAndBlank copies every record with the listed
// fields emptied; copyFirstKey alone copies, unblanked, the records whose first index field is 0.
// With both set, copyAndBlank decides. A table already at newFilePath is kept and records are
// added to it.
bool copyStructure(Table &source, const QString &newFilePath, bool copyAndBlank,
                   const QString &fieldsToBlank, bool copyFirstKey)
{
    if (!source.isOpen())
        return false;
    if (!Table::tableExists(newFilePath)) {
        TableDef def = source.definition();
        def.name = QFileInfo(newFilePath).completeBaseName().toUpper();
        // Fields emptied during the copy could not be posted if the new table still required them.
        for (FieldDef &f : def.fields)
            f.required = false;
        QString err;
        if (!Table::create(newFilePath, def, &err)) {
            showError(QStringLiteral("Nie mozna utworzyć tabeli"), QStringLiteral("Błąd"));
            return false;
        }
    }
    if (!copyAndBlank && !copyFirstKey)
        return true;

    Table target;
    if (!target.open(newFilePath)) {
        showError(QStringLiteral("Nie mozna utworzyć tabeli"), QStringLiteral("Błąd"));
        return false;
    }
    // A second cursor on the source file sees every record: no filter, range, index or link.
    Table all;
    if (!all.open(source.filePath()))
        return false;
    if (copyFirstKey)
        all.setIndex(source.indexName());
    const QStringList blanks = fieldsToBlank.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QString firstKeyField = source.indexFields().value(0);
    // The test takes no record: it reads the cursor all, which appendCopies moves along as its
    // source. If the source's index has no fields, firstKeyField is empty and copyFirstKey alone
    // copies nothing.
    auto take = [&]() {
        return !copyFirstKey || copyAndBlank
            || (!firstKeyField.isEmpty() && all.string(firstKeyField).trimmed() == QStringLiteral("0"));
    };
    QString reason;
    const bool ok = appendRecords(all, target, copyAndBlank ? blanks : QStringList(), take, &reason);
    if (!ok)
        showSaveError(reason);
    target.close();
    return ok;
}

namespace {

// Adds the records of from to to, all of them or none. A FieldCopy with an empty source name
// writes an empty value; a null take accepts every record.
bool appendCopies(Table &from, Table &to, const QList<FieldCopy> &copies, const std::function<bool()> &take,
                  QString *error)
{
    // Pairs naming a field that either table lacks are dropped without an error, which lets tables
    // of different layouts be copied. The check is made once, before the loop, as it holds for
    // every record.
    QList<FieldCopy> present;
    for (const FieldCopy &c : copies)
        if (to.hasField(c.to) && (c.from.isEmpty() || from.hasField(c.from)))
            present << c;
    bool ok = to.beginTransaction();
    // The first refused post ends the loop, and the rollback then takes back the records already
    // added. An empty source commits nothing and counts as success.
    for (from.first(); !from.eof() && ok; from.next()) {
        if (take && !take())
            continue;
        to.insert();
        for (const FieldCopy &c : std::as_const(present))
            to.setValue(c.to, c.from.isEmpty() ? QVariant() : from.value(c.from));
        ok = to.post();
    }
    if (ok)
        ok = to.commitTransaction();
    else
        to.rollbackTransaction();
    if (!ok && error)
        *error = to.lastError();
    return ok;
}

} // namespace

// Pairs each source field with itself, or with no source if it is listed in blanks: with blanks
// holding saldo, the field SALDO gets an empty value, as case does not matter.
bool appendRecords(Table &from, Table &to, const QStringList &blanks, const std::function<bool()> &take, QString *error)
{
    QList<FieldCopy> copies;
    for (const FieldDef &f : from.fields()) // a blank field is written empty
        copies.append({f.name, blanks.contains(f.name, Qt::CaseInsensitive) ? QString() : f.name});
    return appendCopies(from, to, copies, take, error);
}

bool appendRecords(Table &from, Table &to, const QList<FieldCopy> &copies, QString *error)
{
    return appendCopies(from, to, copies, {}, error);
}

void removeTableFile(const QString &filePath)
{
    // The table file goes last: a -wal left beside no table could later be taken for the log of a
    // new file with the same name.
    for (const char *suffix : {"-wal", "-shm", ""})
        QFile::remove(filePath + QLatin1String(suffix));
}

// SQLite removes these companions when the last connection closes cleanly, so the caller must
// close its own tables first, as LayoutUpgrade::run does. Companions left by a killed program also
// count as use.
bool tableFileInUse(const QString &filePath)
{
    return QFileInfo::exists(filePath + QStringLiteral("-wal")) || QFileInfo::exists(filePath + QStringLiteral("-shm"));
}

} // namespace qx
