#pragma once

#include "foundation/core/Decimal.h"
#include "foundation/core/RegionalFormats.h"

#include <QString>
#include <QtGlobal>
#include <compare>
#include <limits>
#include <optional>

namespace qx {

// An amount of money: a whole count of ten-thousandths of a złoty, stored as that integer in
// the tables. Calculations multiply and divide Decimal values and come back through
// round2/round4, so no binary fraction ever decides a grosz.
class Money {
public:
    static constexpr qint64 UnitsPerZloty = 10000;
    // The largest amount taken in or computed: 99 999 999 999 999,99 zł either way. A result
    // beyond it is kept beyond it (see fromDecimal and the operators), never wrapped or zeroed,
    // and the store refuses to write it.
    static constexpr qint64 MaxUnits = 999'999'999'999'999'900;
    static const QString &rangeText(); // "99 999 999 999 999,99"

    constexpr Money() = default;

    static constexpr Money fromUnits(qint64 units) { return Money(units); }
    // Rounds to four decimals, halves away from zero. A value beyond MaxUnits or an invalid
    // one gives nothing.
    static std::optional<Money> tryFromDecimal(const Decimal &value);
    // As tryFromDecimal for results of calculations on amounts: an invalid value gives zero, a
    // value beyond the range gives an amount that stays out of range (the largest or smallest
    // the type holds), which isInRange() tells and no table accepts.
    static Money fromDecimal(const Decimal &value);
    // Reads what a user types or a file holds: "1 234,50", "1234.5", "-2,675", optionally
    // followed by "zł". Rounds to four decimals. Nothing for anything else.
    static std::optional<Money> parse(const QString &text);
    // parse for what a user or a file gives as an amount: also refused (with the reason in
    // Polish) are amounts beyond the range and amounts that are not zero yet smaller than the
    // smallest unit kept (0,0001), which would be saved as something else.
    static std::optional<Money> parseInput(const QString &text, QString *reason);
    // Takes the double at its shortest decimal form (0.7 is 0.7), then rounds to four places.
    static Money fromDouble(double value);

    constexpr qint64 units() const { return units_; }
    Decimal toDecimal() const { return Decimal(units_, 4); }
    double toDouble() const { return double(units_) / double(UnitsPerZloty); }
    constexpr bool isZero() const { return units_ == 0; }
    constexpr bool isNegative() const { return units_ < 0; }
    constexpr bool isInRange() const { return units_ >= -MaxUnits && units_ <= MaxUnits; }

    // Rounded to the grosz (0.01), halves away from zero.
    Money round2() const;
    // Money always has four decimals; kept so that code states the rounding it relies on.
    Money round4() const { return *this; }

    // "1 234,50": two decimals, grouped thousands, minus in front.
    QString format(const RegionalFormats &formats = RegionalFormats::standard()) const;
    // "1234.50": for files and the command line.
    QString formatPlain() const;
    // "1 234,50 zł".
    QString formatCurrency(const RegionalFormats &formats = RegionalFormats::standard()) const;

    // Sums beyond what the type holds stop at its ends instead of wrapping: out of range.
    constexpr Money operator+(Money o) const { return Money(saturated(units_, o.units_)); }
    constexpr Money operator-(Money o) const { return *this + (-o); }
    constexpr Money operator-() const
    {
        return Money(units_ == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : -units_);
    }
    constexpr Money &operator+=(Money o) { return *this = *this + o; }
    constexpr Money &operator-=(Money o) { return *this = *this - o; }
    constexpr bool operator==(const Money &) const = default;
    constexpr auto operator<=>(const Money &) const = default;

private:
    constexpr explicit Money(qint64 units) : units_(units) {}
    static constexpr qint64 saturated(qint64 a, qint64 b)
    {
        qint64 sum = 0;
        if (__builtin_add_overflow(a, b, &sum))
            return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        return sum;
    }
    // Whole złoty and grosze of the amount rounded to 0.01, without the sign.
    QString formatDigits(const QString &thousands, const QString &decimal) const;

    qint64 units_ = 0;
};

// Exact roundings of a calculated value to 0.01 and 0.0001, halves away from zero.
Money round2(const Decimal &value);
Money round4(const Decimal &value);

} // namespace qx
