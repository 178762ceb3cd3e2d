/*
 * Copies a contractor's number, names, address and tax number between the catalog and a register
 * entry, in either direction. One table of field pairs serves both ways, and each value is checked
 * against the target field's size before it is written. Towards the entry a value that is too long
 * is skipped; towards the catalog it stops the whole save.
 */
#include "vatregister/entries/EntryContractor.h"
#include "qx/VatFieldNames.h"

#include "foundation/contractors/ContractorCatalog.h"
#include "foundation/core/Messages.h"
#include "foundation/startup/Session.h"
#include "foundation/store/Table.h"

namespace qx {

namespace {

// Catalog field and entry field of the same value.
const struct {
    const char *catalog, *entry;
} kFields[] = {
    {"NAZWA1", "NAZ1"}, {"NAZWA2", "NAZ2"}, {"KOD", "KOD"}, {"MIEJSC", "MIEJSC"}, {"UL", "UL"}, {"NIP", "NIP"},
};

// Only text fields have a length limit here: 41 characters do not fit an Alpha field of size 40. A
// field the table lacks counts as not fitting.
bool fits(const Table &table, const QString &field, const QString &value)
{
    for (const FieldDef &f : table.fields())
        if (f.name.compare(field, Qt::CaseInsensitive) == 0)
            return f.type != FieldType::Alpha || value.size() <= f.size;
    return false;
}

} // namespace

bool EntryContractor::takeOver(const Table &catalog, Table &entry)
{
    if (!catalog.isOpen() || catalog.isEmpty() || !entry.isOpen())
        return false;
    ensureEditing(entry);
    bool ok = entry.setValue(fld::NR, ContractorCatalog::formatNumber(catalog.integer(fld::NR)));
    for (const auto &f : kFields) {
        const QString value = catalog.string(QLatin1String(f.catalog));
        // A value longer than the entry holds is left out rather than cut.
        if (fits(entry, QLatin1String(f.entry), value))
            ok = entry.setValue(QLatin1String(f.entry), value) && ok;
    }
    return ok;
}

QString EntryContractor::saveToCatalog(ContractorCatalog &catalog, Table &entry)
{
    Table &c = catalog.catalog();
    // Pending catalog changes are saved first, because the search or the new record below moves
    // away from them.
    if (!c.isOpen() || !entry.isOpen() || !catalog.save())
        return {};
    const QString typed = entry.string(fld::NR).trimmed();
    qint64 number = 0;
    if (!typed.isEmpty() && catalog.findByNumber(typed)) {
        number = c.integer(fld::NR);
        ensureEditing(c);
    } else {
        number = catalog.addNew();
        if (number == 0)
            return {};
        ensureEditing(c);
    }
    for (const auto &f : kFields) {
        const QString value = entry.string(QLatin1String(f.entry));
        if (!fits(c, QLatin1String(f.catalog), value)) {
            c.cancel();
            showWarning(QStringLiteral("Pole %1 nie mieści się w katalogu kontrahentów: %2").arg(QLatin1String(f.catalog), value));
            return {};
        }
        c.setValue(QLatin1String(f.catalog), value);
    }
    catalog.completeShortName();
    if (!catalog.save())
        return {};
    const QString shown = ContractorCatalog::formatNumber(number);
    // The entry is put into edit only when its number really changes.
    if (entry.string(fld::NR).trimmed() != shown) {
        ensureEditing(entry);
        entry.setValue(fld::NR, shown);
    }
    return shown;
}

} // namespace qx
