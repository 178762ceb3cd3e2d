/*
 * Checks how amounts are spelled out in Polish, by comparing whole strings, spaces included. One
 * table of cases covers number words, złoty endings, rounding and the starred form; the other two
 * tests cover currency words given by hand and words looked up in a currency table. The amounts
 * pass through zl() into AmountInWords::words, so a failure may lie in the choice of the word form
 * as well as in the number itself.
 */
#include "invoicing/printing/AmountInWords.h"
#include "qx/FieldNames.h"

#include "foundation/store/Table.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace qx;

namespace {

// The parse result is dereferenced without a check, so the text has to be a valid amount with a
// decimal point.
Money zl(const char *text) { return *Money::parse(QString::fromLatin1(text)); }

// The double space between the two halves and the space at the end are part of the expected text;
// callers that print into running text collapse them with simplified().
TEST(AmountInWords, WordsOfAmounts)
{
    const struct {
        const char *amount;
        // Spells the whole units digit by digit, as three-letter marks between stars: 120 gives
        // JED, DWA, ZER.
        bool marked;
        // When false, the hundredths print as a fraction such as 5/100. A zero fraction is then
        // dropped from the plain form ("sto złotych ") but kept in the starred one ("0/100").
        bool fractionInWords;
        const char16_t *expected;
    } cases[] = {
        {"1234.56", false, true, u"jeden tysiąc dwieście trzydzieści cztery złote  pięćdziesiąt sześć groszy "},
        {"0.01", false, true, u"zero złotych  jeden grosz "},
        {"2000000.00", false, true, u"dwa miliony złotych  zero groszy "},
        {"1001.00", false, true, u"jeden tysiąc jeden złoty  zero groszy "},
        {"15.05", false, false, u"piętnaście złotych 5/100"},
        {"100.00", false, false, u"sto złotych "},
        {"120.05", true, false, u"*JED*DWA*ZER*ZŁ*5/100"},
        {"120.05", true, true, u"*JED*DWA*ZER*ZŁ*ZER*PIE*GR*"},
        {"0", true, false, u"*ZER*ZŁ*0/100"},
        // 19 is spelled correctly, alone and before a scale word.
        {"19", false, true, u"dziewiętnaście złotych  zero groszy "},
        {"19000", false, false, u"dziewiętnaście tysięcy złotych "},
        // No scale word after an empty group; the units group alone decides the form.
        {"1000000", false, false, u"jeden milion złotych "},
        {"1000001", false, false, u"jeden milion jeden złoty "},
        {"2", false, false, u"dwa złote "},
        {"22", false, false, u"dwadzieścia dwa złote "},
        {"12", false, false, u"dwanaście złotych "},
        {"25", false, false, u"dwadzieścia pięć złotych "},
        {"104", false, false, u"sto cztery złote "},
        {"112", false, false, u"sto dwanaście złotych "},
        {"121", false, false, u"sto dwadzieścia jeden złotych "},
        {"3004.02", false, true, u"trzy tysiące cztery złote  dwa grosze "},
        {"999999999999.99", false, false,
         u"dziewięćset dziewięćdziesiąt dziewięć miliardów dziewięćset dziewięćdziesiąt dziewięć milionów "
         u"dziewięćset dziewięćdziesiąt dziewięć tysięcy dziewięćset dziewięćdziesiąt dziewięć złotych 99/100"},
        // A fraction that rounds up to a whole unit is that unit, never "sto groszy".
        {"5.999", false, true, u"sześć złotych  zero groszy "},
        {"5.995", false, false, u"sześć złotych "},
        {"5.9949", false, false, u"pięć złotych 99/100"},
        // The sign shows elsewhere on the printout: the words are of the absolute value.
        {"-41.10", false, false, u"czterdzieści jeden złotych 10/100"},
    };
    // The word form follows the last group of three digits: 1001 has the group 001 and takes
    // "złoty", while 121 takes "złotych"; 22 takes "złote" but 12 and 112 take "złotych". Rounding
    // comes before the split into halves, so 5.995 becomes 6.00 and 5.9949 becomes 5.99.
    for (const auto &c : cases)
        EXPECT_EQ(AmountInWords::words(zl(c.amount), AmountInWords::CurrencyWords::zloty(), {c.marked, c.fractionInWords}),
                  QString::fromUtf16(c.expected))
            << c.amount;
}

TEST(AmountInWords, CurrencyWordsAreUsedAsTheyStand)
{
    // The six words are three forms of the unit and then three of the hundredth: for one, for a
    // few, for many. 23.03 takes the second form in both halves, hence "centy".
    const AmountInWords::CurrencyWords euro{{QStringLiteral("euro"), QStringLiteral("euro"), QStringLiteral("euro"),
                                             QStringLiteral("cent"), QStringLiteral("centy"), QStringLiteral("centów")}};
    EXPECT_EQ(AmountInWords::words(zl("23.03"), euro), QStringLiteral("dwadzieścia trzy euro  trzy centy "));

    // Words made of spaces count as blank, just like empty ones.
    const AmountInWords::CurrencyWords blank{{QStringLiteral("  "), {}, {}, QStringLiteral(" "), {}, {}}};
    EXPECT_EQ(AmountInWords::words(zl("2.01"), blank), QStringLiteral("dwa złote  jeden grosz "))
        << "six blank words mean the złoty's";

    // One word that is not blank is enough to keep the whole set, so złoty does not step in. 3
    // needs the second unit form and 5 the third hundredth form, both empty here; the three spaces
    // left are the one after "trzy" and the two between the halves.
    const AmountInWords::CurrencyWords partly{{QStringLiteral("dolar"), {}, QStringLiteral("dolarów"), {}, {}, {}}};
    EXPECT_EQ(AmountInWords::words(zl("3.05"), partly), QStringLiteral("trzy   pięć  "))
        << "a missing word prints as nothing between its spaces";
}

// The lookup is tested on a table of its own in a temporary directory, with the code as primary
// key and the six words in the order that CurrencyWords takes them.
TEST(AmountInWords, WordsOfTheDocumentsCurrencyFromTheCurrencyTable)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("WALUTA.DB"));
    TableDef def(QStringLiteral("WALUTA"));
    def.alpha(QStringLiteral("WALUTA"), 3);
    for (const char *f : {"Z1", "Z2", "Z3", "G1", "G2", "G3"})
        def.alpha(QLatin1String(f), 10);
    def.primary(QStringLiteral("WALUTA"));
    ASSERT_TRUE(Table::create(path, def));
    Table currencies;
    ASSERT_TRUE(currencies.open(path));
    const QStringList rows[] = {
        {"EUR", "euro", "euro", "euro", "cent", "centy", "centów"},
        {"USD", "dolar", "dolary", "dolarów", "cent", "centy", "centów"},
        {"XXX", "", "", "", "", "", ""},
    };
    for (const QStringList &r : rows) {
        currencies.insert();
        const QStringList fields{"WALUTA", "Z1", "Z2", "Z3", "G1", "G2", "G3"};
        for (int i = 0; i < fields.size(); ++i)
            currencies.setValue(fields[i], r[i]);
        ASSERT_TRUE(currencies.post()) << currencies.lastError().toStdString();
    }
    // The rows stand in key order EUR, USD, XXX, so this puts the cursor on USD. The last check of
    // the test reads the code again to prove that the lookups between did not move it.
    currencies.first();
    currencies.next(); // the caller's row stays where it is

    // 2.02 asks for the second form in both halves, where the sets differ: dolary and centy for
    // the dollar, złote and grosze for the fallback.
    auto wordsFor = [&](const char *code) {
        return AmountInWords::words(zl("2.02"), AmountInWords::CurrencyWords::forCurrency(currencies, QLatin1String(code)));
    };
    EXPECT_EQ(wordsFor("USD"), QStringLiteral("dwa dolary  dwa centy "));
    EXPECT_EQ(wordsFor("U"), QStringLiteral("dwa dolary  dwa centy ")) << "the code is matched by its beginning";
    EXPECT_EQ(wordsFor("XXX"), QStringLiteral("dwa złote  dwa grosze ")) << "a row of blank words";
    EXPECT_EQ(wordsFor("GBP"), QStringLiteral("dwa złote  dwa grosze ")) << "no row";
    EXPECT_EQ(wordsFor(""), QStringLiteral("dwa złote  dwa grosze "));
    EXPECT_EQ(currencies.string(fld::WALUTA), QStringLiteral("USD"));
}

} // namespace
