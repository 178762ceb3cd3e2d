#include "foundation/core/Money.h"

#include <gtest/gtest.h>

#include <limits>

using qx::Decimal;
using qx::Money;

namespace {

Decimal dec(const char *text)
{
    return Decimal::fromString(QString::fromUtf8(text)).value_or(Decimal::invalid());
}

// round2 must work on the decimal value the user sees, never on the binary double.
struct RoundingCase {
    const char *name;
    Decimal value;
    qint64 expectedUnits;
};

void PrintTo(const RoundingCase &c, std::ostream *os) { *os << c.name; }

class MoneyRound2 : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(MoneyRound2, HalvesGoAwayFromZero)
{
    const RoundingCase &c = GetParam();
    ASSERT_TRUE(c.value.isValid()) << c.name;
    EXPECT_EQ(qx::round2(c.value).units(), c.expectedUnits) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, MoneyRound2, ::testing::Values(
    RoundingCase{"0.005", dec("0.005"), 100},
    RoundingCase{"1.005", dec("1.005"), 10100},
    RoundingCase{"-2.675", dec("-2.675"), -26800},
    RoundingCase{"1.005 from a double", Decimal::fromDouble(1.005), 10100},
    RoundingCase{"-2.675 from a double", Decimal::fromDouble(-2.675), -26800},
    RoundingCase{"VAT 5% of 0.70", dec("0.70").mul(Decimal::fromInt(5)).div(Decimal::fromInt(100), 10), 400},
    RoundingCase{"0.70 x 0.05", dec("0.70").mul(dec("0.05")), 400},
    RoundingCase{"0.5 x 2.01", dec("0.5").mul(dec("2.01")), 10100},
    RoundingCase{"quantity 0.5 as double x 2.01", Decimal::fromDouble(0.5).mul(dec("2.01")), 10100},
    RoundingCase{"just below the half", dec("1.0049999"), 10000},
    RoundingCase{"negative just below the half", dec("-1.0049999"), -10000},
    RoundingCase{"tiny negative", dec("-0.004"), 0},
    RoundingCase{"23% of 99.99", dec("99.99").mul(dec("0.23")), 230000}, // 22.9977
    RoundingCase{"already round", dec("12.34"), 123400}));

TEST(MoneyRound2, MemberRoundsStoredUnits)
{
    const struct {
        qint64 units;
        qint64 expected;
    } cases[] = {
        {50, 100}, {49, 0}, {-50, -100}, {-49, 0}, {10050, 10100}, {-26750, -26800}, {123400, 123400},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Money::fromUnits(c.units).round2().units(), c.expected) << c.units;
    EXPECT_EQ(Money::fromUnits(12345).round4(), Money::fromUnits(12345));
}

TEST(MoneyRound4, RoundsToTenThousandths)
{
    EXPECT_EQ(qx::round4(dec("1.00005")).units(), 10001);
    EXPECT_EQ(qx::round4(dec("-1.00005")).units(), -10001);
    EXPECT_EQ(qx::round4(dec("1.000049")).units(), 10000);
    EXPECT_EQ(Money::fromDecimal(dec("0.12345")).units(), 1235);
}

TEST(MoneyConvert, DoubleAndDecimalRoundTrip)
{
    EXPECT_EQ(Money::fromDouble(0.7).units(), 7000);
    EXPECT_EQ(Money::fromDouble(1.00005).units(), 10001);
    EXPECT_EQ(Money::fromDouble(-0.00005).units(), -1);
    EXPECT_DOUBLE_EQ(Money::fromUnits(12345).toDouble(), 1.2345);
    EXPECT_EQ(Money::fromUnits(-12345).toDecimal().toString(), "-1.2345");
    EXPECT_EQ(Money::fromDecimal(Money::fromUnits(987654321).toDecimal()).units(), 987654321);
}

TEST(MoneyConvert, OutOfRangeIsRefused)
{
    EXPECT_FALSE(Money::tryFromDecimal(dec("922337203685477.5808")).has_value());
    EXPECT_FALSE(Money::tryFromDecimal(dec("922337203685477.5807")).has_value());
    EXPECT_FALSE(Money::tryFromDecimal(Decimal::invalid()).has_value());
    EXPECT_FALSE(Money::tryFromDecimal(dec("1").div(Decimal::fromInt(0), 2)).has_value());
    EXPECT_TRUE(Money::fromDecimal(Decimal::invalid()).isZero());
}

// The range of amounts, at its edges and past them: taken in, computed and added up.
TEST(MoneyRange, EdgesOfTheRange)
{
    struct Case {
        const char *value;
        bool accepted;
    };
    const Case cases[] = {
        {"99999999999999.99", true},   {"-99999999999999.99", true}, {"99999999999999.9901", false},
        {"100000000000000", false},    {"-100000000000000", false},  {"922337203685477", false},
        {"9000000000000000", false},   {"0.0001", true},             {"0", true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Money::tryFromDecimal(dec(c.value)).has_value(), c.accepted) << c.value;
        EXPECT_EQ(Money::parse(QString::fromLatin1(c.value)).has_value(), c.accepted) << c.value;
        // A result beyond the range stays beyond it instead of becoming zero or wrapping.
        EXPECT_EQ(Money::fromDecimal(dec(c.value)).isInRange(), c.accepted) << c.value;
        if (!c.accepted)
            EXPECT_FALSE(Money::fromDecimal(dec(c.value)).isZero()) << c.value;
    }
    EXPECT_EQ(Money::rangeText(), QStringLiteral("99 999 999 999 999,99"));
}

TEST(MoneyRange, SumsPastTheRangeStayOutOfIt)
{
    const Money top = Money::fromUnits(Money::MaxUnits);
    const Money unit = Money::fromUnits(1);
    EXPECT_TRUE(top.isInRange());
    EXPECT_FALSE((top + unit).isInRange());
    EXPECT_FALSE((-top - unit).isInRange());
    // Adding up huge amounts never wraps round to a small or negative one.
    const Money beyond = Money::fromDecimal(dec("900000000000000000"));
    EXPECT_FALSE((beyond + beyond).isInRange());
    EXPECT_FALSE((beyond + beyond).isNegative());
    EXPECT_FALSE((-beyond - beyond).isInRange());
    EXPECT_TRUE((-beyond - beyond).isNegative());
    Money sum = top;
    sum += top;
    EXPECT_FALSE(sum.isInRange());
    EXPECT_FALSE((beyond + (-top)).isInRange());
}

TEST(MoneyArithmetic, OperatorsAndComparisons)
{
    const Money a = Money::fromUnits(15000);
    const Money b = Money::fromUnits(2500);
    EXPECT_EQ((a + b).units(), 17500);
    EXPECT_EQ((b - a).units(), -12500);
    EXPECT_EQ((-a).units(), -15000);
    Money sum;
    sum += a;
    sum -= b;
    EXPECT_EQ(sum.units(), 12500);
    EXPECT_LT(b, a);
    EXPECT_GT(a, -a);
    EXPECT_NE(a, b);
    EXPECT_TRUE(Money().isZero());
    EXPECT_TRUE((a - a).isZero());
    EXPECT_TRUE((-a).isNegative());
}

struct FormatCase {
    qint64 units;
    const char *formatted;
    const char *plain;
    const char *currency;
};

class MoneyFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(MoneyFormat, ShowsTwoDecimals)
{
    const FormatCase &c = GetParam();
    const Money m = Money::fromUnits(c.units);
    EXPECT_EQ(m.format(), QString::fromUtf8(c.formatted)) << c.units;
    EXPECT_EQ(m.formatPlain(), QString::fromUtf8(c.plain)) << c.units;
    EXPECT_EQ(m.formatCurrency(), QString::fromUtf8(c.currency)) << c.units;
}

INSTANTIATE_TEST_SUITE_P(Cases, MoneyFormat, ::testing::Values(
    FormatCase{12345000, "1 234,50", "1234.50", "1 234,50 zł"},
    FormatCase{-12345000, "-1 234,50", "-1234.50", "-1 234,50 zł"},
    FormatCase{0, "0,00", "0.00", "0,00 zł"},
    FormatCase{-40, "0,00", "0.00", "0,00 zł"},     // rounds to zero: no sign
    FormatCase{-50, "-0,01", "-0.01", "-0,01 zł"},
    FormatCase{10050, "1,01", "1.01", "1,01 zł"},   // 1.005
    FormatCase{9999950, "1 000,00", "1000.00", "1 000,00 zł"},
    FormatCase{7000, "0,70", "0.70", "0,70 zł"},
    FormatCase{9999000, "999,90", "999.90", "999,90 zł"},
    FormatCase{12345678901230000, "1 234 567 890 123,00", "1234567890123.00", "1 234 567 890 123,00 zł"},
    FormatCase{std::numeric_limits<qint64>::min() + 50, "-922 337 203 685 477,58", "-922337203685477.58",
               "-922 337 203 685 477,58 zł"}));

struct ParseCase {
    const char *input;
    std::optional<qint64> units;
};

class MoneyParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(MoneyParse, ReadsUserInput)
{
    const ParseCase &c = GetParam();
    const std::optional<Money> m = Money::parse(QString::fromUtf8(c.input));
    ASSERT_EQ(m.has_value(), c.units.has_value()) << c.input;
    if (m) {
        EXPECT_EQ(m->units(), *c.units) << c.input;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MoneyParse, ::testing::Values(
    ParseCase{"1 234,50", 12345000},
    ParseCase{"1234.5", 12345000},
    ParseCase{"-2,675", -26750},
    ParseCase{"+3", 30000},
    ParseCase{"1 234,50 zł", 12345000},
    ParseCase{"12,5zł", 125000},
    ParseCase{"0,00005", 1},
    ParseCase{"0,00004", 0},
    ParseCase{"", std::nullopt},
    ParseCase{"zł", std::nullopt},
    ParseCase{"abc", std::nullopt},
    ParseCase{"1,2,3", std::nullopt},
    ParseCase{"12 zł 50", std::nullopt},
    ParseCase{"1e3", std::nullopt},
    ParseCase{"99999999999999999999", std::nullopt})); // beyond the range of Money

TEST(MoneyParse, FormattedTextReadsBack)
{
    for (qint64 units : {0LL, 100LL, -100LL, 12345600LL, -98765432100LL}) {
        const Money m = Money::fromUnits(units);
        EXPECT_EQ(Money::parse(m.format()), m) << units;
        EXPECT_EQ(Money::parse(m.formatPlain()), m) << units;
        EXPECT_EQ(Money::parse(m.formatCurrency()), m) << units;
    }
}

} // namespace

namespace {

// An amount given as input: taken, or refused with a reason that says why.
struct InputCase {
    const char *input;
    std::optional<qint64> units;
    const char *reasonPart; // part of the reason when refused
};

class MoneyInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(MoneyInput, TakesOrRefusesWithAReason)
{
    const InputCase &c = GetParam();
    QString reason;
    const std::optional<Money> m = Money::parseInput(QString::fromUtf8(c.input), &reason);
    ASSERT_EQ(m.has_value(), c.units.has_value()) << c.input;
    if (m)
        EXPECT_EQ(m->units(), *c.units) << c.input;
    else
        EXPECT_TRUE(reason.contains(QString::fromUtf8(c.reasonPart))) << c.input << " " << reason.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, MoneyInput, ::testing::Values(
    InputCase{"1 234,50", 12345000, ""},
    InputCase{"0,0001", 1, ""},
    InputCase{"0,00005", 1, ""},          // rounds up to the smallest unit
    InputCase{"0", 0, ""},
    InputCase{"99999999999999.99", Money::MaxUnits, ""},
    InputCase{"-99999999999999.99", -Money::MaxUnits, ""},
    InputCase{"0,00004", std::nullopt, "najmniejsza"},  // would be saved as 0,00
    InputCase{"-0,00001", std::nullopt, "najmniejsza"},
    InputCase{"100000000000000", std::nullopt, "poza zakresem"},
    InputCase{"900000000000000", std::nullopt, "poza zakresem"},
    InputCase{"922337203685477", std::nullopt, "poza zakresem"},
    InputCase{"99999999999999999999", std::nullopt, "poza zakresem"},
    InputCase{"1e20", std::nullopt, "Niepoprawna kwota"},
    InputCase{"abc", std::nullopt, "Niepoprawna kwota"}));

} // namespace
