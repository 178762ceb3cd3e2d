/*
 * Implements exact decimal arithmetic on a 128-bit integer mantissa and a decimal scale.
 * Operations leave their operands alone and return a new value, aligning scales by multiplying a
 * mantissa by a power of ten. Each such step is checked for overflow, and a failure turns into an
 * invalid value that later operations pass on. Division and rounding work on unsigned magnitudes
 * and put the sign back at the end, which makes halves round away from zero on both sides.
 */
#include "foundation/core/Decimal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <string>

namespace qx {

namespace {

using Int = Decimal::Int;
// Unsigned, so that it can hold 2^127, the magnitude of the most negative Int.
__extension__ typedef unsigned __int128 UInt;

// 10^38 is the largest power of ten a signed 128-bit integer holds.
constexpr int kMaxPower = 38;

UInt powerOfTen(int exponent)
{
    UInt result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

UInt magnitude(Int value)
{
    // Subtracting in unsigned arithmetic avoids negating the most negative Int, which would
    // overflow.
    return value < 0 ? UInt(0) - UInt(value) : UInt(value);
}

// Multiplies by 10^digits; false on overflow.
bool scaleUp(Int value, int digits, Int &result)
{
    // Zero fits at any scale, so it must not fail on the power limit below.
    if (value == 0) {
        result = 0;
        return true;
    }
    if (digits > kMaxPower)
        return false;
    return !__builtin_mul_overflow(value, Int(powerOfTen(digits)), &result);
}

// Signed value from a magnitude; false when it does not fit.
bool fromMagnitude(UInt value, bool negative, Int &result)
{
    const UInt limit = UInt(~UInt(0) >> 1); // largest positive Int
    // Two's complement reaches one further on the negative side, hence the extra 1.
    if (value > limit + (negative ? 1 : 0))
        return false;
    result = negative ? Int(UInt(0) - value) : Int(value);
    return true;
}

bool isGroupSpace(QChar c)
{
    return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F);
}

} // namespace

Decimal::Decimal(Int mantissa, int scale) : mantissa_(mantissa), scale_(scale < 0 ? 0 : scale)
{
    // A negative scale is folded into the mantissa, so scale_ is never below 0: mantissa 5 at
    // scale -3 becomes 5000 at scale 0.
    if (scale < 0 && !scaleUp(mantissa, -scale, mantissa_))
        valid_ = false;
}

Decimal Decimal::fromInt(qint64 value)
{
    return Decimal(Int(value), 0);
}

Decimal Decimal::invalid()
{
    Decimal d;
    d.valid_ = false;
    return d;
}

// Digits from both sides of the separator go into one integer while scale counts those after it:
// "-2,675" becomes mantissa -2675 at scale 3. Group sizes are not checked, so "1 2 34" reads as
// 1234.
std::optional<Decimal> Decimal::fromString(QStringView text)
{
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }

    UInt value = 0;
    int digits = 0;
    int scale = 0;
    bool inFraction = false;
    bool lastWasDigit = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            const UInt digit = UInt(c.unicode() - '0');
            // Tests value * 10 + digit against the largest positive Int before computing it, so
            // the accumulation cannot wrap.
            if (value > (UInt(~UInt(0) >> 1) - digit) / 10) // too many digits for the mantissa
                return std::nullopt;
            value = value * 10 + digit;
            ++digits;
            if (inFraction)
                ++scale;
            lastWasDigit = true;
        } else if (isGroupSpace(c)) {
            // A space only groups digits of the whole part: "1 234".
            if (inFraction || !lastWasDigit || i + 1 >= t.size() || !t[i + 1].isDigit())
                return std::nullopt;
            lastWasDigit = false;
        } else if ((c == u'.' || c == u',') && !inFraction) {
            inFraction = true;
            lastWasDigit = false;
        } else {
            return std::nullopt;
        }
    }
    // Refuses a text without digits and one ending in its separator, such as "12."; ".5" is
    // accepted.
    if (digits == 0 || (inFraction && scale == 0))
        return std::nullopt;

    Int mantissa = 0;
    if (!fromMagnitude(value, negative, mantissa))
        return std::nullopt;
    return Decimal(mantissa, scale);
}

Decimal Decimal::fromDouble(double value)
{
    // Scientific form of the shortest round-trip representation: "-1.2345e+02".
    std::array<char, 64> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    if (error != std::errc())
        return invalid();
    const std::string text(buffer.data(), end);
    // Among the texts to_chars can write, only nan and inf contain an "n" or "i"; the exponent
    // letter is "e".
    if (text.find_first_of("ni") != std::string::npos) // nan, inf
        return invalid();

    const std::size_t ePos = text.find('e');
    if (ePos == std::string::npos)
        return invalid();
    const std::string digitsPart = text.substr(0, ePos);
    const int exponent = std::stoi(text.substr(ePos + 1));

    bool negative = false;
    Int mantissa = 0;
    int fractionDigits = 0;
    bool afterPoint = false;
    for (char c : digitsPart) {
        if (c == '-') {
            negative = true;
        } else if (c == '.') {
            afterPoint = true;
        } else {
            mantissa = mantissa * 10 + (c - '0'); // at most 17 digits: no overflow
            if (afterPoint)
                ++fractionDigits;
        }
    }
    if (negative)
        mantissa = -mantissa;

    // The exponent moves the decimal point: "1.2345e+02" has 4 fraction digits, so the scale is 4
    // - 2 = 2 and the value 123.45. "1e+20" gives scale -20, which the constructor multiplies out.
    const int scale = fractionDigits - exponent;
    if (scale > kMaxPower) // far below anything we keep: round it to 38 digits
        return Decimal(mantissa, scale).roundTo(kMaxPower);
    return Decimal(mantissa, scale); // a negative scale is scaled up (or invalid when too big)
}

Decimal Decimal::add(const Decimal &other) const
{
    if (!valid_ || !other.valid_)
        return invalid();
    // The larger scale loses no digits: 1.5 + 0.25 is 150 + 25 = 175 at scale 2.
    const int scale = std::max(scale_, other.scale_);
    Int a = 0;
    Int b = 0;
    Int sum = 0;
    if (!scaleUp(mantissa_, scale - scale_, a) || !scaleUp(other.mantissa_, scale - other.scale_, b)
        || __builtin_add_overflow(a, b, &sum))
        return invalid();
    return Decimal(sum, scale);
}

Decimal Decimal::sub(const Decimal &other) const
{
    return add(other.negated());
}

Decimal Decimal::mul(const Decimal &other) const
{
    if (!valid_ || !other.valid_)
        return invalid();
    Int product = 0;
    // Scales add up, so 1.50 × 2.0 is 3000 at scale 3. Long chains of products therefore use up
    // the mantissa unless they are rounded on the way.
    if (!__builtin_mul_overflow(mantissa_, other.mantissa_, &product))
        return Decimal(product, scale_ + other.scale_);
    // Trailing zeros (1.5000 × 2.0000) may be all that overflows.
    const Decimal a = normalized();
    const Decimal b = other.normalized();
    if (__builtin_mul_overflow(a.mantissa_, b.mantissa_, &product))
        return invalid();
    // This path can return a smaller scale than the sum of the operands' scales, so callers must
    // not count on that sum.
    return Decimal(product, a.scale_ + b.scale_);
}

Decimal Decimal::div(const Decimal &other, int resultScale) const
{
    if (!valid_ || !other.valid_ || other.mantissa_ == 0)
        return invalid();
    if (resultScale < 0)
        resultScale = 0;

    // this / other = (m1 / m2) × 10^(s2 - s1); we want the quotient × 10^resultScale.
    // Digits still to produce after the integer quotient of the (aligned) mantissas:
    const int shift = other.scale_ + resultScale - scale_;
    UInt dividend = magnitude(mantissa_);
    UInt divisor = magnitude(other.mantissa_);
    // The dividend has more fraction digits than needed, so the divisor is enlarged instead;
    // cutting the dividend would lose digits that decide the rounding.
    if (shift < 0) {
        Int scaledDivisor = 0;
        if (divisor > UInt(~UInt(0) >> 1) || !scaleUp(Int(divisor), -shift, scaledDivisor))
            return invalid();
        divisor = UInt(scaledDivisor);
    }

    // Long division, one decimal digit at a time, so the dividend never has to be scaled
    // up as a whole.
    const UInt limit = UInt(~UInt(0) >> 1);
    UInt quotient = dividend / divisor;
    UInt remainder = dividend % divisor;
    for (int i = 0; i < shift; ++i) {
        // Both multiplications by 10 below must fit; the final range check on the quotient is left
        // to fromMagnitude.
        if (quotient > limit / 10 || remainder > (~UInt(0)) / 10)
            return invalid();
        remainder *= 10;
        quotient = quotient * 10 + remainder / divisor;
        remainder %= divisor;
    }
    // Same as 2 * remainder >= divisor, but without a doubling that could overflow.
    if (remainder >= divisor - remainder) // half or more: away from zero
        ++quotient;

    Int result = 0;
    if (!fromMagnitude(quotient, (mantissa_ < 0) != (other.mantissa_ < 0), result))
        return invalid();
    return Decimal(result, resultScale);
}

Decimal Decimal::negated() const
{
    if (!valid_)
        return invalid();
    Int result = 0;
    // The most negative mantissa has no positive counterpart, so negating it gives an invalid
    // value.
    if (__builtin_sub_overflow(Int(0), mantissa_, &result))
        return invalid();
    return Decimal(result, scale_);
}

Decimal Decimal::abs() const
{
    // An invalid value is not negative, so it is returned as it is and stays invalid.
    return isNegative() ? negated() : *this;
}

Decimal Decimal::roundTo(int scale) const
{
    if (!valid_)
        return invalid();
    if (scale < 0)
        scale = 0;
    // Padding keeps the value but enlarges the mantissa, so it can overflow and give an invalid
    // result.
    if (scale >= scale_) {
        Int result = 0;
        if (!scaleUp(mantissa_, scale - scale_, result))
            return invalid();
        return Decimal(result, scale);
    }
    const int drop = scale_ - scale;
    if (drop > kMaxPower) // every mantissa is below half of 10^39
        return Decimal(0, scale);
    // 2.675 to two digits drops one: 2675 / 10 leaves 267 and remainder 5, which rounds to 268.
    // Working on the magnitude makes -2.675 give -2.68.
    const UInt divisor = powerOfTen(drop);
    const UInt value = magnitude(mantissa_);
    UInt quotient = value / divisor;
    const UInt remainder = value % divisor;
    if (remainder >= divisor - remainder)
        ++quotient;
    Int result = 0;
    fromMagnitude(quotient, mantissa_ < 0, result); // smaller than the input: always fits
    return Decimal(result, scale);
}

Decimal Decimal::normalized() const
{
    if (!valid_)
        return invalid();
    Int m = mantissa_;
    int s = scale_;
    // Stops at scale 0, so zeros of the whole part stay: 1500 is unchanged, while 0.00 becomes 0.
    while (s > 0 && m % 10 == 0) {
        m /= 10;
        --s;
    }
    return Decimal(m, s);
}

int Decimal::compare(const Decimal &other) const
{
    // Two invalid values compare as equal, unlike floating-point NaN, which keeps the ordering
    // total.
    if (!valid_ || !other.valid_)
        return int(valid_) - int(other.valid_);
    // Signs are settled first so that, when alignment overflows below, the common sign alone tells
    // which value is larger.
    const int signA = (mantissa_ > 0) - (mantissa_ < 0);
    const int signB = (other.mantissa_ > 0) - (other.mantissa_ < 0);
    if (signA != signB)
        return signA < signB ? -1 : 1;
    if (signA == 0)
        return 0;

    Int a = mantissa_;
    Int b = other.mantissa_;
    // A mantissa too big to align is larger in magnitude than the other one.
    if (scale_ < other.scale_ && !scaleUp(mantissa_, other.scale_ - scale_, a))
        return signA;
    if (other.scale_ < scale_ && !scaleUp(other.mantissa_, scale_ - other.scale_, b))
        return -signA;
    return (a > b) - (a < b);
}

QString Decimal::toString() const
{
    if (!valid_)
        return QStringLiteral("NaN");
    UInt value = magnitude(mantissa_);
    std::string digits;
    // The loop runs at least once, so zero yields "0" rather than an empty text.
    do {
        digits.insert(digits.begin(), char('0' + int(value % 10)));
        value /= 10;
    } while (value != 0);
    // Pads to scale_ + 1 digits so that one stands before the point: mantissa 5 at scale 2 becomes
    // "005", then "0.05".
    if (int(digits.size()) <= scale_)
        digits.insert(0, std::size_t(scale_ + 1 - int(digits.size())), '0');
    if (scale_ > 0)
        digits.insert(digits.size() - std::size_t(scale_), 1, '.');
    if (mantissa_ < 0)
        digits.insert(digits.begin(), '-');
    return QString::fromLatin1(digits.data(), qsizetype(digits.size()));
}

double Decimal::toDouble() const
{
    if (!valid_)
        return std::numeric_limits<double>::quiet_NaN();
    // Going through the decimal text lets from_chars round once to the nearest double; dividing
    // the mantissa by a power of ten could round more than once.
    const QByteArray text = toString().toLatin1();
    double result = 0;
    std::from_chars(text.constData(), text.constData() + text.size(), result);
    return result;
}

} // namespace qx
