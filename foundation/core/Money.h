#pragma once

#include "foundation/core/Decimal.h"
#include "foundation/core/RegionalFormats.h"

#include <QString>
#include <QtGlobal>
#include <compare>
#include <optional>

namespace qx {

// An amount of money: a whole count of ten-thousandths of a złoty, stored as that integer in
// the tables. Calculations multiply and divide Decimal values and come back through
// round2/round4, so no binary fraction ever decides a grosz.
class Money {
public:
    static constexpr qint64 UnitsPerZloty = 10000;

    constexpr Money() = default;

    static constexpr Money fromUnits(qint64 units) { return Money(units); }
    // Rounds to four decimals, halves away from zero. A value beyond the range of Money
    // (about ±922 trillion złoty) or an invalid one gives nothing.
    static std::optional<Money> tryFromDecimal(const Decimal &value);
    // As tryFromDecimal for values known to fit (results of calculations on amounts);
    // an invalid or out-of-range value gives zero.
    static Money fromDecimal(const Decimal &value);
    // Reads what a user types or a file holds: "1 234,50", "1234.5", "-2,675", optionally
    // followed by "zł". Rounds to four decimals. Nothing for anything else.
    static std::optional<Money> parse(const QString &text);
    // Takes the double at its shortest decimal form (0.7 is 0.7), then rounds to four places.
    static Money fromDouble(double value);

    constexpr qint64 units() const { return units_; }
    Decimal toDecimal() const { return Decimal(units_, 4); }
    double toDouble() const { return double(units_) / double(UnitsPerZloty); }
    constexpr bool isZero() const { return units_ == 0; }
    constexpr bool isNegative() const { return units_ < 0; }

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

    constexpr Money operator+(Money o) const { return Money(units_ + o.units_); }
    constexpr Money operator-(Money o) const { return Money(units_ - o.units_); }
    constexpr Money operator-() const { return Money(-units_); }
    constexpr Money &operator+=(Money o) { units_ += o.units_; return *this; }
    constexpr Money &operator-=(Money o) { units_ -= o.units_; return *this; }
    constexpr bool operator==(const Money &) const = default;
    constexpr auto operator<=>(const Money &) const = default;

private:
    constexpr explicit Money(qint64 units) : units_(units) {}
    // Whole złoty and grosze of the amount rounded to 0.01, without the sign.
    QString formatDigits(const QString &thousands, const QString &decimal) const;

    qint64 units_ = 0;
};

// Exact roundings of a calculated value to 0.01 and 0.0001, halves away from zero.
Money round2(const Decimal &value);
Money round4(const Decimal &value);

} // namespace qx
