#include "foundation/settings/SettingsTable.h"

#include "foundation/store/Session.h"
#include "foundation/store/Table.h"

namespace qx {

ProgramSettingsValues SettingsTable::read(const Table &t)
{
    ProgramSettingsValues v;
    if (!t.isOpen() || t.isEmpty())
        return v;
    v.netPricing = t.logical(QStringLiteral("NETTO"));
    v.cashAccounting = t.logical(QStringLiteral("B2"));
    v.lineSumsEditable = t.logical(QStringLiteral("B3"));
    v.printFlags = t.integer(QStringLiteral("L3"));
    v.authMode = t.integer(QStringLiteral("L4"));
    v.topMarginLines = t.integer(QStringLiteral("L6"));
    v.secondAddressTitle = t.string(QStringLiteral("P1"));
    v.p3 = t.string(QStringLiteral("P3"));
    v.issuer = t.string(QStringLiteral("OSOBA"));
    v.footerText = t.string(QStringLiteral("TEKST"));
    v.copies = t.integer(QStringLiteral("ILOSCKOPI"));
    v.zl2 = t.logical(QStringLiteral("ZL2"));
    return v;
}

bool SettingsTable::write(Table &t, const ProgramSettingsValues &v)
{
    if (!t.isOpen())
        return false;
    if (t.isEmpty()) {
        t.insert();
        t.setValue(QStringLiteral("NR"), 1);
    } else {
        ensureEditing(t);
    }
    t.setValue(QStringLiteral("NETTO"), v.netPricing);
    t.setValue(QStringLiteral("B2"), v.cashAccounting);
    t.setValue(QStringLiteral("B3"), v.lineSumsEditable);
    t.setValue(QStringLiteral("L3"), v.printFlags);
    t.setValue(QStringLiteral("L4"), v.authMode);
    t.setValue(QStringLiteral("L6"), v.topMarginLines);
    t.setValue(QStringLiteral("P1"), v.secondAddressTitle);
    t.setValue(QStringLiteral("P3"), v.p3);
    t.setValue(QStringLiteral("OSOBA"), v.issuer);
    t.setValue(QStringLiteral("TEKST"), v.footerText);
    t.setValue(QStringLiteral("ILOSCKOPI"), v.copies);
    t.setValue(QStringLiteral("ZL2"), v.zl2);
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
        t.setValue(QStringLiteral("NR"), 1);
        changed = true;
    }
    for (const Default &d : defaults) {
        const QString field = QString::fromLatin1(d.field);
        const QVariant current = t.value(field);
        if (!current.isNull() && !current.toString().isEmpty())
            continue;
        ensureEditing(t);
        t.setValue(field, d.value);
        changed = true;
    }
    return !changed || saveTable(t);
}

} // namespace qx
