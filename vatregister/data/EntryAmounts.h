#pragma once

#include "foundation/core/Money.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qx {

// The arithmetic of a register entry, on plain values: the tax a net field gives, the gross
// value, the deductible part of proportionally settled tax.
class EntryAmounts {
public:
    // A net field whose change sets its tax field at a fixed rate.
    struct TaxRule {
        QString net;
        QString tax;
        int percent;
    };
    static const QList<TaxRule> &taxRules();
    static const TaxRule *taxRuleOf(const QString &netField);
    // The tax of a net amount at a whole percent, rounded to grosze halves away from zero.
    static Money taxOf(Money net, int percent);

    // The fields that add up to BRUTTO (NETTOP, NETTO100, NETTO129, VATB, VATS, BRUTTOBEZ,
    // VATRPVAT, VAT49 and VAT50 do not).
    static const QStringList &grossFields();
    static Money gross(const std::function<Money(const QString &)> &amount);

    // VATRPVAT: the tax times the proportion coefficient, rounded to grosze.
    static Money proportionalTax(Money tax, double coefficient);
};

} // namespace qx
