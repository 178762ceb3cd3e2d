#include "foundation/startup/LayoutUpgrade.h"

#include "foundation/startup/TableFiles.h"
#include "foundation/store/ServerStore.h"
#include "foundation/store/Table.h"

#include <QFile>
#include <QFileInfo>

namespace qx {

namespace {

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

LayoutUpgrade::LayoutUpgrade()
    : LayoutUpgrade([](const QString &from, const QString &to) { return QFile::rename(from, to); })
{
}

LayoutUpgrade::LayoutUpgrade(RenameFile rename) : rename_(std::move(rename)) {}

QStringList LayoutUpgrade::missingFields(const QString &basePath, const TableDef &def)
{
    const QString fileName = basePath + QStringLiteral(".DB");
    if (!Table::tableExists(fileName))
        return {};
    const auto current = Table::describe(fileName);
    if (!current)
        return {};
    QStringList missing;
    for (const FieldDef &f : def.fields) {
        const bool present = std::any_of(current->fields.cbegin(), current->fields.cend(), [&](const FieldDef &c) {
            return c.name.compare(f.name, Qt::CaseInsensitive) == 0;
        });
        if (!present)
            missing << f.name;
    }
    return missing;
}

bool LayoutUpgrade::run(const QString &basePath, const TableDef &def, QString *error) const
{
    return run(basePath, def, {}, error);
}

bool LayoutUpgrade::run(const QString &basePath, const TableDef &def, const QList<FieldCopy> &copies,
                        QString *error) const
{
    if (missingFields(basePath, def).isEmpty())
        return true;
    const QString fileName = basePath + QStringLiteral(".DB");
    if (ServerStore::locate(fileName)) {
        // A server changes the table in one transaction: it is either upgraded or untouched.
        QString why;
        if (Table::upgradeOnServer(fileName, def, &why, copies))
            return true;
        return fail(error, QStringLiteral("Nie udało się dodać nowych pól do tabeli %1: %2\nDane pozostały bez zmian.")
                               .arg(Table::storeName(fileName), why));
    }
    const QString newPath = newFilePath(basePath);
    const QString intro = QStringLiteral("Nie udało się dodać nowych pól do bazy %1: ").arg(fileName);
    // A backup left behind by an interrupted run may be the only copy of something: keep it.
    QString backupPath = backupFilePath(basePath);
    for (int n = 1; QFileInfo::exists(backupPath); ++n)
        backupPath = backupFilePath(basePath) + QString::number(n);
    if (QFileInfo::exists(newPath)) {
        // A working file of an interrupted run is ours: the data is still in the old file.
        removeTableFile(newPath);
        if (QFileInfo::exists(newPath))
            return fail(error, intro + QStringLiteral("nie można usunąć pliku roboczego ") + newPath);
    }
    auto failBeforeSwap = [&](const QString &reason) {
        removeTableFile(newPath);
        return fail(error, intro + reason + QStringLiteral("\nDane pozostały bez zmian."));
    };
    QString why;
    if (!Table::create(newPath, def, &why))
        return failBeforeSwap(QStringLiteral("nie można utworzyć pliku ") + newPath + QStringLiteral(": ") + why);
    {
        Table source, target;
        if (!source.open(fileName))
            return failBeforeSwap(source.lastError());
        if (!target.open(newPath))
            return failBeforeSwap(target.lastError());
        QString reason;
        const bool copied = copies.isEmpty() ? appendRecords(source, target, {}, {}, &reason)
                                             : appendRecords(source, target, copies, &reason);
        if (!copied)
            return failBeforeSwap(QStringLiteral("nie można przepisać rekordu: ") + reason);
    }
    // Files a cursor still holds open keep their -wal and -shm companions: renaming under another
    // program would lose its writes.
    if (tableFileInUse(fileName) || tableFileInUse(newPath))
        return failBeforeSwap(QStringLiteral("plik bazy jest otwarty w innym programie. "
                                             "Proszę zamknąć pozostałe programy i uruchomić program ponownie."));
    if (!rename_(fileName, backupPath))
        return failBeforeSwap(QStringLiteral("nie można zmienić nazwy pliku ") + fileName);
    if (!rename_(newPath, fileName)) {
        if (!rename_(backupPath, fileName))
            return fail(error, intro + QStringLiteral("nie można zastąpić pliku nowym plikiem ani przywrócić starego.\n"
                                                      "Dane są w pliku ")
                                   + backupPath);
        return failBeforeSwap(QStringLiteral("nie można zastąpić pliku ") + fileName + QStringLiteral(" nowym plikiem."));
    }
    // The new table is in place: the old file and its structure file go; the structure file is
    // written again for the new layout when the table is next opened.
    removeTableFile(backupPath);
    QFile::remove(basePath + QStringLiteral(".STR"));
    return true;
}

} // namespace qx
