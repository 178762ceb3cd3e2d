/*
 * Checks how documents are turned into invoices: which register the invoice goes to, what is
 * refused or asked, and which links are written. Source documents are made through the fixture,
 * handed to DocumentConversion::convert() as keys, and the result is read back from the stored
 * tables. For goods notes and pro formas the link lies in NRDZ2 of the source and names the
 * invoice; a later conversion finds it there and asks before making another. Messages are
 * captured, and answers are queued before the call that asks.
 */
#include "invoicing/corrections/DocumentConversion.h"
#include "invoicing/corrections/tests/CorrectionFixture.h"

namespace qx::test {
namespace {

class DocumentConversionTest : public CorrectionFixture {
protected:
    // Documents in these tests belong to 2026 and have an empty month, so register and number are
    // enough to name one.
    DocumentKey key(const QString &rd, qint64 nrd) const { return {rd, QStringLiteral("2026"), QString(), nrd}; }
    QString link(const QString &rd, qint64 nrd) const { return storedField(rd, nrd, fld::NRDZ2).toString(); }
    qint64 headerCount(const QString &rd) const
    {
        Table h;
        h.open(fin(QStringLiteral("NAGFAKS.DB")));
        // A failed count gives -1, so it cannot pass for the 0 that the refusal test expects.
        return h.count(Condition().equal(fld::RD, rd)).value_or(-1);
    }
};

// The register code is padded to four characters and the number follows the year after a blank:
// "A" becomes "A   " and then "2026 3".
TEST_F(DocumentConversionTest, TheLinkNamesTheInvoicePadded)
{
    EXPECT_EQ(DocumentConversion::linkText(QStringLiteral("AFV"), QStringLiteral("2026"), 12), QStringLiteral("AFV 2026 12"));
    EXPECT_EQ(DocumentConversion::linkText(QStringLiteral("A"), QStringLiteral("2026"), 3), QStringLiteral("A   2026 3"));
}

// The invoice register is the first of its kind in code order; none is said, never silent.
TEST_F(DocumentConversionTest, TheTargetIsTheFirstRegisterOfTheInvoiceKind)
{
    // AT and BT are not sources for a conversion, so they give no target and an error text
    // instead.
    const struct {
        const char *source;
        const char *target;
    } cases[] = {{"ET", "AFV"}, {"FT", "AFV"}, {"GT", "CFZ"}, {"ZT", "XMA"}, {"AT", ""}, {"BT", ""}};
    for (const auto &c : cases) {
        QString error;
        EXPECT_EQ(DocumentConversion::targetRegister(*dm, QLatin1String(c.source), &error), QLatin1String(c.target)) << c.source;
        // The first character of the expected target is zero for "", so an error is required
        // exactly where no target is expected.
        EXPECT_EQ(error.isEmpty(), *c.target != 0) << c.source;
    }
    // Without any purchase register a goods receipt note has nowhere to go.
    Table rd;
    ASSERT_TRUE(rd.open(fin(QStringLiteral("RD.DB"))));
    // CFZ and CT are removed together, since the case needs a dictionary with no purchase register
    // left.
    ASSERT_TRUE(rd.removeWhere(Condition().oneOf(fld::RD, {QStringLiteral("CFZ"), QStringLiteral("CT")})));
    const qint64 note = makeDocument(QStringLiteral("GT"), {{1, "5.00"}});
    // Cleared after the note is made, so the count of one covers what convert() says and nothing
    // earlier.
    messages.clear();
    EXPECT_FALSE(DocumentConversion::convert(*dm, {key(QStringLiteral("GT"), note)}));
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().first().startsWith(QStringLiteral("Brak rejestru faktur zaczynającego się literą C")))
        << qPrintable(messages.texts().first());
}

TEST_F(DocumentConversionTest, GoodsNotesOfDifferentBuyersAreRefused)
{
    // The last argument sets the buyer's ONIP, and the two notes differ in it.
    const qint64 first = makeDocument(QStringLiteral("FT"), {{2, "5.00"}}, QStringLiteral("5250001090"));
    const qint64 second = makeDocument(QStringLiteral("FT"), {{1, "7.00"}}, QStringLiteral("7740001454"));
    messages.clear();
    EXPECT_FALSE(DocumentConversion::convert(*dm, {key(QStringLiteral("FT"), first), key(QStringLiteral("FT"), second)}));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral(
                                    "Dokumenty wystawione są dla różnych kontrahentów.\rBrak możliwości wystawienia faktury.")});
    // The refusal comes before anything is written: no invoice header exists and the first note
    // carries no link.
    EXPECT_EQ(headerCount(QStringLiteral("AFV")), 0);
    EXPECT_EQ(link(QStringLiteral("FT"), first), QString());
}

TEST_F(DocumentConversionTest, GoodsNotesOfOneBuyerBecomeOneInvoiceNamedInBoth)
{
    // Both notes take the fixture's default buyer. Their lines add up to 2 × 5.00 + 3.00 + 7.00 =
    // 20.00.
    const qint64 first = makeDocument(QStringLiteral("FT"), {{2, "5.00"}, {1, "3.00"}});
    const qint64 second = makeDocument(QStringLiteral("FT"), {{1, "7.00"}});
    const auto made = DocumentConversion::convert(*dm, {key(QStringLiteral("FT"), first), key(QStringLiteral("FT"), second)});
    ASSERT_TRUE(made) << qPrintable(messages.texts().join(QLatin1Char('|')));
    EXPECT_EQ(made->registerCode, QStringLiteral("AFV"));
    EXPECT_EQ(made->number, 1);
    const auto lines = linesOf(QStringLiteral("AFV"), 1);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].position, 1);
    // Positions run on across the sources, so the only line of the second note becomes position 3.
    EXPECT_EQ(lines[2].position, 3);
    EXPECT_EQ(lines[2].net, money("7.00"));
    EXPECT_EQ(storedHeader(QStringLiteral("AFV"), 1).net, money("20.00"));
    EXPECT_EQ(storedField(QStringLiteral("AFV"), 1, fld::ONIP).toString(), QStringLiteral("5250001090"));
    EXPECT_EQ(storedField(QStringLiteral("AFV"), 1, fld::DATA).toString(), QStringLiteral("2026.04.15"));
    EXPECT_EQ(link(QStringLiteral("FT"), first), QStringLiteral("AFV 2026 1"));
    EXPECT_EQ(link(QStringLiteral("FT"), second), QStringLiteral("AFV 2026 1"));
    // The link goes one way here: the invoice does not name its notes.
    EXPECT_EQ(link(QStringLiteral("AFV"), 1), QString());
}

TEST_F(DocumentConversionTest, ASecondConversionAsksAndNoMakesNothing)
{
    const qint64 proForma = makeDocument(QStringLiteral("ET"), {{1, "100.00"}});
    // The first conversion writes the link that makes the second one ask.
    ASSERT_TRUE(DocumentConversion::convert(*dm, {key(QStringLiteral("ET"), proForma)}));
    messages.clear();
    messages.queueAnswer(MessageAnswer::No);
    EXPECT_FALSE(DocumentConversion::convert(*dm, {key(QStringLiteral("ET"), proForma)}));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Na podstawie tego dokumentu została wcześniej utworzona faktura :"
                                                           "AFV 2026 1\rCzy wygenerować nową fakturę ?")});
    EXPECT_EQ(headerCount(QStringLiteral("AFV")), 1);
    // Yes makes another, and the pro forma names the newer one.
    messages.queueAnswer(MessageAnswer::Yes);
    ASSERT_TRUE(DocumentConversion::convert(*dm, {key(QStringLiteral("ET"), proForma)}));
    EXPECT_EQ(headerCount(QStringLiteral("AFV")), 2);
    // The link holds one invoice, so the newer one replaces "AFV 2026 1", though both invoices
    // remain.
    EXPECT_EQ(link(QStringLiteral("ET"), proForma), QStringLiteral("AFV 2026 2"));
}

// A margin purchase: the purchase value at the highest rate of the dictionary, no price.
TEST_F(DocumentConversionTest, AMarginPurchaseTakesTheHighestRateOfTheDictionary)
{
    // The two sellers differ, which would stop goods notes but is accepted for ZT.
    const qint64 a = makeDocument(QStringLiteral("ZT"), {{1, "100.00"}}, QStringLiteral("5250001090"));
    const qint64 b = makeDocument(QStringLiteral("ZT"), {{1, "50.00"}}, QStringLiteral("7740001454"));
    const auto made = DocumentConversion::convert(*dm, {key(QStringLiteral("ZT"), a), key(QStringLiteral("ZT"), b)});
    ASSERT_TRUE(made) << qPrintable(messages.texts().join(QLatin1Char('|')));
    EXPECT_EQ(made->registerCode, QStringLiteral("XMA"));
    // Here the made document carries the link, and it names the first of its sources.
    EXPECT_EQ(storedField(QStringLiteral("XMA"), made->number, fld::NRDZ2).toString(), QStringLiteral("ZT  2026 1"));
    const auto lines = linesOf(QStringLiteral("XMA"), made->number);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].rate, dm->highestRateCode());
    // The net field takes the full amount paid, 100.00 + 23.00 = 123.00, and the gross field stays
    // zero.
    EXPECT_EQ(lines[0].net, money("123.00")); // the gross paid, 100.00 at 23 %
    EXPECT_TRUE(lines[0].gross.isZero());
}

TEST_F(DocumentConversionTest, A150LineProFormaIsConvertedWhole)
{
    // 150 equal lines of 2.00 must give 300.00 and a last position of 150; a line lost on the way
    // would change both.
    QList<Line> many(150, Line{1, "2.00"});
    const qint64 proForma = makeDocument(QStringLiteral("ET"), many);
    const auto made = DocumentConversion::convert(*dm, {key(QStringLiteral("ET"), proForma)});
    ASSERT_TRUE(made);
    const auto lines = linesOf(QStringLiteral("AFV"), made->number);
    ASSERT_EQ(lines.size(), 150);
    EXPECT_EQ(lines.last().position, 150);
    EXPECT_EQ(storedHeader(QStringLiteral("AFV"), made->number).net, money("300.00"));
}

} // namespace
} // namespace qx::test
