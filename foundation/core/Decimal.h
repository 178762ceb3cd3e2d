#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <compare>
#include <optional>

namespace qx {

// An exact decimal number: an integer mantissa and a scale (count of decimal digits), so
// 1.50 is mantissa 150 at scale 2. Money calculations run on these values and are rounded
// half away from zero at the end; a double never takes part in the arithmetic.
//
// An operation that cannot give an exact answer (overflow of the 128-bit mantissa, division
// by zero, a double that is not a number) gives an invalid value; an invalid operand makes
// every result invalid, so a chain of operations is checked once at its end.
class Decimal {
public:
    __extension__ typedef __int128 Int;

    Decimal() = default;
    Decimal(Int mantissa, int scale);

    static Decimal fromInt(qint64 value);
    static Decimal invalid();
    // Accepts an optional sign, digits grouped by spaces and one decimal separator
    // ("." or ","): "1234.5", "1 234,50", "-2,675", "+3". Anything else gives nothing.
    static std::optional<Decimal> fromString(QStringView text);
    // Takes the double at its shortest round-trip decimal form, so 0.7 is exactly 0.7.
    static Decimal fromDouble(double value);

    bool isValid() const { return valid_; }
    bool isZero() const { return valid_ && mantissa_ == 0; }
    bool isNegative() const { return valid_ && mantissa_ < 0; }
    Int mantissa() const { return mantissa_; }
    int scale() const { return scale_; }

    Decimal add(const Decimal &other) const;
    Decimal sub(const Decimal &other) const;
    Decimal mul(const Decimal &other) const;
    // Quotient rounded half away from zero to resultScale digits; invalid for a zero divisor.
    Decimal div(const Decimal &other, int resultScale) const;
    Decimal negated() const;
    Decimal abs() const;
    // Rounds half away from zero to the given number of digits (a larger scale only pads).
    Decimal roundTo(int scale) const;
    // Drops trailing fraction zeros: 1.500 becomes 1.5.
    Decimal normalized() const;

    // -1, 0 or 1 by value (1.5 equals 1.50). An invalid value sorts before every valid one.
    int compare(const Decimal &other) const;

    // Plain form with "." and every digit of the scale: "-1234.50"; "NaN" when invalid.
    QString toString() const;
    double toDouble() const;

    Decimal operator+(const Decimal &o) const { return add(o); }
    Decimal operator-(const Decimal &o) const { return sub(o); }
    Decimal operator*(const Decimal &o) const { return mul(o); }
    Decimal operator-() const { return negated(); }
    bool operator==(const Decimal &o) const { return compare(o) == 0; }
    std::strong_ordering operator<=>(const Decimal &o) const { return compare(o) <=> 0; }

private:
    Int mantissa_ = 0;
    int scale_ = 0;
    bool valid_ = true;
};

} // namespace qx
