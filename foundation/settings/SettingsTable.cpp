/*
 * Copies the invoicing settings between the table's record and a plain ProgramSettingsValues, and
 * fills gaps in that record at start-up. The functions keep no state of their own and work through
 * the caller's cursor, so the table has to be open first. Reading and writing pair the same twelve
 * fields; a field added to one belongs in the other too. leftMarginChars is in neither and keeps
 * its default of 0.
 */
#include "foundation/settings/SettingsTable.h"
#include "qx/FieldNames.h"

#include "foundation/startup/Session.h"
#include "foundation/store/Table.h"

namespace qx {

ProgramSettingsValues SettingsTable::read(const Table &t)
{
    ProgramSettingsValues v;
    if (!t.isOpen() || t.isEmpty())
        return v;
    v.netPricing = t.logical(fld::NETTO);
    v.cashAccounting = t.logical(fld::B2);
    v.lineSumsEditable = t.logical(fld::B3);
    v.printFlags = t.integer(fld::L3);
    v.authMode = t.integer(fld::L4);
    v.topMarginLines = t.integer(fld::L6);
    v.secondAddressTitle = t.string(fld::P1);
    v.p3 = t.string(fld::P3);
    v.issuer = t.string(fld::OSOBA);
    v.footerText = t.string(fld::TEKST);
    v.copies = t.integer(fld::ILOSCKOPI);
    v.zl2 = t.logical(fld::ZL2);
    return v;
}

bool SettingsTable::write(Table &t, const ProgramSettingsValues &v)
{
    if (!t.isOpen())
        return false;
    if (t.isEmpty()) {
        t.insert();
        t.setValue(fld::NR, 1);
    } else {
        ensureEditing(t);
    }
    t.setValue(fld::NETTO, v.netPricing);
    t.setValue(fld::B2, v.cashAccounting);
    t.setValue(fld::B3, v.lineSumsEditable);
    t.setValue(fld::L3, v.printFlags);
    t.setValue(fld::L4, v.authMode);
    t.setValue(fld::L6, v.topMarginLines);
    t.setValue(fld::P1, v.secondAddressTitle);
    t.setValue(fld::P3, v.p3);
    t.setValue(fld::OSOBA, v.issuer);
    t.setValue(fld::TEKST, v.footerText);
    t.setValue(fld::ILOSCKOPI, v.copies);
    t.setValue(fld::ZL2, v.zl2);
    return saveTable(t);
}

bool SettingsTable::fillStartDefaults(Table &t)
{
    if (!t.isOpen())
        return false;
    struct Default {
        const char *field;
        QVariant value;
    };
    const Default defaults[] = {
        {"B3", false},
        {"P1", defaultSecondAddressTitle()},
        {"P3", QStringLiteral("0")},
    };
    bool changed = false;
    if (t.isEmpty()) {
        t.insert();
        t.setValue(fld::NR, 1);
        changed = true;
    }
    for (const Default &d : defaults) {
        const QString field = QString::fromLatin1(d.field);
        const QVariant current = t.value(field);
        // Null and empty text both count as missing. A stored false turns into the text "false",
        // so a B3 that was already decided is kept.
        if (!current.isNull() && !current.toString().isEmpty())
            continue;
        ensureEditing(t);
        t.setValue(field, d.value);
        changed = true;
    }
    // With no gap filled nothing is saved, so an ordinary start does not write to the table.
    return !changed || saveTable(t);
}

} // namespace qx
