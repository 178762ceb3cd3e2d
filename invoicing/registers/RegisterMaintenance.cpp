/*
 * Reads, guards and deletes rows of the register table, and translates between stored codes and
 * what the user sees. find() turns a row into a Register value, from which numbering takes the
 * mask. remove() looks for documents itself, while isEditable() is told by its caller whether
 * there are some. counterFields() and counterField() must name the same columns, NR and NR1 to
 * NR12, that a new register is created with.
 */
#include "invoicing/registers/RegisterMaintenance.h"
#include "qx/FieldNames.h"

#include "foundation/core/Messages.h"
#include "foundation/startup/Session.h"
#include "foundation/core/TextHelpers.h"
#include "foundation/store/Table.h"

namespace qx {

namespace {

// Fields the grid guards, with the register kinds (first letters) that may change them.
const struct {
    // Written in capitals, because isEditable() compares it with the upper-cased field name.
    const char *field;
    const char *kinds;
} kKindGuardedFields[] = {
    {"L3", "ABEI"}, // VAT per line: only where the sales editor computes VAT
    {"L4", "ABNO"}, // EU register
};

} // namespace

std::optional<RegisterMaintenance::Register> RegisterMaintenance::find(const Table &registers, const QString &code)
{
    if (!registers.isOpen())
        return std::nullopt;
    // The order of this list fixes the indexes used below: a field inserted in the middle would
    // shift the values read after it.
    const auto v = registers.firstValues({QStringLiteral("RD"), QStringLiteral("NAZWA"), QStringLiteral("WZOR"),
                                          QStringLiteral("L1"), QStringLiteral("L2"), QStringLiteral("L3"),
                                          QStringLiteral("L4")},
                                         Condition().equal(QStringLiteral("RD"), code));
    if (!v || v->isEmpty())
        return std::nullopt;
    Register r;
    r.code = v->value(0).toString();
    r.name = v->value(1).toString();
    r.mask = v->value(2).toString();
    // A null flag converts to 0 and reads as false; L3 below is the exception.
    r.transfer = v->value(3).toLongLong() != 0;
    r.monthly = v->value(4).toLongLong() != 0;
    // A register without the flag counts VAT per line.
    r.vatPerLine = v->value(5).isNull() || v->value(5).toLongLong() != 0;
    r.eu = v->value(6).toLongLong() != 0;
    return r;
}

bool RegisterMaintenance::hasDocuments(const Table &headers, const QString &code)
{
    // The code alone is matched, so documents of any year or month block the deletion.
    const auto found = headers.exists(Condition().equal(QStringLiteral("RD"), code));
    // An unreadable file counts as holding documents: nothing is deleted on a doubt.
    return found.value_or(true);
}

bool RegisterMaintenance::remove(Table &registers, const Table &headers)
{
    if (!registers.isOpen() || registers.isEmpty())
        return false;
    // The code is taken from the row under the cursor, the same row that remove() then deletes.
    if (hasDocuments(headers, registers.string(fld::RD))) {
        showError(QStringLiteral("W rejestrze istnieją dokumenty !\rBrak możliwosci kasowania !."));
        return false;
    }
    if (!registers.remove()) {
        showSaveError(registers.lastError());
        return false;
    }
    return true;
}

bool RegisterMaintenance::isEditable(const QString &field, const QString &registerCode, bool hasDocuments)
{
    const QString name = field.toUpper();
    if (name == QLatin1String("RD"))
        return false;
    // Documents already numbered by month (or by year) would lose their order.
    if (name == QLatin1String("L2"))
        return !hasDocuments;
    const QChar kind = registerCode.isEmpty() ? QChar() : registerCode.at(0).toUpper();
    // The first matching field decides. C is not in ABEI, so L3 of C1 is locked; N is in ABNO, so
    // L4 of N1 is open. Without a code both are locked, while fields outside the table stay
    // editable.
    for (const auto &guarded : kKindGuardedFields)
        if (name == QLatin1String(guarded.field))
            return !kind.isNull() && QLatin1String(guarded.kinds).contains(kind);
    return true;
}

QList<std::pair<QString, QString>> RegisterMaintenance::counterFields(bool monthly)
{
    if (!monthly)
        return {{QStringLiteral("NR"), QStringLiteral("Roczny")}};
    QList<std::pair<QString, QString>> fields;
    for (int m = 1; m <= 12; ++m)
        fields.append({QStringLiteral("NR%1").arg(m), text::romanMonth(m)});
    return fields;
}

QString RegisterMaintenance::counterField(const QString &month)
{
    bool ok = false;
    const int m = month.trimmed().toInt(&ok);
    // " 03 " gives NR3; 13, an empty month or plain text falls back to the yearly NR.
    return ok && m >= 1 && m <= 12 ? QStringLiteral("NR%1").arg(m) : QStringLiteral("NR");
}

const QStringList &RegisterMaintenance::ledgerColumnChoices()
{
    static const QStringList choices = {
        QStringLiteral("KOL.7       - Wartość sprzedanych towarów i usług"),
        QStringLiteral("KOL.8       - Pozostałe przychody"),
        QStringLiteral("KOL.10      - Zakup towarów handlowych i materiałów wg cen zakupu"),
        QStringLiteral("KOL.11      - Koszty uboczne zakupu"),
        QStringLiteral("KOL.12      - Koszty reprezentacji i reklamy objęte limitem"),
        QStringLiteral("KOL.13      - Wynagrodzenia w gotówce i w naturze"),
        QStringLiteral("KOL.14      - Pozostałe wydatki"),
        QString(),
    };
    return choices;
}

// The separator includes its spaces, so "KOL.10      - Zakup..." gives KOL.10, while a dash inside
// a typed code does not cut it.
QString RegisterMaintenance::ledgerColumnCode(const QString &choice)
{
    // The code is what stands before the dash; a typed code is kept as it is.
    return choice.section(QStringLiteral(" - "), 0, 0).trimmed();
}

QString RegisterMaintenance::ledgerColumnChoice(const QString &code)
{
    const QString wanted = code.trimmed();
    if (wanted.isEmpty())
        return {};
    // Whole codes are compared, not beginnings: KOL.1 does not match KOL.10, while kol.8 finds the
    // entry of KOL.8.
    for (const QString &choice : ledgerColumnChoices())
        if (!choice.isEmpty() && ledgerColumnCode(choice).compare(wanted, Qt::CaseInsensitive) == 0)
            return choice;
    // A code that is not on the list comes back as it was given, so a typed value is still shown.
    return code;
}

} // namespace qx
