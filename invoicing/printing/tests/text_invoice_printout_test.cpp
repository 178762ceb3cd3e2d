/*
 * Checks the printed text of invoices, corrections and bills at two levels. The fixture tests
 * create a document in a session, fill it with a buyer, header fields and lines, print it through
 * a text module to a file and compare the bytes, or check whether a file was written at all. The
 * later tests skip session and module: they build a plain invoice value in memory, ask for its
 * printouts and look at the single lines, one string list per page. Those lines still carry a
 * two-character mark such as &G, &N or &R in front of the text, so the expected strings carry it
 * too.
 */
#include "invoicing/printing/TextInvoicePrintout.h"
#include "qx/FieldNames.h"

#include "foundation/printing/TextPrintModule.h"
#include "invoicing/printing/tests/PrintedDocumentsFixture.h"
#include "invoicing/testing/GoldenFile.h"

#include <QFile>
#include <QRegularExpression>

namespace qx::test {
namespace {

// The documents printed as the uncut text file output prints them and compared byte for byte
// with the expected files. QX_UPDATE_GOLDEN=1 writes the expected files anew instead (read each
// one before keeping it).
class TextInvoiceGoldenTest : public PrintedDocumentsFixture {
protected:
    // The current document through the module in both encodings, against the expected files.
    void expectGolden(const QString &name)
    {
        // A message raised while the document was being built means the data is not what the test
        // meant, so nothing is printed or, in update mode, written as expected. ASSERT leaves only
        // this helper, not the calling test, so the call belongs at the end of a test.
        ASSERT_TRUE(messages.texts().isEmpty()) << qPrintable(messages.texts().join(u'\n'));
        const struct {
            PrintSettings::Pl pl;
            const char *suffix;
        } encodings[] = {{PrintSettings::drLATIN852, "cp1250"}, {PrintSettings::drMAZOWIA, "mazovia"}};
        // Polish letters have different byte values in different encodings, so one document needs
        // an expected file for each setting. The module is made anew in each round, while the
        // output file name stays the same and is read back before the next round prints over it.
        for (const auto &e : encodings) {
            TextPrintModule module;
            module.settings.typWydruku = PrintSettings::drBW;
            module.settings.pl = e.pl;
            module.exportFileName = dir.file(QStringLiteral("wydruk.txt"));
            ASSERT_TRUE(TextInvoicePrintout::print(*dm, module, false));
            QFile printed(module.exportFileName);
            // Opened without the Text flag, so line endings are not translated and the comparison
            // sees the bytes as they were written.
            ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
            const QByteArray actual = printed.readAll();
            // The name and the suffix make the file name: "korekta" with "mazovia" gives
            // korekta.mazovia.txt in the expected files' directory.
            expectGoldenFile(actual, QStringLiteral(QX_TEXT_PRINTOUT_GOLDEN "/%1.%2.txt").arg(name, QLatin1String(e.suffix)));
        }
    }
};

TEST_F(TextInvoiceGoldenTest, SalesInvoiceWithThreeRates)
{
    ASSERT_TRUE(session->create(QStringLiteral("AT")));
    buyer();
    header("NRZAM", QStringLiteral("ZAM/17/2026"));
    // The last text holds a line break, so the row's description covers two lines. Rates are given
    // two characters wide, which is why 8 and 5 below have a leading space.
    line({"Łopata ogrodowa", "szt", "23", 3, "45.50", nullptr, "25.73.10", "hartowana stal\r\ntrzonek jesionowy"});
    line({"Nasiona trawy", "kg", " 8", 2.5, "18.20", "10"});
    line({"Książka „Ogród”", "szt", " 5", 1, "39.90"});
    // NV is not a fourth rate: such lines go to a table of their own with its own sum, as
    // NotSubjectLinesAndTheAmountToPay checks on plain values.
    line({"Opłata za transport", "usł", "NV", 1, "20.00"});
    expectGolden(QStringLiteral("faktura-trzy-stawki"));
}

TEST_F(TextInvoiceGoldenTest, Correction)
{
    ASSERT_TRUE(session->create(QStringLiteral("AT")));
    buyer();
    line({"Łopata ogrodowa", "szt", "23", 3, "45.50"});
    // From here on the correction is the current document, so the header fields and rows below go
    // to it and not to the invoice above.
    ASSERT_TRUE(session->create(QStringLiteral("BT")));
    buyer();
    header("NRDZ1", QStringLiteral("2026  1"));
    header("TYT2", QStringLiteral("zwrot dwóch sztuk"));
    // The first row takes back the 3 pieces sold and the second puts 1 back, so the correction is
    // worth -2 x 45.50 = -91.00 at the given price.
    correctionLine(true, {"Łopata ogrodowa", "szt", "23", -3, "45.50"});
    correctionLine(false, {"Łopata ogrodowa", "szt", "23", 1, "45.50"});
    expectGolden(QStringLiteral("korekta"));
}

TEST_F(TextInvoiceGoldenTest, Bill)
{
    ASSERT_TRUE(session->create(QStringLiteral("RT")));
    buyer();
    header("SPZ", QStringLiteral("gotówka"));
    // The rows of a bill are given no rate, in keeping with its table, which has no VAT columns.
    // The two rows come to 150.00 + 2 x 37.25 = 224.50.
    line({"Naprawa kosiarki", "usł", nullptr, 1, "150.00"});
    line({"Części zamienne", "kpl", nullptr, 2, "37.25", nullptr, nullptr, "filtr, świeca, pasek"});
    expectGolden(QStringLiteral("rachunek"));
}

TEST_F(TextInvoiceGoldenTest, CurrencyInvoice)
{
    ASSERT_TRUE(session->create(QStringLiteral("AT")));
    buyer();
    header("WALUTA", QStringLiteral("EUR"));
    line({"Sadzonki jabłoni", "szt", "23", 40, "2.50"}, true);
    line({"Palety", "szt", "23", 2, "12.00"}, true);
    expectGolden(QStringLiteral("faktura-walutowa"));
}

TEST_F(TextInvoiceGoldenTest, ADocumentOfNoValueIsPrintedOnlyWhenTheUserSaysSo)
{
    ASSERT_TRUE(session->create(QStringLiteral("AT")));
    // The question asks whether to break off the printing, so Yes means no file and No means the
    // document is printed.
    const struct {
        MessageAnswer answer;
        bool printed;
    } cases[] = {{MessageAnswer::Yes, false}, {MessageAnswer::No, true}};
    for (const auto &c : cases) {
        TextPrintModule module;
        module.settings.typWydruku = PrintSettings::drBW;
        module.exportFileName = dir.file(QStringLiteral("zero.txt"));
        // A file left from an earlier print would make the exists check below pass or fail for the
        // wrong reason.
        QFile::remove(module.exportFileName);
        messages.clear();
        messages.queueAnswer(c.answer);
        EXPECT_EQ(TextInvoicePrintout::print(*dm, module, false), c.printed);
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Wartość dokumentu równa 0\nCzy przerwać wydruk")});
        EXPECT_EQ(QFile::exists(module.exportFileName), c.printed);
    }
    // A correction of no value is printed without asking.
    ASSERT_TRUE(session->create(QStringLiteral("BT")));
    // No answer is queued this time, because no question may come up; the empty message list below
    // confirms it.
    messages.clear();
    TextPrintModule module;
    module.settings.typWydruku = PrintSettings::drBW;
    module.exportFileName = dir.file(QStringLiteral("zero.txt"));
    EXPECT_TRUE(TextInvoicePrintout::print(*dm, module, false));
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(TextInvoiceGoldenTest, InvoiceOfManyPages)
{
    ASSERT_TRUE(session->create(QStringLiteral("AT")));
    buyer();
    for (int i = 1; i <= 150; ++i) {
        // The remainders vary the rows in a repeatable way: sizes run from M3 to M14, prices from
        // 0.15 to 0.45 and quantities from 10 to 50. Row 1 is M4, 20 pieces at 0.20. The name and
        // price are kept in local variables because the row takes bare pointers into them.
        const QByteArray name = QStringLiteral("Śruba M%1 ocynkowana").arg(i % 12 + 3).toUtf8();
        const QByteArray price = QByteArray::number(0.15 + 0.05 * (i % 7), 'f', 2);
        line({name.constData(), "szt", "23", double(10 * (i % 5 + 1)), price.constData()});
    }
    expectGolden(QStringLiteral("faktura-150-pozycji"));
}

} // namespace
} // namespace qx::test

namespace qx::test {
namespace {

// The layout rules on plain values.
TextInvoice plainInvoice(const QString &rd, int lines)
{
    // The amounts are set by hand and not calculated: 2 x 10.00 = 20.00 net, 23% of it is 4.60,
    // gross 24.60. The expected strings of the tests below rest on these numbers, for example
    // 49,20 for two lines, so a change here changes them as well.
    TextInvoice d;
    d.RD = rd;
    d.DATA = QStringLiteral("2026.04.15");
    d.TERMINZ = QStringLiteral("2026.04.29");
    d.WALUTA = QStringLiteral("PLN");
    d.number = QStringLiteral("7/04/2026");
    d.MIEJSCOWOSC = QStringLiteral("Kraków");
    d.NIP = QStringLiteral("5260250274");
    d.registerPerLineVat = true;
    d.NETTO = true;
    for (int i = 1; i <= lines; ++i) {
        TextInvoice::Line l;
        l.POZ = i;
        l.NAZWA = QStringLiteral("Towar %1").arg(i);
        l.JM = QStringLiteral("szt");
        l.SVAT = QStringLiteral("23");
        l.ILOSC = 2;
        l.CENA = money("10.00");
        l.WNETTO = money("20.00");
        l.VAT = money("4.60");
        l.WBRUTTO = money("24.60");
        d.lines << l;
    }
    return d;
}

// Joins the pages into one list, for checks that do not care on which page a line stands.
QStringList allLines(const QList<QStringList> &printouts)
{
    QStringList out;
    for (const QStringList &p : printouts)
        out << p;
    return out;
}

// Picks the table rows and the double rules and cuts off the &G mark, so that a line's size is its
// printed width. Rate rows begin with spaces after the mark and are therefore left out.
QStringList tableLines(const QStringList &lines)
{
    QStringList out;
    for (const QString &l : lines)
        if (l.startsWith(QLatin1String("&G|")) || l.startsWith(QLatin1String("&G====")))
            out << l.mid(2);
    return out;
}

TEST(TextInvoicePrintoutTest, ColumnsByKindAndDiscountColumn)
{
    const struct {
        const char *rd;
        int l3;
        int width;
        bool discount, vat;
    } cases[] = {
        {"AT", 0, 109, false, true},
        {"AT", TextInvoicePrintout::DiscountColumn, 115, true, true},
        {"RT", 0, 83, false, false}, // a bill: price and one value column
        {"ST", TextInvoicePrintout::DiscountColumn, 89, true, false},
        {"XT", 0, 83, false, false},
    };
    // The discount column adds 6 characters to either layout (109 to 115, 83 to 89), and a table
    // without VAT is 26 narrower. Every row has to be equally wide, or the column borders would
    // not line up.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rd);
        TextInvoice d = plainInvoice(QLatin1String(c.rd), 2);
        d.settingsL3 = c.l3;
        const QStringList table = tableLines(allLines(TextInvoicePrintout::printouts(d, {})));
        ASSERT_FALSE(table.isEmpty());
        for (const QString &l : table)
            EXPECT_EQ(l.size(), c.width) << qPrintable(l);
        // Row 0 is the top rule and row 1 the captions. The caption looked for in bills has spaces
        // on both sides, so that it matches a column headed by that word alone.
        const QString captions = table.value(1);
        EXPECT_EQ(captions.contains(QLatin1String("UPUST")), c.discount);
        EXPECT_EQ(captions.contains(QLatin1String("KWOTA VAT")), c.vat);
        EXPECT_EQ(captions.contains(QStringLiteral("  WARTOŚĆ  ")), !c.vat);
    }
    // The bill's rate rows show only the gross sums.
    TextInvoice bill = plainInvoice(QStringLiteral("RT"), 2);
    // Two lines of 24.60 give 49,20. The 58 spaces and the 25 characters of the row add up to 83,
    // the width of the bill's table, so the sum stands under its value column.
    const QStringList lines = allLines(TextInvoicePrintout::printouts(bill, {}));
    EXPECT_TRUE(lines.contains(QStringLiteral("&G") + QString(58, u' ') + QStringLiteral("|RAZEM      |      49,20|")));
}

TEST(TextInvoicePrintoutTest, PagesOfAHundredAndFiftyRows)
{
    TextInvoice d = plainInvoice(QStringLiteral("AT"), 150);
    d.ONAZ1 = QStringLiteral("Nabywca");
    const QList<QStringList> pages = TextInvoicePrintout::printouts(d, {});
    // 14 header and 11 party lines, 15 of totals: 41 rows on the first page, 52 on the two
    // middle pages and the last 5 with the totals.
    ASSERT_EQ(pages.size(), 4);
    int rows = 0;
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const QStringList &p = pages[i];
        EXPECT_LE(p.size(), 71) << "no page longer than a port page (lines per page + 1)";
        EXPECT_TRUE(p.contains(QStringLiteral("&G") + QString(85, u' ') + QStringLiteral("Strona :  %1/ 4").arg(i + 1)));
        // The parties are printed on the first page only. The seller's side is blank after its
        // label because plainInvoice sets no seller name.
        EXPECT_EQ(p.contains(QStringLiteral("&GNazwa:") + QString(54, u' ') + QStringLiteral("Nazwa:Nabywca")), i == 0);
        EXPECT_EQ(p.filter(QStringLiteral("&NDo zapłaty :")).size(), i == 3 ? 1 : 0);
        // Counts rows that have a position number followed by a goods name, which leaves out
        // captions, rules and totals. A row lost or repeated at a page break would move the sum
        // away from 150.
        rows += int(p.filter(QRegularExpression(QStringLiteral("^&G\\|\\d+\\s*\\|Towar"))).size());
    }
    EXPECT_EQ(rows, 150);

    // One page: no page number.
    const QList<QStringList> one = TextInvoicePrintout::printouts(plainInvoice(QStringLiteral("AT"), 3), {});
    ASSERT_EQ(one.size(), 1);
    EXPECT_TRUE(one[0].filter(QStringLiteral("Strona")).isEmpty());
}

TEST(TextInvoicePrintoutTest, NotSubjectLinesAndTheAmountToPay)
{
    TextInvoice d = plainInvoice(QStringLiteral("AT"), 1);
    TextInvoice::Line nv = d.lines[0];
    nv.POZ = 2;
    nv.NAZWA = QStringLiteral("Kaucja");
    nv.SVAT = QStringLiteral("NV");
    // The copied line keeps its quantity of 2 and its CENA of 10.00, yet the expected row shows
    // 5,00: the price of an NV line is printed from L1. The value is 2 x 5.00 = 10.00, without
    // VAT.
    nv.L1 = money("5.00");
    nv.WNETTO = nv.WBRUTTO = money("10.00");
    nv.VAT = Money();
    d.lines << nv;
    const QStringList lines = allLines(TextInvoicePrintout::printouts(d, {}));
    EXPECT_TRUE(lines.filter(QStringLiteral("Kaucja")).size() == 1);
    EXPECT_TRUE(lines.contains(QStringLiteral("&G|2  |Kaucja                                  |szt |      2|       5,00|      10,00|")));
    EXPECT_TRUE(lines.contains(QStringLiteral("&G| RAZEM                                                               |      10,00|")));
    // The NV value stays out of this total and is added only to the amount to pay: 24.60 + 10.00 =
    // 34.60.
    EXPECT_TRUE(lines.contains(QStringLiteral("&GRAZEM :          24,60 PLN")));
    EXPECT_TRUE(lines.contains(QStringLiteral("&NDo zapłaty :         34,60 PLN")));
    EXPECT_TRUE(lines.contains(QStringLiteral("&GSłownie:trzydzieści cztery złote  sześćdziesiąt groszy ")));

    // A correction that gives money back.
    TextInvoice c = plainInvoice(QStringLiteral("BT"), 1);
    // The sign of the value fields decides, as quantity and price stay positive here. A negative
    // total changes the caption to the one for a refund, and both the amount and the words are
    // then given without a minus.
    c.lines[0].WNETTO = money("-20.00");
    c.lines[0].VAT = money("-4.60");
    c.lines[0].WBRUTTO = money("-24.60");
    const QStringList back = allLines(TextInvoicePrintout::printouts(c, {}));
    EXPECT_TRUE(back.contains(QStringLiteral("&NDo zwrotu  :         24,60 PLN")));
    EXPECT_TRUE(back.contains(QStringLiteral("&GSłownie:dwadzieścia cztery złote  sześćdziesiąt groszy ")));
}

// A foreign-currency document's rows hold złoty, and its columns say so; the amount to pay is
// said in the document's currency at its rate, or in złoty when it has no rate. An invoice must
// never name a złoty amount in euro.
TEST(TextInvoicePrintoutTest, ForeignCurrencyAmountsAreSaidInTheirOwnUnit)
{
    const struct {
        const char *rate; // L1
        const char *total, *toPay, *words;
    } cases[] = {
        {"4.0000", "&GRAZEM :          49,20 PLN", "&NDo zapłaty :         12,30 EUR",
         "&GSłownie:dwanaście euro  trzydzieści centów "},
        {"0", "&GRAZEM :          49,20 PLN", "&NDo zapłaty :         49,20 PLN",
         "&GSłownie:czterdzieści dziewięć złotych  dwadzieścia groszy "},
    };
    // Both cases total 2 x 24.60 = 49.20 złoty. At rate 4 the amount to pay is 49.20 / 4 = 12.30
    // euro; at rate 0 nothing is converted, and the words fall back to złoty although euro words
    // are set.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rate);
        TextInvoice d = plainInvoice(QStringLiteral("AT"), 2);
        d.WALUTA = QStringLiteral("EUR");
        d.L1 = money(c.rate);
        // Three forms of the main unit, then three of the hundredth part, since Polish nouns
        // change with the number: one, a few, many. Thirty takes the last form, "centów".
        d.currencyWords.words = {QStringLiteral("euro"), QStringLiteral("euro"), QStringLiteral("euro"),
                                 QStringLiteral("cent"), QStringLiteral("centy"), QStringLiteral("centów")};
        const QStringList lines = allLines(TextInvoicePrintout::printouts(d, {}));
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.total))) << qPrintable(lines.join(u'\n'));
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.toPay))) << qPrintable(lines.join(u'\n'));
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.words))) << qPrintable(lines.join(u'\n'));
        // The checks above only show that the right lines are there; this one makes sure that no
        // other line puts the euro sign to the złoty amount.
        for (const QString &l : lines)
            EXPECT_FALSE(l.contains(QStringLiteral("49,20 EUR"))) << qPrintable(l);
    }
}

TEST(TextInvoicePrintoutTest, TitlesByKindAndOutput)
{
    const struct {
        const char *rd, *currency;
        bool port;
        const char *title;
    } cases[] = {
        {"AT", "PLN", false, "&R                FAKTURA VAT 7/04/2026"},
        {"AT", "PLN", true, "&R      FAKTURA VAT 7/04/2026"},
        {"RT", "PLN", false, "&R                   RACHUNEK 7/04/2026"},
        {"XT", "PLN", false, "&R           FAKTURA MARŻA 7/04/2026"},
        {"ET", "PLN", false, "&R          7/04/2026"},
        {"CT", "PLN", false, "&R7/04/2026"}, // a purchase: no prefix
        {"AT", "EUR", false, "&R               FAKTURA VAT 7/04/2026"},
    };
    // The list is searched for a whole line, not a part of one, so the indent counts too: the
    // title of a EUR invoice starts one column further left than that of a PLN one.
    for (const auto &c : cases) {
        TextInvoice d = plainInvoice(QLatin1String(c.rd), 1);
        d.WALUTA = QLatin1String(c.currency);
        TextInvoicePrintout::Options o;
        o.port = c.port;
        const QStringList lines = allLines(TextInvoicePrintout::printouts(d, o));
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.title))) << c.rd << " " << c.currency;
    }
    TextInvoice d = plainInvoice(QStringLiteral("AT"), 1);
    TextInvoicePrintout::Options port;
    port.port = true;
    const QStringList lines = allLines(TextInvoicePrintout::printouts(d, port));
    EXPECT_TRUE(lines.contains(QStringLiteral("&NSPRZEDAWCA:                        NABYWCA:")));
    EXPECT_TRUE(lines.contains(QStringLiteral("&NNIP: 5260250274                    NIP: ")));
}

TEST(TextInvoicePrintoutTest, StampPlaceOnlyForACompanyWithoutALogo)
{
    const QString stamp = QStringLiteral("&G       (pieczęć sprzedawcy)");
    // 120 rows are enough to force a second page, which is needed to show that the stamp place is
    // not repeated there.
    TextInvoice d = plainInvoice(QStringLiteral("AT"), 120);
    QList<QStringList> pages = TextInvoicePrintout::printouts(d, {});
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(stamp));
    EXPECT_FALSE(pages[1].contains(stamp)) << "the first page only";
    d.companyLogo = true;
    pages = TextInvoicePrintout::printouts(d, {});
    EXPECT_FALSE(pages[0].contains(stamp));
    EXPECT_EQ(pages[0].size(), TextInvoicePrintout::printouts(plainInvoice(QStringLiteral("AT"), 120), {})[0].size())
        << "two empty lines in its place";
}

TEST(TextInvoicePrintoutTest, CopiesCompactLayoutAndDescriptionPages)
{
    TextInvoice d = plainInvoice(QStringLiteral("AT"), 2);
    d.ILOSCKOPI = 1;
    EXPECT_EQ(TextInvoicePrintout::printouts(d, {}).size(), 2) << "the document and one copy";
    // Each copy is now followed by a page with the description, so two copies make four printouts
    // and index 1 is the first description. Its text is padded with spaces to 100 characters.
    d.P3 = QStringLiteral("1");
    d.FF = QStringLiteral("Opis dokumentu");
    const QList<QStringList> withDescription = TextInvoicePrintout::printouts(d, {});
    ASSERT_EQ(withDescription.size(), 4);
    EXPECT_EQ(withDescription[1], QStringList{QStringLiteral("&G  ") + QStringLiteral("Opis dokumentu").leftJustified(100)});

    // Clearing P3 turns the description pages off again even though the text in FF remains, so the
    // counts below are of the document and its copy alone.
    d.P3.clear();
    d.settingsL3 = TextInvoicePrintout::Compact;
    TextInvoicePrintout::Options longPage;
    longPage.linesPerPage = 90;
    const QList<QStringList> compact = TextInvoicePrintout::printouts(d, longPage);
    ASSERT_EQ(compact.size(), 1) << "both copies on one page";
    EXPECT_EQ(compact[0].filter(QStringLiteral("FAKTURA VAT 7/04/2026")).size(), 2);
    EXPECT_LT(compact[0].size(), 90);

    EXPECT_EQ(TextInvoicePrintout::printouts(d, {}).size(), 2) << "both copies do not fit 70 lines: a printout each";
}

} // namespace
} // namespace qx::test
