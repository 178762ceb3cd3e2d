/*
 * Runs corrections through an editing session against real table files and checks both the live
 * rows of the data module and what was stored. A test makes an invoice, opens a correction in BT,
 * writes the invoice's reference into NRDZ1 and then types positions into new lines. The reference
 * has to come first, because a typed position is looked up in the document the header names. A
 * position found there becomes a pair of lines, the negated old one and the marked new one, so the
 * header totals are their difference.
 */
#include "invoicing/corrections/Correction.h"
#include "invoicing/corrections/tests/CorrectionFixture.h"

#include <QFileInfo>

namespace qx::test {
namespace {

class CorrectionTest : public CorrectionFixture {
protected:
    // A new correction in BT of the document NRDZ1 names.
    void correct(const QString &year, const QString &month, qint64 number)
    {
        // A failed ASSERT in a void helper returns from the helper alone. The calling test runs
        // on, so one failure here can show up again as several later ones.
        ASSERT_TRUE(session->create(QStringLiteral("BT")));
        ASSERT_TRUE(session->setHeaderField(fld::NRDZ1, Correction::reference(year, month, QString::number(number))));
    }
    // A new line of the correction with the corrected document's position typed into it.
    void correctPosition(int position)
    {
        // Typing POZ is what fetches the corrected line, so the new line must exist first. One
        // addLine() followed by a known position ends as two stored lines.
        ASSERT_TRUE(session->addLine());
        ASSERT_TRUE(session->setLineField(fld::POZ, position));
    }
    // Reads the header row the module stands on now, so it gives the correction's number only
    // while the correction is the current document.
    qint64 correction() const { return dm->headers.integer(fld::NRD); }

    // An invoice written straight into another year's files: one line of 2 × 100.00 at 23 %.
    void invoiceOfYear(const QString &year, qint64 number)
    {
        QString error;
        // The year's directory and tables have to be there before NAGFAKS.DB and POZFAKS.DB can be
        // opened below.
        ASSERT_TRUE(DataTree::createYear(dir.path(), year, dm->yearTables(), &error)) << qPrintable(error);
        Table h;
        ASSERT_TRUE(h.open(dir.path() + year + QStringLiteral("/FIN/NAGFAKS.DB")));
        h.insert();
        h.setValue(fld::RD, QStringLiteral("AT"));
        h.setValue(fld::ROK, year);
        h.setValue(fld::MC, QString());
        h.setValue(fld::NRD, number);
        h.setValue(fld::DATA, QString(year + QStringLiteral(".11.20")));
        h.setValue(fld::DATAS, QString(year + QStringLiteral(".11.20")));
        // A2 and A3 hold the posting periods as year.month. A correction that raises this invoice
        // is expected to take 2025.11 from here.
        h.setValue(fld::A2, QString(year + QStringLiteral(".11")));
        h.setValue(fld::A3, QString(year + QStringLiteral(".11")));
        h.setValue(fld::ONAZ1, QStringLiteral("Klient z zeszłego roku"));
        h.setValue(fld::WALUTA, QStringLiteral("PLN"));
        ASSERT_TRUE(h.post()) << qPrintable(h.lastError());
        Table l;
        ASSERT_TRUE(l.open(dir.path() + year + QStringLiteral("/FIN/POZFAKS.DB")));
        l.insert();
        // No session computes amounts on this path, so they are written ready: 2 × 100.00 = 200.00
        // net, 46.00 VAT, 246.00 gross. RD, ROK, MC and NRD repeat the header's values, which is
        // how the line belongs to it.
        const QList<std::pair<QString, QVariant>> values = {
            {fld::RD, QStringLiteral("AT")}, {fld::ROK, year}, {fld::MC, QString()}, {fld::NRD, number},
            {fld::AUTO, 0}, {fld::POZ, 1}, {fld::KOREKTA, QString()}, {fld::NAZWA, QStringLiteral("Usługa")},
            {fld::SVAT, QStringLiteral("23")}, {fld::ILOSC, 2.0}, {fld::CENA, money("100.00").units()},
            {fld::L1, money("100.00").units()},
            {fld::WNETTO, money("200.00").units()}, {fld::VAT, money("46.00").units()},
            {fld::WBRUTTO, money("246.00").units()}};
        for (const auto &[f, v] : values)
            l.setValue(f, v);
        ASSERT_TRUE(l.post()) << qPrintable(l.lastError());
    }
};

// A register that is not for corrections, such as AT, gives an empty string. The reference has
// fixed widths: the year is cut or padded to four characters, the month to two, and the number is
// trimmed. So "202612", "123", "7" gives "2026" + "12" + "7", and "26" with no month gives "26"
// followed by four blanks and "7".
TEST_F(CorrectionTest, CorrectedRegisterAndReference)
{
    EXPECT_EQ(Correction::correctedRegister(QStringLiteral("BT")), QStringLiteral("AT"));
    EXPECT_EQ(Correction::correctedRegister(QStringLiteral("DZK")), QStringLiteral("CZK"));
    EXPECT_EQ(Correction::correctedRegister(QStringLiteral("S")), QStringLiteral("R"));
    EXPECT_EQ(Correction::correctedRegister(QStringLiteral("AT")), QString());
    EXPECT_EQ(Correction::reference(QStringLiteral("2026"), QStringLiteral("03"), QStringLiteral(" 12")),
              QStringLiteral("202603") + QStringLiteral("12"));
    EXPECT_EQ(Correction::reference(QStringLiteral("26"), QString(), QStringLiteral("7")), QStringLiteral("26    7"));
    EXPECT_EQ(Correction::reference(QStringLiteral("202612"), QStringLiteral("123"), QStringLiteral("7")),
              QStringLiteral("2026127"));
}

// Position 2 of 10 × 5.00: the line as it is now and the line as it was, the totals the change.
TEST_F(CorrectionTest, APositionIsCorrectedByTheLineAsItIsAndTheLineAsItWas)
{
    // Two positions with different values, so that fetching the wrong one would show in the
    // amounts.
    const qint64 invoice = makeDocument(QStringLiteral("AT"), {{3, "2.00"}, {10, "5.00"}});
    correct(QStringLiteral("2026"), QString(), invoice);
    // The buyer comes from the corrected invoice, not its totals.
    EXPECT_EQ(dm->headers.string(fld::ONAZ1), QStringLiteral("Odbiorca 5250001090"));
    // The empty month stays as two blanks between the year and the number.
    EXPECT_EQ(dm->headers.string(fld::NRDZ1), QStringLiteral("2026  1"));
    EXPECT_TRUE(dm->headers.money(fld::NETTO).isZero());

    correctPosition(2);
    // The line as it was comes first, unmarked and negated: -10 × 5.00 = -50.00 net, and with 23 %
    // VAT -61.50 gross. The line as it is follows with the mark "*" and starts as an equal
    // positive copy, so the totals begin at zero.
    auto lines = linesOf(QStringLiteral("BT"), correction());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].position, 2);
    EXPECT_EQ(lines[0].mark, QString());
    EXPECT_EQ(lines[0].quantity, -10);
    EXPECT_EQ(lines[0].net, money("-50.00"));
    EXPECT_EQ(lines[0].gross, money("-61.50"));
    EXPECT_EQ(lines[1].mark, QStringLiteral("*"));
    EXPECT_EQ(lines[1].quantity, 10);
    EXPECT_EQ(lines[1].net, money("50.00"));
    EXPECT_TRUE(dm->headers.money(fld::NETTO).isZero());
    // The editor stays on the line as it is now; the other one is never edited.
    EXPECT_EQ(dm->lines.string(fld::KOREKTA), QStringLiteral("*"));
    EXPECT_FALSE(Correction::isBeforeLine(dm->lines));

    // 8 × 5.00 = 40.00 against -50.00 leaves -10.00 net, -2.30 VAT and -12.30 gross. The stored
    // header is read, so the change has to reach the file at once and not just the live row.
    ASSERT_TRUE(session->setLineField(fld::ILOSC, 8.0));
    EXPECT_EQ(storedHeader(QStringLiteral("BT"), correction()).net, money("-10.00"));
    EXPECT_EQ(storedHeader(QStringLiteral("BT"), correction()).vat, money("-2.30"));
    EXPECT_EQ(storedHeader(QStringLiteral("BT"), correction()).gross, money("-12.30"));
    // Walks both lines to show that isBeforeLine() agrees with the empty mark on each. This moves
    // the current row, so it comes last.
    for (dm->lines.first(); !dm->lines.eof(); dm->lines.next())
        EXPECT_EQ(Correction::isBeforeLine(dm->lines), dm->lines.string(fld::KOREKTA).isEmpty());
}

TEST_F(CorrectionTest, APositionNewInTheCorrectionHasOnlyItsLineAsItIs)
{
    const qint64 invoice = makeDocument(QStringLiteral("AT"), {{10, "5.00"}});
    correct(QStringLiteral("2026"), QString(), invoice);
    correctPosition(1);
    // The next position is 2, which the invoice does not have.
    ASSERT_TRUE(session->addLine());
    // The proposal counts positions and not lines: position 1 already takes two lines, yet the
    // next one is 2.
    EXPECT_EQ(dm->lines.integer(fld::POZ), 2);
    ASSERT_TRUE(session->setLineField(fld::POZ, 2));
    ASSERT_TRUE(session->setLineField(fld::ILOSC, 1.0));
    // Nothing is fetched for an unknown position, so quantity and price are typed by hand.
    ASSERT_TRUE(session->setLineMoney(fld::CENA, money("4.00")));
    const auto lines = linesOf(QStringLiteral("BT"), correction());
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2].position, 2);
    EXPECT_EQ(lines[2].mark, QStringLiteral("*"));
    // The pair of position 1 cancels out (-50.00 + 50.00), which leaves 1 × 4.00.
    EXPECT_EQ(storedHeader(QStringLiteral("BT"), correction()).net, money("4.00"));
}

TEST_F(CorrectionTest, APositionCorrectedTwiceIsRefusedAndTheLineTakesAFreePosition)
{
    const qint64 invoice = makeDocument(QStringLiteral("AT"), {{10, "5.00"}});
    correct(QStringLiteral("2026"), QString(), invoice);
    correctPosition(1);
    ASSERT_TRUE(session->addLine());
    messages.clear();
    // The result is not asserted; the message and the position the line ends on are what the test
    // checks.
    session->setLineField(fld::POZ, 1);
    EXPECT_TRUE(messages.texts().contains(QStringLiteral("Pozycja 1 jest już w tej korekcie.")))
        << qPrintable(messages.texts().join(QLatin1Char('|')));
    EXPECT_EQ(dm->lines.integer(fld::POZ), 2);
    // The store still holds just the pair of position 1.
    EXPECT_EQ(linesOf(QStringLiteral("BT"), correction()).size(), 2);
}

// A document not found, or a number that is no number, leaves the correction as it is.
TEST_F(CorrectionTest, ADocumentNotFoundChangesNothing)
{
    // The invoice gets number 1, so "2026  9" below is well formed but names nothing.
    makeDocument(QStringLiteral("AT"), {{10, "5.00"}});
    ASSERT_TRUE(session->create(QStringLiteral("BT")));
    for (const QString &reference : {QStringLiteral("2026  9"), QStringLiteral("2026  x"), QString()}) {
        // Setting the field succeeds even for a reference that leads nowhere; only the buyer stays
        // empty.
        ASSERT_TRUE(session->setHeaderField(fld::NRDZ1, reference));
        EXPECT_EQ(dm->headers.string(fld::ONAZ1), QString()) << qPrintable(reference);
    }
    // The last reference tried was the empty one, so there is no document to take the position
    // from and no line is stored.
    correctPosition(1);
    EXPECT_EQ(linesOf(QStringLiteral("BT"), correction()).size(), 0);
}

// An invoice of the year before is corrected from its own year's files; the posting periods
// follow the direction of the change, and what the user typed stays.
TEST_F(CorrectionTest, AnInvoiceOfAnotherYearIsCorrectedAndThePeriodsFollowTheChange)
{
    invoiceOfYear(QStringLiteral("2025"), 4);
    correct(QStringLiteral("2025"), QString(), 4);
    // This name exists only in the 2025 files, so finding it shows that the header was read from
    // there.
    EXPECT_EQ(dm->headers.string(fld::ONAZ1), QStringLiteral("Klient z zeszłego roku"));
    correctPosition(1);
    const auto lines = linesOf(QStringLiteral("BT"), correction());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].net, money("-200.00"));

    // The old line stands at -200.00, so quantity 1 gives 100.00 - 200.00 = -100.00 and quantity 3
    // gives 300.00 - 200.00 = 100.00. The third step repeats the first to show that the periods
    // are set anew on each change of direction.
    const struct {
        double quantity;
        const char *net;
        const char *period;
    } steps[] = {
        {1, "-100.00", "2026.04"}, // lower: the correction's own month
        {3, "100.00", "2025.11"},  // higher: the corrected invoice's
        {1, "-100.00", "2026.04"},
    };
    for (const auto &s : steps) {
        ASSERT_TRUE(session->setLineField(fld::ILOSC, s.quantity));
        EXPECT_EQ(storedHeader(QStringLiteral("BT"), correction()).net, money(s.net));
        EXPECT_EQ(storedField(QStringLiteral("BT"), correction(), fld::A2).toString(), QLatin1String(s.period));
        EXPECT_EQ(storedField(QStringLiteral("BT"), correction(), fld::A3).toString(), QLatin1String(s.period));
    }
    // A period the user chose stays.
    ASSERT_TRUE(session->setHeaderField(fld::A2, QStringLiteral("2026.05")));
    // The change is positive again, which would move both periods to 2025.11. Only A3 moves: a
    // typed period is kept for its own field and does not hold the other one.
    ASSERT_TRUE(session->setLineField(fld::ILOSC, 3.0));
    EXPECT_EQ(storedField(QStringLiteral("BT"), correction(), fld::A2).toString(), QStringLiteral("2026.05"));
    EXPECT_EQ(storedField(QStringLiteral("BT"), correction(), fld::A3).toString(), QStringLiteral("2025.11"));
}

TEST_F(CorrectionTest, AYearWithoutItsFilesIsSaidAndChangesNothing)
{
    ASSERT_TRUE(session->create(QStringLiteral("BT")));
    messages.clear();
    session->setHeaderField(fld::NRDZ1, QStringLiteral("2019  1"));
    ASSERT_FALSE(messages.texts().isEmpty());
    EXPECT_TRUE(messages.texts().first().startsWith(QStringLiteral("Błąd otwarcia bazy : Baza faktur nagłówki ")))
        << qPrintable(messages.texts().first());
    EXPECT_TRUE(messages.texts().first().contains(QStringLiteral("2019/FIN/NAGFAKS.DB")));
    // The failed opening must not leave an empty year directory behind.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("2019")));
    EXPECT_EQ(dm->headers.string(fld::ONAZ1), QString());
}

// No limit of lines: every position of a 150-line invoice is corrected.
TEST_F(CorrectionTest, EveryPositionOfA150LineInvoiceIsCorrected)
{
    // The lines are given pointers into these byte arrays, so prices must stay alive until
    // makeDocument() has read them.
    QList<Line> many;
    QList<QByteArray> prices;
    for (int i = 1; i <= 150; ++i)
        prices << QByteArray::number(i) + ".00";
    for (const QByteArray &p : prices)
        many.append({1, p.constData()});
    const qint64 invoice = makeDocument(QStringLiteral("AT"), many);
    correct(QStringLiteral("2026"), QString(), invoice);
    for (int i = 1; i <= 150; ++i)
        correctPosition(i);
    const auto lines = linesOf(QStringLiteral("BT"), correction());
    // Two lines for each position: position p takes indexes 2p - 2 and 2p - 1, so position 150 is
    // at 298 and 299.
    ASSERT_EQ(lines.size(), 300);
    EXPECT_EQ(lines[298].position, 150);
    EXPECT_EQ(lines[298].net, money("-150.00"));
    EXPECT_EQ(lines[299].net, money("150.00"));
    EXPECT_TRUE(storedHeader(QStringLiteral("BT"), correction()).net.isZero());
    // The editor still stands on the new line of position 150. With quantity 0 only its old line
    // of -150.00 counts, while the other 149 pairs cancel out.
    ASSERT_TRUE(session->setLineField(fld::ILOSC, 0.0)); // position 150 given back whole
    EXPECT_EQ(storedHeader(QStringLiteral("BT"), correction()).net, money("-150.00"));
}

} // namespace
} // namespace qx::test
