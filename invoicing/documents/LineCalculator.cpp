/*
 * Recalculates one document line after a single field changed, working only on the values passed
 * in and returning the changed copy. calculate goes in a fixed order, first prices, then the
 * value, then VAT and the opposite amount, and each step reads the rounded results of those before
 * it. The register letter decides through isBill and isMargin which columns take the value and how
 * VAT is taken.
 */
#include "invoicing/documents/LineCalculator.h"

#include "invoicing/registers/DocumentKinds.h"

namespace qx {

// A letter without a document kind is neither a bill nor a margin invoice, so its line is
// calculated with ordinary VAT.
bool LineSettings::isBill() const
{
    const DocumentKind *k = DocumentKinds::byLetter(kind);
    return k && k->bill;
}

bool LineSettings::isMargin() const
{
    const DocumentKind *k = DocumentKinds::byLetter(kind);
    return k && k->margin;
}

namespace {

const Decimal kHundred = Decimal::fromInt(100);
const Decimal kOne = Decimal::fromInt(1);

} // namespace

// Tells a real zero rate from a text code: "0" and "ZW" are both 0 in ratePercent, but only "0" is
// numeric.
bool LineCalculator::isNumericRate(const QString &code)
{
    QString digits = code;
    digits.remove(QLatin1Char(' '));
    bool ok = false;
    digits.toInt(&ok);
    return ok && !digits.isEmpty();
}

Decimal LineCalculator::ratePercent(const QString &code)
{
    QString digits = code;
    digits.remove(QLatin1Char(' '));
    bool ok = false;
    const int percent = digits.toInt(&ok);
    return Decimal::fromInt(ok ? percent : 0);
}

Money LineCalculator::vatOfNet(Money net, const Decimal &percent)
{
    // One rounding of the exact product: net × percent ÷ 100.
    return Money::fromDecimal((net.toDecimal() * percent).div(kHundred, 2));
}

// A gross of 123.00 at 23 % holds 123 × 23 ÷ 123 = 23.00 of VAT. Dividing only once avoids the
// error of a rounded rate.
Money LineCalculator::vatOfGross(Money gross, const Decimal &percent)
{
    // gross × rate ÷ (rate + 1) with rate = percent ÷ 100, as one exact quotient.
    return Money::fromDecimal((gross.toDecimal() * percent).div(kHundred + percent, 2));
}

Money LineCalculator::roundPrice(const Decimal &price, bool fourDecimals)
{
    return fourDecimals ? round4(price) : round2(price);
}

// 19.99 at a discount of 10 gives 17.991; the caller chooses the rounding.
Decimal LineCalculator::discounted(Money price, Money discountPercent)
{
    return price.toDecimal() * (kOne - discountPercent.toDecimal() * Decimal(1, 2));
}

std::optional<Money> LineCalculator::quotient(Money dividend, Money divisor, int decimals)
{
    if (divisor.isZero())
        return std::nullopt;
    return Money::tryFromDecimal(dividend.toDecimal().div(divisor.toDecimal(), decimals));
}

// With net pricing, quantity 3, price 10.00, discount 10 and rate 23, a change of the price gives
// 9.00 after discount, net 27.00, VAT 6.21 and gross 33.21.
LineValues LineCalculator::calculate(LineValues line, const LineSettings &s, LineField changed)
{
    const auto is = [changed](std::initializer_list<LineField> fields) {
        for (LineField f : fields)
            if (f == changed)
                return true;
        return false;
    };
    const int priceDecimals = s.fourDecimalPrices ? 4 : 2;
    // A bill carries no VAT whichever of its fields changed.
    const Decimal percent = s.isBill() ? Decimal::fromInt(0) : ratePercent(line.rateCode);
    bool priceChanged = false;

    if (is({LineField::Price, LineField::Discount})) {
        line.priceAfterDiscount = roundPrice(discounted(line.price, line.discount), s.fourDecimalPrices);
        priceChanged = true;
    }
    if (is({LineField::CurrencyPrice, LineField::Discount}))
        line.currencyPriceAfterDiscount = round4(discounted(line.currencyPrice, line.discount));
    // Either price sets the other through the exchange rate; a zero rate means złoty and skips
    // this. With two decimals, 10.00 at 4.3215 gives 43.215, stored as 43.22, and the discount is
    // then taken from that rounded price. A change of the discount alone converts nothing, as both
    // discounted prices were just set from their own base.
    if (is({LineField::CurrencyPrice, LineField::Price}) && s.exchangeRate > Money()) {
        if (changed == LineField::CurrencyPrice) {
            line.price = roundPrice(line.currencyPrice.toDecimal() * s.exchangeRate.toDecimal(),
                                    s.fourDecimalPrices);
            line.priceAfterDiscount = roundPrice(discounted(line.price, line.discount), s.fourDecimalPrices);
        } else {
            line.currencyPrice = *quotient(line.price, s.exchangeRate, priceDecimals);
            line.currencyPriceAfterDiscount =
                roundPrice(discounted(line.currencyPrice, line.discount), s.fourDecimalPrices);
        }
        priceChanged = true;
    }

    const bool valuesFromPrice = priceChanged || is({LineField::PriceAfterDiscount, LineField::Quantity});
    if (valuesFromPrice) {
        // On a margin invoice the value goes to gross whatever the pricing, because net holds the
        // purchase value and must not be overwritten.
        const Money value = round2(line.quantity * line.priceAfterDiscount.toDecimal());
        if (s.isMargin() || !s.netPricing)
            line.gross = value;
        else
            line.net = value;
        if (s.isBill()) {
            line.net = value;
            line.gross = value;
        }
    }

    if (!s.isMargin()) {
        // Only the side that prices are entered in counts as the base. With net pricing, an edited
        // gross stays as typed and moves neither net nor VAT.
        const bool editedBase = (changed == LineField::Net && s.netPricing)
                                || (changed == LineField::Gross && !s.netPricing);
        if (valuesFromPrice || changed == LineField::Rate || editedBase) {
            if (s.netPricing) {
                line.vat = vatOfNet(line.net, percent);
                line.gross = round2(line.net.toDecimal() + line.vat->toDecimal());
            } else {
                line.vat = vatOfGross(line.gross, percent);
                line.net = round2(line.gross.toDecimal() - line.vat->toDecimal());
            }
        }
    } else if (valuesFromPrice || is({LineField::Net, LineField::Gross, LineField::Rate})) {
        // VAT on the margin only: the net column holds the purchase value.
        line.vat = vatOfGross(line.gross - line.net, percent);
    }

    // Has to follow the VAT calculation, which would fill the zero in again. The step below reads
    // the blank as zero through vatOrZero.
    if (s.euRegister && line.vat && line.vat->isZero())
        line.vat.reset();

    // A typed VAT is kept and the opposite side follows it: net 100.00 with VAT 23.01 gives gross
    // 123.01. On a margin invoice no other column moves.
    if (changed == LineField::Vat && !s.isMargin()) {
        if (s.netPricing)
            line.gross = round2(line.net.toDecimal() + line.vatOrZero().toDecimal());
        else
            line.net = round2(line.gross.toDecimal() - line.vatOrZero().toDecimal());
    }
    return line;
}

// The quantity limit holds in both directions, so negative quantities pass down to -999 999 999,
// whereas the discount is bounded only from above. Other fields need just a valid number. The
// value shown is cut to 40 characters to keep the message short.
QString LineCalculator::inputRefusal(LineField field, const Decimal &value)
{
    if (!value.isValid())
        return QStringLiteral("Niepoprawna liczba.");
    if (field == LineField::Quantity && value.abs() > Decimal::fromInt(MaxQuantity))
        return QStringLiteral("Ilość %1 poza zakresem (najwyżej 999 999 999).").arg(value.normalized().toString().left(40));
    if (field == LineField::Discount && value > Decimal::fromInt(100))
        return QStringLiteral("Rabat nie może przekraczać 100 %.");
    return {};
}

} // namespace qx
