/*
 * Checks the rate lookup on its own and then through the header's fields, where setting the
 * currency or the rate is enough to convert the lines. The fixture adds currencies and three dated
 * rate tables before each test, and the expected amounts follow from those rates. The tests that
 * open a document build on their own earlier steps: the rate stored by the first change of
 * currency is what the later questions and refusals are measured against.
 */
#include "invoicing/dictionaries/CurrencyRate.h"
#include "qx/FieldNames.h"
#include "invoicing/documents/tests/InvoiceRulesFixture.h"

using namespace qx;
using namespace qx::test;

namespace {

class CurrencyRateTest : public InvoiceRulesFixture {
protected:
    void SetUp() override
    {
        InvoiceRulesFixture::SetUp();
        // EUR is column 1 of the defaults; HUF is quoted per 100 units in column 5.
        Table w;
        // The base set-up has to come first, because these rows go into its files.
        ASSERT_TRUE(w.open(fin(QStringLiteral("WALUTA.DB"))));
        w.insert();
        w.setValue(fld::KOD, QStringLiteral("5"));
        w.setValue(fld::WALUTA, QStringLiteral("HUF"));
        w.setMoney(fld::L1, money("100"));
        ASSERT_TRUE(w.post());
        w.insert();
        // A currency with a blank KOD is in the dictionary but points to no rate column, which is
        // a different refusal from an unknown currency.
        w.setValue(fld::KOD, QString());
        w.setValue(fld::WALUTA, QStringLiteral("XXX"));
        ASSERT_TRUE(w.post());
        Table k;
        ASSERT_TRUE(k.open(fin(QStringLiteral("KURSY.DB"))));
        // Dates are text written year first, so comparing them as text follows the calendar. The
        // zero for HUF in the last table stands for a rate that is missing on that day.
        const struct {
            const char *date, *table, *eur, *huf;
        } tables[] = {{"2026.03.31", "063/A/NBP/2026", "4.2800", "1.1000"},
                      {"2026.04.14", "072/A/NBP/2026", "4.3210", "1.1500"},
                      {"2026.04.16", "074/A/NBP/2026", "4.4000", "0"}};
        for (const auto &t : tables) {
            k.insert();
            k.setValue(fld::DATA, QLatin1String(t.date));
            k.setValue(fld::TABELA, QLatin1String(t.table));
            k.setMoney(fld::W1, money(t.eur));
            k.setMoney(fld::W5, money(t.huf));
            ASSERT_TRUE(k.post());
        }
        // The rows were written through separate Table objects, so the data module's own tables
        // are refreshed before the lookup uses them.
        dm->currencies.refresh();
        dm->exchangeRates.refresh();
    }
};

} // namespace

// The dates sit on both sides of a table's day: 14 April takes that day's table, 13 April falls
// back to 31 March, and 31 December still takes the last one, as a table's age has no limit. HUF
// on 16 April is refused although the table two days older has a rate.
TEST_F(CurrencyRateTest, TheLastTableOnOrBeforeTheDate)
{
    const struct {
        const char *currency, *date;
        const char *rate;  // nullptr: refused
        const char *table; // or the message
    } cases[] = {
        {"EUR", "2026.04.15", "4.3210", "072/A/NBP/2026"},
        {"EUR", "2026.04.14", "4.3210", "072/A/NBP/2026"},
        {"EUR", "2026.04.13", "4.2800", "063/A/NBP/2026"},
        {"EUR", "2026.12.31", "4.4000", "074/A/NBP/2026"},
        {"HUF", "2026.04.15", "0.0115", "072/A/NBP/2026"}, // 1.15 for 100 forints
        {"HUF", "2026.04.16", nullptr, "Brak kursu waluty HUF w tabeli kursów 074/A/NBP/2026 z dnia 2026.04.16."},
        {"EUR", "2026.03.30", nullptr, "Brak tabeli kursów walut z dnia 2026.03.30 lub wcześniejszej."},
        {"JPY", "2026.04.15", nullptr, "Brak waluty JPY w słowniku walut."},
        {"XXX", "2026.04.15", nullptr, "Waluta XXX nie ma poprawnego kodu kolumny w tabeli kursów (1-10)."},
    };
    for (const auto &c : cases) {
        // Names the failing row, as all cases share the same checks.
        SCOPED_TRACE(std::string(c.currency) + " " + c.date);
        QString error;
        const auto found = CurrencyRate::find(dm->currencies, dm->exchangeRates, QLatin1String(c.currency),
                                              QLatin1String(c.date), &error);
        if (!c.rate) {
            EXPECT_FALSE(found);
            // The messages contain Polish letters and are read as UTF-8; the codes, dates and
            // table numbers are plain ASCII.
            EXPECT_EQ(error, QString::fromUtf8(c.table));
            continue;
        }
        ASSERT_TRUE(found) << qPrintable(error);
        EXPECT_EQ(found->rate, money(c.rate));
        EXPECT_EQ(found->tableNumber, QLatin1String(c.table));
    }
}

TEST_F(CurrencyRateTest, ChangingTheCurrencyConvertsEveryLine)
{
    setPricing(true);
    openDocument(QStringLiteral("AT"));
    // A line priced in euro and a line priced in złoty, entered before the currency was chosen.
    newLine(QStringLiteral("23"), 2);
    // The document has no rate yet, so the euro price gives no złoty value and only the second
    // line's 100.00 reaches the stored net.
    typeMoney("L2", "10.00");
    addLine(QStringLiteral("23"), 1, "100.00");
    ASSERT_EQ(storedHeader(QStringLiteral("AT")).net, money("100.00"));

    ASSERT_TRUE(dm->headers.edit());
    dm->headers.setValue(fld::WALUTA, QStringLiteral("EUR"));
    EXPECT_EQ(dm->headers.money(fld::L1), money("4.3210"));
    EXPECT_EQ(dm->headers.string(fld::TYT2), QStringLiteral("072/A/NBP/2026"));
    // The header had no rate before, so it is taken without a question.
    EXPECT_TRUE(messages.texts().isEmpty()) << qPrintable(messages.texts().join(QLatin1Char('|')));

    dm->lines.first();
    // 10.00 x 4.3210 is 43.21, and two pieces make 86.42. The złoty line keeps its 100.00 and
    // gains a euro price, 100.00 / 4.3210 = 23.14.
    EXPECT_EQ(dm->lines.money(fld::CENA), money("43.21"));
    EXPECT_EQ(dm->lines.money(fld::WNETTO), money("86.42"));
    dm->lines.next();
    EXPECT_EQ(dm->lines.money(fld::CENA), money("100.00"));
    EXPECT_EQ(dm->lines.money(fld::L2), money("23.14"));
    const Stored header = storedHeader(QStringLiteral("AT"));
    EXPECT_EQ(header.net, money("186.42"));
    EXPECT_EQ(header.vat, money("42.88")); // 19.88 + 23.00
    EXPECT_EQ(header.gross, money("229.30"));

    // Another rate asks first; No keeps everything as it is.
    messages.queueAnswer(MessageAnswer::No);
    dm->headers.edit();
    // On 1 April the last table is that of 31 March, with 4.2800 against the 4.3210 in the header.
    // Setting the same currency again is what starts the lookup.
    dm->headers.setValue(fld::DATA, QStringLiteral("2026.04.01"));
    dm->headers.setValue(fld::WALUTA, QStringLiteral("EUR"));
    EXPECT_TRUE(messages.contains(QStringLiteral("Czy przeliczyć wartość według nowego kursu ?")));
    EXPECT_EQ(dm->headers.money(fld::L1), money("4.3210"));
    dm->lines.first();
    EXPECT_EQ(dm->lines.money(fld::CENA), money("43.21"));

    // Yes takes the older table's rate.
    messages.clear();
    // No answer is queued this time, and the question is then taken as accepted. The header is
    // still in edit after the No.
    dm->headers.setValue(fld::WALUTA, QStringLiteral("EUR"));
    EXPECT_EQ(dm->headers.money(fld::L1), money("4.2800"));
    dm->lines.first();
    EXPECT_EQ(dm->lines.money(fld::CENA), money("42.80"));
    // The second line has its euro price now, and that price leads: 23.14 x 4.28.
    dm->lines.next();
    EXPECT_EQ(dm->lines.money(fld::CENA), money("99.04"));
    // Two pieces at 42.80 make 85.60, and with 99.04 the net is 184.64. The 99.04 in place of
    // 100.00 comes from the euro price having been rounded to 23.14.
    EXPECT_EQ(storedHeader(QStringLiteral("AT")).net, money("184.64"));
}

// A refused rate must leave both the header and the lines as they were, whether it was typed in or
// looked up.
TEST_F(CurrencyRateTest, ARateOfZeroIsRefused)
{
    setPricing(true);
    openDocument(QStringLiteral("AT"));
    addLine(QStringLiteral("23"), 1, "100.00");
    ASSERT_TRUE(dm->headers.edit());
    dm->headers.setValue(fld::WALUTA, QStringLiteral("EUR"));
    ASSERT_TRUE(dm->headers.edit());
    dm->headers.setMoney(fld::L1, money("0"));
    EXPECT_TRUE(messages.contains(QStringLiteral("Kurs waluty musi być większy od zera.")));
    // The rate put back is read from the stored header, so this also shows that the conversion had
    // saved 4.3210 there.
    EXPECT_EQ(dm->headers.money(fld::L1), money("4.3210"));
    dm->lines.first();
    EXPECT_EQ(dm->lines.money(fld::L2), money("23.14"));
    EXPECT_EQ(dm->lines.money(fld::CENA), money("100.00"));

    // A table without the currency's rate is refused the same way, and nothing changes.
    messages.clear();
    // The table of 16 April has 0 for HUF, so the lookup fails before anything is written to the
    // rate or the lines.
    dm->headers.setValue(fld::DATA, QStringLiteral("2026.04.16"));
    dm->headers.setValue(fld::WALUTA, QStringLiteral("HUF"));
    EXPECT_TRUE(messages.contains(QStringLiteral("Brak kursu waluty HUF")));
    EXPECT_EQ(dm->headers.money(fld::L1), money("4.3210"));
    EXPECT_EQ(storedHeader(QStringLiteral("AT")).net, money("100.00"));
    // Drops the date and currency still pending in the header.
    dm->headers.cancel();
}
