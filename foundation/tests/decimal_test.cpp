/*
 * Pins the exact decimal arithmetic of qx::Decimal: parsing, conversion from double, the four
 * operations, rounding and comparison. Inputs go in as text through dec(), and results are mostly
 * compared as text, which also checks the number of decimals kept. Two kinds of failure are kept
 * apart: fromString() returns an empty optional for text it refuses, while arithmetic that cannot
 * give a result returns an invalid Decimal that later operations carry along.
 */
#include "foundation/core/Decimal.h"

#include <gtest/gtest.h>

#include <limits>

using qx::Decimal;

namespace {

// Shorthand for literals that must parse. The check is an EXPECT because ASSERT cannot be used in
// a function that returns a value, so after a bad literal the test goes on with an invalid
// Decimal. Text that should be refused belongs in the ParseCase table instead.
Decimal dec(const char *text)
{
    const std::optional<Decimal> value = Decimal::fromString(QString::fromUtf8(text));
    EXPECT_TRUE(value.has_value()) << text;
    return value.value_or(Decimal::invalid());
}

struct ParseCase {
    const char *input;
    const char *expected; // toString(); nullptr when the input must be refused
};

class DecimalParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DecimalParse, ReadsOrRefuses)
{
    const ParseCase &c = GetParam();
    const std::optional<Decimal> value = Decimal::fromString(QString::fromUtf8(c.input));
    if (c.expected == nullptr) {
        // The streamed message is evaluated only when the check fails, that is when value holds
        // something, so the dereference is never made on an empty optional.
        EXPECT_FALSE(value.has_value()) << c.input << " gave " << value->toString().toStdString();
    } else {
        // Has to be an ASSERT: the next line dereferences value.
        ASSERT_TRUE(value.has_value()) << c.input;
        EXPECT_EQ(value->toString().toStdString(), c.expected) << c.input;
    }
}

// Both comma and point work as the decimal separator, and the decimals typed are kept: "1 234,50"
// gives 1234.50, not 1234.5. Leading zeros are dropped. The limit is 38 digits: a row of 38 nines
// is read, and one more nine is refused rather than rounded.
INSTANTIATE_TEST_SUITE_P(Cases, DecimalParse, ::testing::Values(
    ParseCase{"1234.5", "1234.5"},
    ParseCase{"1 234,50", "1234.50"},
    ParseCase{"1\u00a0234\u00a0567,5", "1234567.5"}, // Qt's Polish locale groups with NBSP
    ParseCase{"-2,675", "-2.675"},
    ParseCase{"+3", "3"},
    ParseCase{"  42  ", "42"},
    ParseCase{"0,000", "0.000"},
    ParseCase{",5", "0.5"},
    ParseCase{"-0.01", "-0.01"},
    ParseCase{"00012", "12"},
    ParseCase{"99999999999999999999999999999999999999", "99999999999999999999999999999999999999"},
    ParseCase{"1,2,3", nullptr},
    ParseCase{"1.234,50", nullptr},
    ParseCase{"abc", nullptr},
    ParseCase{"12a", nullptr},
    ParseCase{"", nullptr},
    ParseCase{"   ", nullptr},
    ParseCase{"-", nullptr},
    ParseCase{",", nullptr},
    ParseCase{"5,", nullptr},
    ParseCase{"--5", nullptr},
    ParseCase{"- 5", nullptr},
    ParseCase{"1 ", "1"},           // trailing blanks are trimmed
    ParseCase{"1  234", nullptr},   // two spaces do not group
    ParseCase{"1,23 4", nullptr},   // no grouping in the fraction
    ParseCase{"1e5", nullptr},
    ParseCase{"\u0661\u0662", nullptr}, // Arabic-Indic digits are not ours
    ParseCase{"999999999999999999999999999999999999999", nullptr})); // 39 digits: too long

struct DoubleCase {
    double input;
    const char *expected;
};

class DecimalFromDouble : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(DecimalFromDouble, TakesShortestDecimalForm)
{
    const DoubleCase &c = GetParam();
    EXPECT_EQ(Decimal::fromDouble(c.input).toString().toStdString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DecimalFromDouble, ::testing::Values(
    DoubleCase{0.7, "0.7"},
    DoubleCase{1.005, "1.005"},
    DoubleCase{-2.675, "-2.675"},
    DoubleCase{0.1 + 0.2, "0.30000000000000004"},
    DoubleCase{0.0, "0"},
    DoubleCase{-0.0, "0"},
    DoubleCase{100.0, "100"},
    DoubleCase{1e20, "100000000000000000000"},
    DoubleCase{1.5e-7, "0.00000015"},
    DoubleCase{123456.789, "123456.789"}));

// The two extremes differ on purpose: 1e300 needs more digits than a Decimal holds and becomes
// invalid, while 1e-300 is too small to represent and becomes a valid zero.
TEST(DecimalFromDouble, NotANumberAndHugeValuesAreInvalid)
{
    EXPECT_FALSE(Decimal::fromDouble(std::numeric_limits<double>::quiet_NaN()).isValid());
    EXPECT_FALSE(Decimal::fromDouble(std::numeric_limits<double>::infinity()).isValid());
    EXPECT_FALSE(Decimal::fromDouble(1e300).isValid());
    EXPECT_TRUE(Decimal::fromDouble(1e-300).isZero());
}

// The expected text also fixes the scale of the result. A sum takes the longer fraction: 1.50 and
// -2.255 give three decimals. A product adds the two scales: 0.70 times 0.05 has 2 + 2 decimals,
// hence 0.0350 with its trailing zero.
TEST(DecimalArithmetic, AddSubAndMulAreExact)
{
    EXPECT_EQ(dec("0.1").add(dec("0.2")).toString(), "0.3");
    EXPECT_EQ(dec("1.50").add(dec("-2.255")).toString(), "-0.755");
    EXPECT_EQ(dec("10").sub(dec("0.001")).toString(), "9.999");
    EXPECT_EQ(dec("0.70").mul(dec("0.05")).toString(), "0.0350");
    EXPECT_EQ(dec("-1.5").mul(dec("-1.5")).toString(), "2.25");
    EXPECT_EQ(dec("123456789.1234").mul(dec("1000.5")).toString(), "123518517517.96170");
}

TEST(DecimalArithmetic, OverflowGivesInvalidAndInvalidSpreads)
{
    const Decimal big = dec("99999999999999999999999999999999999999");
    EXPECT_FALSE(big.add(big).isValid());
    EXPECT_FALSE(big.mul(dec("10")).isValid());
    EXPECT_FALSE(big.add(Decimal::invalid()).add(dec("1")).isValid());
    // Neither operand is too large alone, but the exact sum needs 38 digits before the point and
    // one after it, so the result is invalid instead of losing the 0.1.
    EXPECT_FALSE(dec("0.1").add(dec("99999999999999999999999999999999999999")).isValid());
    // Trailing zeros alone do not make a product overflow.
    EXPECT_EQ(dec("2.0000000000000000000000").mul(dec("3.0000000000000000000")).toString(), "6");
}

struct DivCase {
    const char *dividend;
    const char *divisor;
    int scale;
    const char *expected;
};

class DecimalDiv : public ::testing::TestWithParam<DivCase> {};

// The scale argument sets the number of decimals in the quotient, whatever the scales of the
// operands. Rounding looks at the magnitude and then restores the sign: 1 / 8 is 0.125 and gives
// 0.13 at scale 2, and -1 / 8 gives -0.13.
TEST_P(DecimalDiv, RoundsHalfAwayFromZero)
{
    const DivCase &c = GetParam();
    const Decimal q = dec(c.dividend).div(dec(c.divisor), c.scale);
    ASSERT_TRUE(q.isValid());
    EXPECT_EQ(q.toString().toStdString(), c.expected)
        << c.dividend << " / " << c.divisor << " at " << c.scale;
}

INSTANTIATE_TEST_SUITE_P(Cases, DecimalDiv, ::testing::Values(
    DivCase{"1", "3", 4, "0.3333"},
    DivCase{"2", "3", 4, "0.6667"},
    DivCase{"-2", "3", 4, "-0.6667"},
    DivCase{"2", "-3", 2, "-0.67"},
    DivCase{"1", "8", 2, "0.13"},    // 0.125: the half goes up
    DivCase{"-1", "8", 2, "-0.13"},  // and down for a negative value
    DivCase{"3.5", "100", 2, "0.04"},
    DivCase{"10", "4", 0, "3"},      // 2.5
    DivCase{"10", "0.25", 0, "40"},
    DivCase{"1234.5678", "1.23", 10, "1003.7136585366"},
    DivCase{"1", "0.0000000000000000000000000000000001", 0,
            "10000000000000000000000000000000000"},
    DivCase{"7", "1000000", 0, "0"}));

TEST(DecimalDiv, ByZeroIsInvalidNotACrash)
{
    EXPECT_FALSE(dec("1").div(dec("0"), 2).isValid());
    EXPECT_FALSE(dec("0").div(dec("0.00"), 2).isValid());
    EXPECT_EQ(dec("1").div(dec("0"), 2).toString(), "NaN");
}

struct RoundCase {
    const char *input;
    int scale;
    const char *expected;
};

class DecimalRound : public ::testing::TestWithParam<RoundCase> {};

TEST_P(DecimalRound, HalvesGoAwayFromZero)
{
    const RoundCase &c = GetParam();
    EXPECT_EQ(dec(c.input).roundTo(c.scale).toString().toStdString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DecimalRound, ::testing::Values(
    RoundCase{"0.005", 2, "0.01"},
    RoundCase{"1.005", 2, "1.01"},
    RoundCase{"-2.675", 2, "-2.68"},
    RoundCase{"2.6749999", 2, "2.67"},
    RoundCase{"-0.004", 2, "0.00"},
    RoundCase{"0.5", 0, "1"},
    RoundCase{"-0.5", 0, "-1"},
    RoundCase{"1.5", 4, "1.5000"},
    RoundCase{"9.99995", 4, "10.0000"},
    RoundCase{"0.00000000000000000000000000000000000000000000049", 2, "0.00"}));

TEST(DecimalCompare, ComparesValuesNotDigits)
{
    EXPECT_EQ(dec("1.5"), dec("1.50"));
    EXPECT_LT(dec("-1"), dec("0.001"));
    EXPECT_LT(dec("-2"), dec("-1.99"));
    EXPECT_GT(dec("10"), dec("9.9999"));
    EXPECT_EQ(dec("0"), dec("-0.000"));
    // A value too large to align with a long fraction still compares right.
    const Decimal big = dec("99999999999999999999999999999999999999");
    const Decimal tiny = dec("0.0000000000000000000000000000000000001");
    EXPECT_GT(big, tiny);
    EXPECT_LT(big.negated(), tiny.negated());
    // Unlike a floating-point NaN, an invalid Decimal takes part in ordering, and sorts below this
    // negative number.
    EXPECT_LT(Decimal::invalid(), dec("-1000"));
}

TEST(DecimalConvert, ToStringAndToDouble)
{
    // The constructor takes the digits and the scale: 5 with scale 3 is 0.005. A negative scale
    // multiplies instead, so 12 with scale -2 is 1200.
    EXPECT_EQ(Decimal(5, 3).toString(), "0.005");
    EXPECT_EQ(Decimal(-5, 3).toString(), "-0.005");
    EXPECT_EQ(Decimal::fromInt(-42).toString(), "-42");
    // The magnitude of this value does not fit in qint64, so negating it in that type to print the
    // digits would overflow.
    EXPECT_EQ(Decimal::fromInt(std::numeric_limits<qint64>::min()).toString(), "-9223372036854775808");
    EXPECT_EQ(Decimal(12, -2).toString(), "1200");
    EXPECT_DOUBLE_EQ(dec("0.7").toDouble(), 0.7);
    EXPECT_DOUBLE_EQ(dec("-1234.5678").toDouble(), -1234.5678);
    EXPECT_EQ(dec("1.2300").normalized().toString(), "1.23");
}

} // namespace
