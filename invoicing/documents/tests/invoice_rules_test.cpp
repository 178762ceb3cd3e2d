/*
 * Drives the invoice rules the way an editor would: a test opens a document, types into fields of
 * the data module's tables, and then reads the stored lines and header back from the files. Typing
 * into a line calculates it, saves it and brings the header totals up to date in one go, unless a
 * guard on the module's switches holds part of that back. The guards work by scope, so where a
 * block closes decides what is calculated. The goods tests add a small material index and check
 * what a chosen item brings into the line.
 */
#include "invoicing/documents/tests/InvoiceRulesFixture.h"
#include "qx/FieldNames.h"

using namespace qx;
using namespace qx::test;

namespace {

class InvoiceRulesTest : public InvoiceRulesFixture {};

} // namespace

TEST_F(InvoiceRulesTest, TypingIntoALineCalculatesSavesAndTotalsIt)
{
    setPricing(true);
    openDocument(QStringLiteral("AT"));
    newLine(QStringLiteral("23"), 3);
    // Each step types one field of the same line; the line and the header follow at once.
    const struct {
        // The steps build on each other, so their order matters. A price of 0.70 at rate 5 gives
        // VAT 0.035, rounded up to 0.04; a BON of 50 then halves the net to 0.35. A net typed as
        // 10.05 stays through the later steps: typing VAT 2.30 changes only the gross, to 12.35,
        // and the rate ZW clears the VAT without going back to price times quantity.
        const char *field;
        QVariant value;
        const char *net, *vat, *gross;
    } steps[] = {
        {"CENA", money("10.00").units(), "30.00", "6.90", "36.90"},
        {"ILOSC", 0.5, "5.00", "1.15", "6.15"},
        {"CENA", money("2.01").units(), "1.01", "0.23", "1.24"}, // 0.5 x 2.01 = 1.005
        {"SVAT", QStringLiteral(" 5"), "1.01", "0.05", "1.06"},
        {"ILOSC", 1.0, "2.01", "0.10", "2.11"},
        {"CENA", money("0.70").units(), "0.70", "0.04", "0.74"}, // 0.035 is a half
        {"BON", money("50").units(), "0.35", "0.02", "0.37"},
        {"SVAT", QStringLiteral("23"), "0.35", "0.08", "0.43"},
        {"WNETTO", money("10.05").units(), "10.05", "2.31", "12.36"},
        {"VAT", money("2.30").units(), "10.05", "2.30", "12.35"},
        {"SVAT", QStringLiteral("ZW"), "10.05", "0", "10.05"},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(std::string(s.field) + " " + s.value.toString().toStdString());
        type(s.field, s.value);
        // A line still in edit or insert state would mean that the rules calculated it but did not
        // save it.
        EXPECT_EQ(dm->lines.state(), TableState::Browse) << "the line is saved at once";
        const auto lines = storedLines(QStringLiteral("AT"));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0].net, money(s.net));
        EXPECT_EQ(lines[0].vat, money(s.vat));
        EXPECT_EQ(lines[0].gross, money(s.gross));
        // The document has a single line, so the header must show the same three amounts.
        const Stored header = storedHeader(QStringLiteral("AT"));
        EXPECT_EQ(header.net, money(s.net));
        EXPECT_EQ(header.vat, money(s.vat));
        EXPECT_EQ(header.gross, money(s.gross));
    }
    EXPECT_TRUE(messages.texts().isEmpty()) << qPrintable(messages.texts().join(QLatin1Char('|')));
}

TEST_F(InvoiceRulesTest, GrossPricingFourDecimalsBillsAndMarginInvoices)
{
    struct Case {
        const char *rd;
        bool net;
        bool fourDecimals;
        const char *rate;
        double quantity;
        const char *price;
        // A price of 1.2345 less 3 % is 1.197465, kept as 1.1975 with four decimals and as 1.20
        // with two. The discount comes off the unrounded price: starting from 1.23 would give
        // 1.19. A null vat means that the field must be blank, not zero.
        const char *priceAfterDiscount, *net_, *vat, *gross;
        const char *discount;
    } cases[] = {
        {"AT", false, false, "23", 1, "123.00", "123.00", "100.00", "23.00", "123.00", nullptr},
        {"AT", true, true, "23", 1, "1.2345", "1.1975", "1.20", "0.28", "1.48", "3"},
        {"AT", true, false, "23", 1, "1.2345", "1.20", "1.20", "0.28", "1.48", "3"},
        {"RT", true, false, "23", 2, "12.50", "12.50", "25.00", "0", "25.00", nullptr},
        {"RT", false, false, "23", 2, "12.50", "12.50", "25.00", "0", "25.00", nullptr},
        {"AU", true, false, "", 4, "25.00", "25.00", "100.00", nullptr, "100.00", nullptr},
    };
    qint64 nrd = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.rd) + " " + c.price);
        setPricing(c.net, c.fourDecimals);
        // A new number for each case keeps its stored lines apart from those of the cases before
        // it.
        openDocument(QLatin1String(c.rd), ++nrd);
        addLine(QLatin1String(c.rate), c.quantity, c.price);
        if (c.discount)
            typeMoney("BON", c.discount);
        EXPECT_EQ(dm->lines.money(fld::L1), money(c.priceAfterDiscount));
        const auto lines = storedLines(QLatin1String(c.rd), nrd);
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0].net, money(c.net_));
        EXPECT_EQ(lines[0].vatBlank, c.vat == nullptr);
        if (c.vat)
            EXPECT_EQ(lines[0].vat, money(c.vat));
        EXPECT_EQ(lines[0].gross, money(c.gross));
    }

    // A margin invoice: the net column holds the purchase value and VAT is on the margin.
    setPricing(true);
    openDocument(QStringLiteral("XT"), ++nrd);
    newLine(QStringLiteral("23"), 1);
    {
        // Setting the purchase value must not calculate or save the line yet. The guard ends with
        // the block, so the price typed next does both.
        CalculationOffGuard off(dm->switches);
        dm->lines.setMoney(fld::WNETTO, money("100.00"));
    }
    typeMoney("CENA", "150.00");
    auto lines = storedLines(QStringLiteral("XT"), nrd);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].net, money("100.00"));
    // The margin is 150.00 - 100.00 = 50.00 with VAT inside it: 50.00 x 23 / 123 = 9.35. The net
    // column keeps the purchase value, so here net and VAT do not add up to the gross.
    EXPECT_EQ(lines[0].vat, money("9.35"));
    EXPECT_EQ(lines[0].gross, money("150.00"));
    typeMoney("WNETTO", "120.00");
    lines = storedLines(QStringLiteral("XT"), nrd);
    // A purchase value of 120.00 leaves a margin of 30.00, and 30.00 x 23 / 123 = 5.61.
    EXPECT_EQ(lines[0].vat, money("5.61"));
    EXPECT_EQ(storedHeader(QStringLiteral("XT"), nrd).vat, money("5.61"));
}

TEST_F(InvoiceRulesTest, CalculationOffAndBulkWork)
{
    setPricing(true);
    openDocument(QStringLiteral("AT"));
    addLine(QStringLiteral("23"), 3, "10.00");

    // Calculation off: the field takes the value and nothing else happens.
    ASSERT_TRUE(dm->lines.edit());
    {
        CalculationOffGuard off(dm->switches);
        dm->lines.setValue(fld::ILOSC, 5.0);
    }
    // The line is still being edited and its net is still 3 x 10.00, so the new quantity was
    // neither calculated nor saved.
    EXPECT_EQ(dm->lines.state(), TableState::Edit);
    EXPECT_EQ(dm->lines.money(fld::WNETTO), money("30.00"));
    // Drops the quantity of 5, so the bulk part starts again from the saved line with 3.
    dm->lines.cancel();

    // Bulk work: lines are calculated and saved, the totals wait for the end.
    {
        BulkGuard bulk(dm->switches);
        type("ILOSC", 5.0);
        // The line is already stored with 5 x 10.00 while the header still has the total from
        // before.
        EXPECT_EQ(storedLines(QStringLiteral("AT"))[0].net, money("50.00"));
        EXPECT_EQ(storedHeader(QStringLiteral("AT")).net, money("30.00"));
    }
    // The line itself is stored by now; this call, made after the guard has ended, is what brings
    // the header up to 50.00 + 11.50 = 61.50.
    ASSERT_TRUE(InvoiceRules::saveLine(*dm));
    EXPECT_EQ(storedHeader(QStringLiteral("AT")).gross, money("61.50"));
}

TEST_F(InvoiceRulesTest, RateGroupsFollowLineDeletion)
{
    setPricing(true);
    // Register AG works out VAT per rate group, unlike AT further down.
    openDocument(QStringLiteral("AG"));
    addLine(QStringLiteral("23"), 1, "0.05");
    addLine(QStringLiteral("23"), 1, "0.05");
    auto lines = storedLines(QStringLiteral("AG"));
    ASSERT_EQ(lines.size(), 2);
    // round2(0.23 x 0.10) on the first line; per line it would be 0.01 + 0.01.
    EXPECT_EQ(lines[0].vat, money("0.02"));
    EXPECT_EQ(lines[0].gross, money("0.12"));
    EXPECT_EQ(lines[1].vat, money("0"));
    EXPECT_EQ(lines[1].gross, money("0"));
    EXPECT_EQ(lines[1].net, money("0.05"));
    Stored header = storedHeader(QStringLiteral("AG"));
    EXPECT_EQ(header.net, money("0.10"));
    EXPECT_EQ(header.vat, money("0.02"));
    EXPECT_EQ(header.gross, money("0.12"));
    // The two lines hold positions 1 and 2.
    EXPECT_EQ(InvoiceRules::nextPosition(*dm), 3);

    // The second line became the group's first: it carries the group's values now.
    dm->lines.first();
    // deleteLine works on the line the cursor stands on, hence the move to the first one. Its
    // removal must also recalculate the line that is left, whose VAT and gross were zero until
    // now: 0.05 x 0.23 = 0.0115 gives 0.01.
    ASSERT_TRUE(InvoiceRules::deleteLine(*dm));
    lines = storedLines(QStringLiteral("AG"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].vat, money("0.01"));
    EXPECT_EQ(lines[0].gross, money("0.06"));
    header = storedHeader(QStringLiteral("AG"));
    EXPECT_EQ(header.net, money("0.05"));
    EXPECT_EQ(header.vat, money("0.01"));
    EXPECT_EQ(header.gross, money("0.06"));

    // The same two lines in a register with VAT per line.
    openDocument(QStringLiteral("AT"), 2);
    addLine(QStringLiteral("23"), 1, "0.05");
    addLine(QStringLiteral("23"), 1, "0.05");
    // The header VAT is 0.02 in both registers, so it cannot tell the two modes apart. The VAT on
    // the second line can: 0.01 here, 0 in a rate group.
    EXPECT_EQ(storedHeader(QStringLiteral("AT"), 2).vat, money("0.02"));
    EXPECT_EQ(storedLines(QStringLiteral("AT"), 2)[1].vat, money("0.01"));
}

TEST_F(InvoiceRulesTest, TooManyLinesAreWarnedAbout)
{
    setPricing(true);
    openDocument(QStringLiteral("AT"));
    {
        // The guard puts the totals off while the lines go in; the saveLine call after the block
        // catches up.
        BulkGuard bulk(dm->switches);
        for (int i = 0; i < 10; ++i)
            addLine(QStringLiteral("NV"), 1, "1.00");
    }
    ASSERT_TRUE(InvoiceRules::saveLine(*dm));
    // Ten NV lines are still within the limit and the eleventh is over it. The single word matches
    // either of the two warnings, so this rules out both.
    EXPECT_FALSE(messages.contains(QStringLiteral("Przekroczona")));
    addLine(QStringLiteral("NV"), 1, "1.00");
    EXPECT_TRUE(messages.contains(QStringLiteral("Przekroczona ilość pozycji typu NV")));
    EXPECT_EQ(storedHeader(QStringLiteral("AT")).gross, money("11.00"));

    // The NV warning contains the text of the general one, so an old message left here would make
    // the last check pass by itself.
    messages.clear();
    {
        BulkGuard bulk(dm->switches);
        // One transaction around the loop saves committing each of the 490 lines on its own.
        dm->lines.beginTransaction();
        for (int i = 0; i < 490; ++i)
            addLine(QStringLiteral("23"), 1, "1.00");
        dm->lines.commitTransaction();
    }
    addLine(QStringLiteral("23"), 1, "1.00");
    EXPECT_TRUE(messages.contains(QStringLiteral("Przekroczona ilość pozycji")));
    // 11 NV lines, 490 bulk lines and the last one, each 1.00 net, make 502 lines in all.
    EXPECT_EQ(storedHeader(QStringLiteral("AT")).net, money("502.00"));
}

TEST_F(InvoiceRulesTest, HeaderRulesDueDateAndAdvance)
{
    openDocument(QStringLiteral("AT"), 1, QStringLiteral("2019.01.25"));
    Table &h = dm->headers;
    // The checks read the record while it is still being edited, and cancel drops it at the end,
    // so this test is about the field rules and not about saving.
    ASSERT_TRUE(h.edit());
    h.setValue(fld::SPZ, QStringLiteral("przelew 14 dni"));
    // The number of days comes from the text of the payment method: 25 January plus 14 days is 8
    // February. A new document date moves the due date as well, across the leap day in 2020, and
    // cash makes it fall on the document date.
    EXPECT_EQ(h.string(fld::TERMINZ), QStringLiteral("2019.02.08"));
    h.setValue(fld::DATA, QStringLiteral("2020.02.20"));
    EXPECT_EQ(h.string(fld::TERMINZ), QStringLiteral("2020.03.05"));
    h.setValue(fld::SPZ, QStringLiteral("gotówka"));
    EXPECT_EQ(h.string(fld::TERMINZ), QStringLiteral("2020.02.20"));
    h.setMoney(fld::Kwotazal, money("250.00"));
    EXPECT_EQ(h.money(fld::KWOTAZ), money("250.00"));
    {
        CalculationOffGuard off(dm->switches);
        h.setValue(fld::SPZ, QStringLiteral("przelew 30 dni"));
    }
    // With calculation on, 30 days would have given 2020.03.21; the old date shows that the rule
    // did not run.
    EXPECT_EQ(h.string(fld::TERMINZ), QStringLiteral("2020.02.20"));
    h.cancel();
}

namespace {

// The material index items the goods tests choose from.
class GoodsTest : public InvoiceRulesFixture {
protected:
    void SetUp() override
    {
        // Must come first, since the rest of the set-up works on the data module and the files.
        InvoiceRulesFixture::SetUp();
        Table m;
        ASSERT_TRUE(m.open(fin(QStringLiteral("INDMAT.DB"))));
        const struct {
            const char *nr, *name, *unit, *pkwiu, *rate, *price, *exportPrice, *purchasePrice;
            bool onCard;
        } items[] = {
            {"SR-8", "Śruba M8", "szt.", "25.94.11", "8", "10.00", "2.50", "6.1234", true},
            {"USL-1", "Usługa montażu", "godz", "43.21", "23", "120.00", "0", "0", false},
        };
        for (const auto &i : items) {
            m.insert();
            // The texts hold Polish letters in UTF-8, which fromLatin1 would garble.
            m.setValue(fld::NR, QString::fromUtf8(i.nr));
            m.setValue(fld::NAZWA, QString::fromUtf8(i.name));
            m.setValue(fld::JM, QString::fromUtf8(i.unit));
            m.setValue(fld::KWIU, QString::fromUtf8(i.pkwiu));
            m.setValue(fld::SVAT, QString::fromUtf8(i.rate));
            m.setValue(fld::FF, QString(QStringLiteral("opis ") + QString::fromUtf8(i.nr)));
            m.setMoney(fld::CENA, money(i.price));
            m.setMoney(fld::CENAE, money(i.exportPrice));
            m.setMoney(fld::CENAZ, money(i.purchasePrice));
            m.setValue(fld::KARA, i.onCard);
            ASSERT_TRUE(m.post()) << qPrintable(m.lastError());
        }
        // The rows were added through a separate Table, so the module's lookup has to read the
        // index again before a test types an item number.
        dm->materialLookup.refresh();
    }
};

} // namespace

TEST_F(GoodsTest, ChosenGoodsFillTheLineAndPriceIt)
{
    setPricing(true);
    const struct {
        const char *rd;
        const char *currency;
        const char *rate; // header exchange rate
        const char *lineRate, *price, *net, *vat, *gross;
    } cases[] = {
        {"AT", "PLN", nullptr, "8", "10.00", "30.00", "2.40", "32.40"},
        // An EU register sells at 0 %; its zero VAT stays blank.
        {"AU", "PLN", nullptr, "0", "10.00", "30.00", nullptr, "30.00"},
        // In a currency the export price is the currency price, recomputed at the rate.
        {"AT", "EUR", "4.3000", "8", "10.75", "32.25", "2.58", "34.83"},
    };
    qint64 nrd = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.rd) + " " + c.currency);
        openDocument(QLatin1String(c.rd), ++nrd);
        if (c.rate) {
            // The currency and its rate are only the starting state here, so the header rules are
            // kept from reacting to them.
            CalculationOffGuard off(dm->switches);
            ASSERT_TRUE(dm->headers.edit());
            dm->headers.setValue(fld::WALUTA, QLatin1String(c.currency));
            dm->headers.setMoney(fld::L1, money(c.rate));
            ASSERT_TRUE(dm->headers.post());
        }
        // The line starts at rate 23, which no case expects in the end, so the check on SVAT
        // proves that the chosen item replaced it.
        newLine(QStringLiteral("23"), 3);
        type("INDEKS", QStringLiteral("SR-8"));
        Table &l = dm->lines;
        EXPECT_EQ(l.state(), TableState::Browse) << "the priced line is saved";
        EXPECT_EQ(l.string(fld::NAZWA), QStringLiteral("Śruba M8"));
        EXPECT_EQ(l.string(fld::JM), QStringLiteral("szt."));
        EXPECT_EQ(l.string(fld::KWIU), QStringLiteral("25.94.11"));
        EXPECT_EQ(l.string(fld::FF), QStringLiteral("opis SR-8"));
        EXPECT_EQ(l.string(fld::SVAT), QLatin1String(c.lineRate));
        // In EUR the price is 2.50 x 4.3000 = 10.75; three of them make 32.25, with VAT 2.58 at
        // rate 8.
        EXPECT_EQ(l.money(fld::CENA), money(c.price));
        const auto stored = storedLines(QLatin1String(c.rd), nrd);
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored[0].net, money(c.net));
        EXPECT_EQ(stored[0].vatBlank, c.vat == nullptr);
        if (c.vat) {
            EXPECT_EQ(stored[0].vat, money(c.vat));
        }
        EXPECT_EQ(stored[0].gross, money(c.gross));
        EXPECT_EQ(storedHeader(QLatin1String(c.rd), nrd).gross, money(c.gross));
    }
}

TEST_F(GoodsTest, UnknownNumberOnlyStaysTyped)
{
    setPricing(true);
    openDocument(QStringLiteral("AT"));
    newLine(QStringLiteral("23"), 2);
    type("INDEKS", QStringLiteral("NIEMA-1"));
    // No price came in, so the line is not calculated or saved and stays open for typing. An
    // unknown number is not an error and brings no message.
    EXPECT_EQ(dm->lines.state(), TableState::Insert);
    EXPECT_TRUE(dm->lines.string(fld::NAZWA).isEmpty());
    EXPECT_TRUE(dm->lines.isNull(fld::CENA));
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(GoodsTest, SalesLinesCarryThePurchaseValueOfGoodsOnTheCard)
{
    setPricing(true);
    const struct {
        const char *rd, *item;
        double quantity;
        qint64 expected; // units, -1 for blank
    } cases[] = {
        {"AT", "SR-8", 3, money("18.37").units()},    // 3 x 6.1234 = 18.3702
        {"AT", "SR-8", 0.5, money("3.06").units()},   // 3.0617
        {"AT", "USL-1", 2, -1},                       // not kept on the card
        {"AT", "BRAK", 1, -1},                        // not in the index
        {"CFZ", "SR-8", 3, -1},                       // purchases carry none
    };
    qint64 nrd = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.rd) + " " + c.item);
        openDocument(QLatin1String(c.rd), ++nrd);
        newLine(QStringLiteral("23"), c.quantity);
        type("INDEKS", QLatin1String(c.item));
        // A selling price far from the purchase price shows that WZAKUP does not depend on it. The
        // item missing from the index also gets its price only from here.
        typeMoney("CENA", "1.00");
        Table l;
        ASSERT_TRUE(l.open(fin(QStringLiteral("POZFAKS.DB"))));
        // Both keys are needed because lines of the earlier cases are in the same file; each of
        // these documents has one line.
        ASSERT_TRUE(l.locate({QStringLiteral("RD"), QStringLiteral("NRD")}, {QLatin1String(c.rd), nrd}));
        if (c.expected < 0) {
            EXPECT_TRUE(l.isNull(fld::WZAKUP)) << l.money(fld::WZAKUP).format().toStdString();
        } else {
            EXPECT_EQ(l.money(fld::WZAKUP), Money::fromUnits(c.expected));
        }
    }
    // A changed quantity is valued again when the line is saved.
    openDocument(QStringLiteral("AT"), ++nrd);
    newLine(QStringLiteral("23"), 1);
    type("INDEKS", QStringLiteral("SR-8"));
    // Choosing the item has already saved the line with a quantity of 1, so a purchase value not
    // worked out again would stay at 6.12. The right one is 10 x 6.1234 = 61.234, rounded to
    // 61.23.
    type("ILOSC", 10.0);
    Table l;
    ASSERT_TRUE(l.open(fin(QStringLiteral("POZFAKS.DB"))));
    ASSERT_TRUE(l.locate({QStringLiteral("RD"), QStringLiteral("NRD")}, {QStringLiteral("AT"), nrd}));
    EXPECT_EQ(l.money(fld::WZAKUP), money("61.23"));
}
