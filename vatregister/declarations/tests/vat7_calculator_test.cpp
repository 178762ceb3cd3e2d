/*
 * Tests the arithmetic of the declaration without a database. Amounts enter a Vat7Declaration in
 * two ways: takeSummary() pulls net and tax amounts per summary row through a callback, and
 * enter() takes one typed position at a time and returns warnings. Both are expected to leave the
 * computed positions up to date, so the tests read them straight afterwards. The last test covers
 * Vat7Subject, which derives the taxpayer's boxes and the "no" counterparts of the answers. The
 * cases are tables, with SCOPED_TRACE naming the one that failed.
 */
#include "vatregister/declarations/Vat7Calculator.h"
#include "vatregister/declarations/Vat7Subject.h"

#include <gtest/gtest.h>

#include <map>

namespace qx {
namespace {

// The parse result is dereferenced without a check, so the text must be a readable amount.
Money zl(const char *text) { return *Money::parse(QLatin1String(text)); }

TEST(Vat7Calculator, WholeZlotyRoundsHalvesAwayFromZero)
{
    // The halves 2.5 and -2.5 go to 3 and -3, so the sign does not change the rule. -0.49 must
    // come out as "0" with no minus sign, and 99.4999 shows that the digits after the second
    // decimal do not push an amount up.
    const struct {
        const char *amount;
        const char *whole;
    } cases[] = {
        {"1234.50", "1235"}, {"283.94", "284"}, {"2.5", "3"},     {"-2.5", "-3"},  {"0.49", "0"},
        {"-0.49", "0"},      {"1501.30", "1501"}, {"1501.50", "1502"}, {"0.0001", "0"}, {"99.4999", "99"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(Vat7Calculator::wholeText(Vat7Calculator::whole(zl(c.amount))), QLatin1String(c.whole));
    }
}

// A month of the summary as rows of net and tax amounts.
using Rows = std::map<int, std::pair<const char *, const char *>>;

TEST(Vat7Calculator, PositionsFromTheSummaryRows)
{
    // How the totals come about: in the exempt case P40 is 100 + 300 + 50 = 450, since P12 and P14
    // are parts of P11 and P13. In the tax row case P40 is eight rows of 100 plus 70, 30 and 40,
    // which makes 940, and P41 is 5 + 8 + 6 * 23 = 151. With the corrections, P51 is 460 + 920 -
    // 100 + 40 = 1320, and P54 is 2300 - 1320 = 980.
    const struct {
        const char *name;
        Rows rows;
        std::map<int, int> expected; // position -> whole złoty
    } cases[] = {
        {"23 % row rounded to whole złoty", {{8, {"1234.50", "283.94"}}}, {{19, 1235}, {20, 284}, {40, 1235}, {41, 284}, {54, 284}}},
        {"exempt, abroad and its art. 100 part: the part is not added twice",
         {{1, {"100", "0"}}, {2, {"300", "0"}}, {3, {"200", "0"}}, {4, {"50", "0"}}, {5, {"20", "0"}}},
         {{10, 100}, {11, 300}, {12, 200}, {13, 50}, {14, 20}, {40, 450}, {41, 0}}},
        {"every tax row enters the tax due",
         {{6, {"100", "5"}}, {7, {"100", "8"}}, {11, {"100", "23"}}, {12, {"100", "23"}}, {13, {"100", "23"}},
          {14, {"100", "23"}}, {16, {"100", "23"}}, {17, {"100", "23"}}, {9, {"70", "0"}}, {10, {"30", "0"}}, {15, {"40", "0"}}},
         {{16, 5}, {18, 8}, {24, 23}, {26, 23}, {28, 23}, {30, 23}, {33, 23}, {35, 23}, {21, 70}, {22, 30}, {31, 40},
          {40, 940}, {41, 151}}},
        {"purchases and the corrections of art. 89b",
         {{8, {"10000", "2300"}}, {19, {"2000", "460"}}, {20, {"4000", "920.49"}}, {25, {"-100", "0"}}, {26, {"40", "0"}}},
         {{43, 2000}, {44, 460}, {45, 4000}, {46, 920}, {49, -100}, {50, 40}, {51, 1320}, {54, 980}, {56, 0}, {62, 0}}},
        {"more to deduct than due: a surplus carried on",
         {{8, {"1000", "230"}}, {20, {"2000", "460"}}}, {{41, 230}, {51, 460}, {54, 0}, {56, 230}, {62, 230}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Vat7Declaration d;
        Vat7Calculator::takeSummary(d, [&c](int row, bool tax) {
            // A row the case does not list reads as zero, so a case names only the rows it needs.
            // The first of the pair is the net amount, the second the tax.
            const auto it = c.rows.find(row);
            return it == c.rows.end() ? Money() : zl(tax ? it->second.second : it->second.first);
        });
        // Only the listed positions are compared; a wrong value in another position passes
        // unnoticed unless it is added to the case.
        for (const auto &[position, value] : c.expected)
            EXPECT_EQ(d.amount(position), Money::fromUnits(qint64(value) * Money::UnitsPerZloty)) << "P" << position;
    }
}

TEST(Vat7Calculator, TaxToPayOrSurplusAndTheChecksOfP52AndP53)
{
    // A typed amount above its limit stays as typed and only brings a warning. With 5000 due and
    // 3000 to deduct, 2000 is left: P52 = 2500 is kept, P54 becomes -500 and the warning names
    // 2000. After P52 = 500 the limit for P53 is 1500, so 1600 is reported.
    const struct {
        const char *name;
        std::map<int, int> typed; // in order of position
        std::map<int, int> expected;
        const char *warning;
    } cases[] = {
        {"5000 due, 3000 to deduct", {{36, 5000}, {47, 3000}}, {{41, 5000}, {51, 3000}, {54, 2000}, {56, 0}, {62, 0}}, ""},
        {"3000 due, 5000 to deduct", {{36, 3000}, {47, 5000}}, {{54, 0}, {56, 2000}, {62, 2000}}, ""},
        {"500 of the surplus refunded", {{36, 3000}, {47, 5000}, {57, 500}}, {{54, 0}, {56, 2000}, {62, 1500}}, ""},
        {"cash registers refunded add to the surplus", {{36, 3000}, {47, 5000}, {55, 100}}, {{56, 2100}, {62, 2100}}, ""},
        {"carry-over from before is deducted", {{36, 5000}, {42, 1500}, {47, 3000}}, {{51, 4500}, {54, 500}}, ""},
        {"cash registers deducted within the tax left", {{36, 5000}, {47, 3000}, {52, 500}}, {{54, 1500}}, ""},
        {"P52 beyond the tax left", {{36, 5000}, {47, 3000}, {52, 2500}}, {{52, 2500}, {54, -500}},
         "Uwaga powinna być wpisana wartość 2000"},
        {"P52 with nothing to pay", {{36, 3000}, {47, 5000}, {52, 100}}, {{52, 100}, {54, 0}},
         "Uwaga powinna być wpisana wartość 0."},
        {"P53 beyond what P52 left", {{36, 5000}, {47, 3000}, {52, 500}, {53, 1600}}, {{53, 1600}},
         "Uwaga powinna być wpisana wartość 1500"},
        {"P53 when P52 took it all", {{36, 5000}, {47, 3000}, {52, 2000}, {53, 1}}, {{53, 1}},
         "Uwaga powinna być wpisana wartość 0."},
        {"P41 less the transport and fuel of P38, P39", {{36, 1000}, {37, 200}, {38, 300}, {39, 100}}, {{41, 800}}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Vat7Declaration d;
        QStringList warnings;
        // Each entry replaces the warnings of the one before, so only those of the highest
        // position are compared. The map's ascending order also puts P36 and P47 in before P52 and
        // P53, whose limits depend on them.
        for (const auto &[position, value] : c.typed)
            warnings = Vat7Calculator::enter(d, position, Money::fromUnits(qint64(value) * Money::UnitsPerZloty));
        for (const auto &[position, value] : c.expected)
            EXPECT_EQ(d.amount(position), Money::fromUnits(qint64(value) * Money::UnitsPerZloty)) << "P" << position;
        // An empty list joins to an empty text, so "" in a case means that no warning may appear.
        EXPECT_EQ(warnings.join(u'|'), QString::fromUtf8(c.warning));
    }
}

TEST(Vat7Calculator, TypedAmountsAreWholeAndComputedPositionsAreNotTyped)
{
    Vat7Declaration d;
    // The half is rounded on entry, and the computed P41 already uses the rounded 101.
    Vat7Calculator::enter(d, 36, zl("100.50"));
    EXPECT_EQ(d.amount(36), zl("101"));
    EXPECT_EQ(d.amount(41), zl("101"));
    // The true values here are 101 or 0, so a 7 that stuck would be noticed.
    for (int computed : {40, 41, 51, 54, 56, 62}) {
        Vat7Calculator::enter(d, computed, zl("7"));
        EXPECT_NE(d.amount(computed), zl("7")) << computed;
    }
    EXPECT_EQ(d.amount(54), zl("101"));
}

TEST(Vat7Subject, TheComputedPositionsOfTheTaxpayer)
{
    Vat7Taxpayer firm;
    firm.nip = QStringLiteral("123-456-78-90");
    firm.kind = QStringLiteral("P");
    firm.name1 = QStringLiteral("Przykład");
    firm.name2 = QStringLiteral("Sp. z o.o.");
    firm.regon = QStringLiteral("123456785");
    firm.taxOffice = QStringLiteral("Urząd Skarbowy Warszawa-Mokotów");
    Vat7Declaration d;
    // A filing that is not the first ticks p7a. The p69a and p70a boxes are the opposite of flags
    // 69 and 70, while flag 71 is left unanswered and must stay without a value instead of turning
    // into a "no".
    d.firstFiling = false;
    d.setFlag(69, true);
    d.setFlag(70, false);
    const Vat7Subject s = Vat7Subject::compute(firm, QStringLiteral("2019"), d);
    EXPECT_EQ(s.p1, QStringLiteral("123-456-78-90"));
    EXPECT_EQ(s.p5, QStringLiteral("2019"));
    EXPECT_EQ(s.p6, firm.taxOffice);
    EXPECT_TRUE(s.p7a);
    EXPECT_TRUE(s.p8a);
    EXPECT_FALSE(s.p8b);
    EXPECT_EQ(s.p9, QStringLiteral("Przykład Sp. z o.o., 123456785"));
    EXPECT_EQ(s.p69a, std::optional<bool>(false));
    EXPECT_EQ(s.p70a, std::optional<bool>(true));
    EXPECT_EQ(s.p71a, std::nullopt);

    // Kind F selects the natural person: p8b instead of p8a, and p9 made of surname, first name,
    // date of birth as typed and PESEL. The default declaration is a first filing, hence no p7a.
    Vat7Taxpayer person;
    person.kind = QStringLiteral("F");
    person.surname = QStringLiteral("Kowalska");
    person.firstName = QStringLiteral("Anna");
    person.birthDate = QStringLiteral("05.11.1970");
    person.pesel = QStringLiteral("70110512345");
    const Vat7Subject p = Vat7Subject::compute(person, QStringLiteral("2019"), Vat7Declaration());
    EXPECT_TRUE(p.p8b);
    EXPECT_FALSE(p.p8a);
    EXPECT_FALSE(p.p7a);
    EXPECT_EQ(p.p9, QStringLiteral("Kowalska Anna, 05.11.1970, 70110512345"));
}

} // namespace
} // namespace qx
