/*
 * Checks that VatSummary::of folds five invoice lines into one row per VAT rate plus a grand
 * total, and that an empty list gives no rows and a zero total.
 */
#include "invoicing/documents/VatSummary.h"

#include <gtest/gtest.h>

using namespace qx;

namespace {

Money m(const char *text) { return *Money::parse(QString::fromLatin1(text)); }

} // namespace

// Rates in order of first appearance, codes compared without their padding, a blank VAT (EU
// register) counted as 0, and the total over every line.
TEST(VatSummary, SumsPerRateInOrderOfFirstAppearance)
{
    const QList<DocumentTotals::Line> lines = {
        {QStringLiteral("23"), m("30.00"), m("6.90"), m("36.90"), 1},
        {QStringLiteral(" 8"), m("100.00"), m("8.00"), m("108.00"), 2},
        {QStringLiteral("ZW"), m("50.00"), std::nullopt, m("50.00"), 3},
        {QStringLiteral("23 "), m("0.05"), m("0.01"), m("0.06"), 4},
        {QStringLiteral("8"), m("10.00"), m("0.80"), m("10.80"), 5},
    };
    const VatSummary::Result r = VatSummary::of(lines);
    // Two groups merge lines: 23 adds 30.00 + 0.05 to 30.05 net and 6.90 + 0.01 to 6.91 VAT,
    // although one code has a trailing blank; 8 adds 100.00 + 10.00 to 110.00.
    const struct {
        const char *code, *net, *vat, *gross;
    } expected[] = {{"23", "30.05", "6.91", "36.96"}, {"8", "110.00", "8.80", "118.80"}, {"ZW", "50.00", "0", "50.00"}};
    // An ASSERT, because the loop below indexes three entries and must not run on a shorter list.
    ASSERT_EQ(r.rates.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].code);
        EXPECT_EQ(r.rates[i].rateCode, QLatin1String(expected[i].code));
        EXPECT_EQ(r.rates[i].net, m(expected[i].net));
        EXPECT_EQ(r.rates[i].vat, m(expected[i].vat));
        EXPECT_EQ(r.rates[i].gross, m(expected[i].gross));
    }
    EXPECT_EQ(r.total.rateCode, QStringLiteral("RAZEM"));
    EXPECT_EQ(r.total.net, m("190.05"));
    EXPECT_EQ(r.total.vat, m("15.71"));
    EXPECT_EQ(r.total.gross, m("205.76"));

    const VatSummary::Result empty = VatSummary::of({});
    EXPECT_TRUE(empty.rates.isEmpty());
    EXPECT_EQ(empty.total.gross, Money());
}
