/*
 * Feeds invoice lines to LineCalculator::calculate and compares the returned amounts with figures
 * worked out by hand. A case pairs the settings of the document and the values already on the line
 * with the field that was just changed, since that field decides what is recalculated and what is
 * left alone. Texts are turned into exact Money and Decimal values by the helpers, so no amount
 * passes through a double. Tables of cases share expectLine, while the currency and quantity tests
 * also look at prices that it does not cover or that have to be set beforehand.
 */
#include "invoicing/documents/LineCalculator.h"

#include <gtest/gtest.h>

using namespace qx;

namespace {

// The parse result is dereferenced at once, so the text has to be a valid amount; the same holds
// for d() and quantities.
Money m(const char *text) { return *Money::parse(QString::fromLatin1(text)); }
Decimal d(const char *text) { return *Decimal::fromString(QString::fromLatin1(text)); }

// Names the two values of the netPricing flag, so that a row of cases shows which amount is the
// base.
enum Pricing { Net, Gross };

// Builds settings from the few choices that matter here. The defaults give a two-decimal, non-EU
// document of kind A, and the exchange rate "0" stands for a line without a currency rate.
LineSettings settingsOf(Pricing pricing, char kind = 'A', int priceDecimals = 2, bool eu = false,
                        const char *exchangeRate = "0")
{
    LineSettings s;
    s.netPricing = pricing == Net;
    s.kind = QLatin1Char(kind);
    // Just 4 switches this on; any other number means two decimals.
    s.fourDecimalPrices = priceDecimals == 4;
    s.euRegister = eu;
    s.exchangeRate = m(exchangeRate);
    return s;
}

// A line typed into the grid: quantity, price, discount and rate, plus any values it already had.
struct Input {
    // Cases fill these members by position, so their order must not change: {"3", "10.00"} sets
    // quantity and price and leaves the rest at the defaults, including rate 23. A new member
    // belongs at the end.
    const char *quantity = "1";
    const char *price = "0";
    const char *discount = "0";
    const char *rate = "23";
    const char *net = "0";
    const char *vat = "0";
    const char *gross = "0";
    const char *currencyPrice = "0";
};

// Leaves both prices after discount unset. A test that changes the quantity has to set
// priceAfterDiscount itself.
LineValues lineOf(const Input &in)
{
    LineValues v;
    v.quantity = d(in.quantity);
    v.price = m(in.price);
    v.discount = m(in.discount);
    // The code stays text, because the leading space in " 5" or " 8" is part of what is tested.
    v.rateCode = QString::fromLatin1(in.rate);
    v.net = m(in.net);
    v.vat = m(in.vat);
    v.gross = m(in.gross);
    v.currencyPrice = m(in.currencyPrice);
    return v;
}

// Expected results; "-" for a blank VAT.
struct Expected {
    // nullptr skips this check, for cases where a value, rate or VAT was changed and the price is
    // not the point.
    const char *priceAfterDiscount;
    const char *net;
    const char *vat;
    const char *gross;
};

// One row of a table: the line before the change, the field that changed and the amounts wanted
// afterwards.
struct Case {
    const char *name;
    LineSettings settings;
    Input input;
    LineField changed;
    Expected expected;
};

// Reports every difference under the case name. If VAT is unexpectedly blank, the ASSERT leaves
// this helper before the gross check, but the caller's loop goes on with the next case.
void expectLine(const LineValues &v, const Expected &e, const char *name)
{
    SCOPED_TRACE(name);
    if (e.priceAfterDiscount)
        EXPECT_EQ(v.priceAfterDiscount, m(e.priceAfterDiscount)) << qPrintable(v.priceAfterDiscount.formatPlain());
    EXPECT_EQ(v.net, m(e.net)) << qPrintable(v.net.toDecimal().toString());
    // A blank VAT and a VAT of zero are different results: "-" demands no value at all, "0"
    // demands a value equal to zero.
    if (QByteArray(e.vat) == "-")
        EXPECT_FALSE(v.vat.has_value());
    else {
        // Must come before the dereference of v.vat below.
        ASSERT_TRUE(v.vat.has_value());
        EXPECT_EQ(*v.vat, m(e.vat)) << qPrintable(v.vat->toDecimal().toString());
    }
    EXPECT_EQ(v.gross, m(e.gross)) << qPrintable(v.gross.toDecimal().toString());
}

} // namespace

TEST(LineCalculatorTest, ValuesFromQuantityPriceDiscountAndRate)
{
    // Rounding happens in steps. 3 % off 1.2345 is 1.197465, stored as 1.1975 or 1.20 depending on
    // the price decimals; both give net 1.20, and 23 % of that is 0.276, so VAT 0.28. With gross
    // pricing, 99.99 less 15 % is 84.9915, stored as 84.99; times 3 is 254.97, of which 23/123 is
    // 47.68 VAT and the remaining 207.29 is net. Halves go away from zero: 0.5 x 2.01 = 1.005
    // gives 1.01, and the negative quantity gives -1.01.
    const Case cases[] = {
        // Worked examples of the editor.
        {"3 x 10.00 net at 23", settingsOf(Net), {"3", "10.00"}, LineField::Price, {"10.00", "30.00", "6.90", "36.90"}},
        {"123.00 gross at 23", settingsOf(Gross), {"1", "123.00"}, LineField::Price, {"123.00", "100.00", "23.00", "123.00"}},
        {"4 decimals, 3 % off 1.2345", settingsOf(Net, 'A', 4), {"1", "1.2345", "3"}, LineField::Discount,
         {"1.1975", "1.20", "0.28", "1.48"}},
        {"2 decimals, 3 % off 1.2345", settingsOf(Net, 'A', 2), {"1", "1.2345", "3"}, LineField::Discount,
         {"1.20", "1.20", "0.28", "1.48"}},
        // Halves that a double puts just below the half.
        {"net 0.70 at 5", settingsOf(Net), {"1", "0.70", "0", " 5"}, LineField::Price, {"0.70", "0.70", "0.04", "0.74"}},
        {"0.5 x 2.01", settingsOf(Net), {"0.5", "2.01", "0", "ZW"}, LineField::Price, {"2.01", "1.01", "0", "1.01"}},
        {"0.1 x 3", settingsOf(Net), {"0.1", "3.00", "0", "23"}, LineField::Price, {"3.00", "0.30", "0.07", "0.37"}},
        {"1.005 at 4 decimals", settingsOf(Net, 'A', 4), {"1", "1.005", "0", "ZW"}, LineField::Price,
         {"1.005", "1.01", "0", "1.01"}},
        {"2.675 rounded as a 2-decimal price", settingsOf(Net), {"1", "2.675", "0", "NP"}, LineField::Price,
         {"2.68", "2.68", "0", "2.68"}},
        {"1.015 gross, ZW", settingsOf(Gross), {"1", "1.015", "0", "ZW"}, LineField::Price, {"1.02", "1.02", "0", "1.02"}},
        {"negative half goes away from zero", settingsOf(Net), {"-0.5", "2.01", "0", "ZW"}, LineField::Price,
         {"2.01", "-1.01", "0", "-1.01"}},
        {"negative quantity at 23", settingsOf(Net), {"-1", "10.05"}, LineField::Price, {"10.05", "-10.05", "-2.31", "-12.36"}},
        // Large quantities stay exact.
        {"large quantity", settingsOf(Net, 'A', 4), {"1234567.891", "9876.5432"}, LineField::Price,
         {"9876.5432", "12193263108.79", "2804450515.02", "14997713623.81"}},
        {"gross with discount", settingsOf(Gross), {"3", "99.99", "15"}, LineField::Discount,
         {"84.99", "207.29", "47.68", "254.97"}},
    };
    for (const Case &c : cases) {
        // The result comes back as a new set of values, so each case starts from its own untouched
        // input.
        const LineValues result = LineCalculator::calculate(lineOf(c.input), c.settings, c.changed);
        expectLine(result, c.expected, c.name);
    }
}

TEST(LineCalculatorTest, QuantityChangeUsesThePriceAfterDiscount)
{
    // 2500000 x 0.0333 is 83250.00. A price cut to 0.03 would give 75000.00, so the large quantity
    // makes any lost decimal obvious.
    LineValues line = lineOf({"2500000", "0.0333", "0", "ZW"});
    // A quantity change multiplies this stored price, and lineOf does not fill it.
    line.priceAfterDiscount = m("0.0333");
    const LineValues v = LineCalculator::calculate(line, settingsOf(Net, 'A', 4), LineField::Quantity);
    EXPECT_EQ(v.net, m("83250.00"));
    EXPECT_EQ(v.gross, m("83250.00"));

    // The line is replaced as a whole, which also drops the price after discount set above, so it
    // is set again.
    line = lineOf({"3", "10.00"});
    line.priceAfterDiscount = m("10.00");
    expectLine(LineCalculator::calculate(line, settingsOf(Net), LineField::Quantity), {"10.00", "30.00", "6.90", "36.90"},
               "quantity 3 after the price");
}

TEST(LineCalculatorTest, EveryRateUnderNetAndGrossPricing)
{
    // Holds two expectations for one input, as the same 100.00 is read once as net and once as
    // gross. Under gross pricing at 8, VAT is 100.00 x 8/108 = 7.41 and net is 92.59, so the two
    // still add up to the gross. Codes without a percentage, and the blank one, give VAT 0 and
    // equal net and gross.
    struct RateCase {
        const char *rate;
        Expected net;   // 100.00 entered net
        Expected gross; // 100.00 entered gross
    } cases[] = {
        {"23", {"100.00", "100.00", "23.00", "123.00"}, {"100.00", "81.30", "18.70", "100.00"}},
        {" 8", {"100.00", "100.00", "8.00", "108.00"}, {"100.00", "92.59", "7.41", "100.00"}},
        {" 5", {"100.00", "100.00", "5.00", "105.00"}, {"100.00", "95.24", "4.76", "100.00"}},
        {" 0", {"100.00", "100.00", "0", "100.00"}, {"100.00", "100.00", "0", "100.00"}},
        {"ZW", {"100.00", "100.00", "0", "100.00"}, {"100.00", "100.00", "0", "100.00"}},
        {"NP", {"100.00", "100.00", "0", "100.00"}, {"100.00", "100.00", "0", "100.00"}},
        {"", {"100.00", "100.00", "0", "100.00"}, {"100.00", "100.00", "0", "100.00"}},
    };
    for (const RateCase &c : cases) {
        const Input in{"1", "100.00", "0", c.rate};
        // The rate code doubles as the case name in the trace, so the blank rate shows up there as
        // an empty name.
        expectLine(LineCalculator::calculate(lineOf(in), settingsOf(Net), LineField::Price), c.net, c.rate);
        expectLine(LineCalculator::calculate(lineOf(in), settingsOf(Gross), LineField::Price), c.gross, c.rate);
    }
}

TEST(LineCalculatorTest, ValuesTypedByHand)
{
    // The base amount is kept and the others follow from it. A typed VAT is added to the net under
    // net pricing (100.00 + 22.99 = 122.99) and taken from the gross under gross pricing (123.00 -
    // 23.01 = 99.99). A gross typed under net pricing stays at 99.00 although net and VAT make
    // 12.30. In the EU register a VAT of 0 turns blank and the gross falls back to the net.
    const Case cases[] = {
        {"net 10.05 typed at 23", settingsOf(Net), {"1", "0", "0", "23", "10.05"}, LineField::Net,
         {nullptr, "10.05", "2.31", "12.36"}},
        {"gross 12.36 typed at 23", settingsOf(Gross), {"1", "0", "0", "23", "0", "0", "12.36"}, LineField::Gross,
         {nullptr, "10.05", "2.31", "12.36"}},
        // A value column that is not the pricing's base does not recalculate.
        {"gross typed under net pricing", settingsOf(Net), {"1", "0", "0", "23", "10.00", "2.30", "99.00"},
         LineField::Gross, {nullptr, "10.00", "2.30", "99.00"}},
        {"rate changed to 8", settingsOf(Net), {"1", "0", "0", " 8", "100.00", "23.00", "123.00"}, LineField::Rate,
         {nullptr, "100.00", "8.00", "108.00"}},
        {"rate changed to ZW under gross", settingsOf(Gross), {"1", "0", "0", "ZW", "81.30", "18.70", "100.00"},
         LineField::Rate, {nullptr, "100.00", "0", "100.00"}},
        {"VAT typed, net pricing", settingsOf(Net), {"1", "0", "0", "23", "100.00", "22.99", "123.00"}, LineField::Vat,
         {nullptr, "100.00", "22.99", "122.99"}},
        {"VAT typed, gross pricing", settingsOf(Gross), {"1", "0", "0", "23", "100.00", "23.01", "123.00"},
         LineField::Vat, {nullptr, "99.99", "23.01", "123.00"}},
        {"VAT 0 typed in an EU register", settingsOf(Net, 'A', 2, true), {"1", "0", "0", "", "100.00", "0", "123.00"},
         LineField::Vat, {nullptr, "100.00", "-", "100.00"}},
    };
    for (const Case &c : cases)
        expectLine(LineCalculator::calculate(lineOf(c.input), c.settings, c.changed), c.expected, c.name);
}

TEST(LineCalculatorTest, BillsMarginInvoicesAndEuRegisters)
{
    // Kinds R and S carry no VAT whatever the rate: 2 x 12.50 is both net and gross. For kind X,
    // net holds the purchase value and gross the sale value, so they do not differ by the VAT:
    // (150.00 - 100.00) x 23/123 = 9.35, and with a purchase value of 120.00 it is 30.00 x 23/123
    // = 5.61. An EU register blanks the VAT for a blank or zero rate, but not for 23.
    const Case cases[] = {
        {"bill R, net pricing", settingsOf(Net, 'R'), {"2", "12.50", "0", "23"}, LineField::Price,
         {"12.50", "25.00", "0", "25.00"}},
        {"bill S, gross pricing", settingsOf(Gross, 'S'), {"2", "12.50", "0", "23"}, LineField::Price,
         {"12.50", "25.00", "0", "25.00"}},
        {"bill, rate changed", settingsOf(Gross, 'R'), {"1", "0", "0", "23", "0", "0", "40.00"}, LineField::Rate,
         {nullptr, "40.00", "0", "40.00"}},
        // The purchase value stays; VAT is taken from the margin.
        {"margin 150 over 100 at 23", settingsOf(Net, 'X'), {"1", "150.00", "0", "23", "100.00"}, LineField::Price,
         {"150.00", "100.00", "9.35", "150.00"}},
        {"margin, purchase value typed", settingsOf(Gross, 'X'), {"1", "150.00", "0", "23", "120.00", "9.35", "150.00"},
         LineField::Net, {nullptr, "120.00", "5.61", "150.00"}},
        {"margin, VAT typed changes nothing else", settingsOf(Net, 'X'),
         {"1", "150.00", "0", "23", "120.00", "7.00", "150.00"}, LineField::Vat, {nullptr, "120.00", "7.00", "150.00"}},
        {"EU register, blank rate", settingsOf(Net, 'A', 2, true), {"4", "25.00", "0", ""}, LineField::Price,
         {"25.00", "100.00", "-", "100.00"}},
        {"EU register, rate 0", settingsOf(Gross, 'N', 2, true), {"4", "25.00", "0", " 0"}, LineField::Price,
         {"25.00", "100.00", "-", "100.00"}},
        {"EU register with a rate keeps its VAT", settingsOf(Net, 'C', 2, true), {"1", "10.00", "0", "23"},
         LineField::Price, {"10.00", "10.00", "2.30", "12.30"}},
    };
    for (const Case &c : cases)
        expectLine(LineCalculator::calculate(lineOf(c.input), c.settings, c.changed), c.expected, c.name);
}

TEST(LineCalculatorTest, CurrencyPrices)
{
    // Prices convert in both directions at the exchange rate: 10.00 x 4.3210 = 43.21, and 100.00 /
    // 4.3210 = 23.14, or 23.1428 with four decimals. The discount is applied to both prices: 10 %
    // off 23.14 is 20.83. Without a rate neither price touches the other, and the side that was
    // not changed keeps its price after discount at 0.
    struct CurrencyCase {
        const char *name;
        LineSettings settings;
        Input input;
        // Replaces the discount inside input, which therefore has no effect in these rows.
        const char *discount;
        LineField changed;
        const char *price, *priceAfterDiscount, *currencyPrice, *currencyAfterDiscount, *net;
    } cases[] = {
        {"EUR price 10.00 at 4.3210", settingsOf(Net, 'A', 2, false, "4.3210"), {"2", "0", "0", "23", "0", "0", "0", "10.00"},
         "0", LineField::CurrencyPrice, "43.21", "43.21", "10.00", "10.00", "86.42"},
        {"zloty price 100.00 at 4.3210", settingsOf(Net, 'A', 2, false, "4.3210"), {"1", "100.00"}, "0", LineField::Price,
         "100.00", "100.00", "23.14", "23.14", "100.00"},
        {"zloty price, 4 decimals", settingsOf(Net, 'A', 4, false, "4.3210"), {"1", "100.00"}, "0", LineField::Price,
         "100.00", "100.00", "23.1428", "23.1428", "100.00"},
        {"zloty price with discount", settingsOf(Net, 'A', 2, false, "4.3210"), {"1", "100.00"}, "10", LineField::Price,
         "100.00", "90.00", "23.14", "20.83", "90.00"},
        {"discount on a currency line", settingsOf(Net, 'A', 2, false, "4.3210"),
         {"1", "43.21", "0", "23", "0", "0", "0", "10.00"}, "10", LineField::Discount, "43.21", "38.89", "10.00", "9.00",
         "38.89"},
        {"currency price without a rate", settingsOf(Net), {"1", "5.00", "0", "23", "5.00", "0", "0", "10.00"}, "0",
         LineField::CurrencyPrice, "5.00", "0", "10.00", "10.00", "5.00"},
        {"zloty price without a rate", settingsOf(Net), {"1", "5.00", "0", "23", "0", "0", "0", "7.00"}, "0",
         LineField::Price, "5.00", "5.00", "7.00", "0", "5.00"},
    };
    for (const CurrencyCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Copied because the case is const and the discount is written into it.
        Input in = c.input;
        in.discount = c.discount;
        const LineValues v = LineCalculator::calculate(lineOf(in), c.settings, c.changed);
        EXPECT_EQ(v.price, m(c.price)) << qPrintable(v.price.toDecimal().toString());
        EXPECT_EQ(v.priceAfterDiscount, m(c.priceAfterDiscount)) << qPrintable(v.priceAfterDiscount.toDecimal().toString());
        EXPECT_EQ(v.currencyPrice, m(c.currencyPrice)) << qPrintable(v.currencyPrice.toDecimal().toString());
        EXPECT_EQ(v.currencyPriceAfterDiscount, m(c.currencyAfterDiscount))
            << qPrintable(v.currencyPriceAfterDiscount.toDecimal().toString());
        // Net is enough here to show which price was multiplied; VAT and gross are covered by the
        // other tests.
        EXPECT_EQ(v.net, m(c.net)) << qPrintable(v.net.toDecimal().toString());
    }
}

TEST(LineCalculatorTest, RateCodes)
{
    // The percentage alone cannot tell " 0" from "ZW", as both give 0; isNumericRate makes that
    // difference. Zero counts as numeric with or without the leading space, while blanks and
    // letter codes do not.
    const struct {
        const char *code;
        int percent;
        bool numeric;
    } cases[] = {{"23", 23, true}, {" 8", 8, true}, {" 5", 5, true}, {" 0", 0, true}, {"0", 0, true},
                 {"ZW", 0, false}, {"NP", 0, false}, {"", 0, false}, {"  ", 0, false}, {"NV", 0, false}};
    for (const auto &c : cases) {
        EXPECT_EQ(LineCalculator::ratePercent(QString::fromLatin1(c.code)), Decimal::fromInt(c.percent)) << c.code;
        EXPECT_EQ(LineCalculator::isNumericRate(QString::fromLatin1(c.code)), c.numeric) << c.code;
    }
}
