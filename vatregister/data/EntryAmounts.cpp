/*
 * Holds the field tables of a register entry and the rounding arithmetic over them. It keeps no
 * entry itself: amounts come in as arguments or through a callback.
 */
#include "vatregister/data/EntryAmounts.h"

#include "foundation/core/Decimal.h"

namespace qx {

const QList<EntryAmounts::TaxRule> &EntryAmounts::taxRules()
{
    // The rate applied is the number in the third column, not the one in the field name: NETTO22
    // is taxed at 23 percent.
    static const QList<TaxRule> rules = {
        {QStringLiteral("NETTO22"), QStringLiteral("VAT22"), 23},
        {QStringLiteral("NETTO7"), QStringLiteral("VAT7"), 8},
        {QStringLiteral("NETTO3"), QStringLiteral("VAT3"), 5},
        {QStringLiteral("NETTOWNT"), QStringLiteral("VATWNT"), 23},
        {QStringLiteral("NETTOU"), QStringLiteral("VATU"), 23},
        {QStringLiteral("NETTOD"), QStringLiteral("VATD"), 23},
    };
    return rules;
}

// The pointer refers into the static list, so it stays valid; null means the field sets no tax, as
// with NETTO0.
const EntryAmounts::TaxRule *EntryAmounts::taxRuleOf(const QString &netField)
{
    for (const TaxRule &r : taxRules())
        if (r.net == netField)
            return &r;
    return nullptr;
}

Money EntryAmounts::taxOf(Money net, int percent)
{
    // The percent is scaled by two places, 23 to 0.23, so a net of 0.50 gives 0.115 and rounds to
    // 0.12.
    return round2(net.toDecimal() * Decimal(percent, 2));
}

const QStringList &EntryAmounts::grossFields()
{
    // Each literal piece but the last needs its trailing space, or two names would fuse into one.
    static const QStringList fields = QStringLiteral(
        "NETTOZW NETTO0 NETTO3 VAT3 NETTO7 VAT7 NETTO22 VAT22 NETTOWDT NETTOEX NETTOWNT VATWNT NETTOU VATU "
        "NETTOD VATD NETTOZ VATZ NETTOST VATST NETTORP VATRP NETTONR VATNR NETTO33 VAT33 NETTO28 VAT28 "
        "NETTOZ17a7 NETTO17a5 NETTOZ17 VATZ17 VAT17a5").split(QLatin1Char(' '));
    return fields;
}

Money EntryAmounts::gross(const std::function<Money(const QString &)> &amount)
{
    Money sum;
    for (const QString &f : grossFields())
        sum += amount(f);
    return sum;
}

Money EntryAmounts::proportionalTax(Money tax, double coefficient)
{
    return round2(tax.toDecimal() * Decimal::fromDouble(coefficient));
}

} // namespace qx
