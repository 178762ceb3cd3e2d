/*
 * Adds and deletes register rows in a table handed in by the caller. Creation derives two codes
 * from one kind and symbol, checks that both are free, then writes both rows in one transaction,
 * so a failed insert leaves neither. Deletion goes by a single code and passes two checks first:
 * the register's class, then a search of the entries.
 */
#include "vatregister/registers/OwnRegisters.h"
#include "qx/VatFieldNames.h"

#include "vatregister/data/RegisterClasses.h"

#include "foundation/core/Messages.h"
#include "foundation/core/TextHelpers.h"
#include "foundation/store/Table.h"

namespace qx {

const QStringList &OwnRegisters::kinds()
{
    // create() reads just the first letter of the chosen text, so an entry must keep its J or L in
    // front.
    static const QStringList list = {QStringLiteral("J - Rejestr sprzedaży VAT"), QStringLiteral("L - Rejestr zakupów")};
    return list;
}

bool OwnRegisters::create(Table &registers, const QString &kind, const QString &symbol, const QString &description,
                          QString *error)
{
    const QString letter = text::removeSpaces(kind).left(1).toUpper();
    // Kind "L - ..." with symbol "kos" gives "LKOS"; the limit of 4 below leaves three characters
    // for the symbol.
    const QString code = letter + text::removeSpaces(symbol).toUpper();
    if (text::removeSpaces(symbol).isEmpty() || text::removeSpaces(description).isEmpty()
        || (letter != QStringLiteral("J") && letter != QStringLiteral("L")) || code.size() > 4)
        return false;
    // The correction register is named "Korekta " + the description, in the same 25 characters.
    if (description.trimmed().size() > descriptionLength) {
        // The prefix takes 8 characters, and 8 + 17 = 25.
        if (error)
            *error = QStringLiteral("Opis rejestru może mieć najwyżej %1 znaków.").arg(descriptionLength);
        return false;
    }
    // The symbol stays and the letter is swapped: JSK gives KSK, LKOS gives MKOS.
    const QString correction = (letter == QStringLiteral("J") ? QStringLiteral("K") : QStringLiteral("M")) + code.mid(1);
    // One taken code of the two stops the whole creation; an empty result means the lookup itself
    // failed, which stops it too.
    const auto taken = registers.exists(Condition().oneOf(fld::RD, {code, correction}));
    if (!taken || *taken)
        return false;
    if (!registers.beginTransaction()) {
        if (error)
            *error = registers.lastError();
        return false;
    }
    const struct {
        QString code, name;
    } rows[] = {{code, description.trimmed()}, {correction, QStringLiteral("Korekta ") + description.trimmed()}};
    for (const auto &r : rows) {
        registers.insert();
        // The chain ends at the first failure, so post() is not reached with a field left unset.
        const bool ok = registers.setValue(fld::RD, r.code) && registers.setValue(fld::NAZWA, r.name)
            && registers.setValue(fld::L1, true) && registers.setValue(fld::WZOR, QStringLiteral("[NRD]/[ROK]"))
            // VAT per line, as the invoicing program gives every register: made whole here, it is
            // not changed when that program next opens the year.
            && registers.setValue(fld::L3, true)
            && registers.setValue(fld::NR, 0) && registers.post();
        if (!ok) {
            if (error)
                *error = registers.lastError();
            // When the second row fails the first is already posted; the rollback takes it back.
            registers.cancel();
            registers.rollbackTransaction();
            return false;
        }
    }
    if (!registers.commitTransaction()) {
        if (error)
            *error = registers.lastError();
        return false;
    }
    return true;
}

bool OwnRegisters::remove(Table &registers, Table &entries, const QString &registerCode)
{
    if (!RegisterClasses::isOwn(registerCode)) {
        showWarning(QStringLiteral("Brak możliwości kasowania rejestru. Kasowanie należy wykonać w programie FAKTURA"));
        return false;
    }
    // Empty when the query failed, true when entries use the code, false when deletion may go on.
    const auto used = entries.exists(Condition().equal(fld::RD, registerCode));
    if (!used) {
        showError(entries.lastError());
        return false;
    }
    if (*used) {
        showWarning(QStringLiteral("W rejestrze istnieją dokumenty !\rBrak możliwości kasowania !."));
        return false;
    }
    const auto removed = registers.removeWhere(Condition().equal(fld::RD, registerCode));
    if (!removed) {
        showError(QStringLiteral("Nie można usunąć rejestru: ") + registers.lastError());
        return false;
    }
    registers.refresh();
    return true;
}

} // namespace qx
