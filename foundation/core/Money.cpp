/*
 * Turns exact decimals and typed text into amounts, and amounts back into text. Numbers enter
 * through tryFromDecimal, which rounds to four places and tests the range; the other conversions
 * here go through it and differ in how they treat a failure: an empty result, a message or an
 * amount left out of range. On the way out the formatting functions round to the grosz first and
 * take both the digits and the sign from that rounded amount.
 */
#include "foundation/core/Money.h"

#include "foundation/core/TextHelpers.h"

#include <limits>

namespace qx {

std::optional<Money> Money::tryFromDecimal(const Decimal &value)
{
    const Decimal rounded = value.roundTo(4);
    if (!rounded.isValid())
        return std::nullopt;
    // The mantissa is taken as the unit count itself, so it must stand at exactly four decimals:
    // 12.5 gives 125000. The range test comes before the cast to qint64.
    const Decimal::Int units = rounded.mantissa();
    if (units > MaxUnits || units < -MaxUnits)
        return std::nullopt;
    return Money(qint64(units));
}

Money Money::fromDecimal(const Decimal &value)
{
    if (!value.isValid())
        return Money();
    if (const auto m = tryFromDecimal(value))
        return *m;
    // Reached only by a valid value that tryFromDecimal refused; zero here would hide the overflow
    // from isInRange().
    return Money(value.isNegative() ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max());
}

const QString &Money::rangeText()
{
    static const QString text = fromUnits(MaxUnits).format();
    return text;
}

std::optional<Money> Money::parse(const QString &text)
{
    QStringView view = QStringView(text).trimmed();
    if (view.endsWith(QStringLiteral("zł"), Qt::CaseInsensitive))
        view.chop(2);
    const std::optional<Decimal> value = Decimal::fromString(view);
    if (!value)
        return std::nullopt;
    return tryFromDecimal(*value);
}

std::optional<Money> Money::parseInput(const QString &text, QString *reason)
{
    auto refuse = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    QStringView view = QStringView(text).trimmed();
    if (view.endsWith(QStringLiteral("zł"), Qt::CaseInsensitive))
        view.chop(2);
    const std::optional<Decimal> value = Decimal::fromString(view);
    if (!value)
        return refuse(QStringLiteral("Niepoprawna kwota: %1").arg(text.left(40)));
    const auto money = tryFromDecimal(*value);
    // Both places are filled by one arg call, so a "%2" in the typed text is not mistaken for the
    // place of the range.
    if (!money)
        return refuse(QStringLiteral("Kwota %1 poza zakresem (najwyżej %2 zł).").arg(text.left(40), rangeText()));
    // 0,00004 rounds to zero units and is refused here, while a typed 0 passes.
    if (money->isZero() && !value->isZero())
        return refuse(QStringLiteral("Kwota %1 jest mniejsza niż najmniejsza zapisywana jednostka (0,0001).").arg(text));
    return money;
}

Money Money::fromDouble(double value)
{
    return fromDecimal(Decimal::fromDouble(value));
}

Money Money::round2() const
{
    // 50 ten-thousandths is half a grosz.
    const qint64 remainder = units_ % 100;
    // Division truncates toward zero and the remainder keeps the sign, so each direction has its
    // own test: -12350 units give -123 and -50, then -124 grosze.
    qint64 grosze = units_ / 100;
    if (remainder >= 50)
        ++grosze;
    else if (remainder <= -50)
        --grosze;
    return Money(grosze * 100);
}

QString Money::formatDigits(const QString &thousands, const QString &decimal) const
{
    const qint64 grosze = round2().units_ / 100;
    const quint64 magnitude = grosze < 0 ? quint64(0) - quint64(grosze) : quint64(grosze);
    QString digits = QString::number(magnitude / 100);
    if (!thousands.isEmpty())
        digits = text::groupThousands(digits, thousands);
    return digits + decimal + text::zeroPadded(qint64(magnitude % 100), 2);
}

QString Money::format(const RegionalFormats &formats) const
{
    const QString digits = formatDigits(formats.thousandsSeparator, formats.decimalSeparator);
    // An amount that rounds to 0,00 is shown without a sign.
    return round2().isNegative() ? QLatin1Char('-') + digits : digits;
}

QString Money::formatPlain() const
{
    const QString digits = formatDigits(QString(), QStringLiteral("."));
    return round2().isNegative() ? QLatin1Char('-') + digits : digits;
}

QString Money::formatCurrency(const RegionalFormats &formats) const
{
    return formats.withCurrency(format(formats));
}

Money round2(const Decimal &value)
{
    // Rounds the exact value once. Going through four decimals first could round twice: 1.004996
    // would become 1.0050 and then 1.01, where this gives 1.00.
    return Money::fromDecimal(value.roundTo(2));
}

Money round4(const Decimal &value)
{
    return Money::fromDecimal(value);
}

} // namespace qx
