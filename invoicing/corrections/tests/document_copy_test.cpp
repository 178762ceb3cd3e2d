/*
 * Checks copying documents within the working year and into a new one. The copy takes its options
 * from a callback that stands in for the window, so a test can answer, cancel or look at the state
 * while the question is open. Calculation is switched off during the copy, so the tests check that
 * the totals are nevertheless right afterwards and that the switches are back on each way out.
 * Copying to a new year also needs that year's files and its register in place, and it moves the
 * working year only on success.
 */
#include "invoicing/corrections/DocumentConversion.h"
#include "invoicing/corrections/DocumentCopy.h"
#include "invoicing/corrections/tests/CorrectionFixture.h"

namespace qx::test {
namespace {

class DocumentCopyTest : public CorrectionFixture {
protected:
    DocumentKey key(const QString &rd, qint64 nrd) const { return {rd, QStringLiteral("2026"), QString(), nrd}; }
    // The window's answer: a price change of the percentage, or none.
    static std::function<std::optional<DocumentCopy::Options>()> answer(const QString &percent = {},
                                                                        const QString &issue = {},
                                                                        const QString &sale = {})
    {
        // Captures by value, because the callback runs after answer() has returned and its
        // parameters are gone. An empty percentage means no price change.
        return [=] {
            return std::optional<DocumentCopy::Options>(
                DocumentCopy::Options{!percent.isEmpty(), percent, issue, sale});
        };
    }
};

// The rounding follows the flag: 0.99 raised by 5 % is 1.0395, kept whole with four decimals and
// rounded to 1.04 with two. A negative percentage lowers the price, 10.00 to 8.75, and 0 leaves it
// alone.
TEST_F(DocumentCopyTest, RaisedPricesRoundToThePriceDecimals)
{
    const struct {
        const char *price;
        const char *percent;
        bool four;
        const char *raised;
    } cases[] = {{"100.00", "10", false, "110.00"}, {"0.99", "5", false, "1.04"},   {"0.99", "5", true, "1.0395"},
                 {"10.00", "-12.5", false, "8.75"}, {"3.33", "0", false, "3.33"}};
    for (const auto &c : cases)
        EXPECT_EQ(DocumentCopy::raisedPrice(money(c.price), *Decimal::fromString(QString::fromLatin1(c.percent)), c.four),
                  money(c.raised))
            << c.price << " " << c.percent;
}

// +10 %: the line without an index is raised, the one with an index keeps its price, and the
// copy's totals are right as soon as it is made.
TEST_F(DocumentCopyTest, APriceChangeRaisesLinesWithoutAnIndexAndTheTotalsFollowAtOnce)
{
    // The second line has the index M1, which is what keeps its price out of the change.
    const qint64 source = makeDocument(QStringLiteral("AT"), {{1, "100.00"}, {1, "50.00", "M1"}});
    // Set after the source is made, so the copy's date can be told to come from the working date.
    ctx.workingDate = QStringLiteral("2026.04.20");
    const auto made = DocumentCopy::copy(*dm, {key(QStringLiteral("AT"), source)}, answer(QStringLiteral("10")));
    ASSERT_EQ(made.size(), 1) << qPrintable(messages.texts().join(QLatin1Char('|')));
    // The copy takes the next number of the same register.
    EXPECT_EQ(made[0].number, source + 1);
    const auto lines = linesOf(QStringLiteral("AT"), made[0].number);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].net, money("110.00"));
    EXPECT_EQ(lines[0].gross, money("135.30"));
    EXPECT_EQ(lines[1].net, money("50.00"));
    // 110.00 + 50.00 = 160.00 net, with 36.80 VAT and 196.80 gross. Totals left over from the
    // source would still show 150.00.
    const Stored totals = storedHeader(QStringLiteral("AT"), made[0].number);
    EXPECT_EQ(totals.net, money("160.00"));
    EXPECT_EQ(totals.vat, money("36.80"));
    EXPECT_EQ(totals.gross, money("196.80"));
    EXPECT_EQ(storedField(QStringLiteral("AT"), made[0].number, fld::DATA).toString(), QStringLiteral("2026.04.20"));
    EXPECT_EQ(storedField(QStringLiteral("AT"), made[0].number, fld::ONIP).toString(), QStringLiteral("5250001090"));
    // The source is as it was.
    EXPECT_EQ(storedHeader(QStringLiteral("AT"), source).net, money("150.00"));
}

// What belongs to the source alone stays with it: the invoice it became, an advance.
TEST_F(DocumentCopyTest, TheCopyDoesNotCarryTheSourcesLinksOrAdvance)
{
    const qint64 note = makeDocument(QStringLiteral("FT"), {{2, "5.00"}});
    // The advance goes to the session's current document, so it is set straight after the note is
    // made.
    ASSERT_TRUE(session->setAdvance(money("3.00")));
    ASSERT_TRUE(DocumentConversion::convert(*dm, {key(QStringLiteral("FT"), note)}));
    // Makes sure the source really has a link; otherwise an empty field in the copy would prove
    // nothing.
    ASSERT_FALSE(storedField(QStringLiteral("FT"), note, fld::NRDZ2).toString().isEmpty());
    const auto made = DocumentCopy::copy(*dm, {key(QStringLiteral("FT"), note)}, answer());
    ASSERT_EQ(made.size(), 1);
    for (const QString &field : {QString(fld::NRDZ2), QString(fld::NRDZ1)})
        EXPECT_EQ(storedField(QStringLiteral("FT"), made[0].number, field).toString(), QString()) << qPrintable(field);
    EXPECT_EQ(storedField(QStringLiteral("FT"), made[0].number, fld::Kwotazal).toLongLong(), 0);
    EXPECT_EQ(storedField(QStringLiteral("FT"), made[0].number, fld::KWOTAZ).toLongLong(), 0);
    // The lines do come along: 2 × 5.00.
    EXPECT_EQ(storedHeader(QStringLiteral("FT"), made[0].number).net, money("10.00"));
}

// The totals computation is off while the window is open and on again however it ends.
TEST_F(DocumentCopyTest, TheSwitchesAreRestoredAfterACancelARefusalAndACopy)
{
    const qint64 source = makeDocument(QStringLiteral("AT"), {{1, "100.00"}});
    bool bulkWhileAsking = false;
    // Returning nullopt is the cancel. The switch is read inside the callback, since that is the
    // only moment the test can see the state during the question.
    auto cancelled = [&]() -> std::optional<DocumentCopy::Options> {
        bulkWhileAsking = dm->switches.isBulk();
        return std::nullopt;
    };
    EXPECT_TRUE(DocumentCopy::copy(*dm, {key(QStringLiteral("AT"), source)}, cancelled).isEmpty());
    EXPECT_TRUE(bulkWhileAsking);
    EXPECT_FALSE(dm->switches.isBulk());
    EXPECT_FALSE(dm->switches.isCalculationOff());

    messages.clear();
    // The percentage is the digit 1 followed by the letter O, so it is not a number and the copy
    // is refused.
    EXPECT_TRUE(DocumentCopy::copy(*dm, {key(QStringLiteral("AT"), source)}, answer(QStringLiteral("1O"))).isEmpty());
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Błędny procent zmiany ceny.")});
    EXPECT_FALSE(dm->switches.isBulk());

    EXPECT_EQ(DocumentCopy::copy(*dm, {key(QStringLiteral("AT"), source)}, answer()).size(), 1);
    EXPECT_FALSE(dm->switches.isBulk());
    EXPECT_FALSE(dm->switches.isCalculationOff());
    // A line typed afterwards recomputes the totals again.
    ASSERT_TRUE(session->addLine());
    ASSERT_TRUE(session->setLineField(fld::SVAT, QStringLiteral("23")));
    ASSERT_TRUE(session->setLineField(fld::ILOSC, 1.0));
    ASSERT_TRUE(session->setLineMoney(fld::CENA, money("1.00")));
    EXPECT_EQ(dm->headers.money(fld::NETTO), money("101.00"));
}

TEST_F(DocumentCopyTest, ANewYearThatIsNotFourDigitsOrHasNoTreeIsSaid)
{
    const qint64 source = makeDocument(QStringLiteral("AT"), {{1, "100.00"}});
    // A two-digit year, a month 13 and an empty date are refused as dates; 2030.01.10 is a proper
    // date but has no files. The sale date is valid throughout, so the issue date alone causes
    // each refusal.
    const struct {
        const char *issue;
        const char *says;
    } cases[] = {{"26.01.10", "Błędna data wystawienia „26.01.10”"},
                 {"2027.13.01", "Błędna data wystawienia"},
                 {"", "Błędna data wystawienia"},
                 {"2030.01.10", "Brak danych roku 2030"}};
    for (const auto &c : cases) {
        messages.clear();
        EXPECT_TRUE(DocumentCopy::copyToNewYear(*dm, {key(QStringLiteral("AT"), source)},
                                                answer({}, QLatin1String(c.issue), QStringLiteral("2027.01.10")))
                        .isEmpty());
        ASSERT_EQ(messages.texts().size(), 1) << c.issue;
        EXPECT_TRUE(messages.texts().first().startsWith(QString::fromUtf8(c.says))) << qPrintable(messages.texts().first());
        // A refusal must not leave the program standing in another year.
        EXPECT_EQ(ctx.workingYear, QStringLiteral("2026"));
    }
    // Asking for a missing year does not create its directory.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("2030")));
}

TEST_F(DocumentCopyTest, ACopyIntoTheNewYearTakesTheDatesGivenAndOpensThatYear)
{
    const qint64 source = makeDocument(QStringLiteral("AT"), {{2, "100.00"}});
    QString error;
    ASSERT_TRUE(DataTree::createYear(dir.path(), QStringLiteral("2027"), dm->yearTables(), &error)) << qPrintable(error);
    // The register AT is entered into the new year's own RD.DB, as the copy is to be numbered
    // there.
    Table rd;
    ASSERT_TRUE(rd.open(dir.path() + QStringLiteral("2027/FIN/RD.DB")));
    rd.insert();
    rd.setValue(fld::RD, QStringLiteral("AT"));
    rd.setValue(fld::L1, true);
    rd.setValue(fld::L3, true);
    ASSERT_TRUE(rd.post());

    const auto made = DocumentCopy::copyToNewYear(*dm, {key(QStringLiteral("AT"), source)},
                                                  answer(QStringLiteral("10"), QStringLiteral("2027.01.10"),
                                                         QStringLiteral("2027.01.08")));
    ASSERT_EQ(made.size(), 1) << qPrintable(messages.texts().join(QLatin1Char('|')));
    EXPECT_EQ(ctx.workingYear, QStringLiteral("2027"));
    EXPECT_EQ(made[0].year, QStringLiteral("2027"));
    // Numbering starts afresh in the new year's files.
    EXPECT_EQ(made[0].number, 1);
    Table h;
    ASSERT_TRUE(h.open(dir.path() + QStringLiteral("2027/FIN/NAGFAKS.DB")));
    const auto values = h.firstValues({fld::ROK, fld::DATA, fld::DATAS, fld::NETTO},
                                      Condition().equal(fld::RD, QStringLiteral("AT")).equal(fld::NRD, 1));
    ASSERT_TRUE(values && !values->isEmpty());
    EXPECT_EQ((*values)[0].toString(), QStringLiteral("2027"));
    EXPECT_EQ((*values)[1].toString(), QStringLiteral("2027.01.10"));
    EXPECT_EQ((*values)[2].toString(), QStringLiteral("2027.01.08"));
    // NETTO is stored in money units, so it is converted before comparing: 2 × 110.00 = 220.00.
    EXPECT_EQ(Money::fromUnits((*values)[3].toLongLong()), money("220.00"));
    EXPECT_EQ(linesOf(QStringLiteral("AT"), 1, QStringLiteral("2027")).size(), 1);
}

} // namespace
} // namespace qx::test
