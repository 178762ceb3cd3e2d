#include "invoicing/printing/PrintoutRules.h"

#include "foundation/core/TextHelpers.h"

namespace qx::printout {

bool kindIn(QChar kind, const char *kinds)
{
    for (const char *k = kinds; *k; ++k)
        if (kind == QLatin1Char(*k))
            return true;
    return false;
}

bool foreignCurrency(const QString &waluta)
{
    const QString currency = text::removeSpaces(waluta);
    return !currency.isEmpty() && currency != QLatin1String("PLN");
}

Money inCurrency(Money zloty, Money rate)
{
    if (rate.isZero())
        return Money();
    return round2(zloty.toDecimal().div(rate.toDecimal(), 6));
}

QString quantityText(double quantity)
{
    return Decimal::fromDouble(quantity).normalized().toString().replace(u'.', u',');
}

QString correctedDocumentWords(QChar correctedKind)
{
    if (kindIn(correctedKind, "AC"))
        return QStringLiteral("DO FAKTURY VAT ");
    if (correctedKind == u'B')
        return QStringLiteral("DO KOREKTY FAKTURY VAT ");
    return QStringLiteral("DO RACHUNKU ");
}

} // namespace qx::printout
