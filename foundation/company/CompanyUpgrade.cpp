#include "foundation/company/CompanyUpgrade.h"

#include "foundation/core/Messages.h"
#include "foundation/startup/FoundationTables.h"
#include "foundation/startup/TableFiles.h"
#include "foundation/store/Table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <vector>

namespace qx {

namespace {

using OldRecord = CompanyUpgrade::OldRecord;

QString oldText(const OldRecord &old, const char *field)
{
    return old.value(QString::fromLatin1(field)).toString();
}

bool filled(const OldRecord &old, const char *field)
{
    return !oldText(old, field).trimmed().isEmpty();
}

QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QVariant preferred(const OldRecord &old, const char *first, const char *fallback)
{
    return textOrNull(oldText(old, filled(old, first) ? first : fallback));
}

// The three old account fields make one account number: bank code, two groups of four and
// the rest. Trailing blanks are dropped, as the old text fields never kept them.
QVariant joinedAccount(const OldRecord &old)
{
    const QString middle = oldText(old, "NUM2");
    const QString joined = oldText(old, "NUM1") + QLatin1Char(' ') + middle.mid(0, 4) + QLatin1Char(' ')
        + middle.mid(4, 4) + QLatin1Char(' ') + oldText(old, "NUM3");
    qsizetype end = joined.size();
    while (end > 0 && joined.at(end - 1).isSpace())
        --end;
    return textOrNull(joined.left(end));
}

// Fields of the new layout that do not simply take the old field of the same name.
struct MovedValue {
    const char *field;
    QVariant (*value)(const OldRecord &);
};

const MovedValue kMovedValues[] = {
    {"BANK", +[](const OldRecord &o) { return textOrNull(oldText(o, "BANK")); }},
    {"ADRES1", +[](const OldRecord &o) { return textOrNull(oldText(o, "ZAPAS1")); }},
    {"NUM1", &joinedAccount},
    {"URZAD", +[](const OldRecord &o) { return preferred(o, "ARCHDATA", "ZAPAS2"); }},
    {"KAPITAL", +[](const OldRecord &o) { return preferred(o, "ARCHDNI", "ZAPAS3"); }},
    {"BANK2", +[](const OldRecord &) { return QVariant(); }},
    {"BANK3", +[](const OldRecord &) { return QVariant(); }},
    {"ADRES2", +[](const OldRecord &) { return QVariant(); }},
    {"ADRES3", +[](const OldRecord &) { return QVariant(); }},
    {"NUM2", +[](const OldRecord &) { return QVariant(); }},
    {"NUM3", +[](const OldRecord &) { return QVariant(); }},
};

// Old fields whose content moved to another field above. In the old layout they meant
// something else (a bank address, a tax office, a capital), so the new fields of the same
// name start empty instead of carrying that text.
const char *const kMovedAway[] = {"ZAPAS1", "ZAPAS2", "ZAPAS3", "ARCHDATA", "ARCHDNI"};

void report(const QString &fileName, const QString &reason, bool oldDataInPlace = true)
{
    showError(QStringLiteral("Nie udało się przebudować danych o firmie do nowego układu pól.\n")
              + QStringLiteral("Baza : ") + fileName + QLatin1Char('\n') + reason
              + (oldDataInPlace ? QStringLiteral("\nDane o firmie pozostały bez zmian.") : QString()));
}

} // namespace

CompanyUpgrade::CompanyUpgrade()
    : CompanyUpgrade([](const QString &from, const QString &to) { return QFile::rename(from, to); })
{
}

CompanyUpgrade::CompanyUpgrade(RenameFile rename) : rename_(std::move(rename)) {}

int CompanyUpgrade::currentFieldCount()
{
    static const int count = int(FoundationTables::company().fields.size());
    return count;
}

QString CompanyUpgrade::newFilePath(const QString &basePath) { return basePath + QStringLiteral(".DB.new"); }

QString CompanyUpgrade::backupFilePath(const QString &basePath) { return basePath + QStringLiteral(".DB.old"); }

QVariant CompanyUpgrade::newValue(const QString &field, const OldRecord &old, int recordNumber)
{
    const QString name = field.toUpper();
    for (const MovedValue &moved : kMovedValues)
        if (name == QLatin1String(moved.field))
            return moved.value(old);
    for (const char *gone : kMovedAway)
        if (name == QLatin1String(gone))
            return {};
    // The record's key must be there even when the old layout had none.
    if (name == QLatin1String("NR") && !old.contains(name))
        return qint64(recordNumber);
    return old.value(name);
}

bool CompanyUpgrade::operator()(Table &table, const QString &basePath) const
{
    if (!table.isOpen())
        return false;
    if (table.fields().size() >= currentFieldCount())
        return true;

    const QString fileName = basePath + QStringLiteral(".DB");
    const QString newPath = newFilePath(basePath);
    // A backup left behind by an interrupted run may be the only copy of something: keep it.
    QString backupPath = backupFilePath(basePath);
    for (int n = 1; QFileInfo::exists(backupPath); ++n)
        backupPath = backupFilePath(basePath) + QString::number(n);

    // Every old record, read through a cursor of our own so no filter of the caller's hides one.
    std::vector<OldRecord> records;
    {
        Table reader;
        if (!reader.open(fileName)) {
            report(fileName, reader.lastError());
            return false;
        }
        for (reader.first(); !reader.eof(); reader.next()) {
            OldRecord record;
            for (const FieldDef &f : reader.fields())
                record.insert(f.name.toUpper(), reader.value(f.name));
            records.push_back(std::move(record));
        }
    }

    auto failBeforeSwap = [&](const QString &reason) {
        removeTableFile(newPath);
        if (!table.isOpen())
            table.open(fileName);
        report(fileName, reason);
        return false;
    };

    // A working file left by an interrupted run is ours: the data is still in the old file.
    if (QFileInfo::exists(newPath)) {
        removeTableFile(newPath);
        if (QFileInfo::exists(newPath))
            return failBeforeSwap(QStringLiteral("Nie można usunąć pliku roboczego ") + newPath);
    }
    QString error;
    if (!Table::create(newPath, FoundationTables::company(), &error))
        return failBeforeSwap(QStringLiteral("Nie można utworzyć pliku ") + newPath
                              + (error.isEmpty() ? QString() : QStringLiteral(": ") + error));
    {
        Table target;
        if (!target.open(newPath))
            return failBeforeSwap(QStringLiteral("Nie można otworzyć pliku ") + newPath);
        bool ok = target.beginTransaction();
        int number = 0;
        for (const OldRecord &old : records) {
            if (!ok)
                break;
            ++number;
            target.insert();
            for (const FieldDef &f : target.fields())
                target.setValue(f.name, newValue(f.name, old, number));
            ok = target.post();
        }
        if (ok)
            ok = target.commitTransaction();
        else
            target.rollbackTransaction();
        if (!ok) {
            const QString reason = target.lastError();
            target.close();
            return failBeforeSwap(QStringLiteral("Nie można przepisać rekordu: ") + reason);
        }
    }

    // SQLite removes a table's -wal and -shm files when its last connection closes; any left
    // mean another cursor or program still has the file open, and renaming under it would lose
    // its writes.
    table.close();
    if (tableFileInUse(fileName) || tableFileInUse(newPath))
        return failBeforeSwap(QStringLiteral("Plik bazy jest otwarty w innym programie. "
                                             "Proszę zamknąć pozostałe programy i uruchomić program ponownie."));

    if (!rename_(fileName, backupPath))
        return failBeforeSwap(QStringLiteral("Nie można zmienić nazwy pliku ") + fileName);
    if (!rename_(newPath, fileName)) {
        if (!rename_(backupPath, fileName)) {
            report(fileName, QStringLiteral("Nie można zastąpić pliku nowym plikiem ani przywrócić starego.\n"
                                            "Dane o firmie są w pliku ")
                                 + backupPath,
                   false);
            return false;
        }
        return failBeforeSwap(QStringLiteral("Nie można zastąpić pliku ") + fileName
                              + QStringLiteral(" nowym plikiem."));
    }

    // The new table is in place: the old file and its structure file go, so the structure file
    // is written again for the new layout.
    removeTableFile(backupPath);
    QFile::remove(basePath + QStringLiteral(".STR"));
    if (!table.open(fileName)) {
        report(fileName, table.lastError(), false);
        return false;
    }
    return true;
}

} // namespace qx
