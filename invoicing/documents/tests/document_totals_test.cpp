/*
 * Checks how DocumentTotals::compute turns lines that are already calculated into document totals,
 * with VAT either summed per line or worked out once per rate group. A table of cases gives the
 * lines going in, the lines expected back and the three sums. Both sets of lines are built from
 * short texts by the same helpers, so input and expectation go through the same parsing. In group
 * mode the first line of a rate carries the amounts of its whole group, and later lines of that
 * rate show zero there.
 */
#include "invoicing/documents/DocumentTotals.h"

#include <gtest/gtest.h>

using namespace qx;

namespace {

// The text must be a valid amount, since the parse result is dereferenced at once.
Money m(const char *text) { return *Money::parse(QString::fromLatin1(text)); }

// rate, net, vat, gross; "-" for a blank VAT.
struct L {
    const char *rate, *net, *vat, *gross;
};

DocumentTotals::Line lineOf(const L &l, int position)
{
    DocumentTotals::Line out;
    out.rateCode = QString::fromLatin1(l.rate);
    out.net = m(l.net);
    // QByteArray makes this compare characters; two plain char pointers would compare addresses.
    // With "-" the vat stays unset, which is not the same as a zero.
    if (QByteArray(l.vat) != "-")
        out.vat = m(l.vat);
    out.gross = m(l.gross);
    out.position = position;
    return out;
}

} // namespace

TEST(DocumentTotalsTest, PerLineAndPerRateGroup)
{
    using Mode = DocumentTotals::VatMode;
    // With net pricing, two lines of 0.05 at 23 have a group net of 0.10, so VAT is 0.023, rounded
    // to 0.02, and gross is 0.12. With gross pricing, two lines of 0.06 at 8 have a group gross of
    // 0.12; 0.12 x 8 / 108 rounds to 0.01 VAT and leaves 0.11 net.
    struct Case {
        const char *name;
        Mode mode;
        bool netPricing;
        std::vector<L> lines;    // as calculated line by line
        std::vector<L> expected; // after the totals
        L totals;                // rate unused
    } cases[] = {
        {"per line sums the lines", Mode::PerLine, true,
         {{"23", "0.05", "0.01", "0.06"}, {"23", "0.05", "0.01", "0.06"}},
         {{"23", "0.05", "0.01", "0.06"}, {"23", "0.05", "0.01", "0.06"}}, {"", "0.10", "0.02", "0.12"}},
        {"group VAT on the group's net", Mode::PerRateGroup, true,
         {{"23", "0.05", "0.01", "0.06"}, {"23", "0.05", "0.01", "0.06"}},
         {{"23", "0.05", "0.02", "0.12"}, {"23", "0.05", "0", "0"}}, {"", "0.10", "0.02", "0.12"}},
        {"groups in order of first appearance", Mode::PerRateGroup, true,
         {{" 8", "0.06", "0", "0.06"}, {"23", "0.05", "0.01", "0.06"}, {" 8", "0.06", "0", "0.06"},
          {"23", "0.05", "0.01", "0.06"}},
         {{" 8", "0.06", "0.01", "0.13"}, {"23", "0.05", "0.02", "0.12"}, {" 8", "0.06", "0", "0"},
          {"23", "0.05", "0", "0"}},
         {"", "0.22", "0.03", "0.25"}},
        {"per line, same lines", Mode::PerLine, true,
         {{" 8", "0.06", "0", "0.06"}, {"23", "0.05", "0.01", "0.06"}, {" 8", "0.06", "0", "0.06"},
          {"23", "0.05", "0.01", "0.06"}},
         {{" 8", "0.06", "0", "0.06"}, {"23", "0.05", "0.01", "0.06"}, {" 8", "0.06", "0", "0.06"},
          {"23", "0.05", "0.01", "0.06"}},
         {"", "0.22", "0.02", "0.24"}},
        {"gross pricing groups take VAT out of the gross", Mode::PerRateGroup, false,
         {{" 8", "0.06", "0", "0.06"}, {" 8", "0.06", "0", "0.06"}, {"ZW", "5.00", "0", "5.00"}},
         {{" 8", "0.11", "0.01", "0.06"}, {" 8", "0", "0", "0.06"}, {"ZW", "5.00", "0", "5.00"}},
         {"", "5.11", "0.01", "5.12"}},
        {"code that is no number has no VAT", Mode::PerRateGroup, true,
         {{"NP", "10.00", "0", "10.00"}, {"NP", "10.00", "0", "10.00"}},
         {{"NP", "10.00", "0", "20.00"}, {"NP", "10.00", "0", "0"}}, {"", "20.00", "0", "20.00"}},
        {"blank VAT of an EU register stays blank", Mode::PerRateGroup, true,
         {{"", "10.00", "-", "10.00"}, {"", "10.00", "-", "10.00"}},
         {{"", "10.00", "-", "20.00"}, {"", "10.00", "-", "0"}}, {"", "20.00", "0", "20.00"}},
        {"corrections below zero", Mode::PerRateGroup, true,
         {{"23", "-0.05", "-0.01", "-0.06"}, {"23", "-0.05", "-0.01", "-0.06"}},
         {{"23", "-0.05", "-0.02", "-0.12"}, {"23", "-0.05", "0", "0"}}, {"", "-0.10", "-0.02", "-0.12"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<DocumentTotals::Line> in;
        for (size_t i = 0; i < c.lines.size(); ++i)
            in.append(lineOf(c.lines[i], int(i) * 2 + 1));
        const DocumentTotals::Result r = DocumentTotals::compute(in, c.mode, c.netPricing);
        ASSERT_EQ(r.lines.size(), qsizetype(c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); ++i) {
            // The position is not compared, so 0 will do.
            const DocumentTotals::Line e = lineOf(c.expected[i], 0);
            EXPECT_EQ(r.lines[i].net, e.net) << i;
            EXPECT_EQ(r.lines[i].vat, e.vat) << i;
            EXPECT_EQ(r.lines[i].gross, e.gross) << i;
        }
        EXPECT_EQ(r.net, m(c.totals.net));
        // The sum is a plain amount: lines with blank VAT add nothing and the total is zero, not
        // blank.
        EXPECT_EQ(r.vat, m(c.totals.vat));
        EXPECT_EQ(r.gross, m(c.totals.gross));
        // Input positions run 1, 3, 5 and so on, so the next one has to follow the highest in use,
        // not the line count: two lines give 4, not 3.
        EXPECT_EQ(r.nextPosition, int(c.lines.size()) * 2);
    }
}
