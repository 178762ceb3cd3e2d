/*
 * Adds a row to the register table and, for kinds with a companion letter, a second row with the
 * same symbol. create() checks the request, inserts the main row first and the companion after it,
 * then puts the cursor back on the main one. The codes returned are those in fact inserted. Kind A
 * with symbol 1 and description Sklep gives A1 and B1, the latter named "Korekta Sklep".
 */
#include "invoicing/registers/RegisterCreation.h"
#include "qx/FieldNames.h"

#include "foundation/core/Messages.h"
#include "foundation/core/TextHelpers.h"
#include "foundation/startup/Session.h"
#include "foundation/store/Table.h"
#include "invoicing/registers/DocumentKinds.h"

namespace qx {

namespace {

// Must agree with the creatable flags in DocumentKinds::all(): a kind offered there but absent
// here is refused.
const QString kCreatableLetters = QStringLiteral("ACEFGHINRWX");

bool insertRegister(Table &registers, const QString &code, const QString &name, const NewRegister &reg,
                    bool transferToDeclaration)
{
    registers.insert();
    registers.setValue(fld::RD, code);
    registers.setValue(fld::NAZWA, name);
    registers.setValue(fld::WZOR, RegisterCreation::defaultMask());
    // The yearly and the twelve monthly counters start at 0 whichever numbering is chosen, so the
    // first number is 1.
    registers.setValue(fld::NR, 0);
    for (int m = 1; m <= 12; ++m)
        registers.setValue(QStringLiteral("NR%1").arg(m), 0);
    registers.setValue(fld::L2, reg.monthly);
    registers.setValue(fld::L3, reg.vatPerLine);
    registers.setValue(fld::L4, false);
    registers.setValue(fld::L1, transferToDeclaration);
    return saveTable(registers);
}

} // namespace

QStringList RegisterCreation::create(Table &registers, const NewRegister &reg)
{
    const QString symbol = text::removeSpaces(reg.symbol).toUpper();
    const QString description = reg.description.trimmed();
    if (symbol.isEmpty() || description.isEmpty() || reg.kind.isNull()
        || !kCreatableLetters.contains(reg.kind.toUpper()) || symbol.size() > 3)
        return {};
    const QString code = reg.kind.toUpper() + symbol;
    const DocumentKind *kind = DocumentKinds::byLetter(reg.kind);
    const QString previousIndex = registers.indexName();
    registers.setIndex(QString());
    // A second object on the same file, so the search does not move the cursor of registers.
    Table probe;
    if (!probe.open(registers.filePath()) || probe.findKey({code}))
        return {};

    const bool hasCompanion = kind && !kind->companion.isNull();
    // The companion's name is "Korekta "/"Zakup " + description: both must fit the name field.
    const int nameWidth = 25;
    // With a companion 25 - 8 leaves 17 characters, 8 being the length of "Korekta "; "Zakup "
    // takes 6 and fits as well.
    const int maxDescription = hasCompanion ? nameWidth - 8 : nameWidth;
    if (reg.description.size() > maxDescription) {
        showError(QStringLiteral("Opis rejestru może mieć najwyżej %1 znaków.").arg(maxDescription));
        return {};
    }
    if (!insertRegister(registers, code, reg.description, reg, hasCompanion))
        return {};
    QStringList created{code};
    if (hasCompanion) {
        const QString companionCode = kind->companion + symbol;
        const QString name = (kind->companion == QLatin1Char('Z') ? QStringLiteral("Zakup ")
                                                                  : QStringLiteral("Korekta "))
            + reg.description;
        // A companion that already exists is left as it is, and the main register still counts as
        // created.
        if (!probe.findKey({companionCode}) && insertRegister(registers, companionCode, name, reg, true))
            created << companionCode;
    }
    registers.setIndex(previousIndex);
    registers.locate({QStringLiteral("RD")}, {code});
    return created;
}

} // namespace qx
