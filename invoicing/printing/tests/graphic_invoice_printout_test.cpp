/*
 * Checks the graphic invoice by writing PDF files and reading them back, and by looking at the
 * report's bands where text cannot show the result. The GraphicInvoicePdfTest cases enter
 * documents through the session and print the current one from dm; the GraphicInvoicePrintoutTest
 * cases build a TextInvoice by hand and need no database. Expected amounts mostly come from the
 * same TextInvoice that is printed, so these tests judge the printout rather than the pricing
 * rules. Reading the files back needs external programs: pdftotext for text, pdftoppm and zbarimg
 * for the QR code.
 */
#include "invoicing/printing/GraphicInvoicePrintout.h"
#include "invoicing/printing/PrintoutRules.h"
#include "invoicing/printing/tests/PrintedDocumentsFixture.h"

#include <QProcess>
#include <QRegularExpression>

namespace qx::test {
namespace {

// The text of a PDF as pdftotext reads it, each run of white space made one space.
QString printedText(const QString &file, bool layout = false)
{
    // Layout mode keeps line breaks, columns and the form feeds between pages, which the line,
    // table and page helpers depend on. Reading mode is flattened by simplified(), so a phrase is
    // found even where the page wraps it.
    const QString text = test::pdfText(file, layout ? test::PdfText::Layout : test::PdfText::Reading);
    return layout ? text : text.simplified();
}

// The line of the laid-out text that holds a text, its runs of white space made one space.
QString lineWith(const QString &file, const QString &needle)
{
    // Takes the first line that contains the text. With no match value(0) gives an empty string,
    // so the comparison in the test fails instead of reading past the list.
    return printedText(file, true).split(u'\n').filter(needle).value(0).simplified();
}

// pdftotext ends each page with a form feed, so their number is the number of pages.
int pageCount(const QString &file) { return int(printedText(file, true).count(u'\f')); }

// The rows of the VAT table in the PDF, in order: the lines that end with three amounts (net,
// VAT, gross) after a rate.
QStringList vatRows(const QString &layoutText)
{
    QStringList rows;
    // Captures an optional "Razem :", the net, an optional rate of one or two characters, the VAT
    // and the gross at the end of the line. The rate is optional because the totals row has none.
    // An amount may not contain a space, so documents checked this way should keep their amounts
    // below 1000,00.
    static const QRegularExpression row(
        QStringLiteral("(Razem :\\s+)?(-?\\d+,\\d\\d)\\s+(\\S{1,2}\\s+)?(-?\\d+,\\d\\d)\\s+(-?\\d+,\\d\\d)\\s*$"));
    for (const QString &l : layoutText.split(u'\n')) {
        const auto m = row.match(l);
        // An item line ends the same way as a VAT row, for instance "136,50 23 31,40 167,90", and
        // is told apart by its unit. A test that uses another unit with this helper has to add it
        // here.
        if (m.hasMatch() && !l.contains(QLatin1String("szt")) && !l.contains(QLatin1String("kg")) && !l.contains(QLatin1String("usł")))
            rows << (m.captured(1).isEmpty() ? QString() : QStringLiteral("Razem : ")) + m.captured(2) + u' '
                        + (m.captured(3).isEmpty() ? QString() : m.captured(3).trimmed() + u' ') + m.captured(4) + u' ' + m.captured(5);
    }
    return rows;
}

// Gives the expected text of an amount: rounded to the two places that are printed, with a decimal
// comma.
QString plain(Money m) { return m.round2().formatPlain().replace(u'.', u','); }

// Documents made through the editor's rules, written as PDF files the way the preview and the
// command line write them, and read back with pdftotext.
class GraphicInvoicePdfTest : public PrintedDocumentsFixture {
protected:
    // The first check catches messages raised while the document was being entered, which would
    // otherwise show up as puzzling differences in the PDF. The checks are EXPECTs because ASSERT
    // works only in functions returning void, so the path comes back even when writing failed.
    QString writeCurrent(const QString &name, GraphicInvoicePrintout::Options options = {})
    {
        EXPECT_TRUE(messages.texts().isEmpty()) << qPrintable(messages.texts().join(u'\n'));
        const QString file = dir.file(name);
        QString error;
        EXPECT_TRUE(GraphicInvoicePrintout::writePdf(*dm, file, options, &error)) << qPrintable(error);
        return file;
    }
    // Reads the values afresh on each call. A TextInvoice kept from before an edit does not follow
    // it, so read it after the last change.
    TextInvoice current() { return TextInvoice::read(*dm); }
};

TEST_F(GraphicInvoicePdfTest, InvoiceWithThreeRates)
{
    ASSERT_TRUE(session->create(QStringLiteral("AT")));
    buyer();
    header("NRZAM", QStringLiteral("ZAM/17/2026"));
    // The description holds a line break (\r\n), and its two parts are looked for separately
    // below. The three lines have three different rates, so each one gets its own row in the VAT
    // table.
    line({"Łopata ogrodowa", "szt", "23", 3, "45.50", nullptr, "25.73.10", "hartowana stal\r\ntrzonek jesionowy"});
    line({"Nasiona trawy", "kg", " 8", 2.5, "18.20", "10"});
    line({"Książka „Ogród”", "szt", " 5", 1, "39.90"});
    const QString file = writeCurrent(QStringLiteral("faktura.pdf"));
    const TextInvoice doc = current();
    const QString text = printedText(file);

    // The search runs on flattened text, so it proves that the words are there but not where they
    // stand. Positions and rows are checked through the layout text further down.
    for (const char *expected : {"FAKTURA VAT NR 1/04/2026", "Sprzedawca:", "Nabywca:", "NIP : PL5260250274",
                                 "Przedsiębiorstwo Handlowe Żuraw", "spółka z o.o.", "ul. Świętokrzyska 12 /4",
                                 "00-950 Warszawa", "Zakład Usług Ogólnych Łukasz Nowak", "ul. Źródlana 7",
                                 "30-001 Kraków", "NIP : 951-123-45-67", "Termin płatnosci :", "Sposób zapłaty :",
                                 "przelew 14 dni", "Zamówienie :", "ZAM/17/2026", "Łopata ogrodowa", "Książka „Ogród”",
                                 "Pkwiu: 25.73.10", "Upust: 10 %", "hartowana stal", "trzonek jesionowy",
                                 "Miejsce i data wystawienia:", "Warszawa", ", dnia 2026.04.15",
                                 "(podpis osoby odbierającej)", "(podpis osoby wystawiającej)", "pieczątka firmowa",
                                 "Należność ogółem :", "Cena netto", "Wartość netto", "Wartość brutto"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << qPrintable(text);
    EXPECT_FALSE(text.contains(QLatin1String("Strona"))) << "one page: no page number";
    EXPECT_FALSE(text.contains(QLatin1String("DUPLIKAT")));
    EXPECT_EQ(pageCount(file), 1);

    // The VAT table: a row per rate in the order of the lines, then the totals.
    ASSERT_GT(doc.KWOTA, Money());
    // Net and VAT are added up from the lines, while the gross of the totals row is taken from the
    // header's KWOTA. The comparison therefore also ties the header total to the lines.
    Money net, vat;
    for (const TextInvoice::Line &l : doc.lines) {
        net += l.WNETTO;
        vat += l.VAT;
    }
    QStringList expectedRows;
    // Row i can be built from line i because no rate repeats here. The rate is trimmed, since " 8"
    // is read back as "8".
    for (int i = 0; i < 3; ++i) {
        const TextInvoice::Line &l = doc.lines[i];
        expectedRows << plain(l.WNETTO) + u' ' + l.SVAT.trimmed() + u' ' + plain(l.VAT) + u' ' + plain(l.WBRUTTO);
    }
    expectedRows << QStringLiteral("Razem : ") + plain(net) + u' ' + plain(vat) + u' ' + plain(doc.KWOTA);
    const QStringList rows = vatRows(printedText(file, true));
    EXPECT_EQ(rows, expectedRows) << qPrintable(printedText(file, true));

    // The amount due in figures and in words.
    EXPECT_EQ(lineWith(file, QStringLiteral("Należność")), QStringLiteral("Należność ogółem : ") + plain(doc.KWOTA) + QStringLiteral(" PLN"));
    // The words contain double spaces and end with one, so they are simplified to match the
    // flattened page text.
    EXPECT_TRUE(text.contains(QStringLiteral("Słownie: ") + AmountInWords::words(doc.KWOTA).simplified())) << qPrintable(text);
}

TEST_F(GraphicInvoicePdfTest, CorrectionWithWasAndIsAndTheCorrectedInvoice)
{
    ASSERT_TRUE(session->create(QStringLiteral("AT")));
    buyer();
    line({"Łopata ogrodowa", "szt", "23", 3, "45.50"});
    // The new correction becomes the current document, so buyer() and the lines below belong to it
    // and the invoice above stays as it was.
    ASSERT_TRUE(session->create(QStringLiteral("BT")));
    buyer();
    // Points to the invoice created above. The subtitle can then give that invoice's printed
    // number and date, 1/04/2026 and 2026.04.15.
    header("NRDZ1", QStringLiteral("2026  1"));
    header("TYT2", QStringLiteral("zwrot dwóch sztuk"));
    // From three pieces to one: net -136,50 + 45,50 = -91,00, VAT -31,40 + 10,47 = -20,93, gross
    // -167,90 + 55,97 = -111,93. These are the totals expected in the VAT table below.
    correctionLine(true, {"Łopata ogrodowa", "szt", "23", -3, "45.50"});
    correctionLine(false, {"Łopata ogrodowa", "szt", "23", 1, "45.50"});
    const QString file = writeCurrent(QStringLiteral("korekta.pdf"));
    const TextInvoice doc = current();
    const QString text = printedText(file);

    EXPECT_TRUE(text.contains(QStringLiteral("FAKTURA KOREKTA NR K/1/2026"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("DO FAKTURY VAT 1/04/2026 z dnia 2026.04.15"))) << qPrintable(text);
    EXPECT_TRUE(printedText(file, true).contains(QRegularExpression(QStringLiteral("Uwagi :\\s+zwrot dwóch sztuk"))));
    EXPECT_TRUE(text.contains(QStringLiteral("Należność ogółem:")));
    EXPECT_EQ(text.count(QStringLiteral("Było")), 1);
    EXPECT_EQ(text.count(QStringLiteral("Jest")), 1);
    // The words are expected for the negated, positive amount, so the sign has to be certain
    // before that comparison means anything.
    ASSERT_TRUE(doc.KWOTA.isNegative()) << "money back";
    EXPECT_TRUE(text.contains(QStringLiteral("Słownie: ") + AmountInWords::words(-doc.KWOTA).simplified())) << qPrintable(text);

    // The lines print without their minus signs; the line as it was is shaded.
    const QString layout = printedText(file, true);
    // Both item lines contain the name; the first one is the line as it was, because it was
    // entered first.
    const QString was = layout.split(u'\n').filter(QStringLiteral("Łopata")).value(0);
    // 3 × 45,50 = 136,50, and 23% of that is 31,395, rounded to 31,40, which makes 167,90.
    EXPECT_TRUE(was.contains(QRegularExpression(QStringLiteral("szt\\s+3\\s+45,50\\s+136,50\\s+23\\s+31,40\\s+167,90")))) << qPrintable(was);
    // Looks for a minus anywhere in the line, so the item's name must not contain a hyphen.
    EXPECT_FALSE(was.contains(u'-'));
    // The VAT table keeps the signs: the correction gives money back.
    EXPECT_EQ(lineWith(file, QStringLiteral("Razem :")), QStringLiteral("Razem : -91,00 -20,93 -111,93"));
    // Shading leaves no trace in extracted text, so the bands of the laid-out report are examined
    // instead. A valid background means that a colour is set; of the two detail bands the first
    // has one and the second has none.
    const QList<report::Page> pages = GraphicInvoicePrintout::report(doc, {}).layout();
    QList<bool> shaded;
    for (const report::PlacedBand &b : pages[0].bands)
        if (b.band.kind() == report::Band::Detail)
            shaded << b.band.background().isValid();
    EXPECT_EQ(shaded, (QList<bool>{true, false}));
}

TEST_F(GraphicInvoicePdfTest, CurrencyInvoiceSaysItsAmountInTheCurrency)
{
    ASSERT_TRUE(session->create(QStringLiteral("AT")));
    buyer();
    header("WALUTA", QStringLiteral("EUR"));
    line({"Sadzonki jabłoni", "szt", "23", 40, "2.50"}, true);
    line({"Palety", "szt", "23", 2, "12.00"}, true);
    const QString file = writeCurrent(QStringLiteral("walutowa.pdf"));
    const TextInvoice doc = current();
    // Everything below divides by this rate, so the test stops here if the document did not pick
    // up the rate entered by the fixture.
    ASSERT_EQ(doc.L1, money("4.3210"));
    const QString text = printedText(file);
    // The prices add up to 124,00 EUR net (40 × 2,50 + 2 × 12,00), but the amount due is derived
    // from KWOTA and the rate L1. The expectation uses the same conversion, so rounding cannot set
    // the two apart.
    const Money inEuro = printout::inCurrency(doc.KWOTA, doc.L1);
    EXPECT_EQ(text.count(QStringLiteral("ROZLICZENIE W WALUCIE : EUR")), 2) << qPrintable(text);
    // Compares just the beginning, since the layout may put other text on the same line.
    EXPECT_TRUE(lineWith(file, QStringLiteral("Kurs:")).startsWith(QStringLiteral("Kurs: 4,3210")));
    EXPECT_EQ(lineWith(file, QStringLiteral("Należność")), QStringLiteral("Należność ogółem : ") + plain(inEuro) + QStringLiteral(" EUR"));
    EXPECT_TRUE(text.contains(QStringLiteral("Słownie: ") + AmountInWords::words(inEuro, doc.currencyWords).simplified()))
        << qPrintable(text);
    EXPECT_FALSE(text.contains(plain(doc.KWOTA) + QStringLiteral(" EUR"))) << "złoty are never called euro";
    // The lines' values in euro stand under the value column.
    EXPECT_TRUE(text.contains(plain(doc.lines[0].WWALUTA))) << qPrintable(text);
}

TEST_F(GraphicInvoicePdfTest, MarginInvoiceAndBillShowOneValueColumn)
{
    const struct {
        const char *rd, *title;
    } cases[] = {{"XT", "Faktura VAT marża M/1/2026"},
                 // The bill's register numbers "R/…": its number is the whole title.
                 {"RT", "R/1/2026"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rd);
        ASSERT_TRUE(session->create(QLatin1String(c.rd)));
        buyer();
        header("SPZ", QStringLiteral("gotówka"));
        // The margin invoice gets the rate 23, while the bill passes null and keeps the blank rate
        // of its register.
        line({"Naprawa kosiarki", "usł", c.rd[0] == 'X' ? "23" : nullptr, 1, "150.00"});
        line({"Części zamienne", "kpl", c.rd[0] == 'X' ? "23" : nullptr, 2, "37.25", nullptr, nullptr, "filtr, świeca, pasek"});
        // The register code is part of the file name, so the second case does not read the first
        // one's PDF.
        const QString file = writeCurrent(QLatin1String(c.rd) + QStringLiteral(".pdf"));
        const TextInvoice doc = current();
        const QString text = printedText(file);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.title))) << qPrintable(text);
        EXPECT_FALSE(text.contains(QStringLiteral("RACHUNEK")));
        EXPECT_TRUE(text.contains(QStringLiteral("Cena")));
        EXPECT_TRUE(text.contains(QStringLiteral("Wartość")));
        // The search is case-sensitive and covers the whole page, so a column caption left over
        // from the ordinary invoice layout would be caught anywhere.
        for (const char *absent : {"Wartość brutto", "Wartość netto", "Cena netto", "Kwota"})
            EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
        EXPECT_TRUE(text.contains(QStringLiteral("filtr, świeca, pasek")));
        EXPECT_EQ(lineWith(file, QStringLiteral("Należność")), QStringLiteral("Należność ogółem : ") + plain(doc.KWOTA) + QStringLiteral(" PLN"));
        EXPECT_TRUE(text.contains(QStringLiteral("Słownie: ") + AmountInWords::words(doc.KWOTA).simplified()));
        // With one value column the totals row holds a single amount, so the line must end right
        // after it.
        EXPECT_EQ(lineWith(file, QStringLiteral("Razem :")), QStringLiteral("Razem : ") + plain(doc.KWOTA));
    }
}

TEST_F(GraphicInvoicePdfTest, ThreePagesNumberedAndTheDuplicate)
{
    ASSERT_TRUE(session->create(QStringLiteral("AT")));
    buyer();
    for (int i = 1; i <= 70; ++i) {
        // The UTF-8 bytes are kept in a named variable because LineInput stores a bare pointer; a
        // temporary would be gone before line() reads it. For i = 1 the name says M4 and the
        // quantity is 20.
        const QByteArray name = QStringLiteral("Śruba M%1 ocynkowana, pozycja %2").arg(i % 12 + 3).arg(i).toUtf8();
        line({name.constData(), "szt", "23", double(10 * (i % 5 + 1)), "0.25"});
    }
    GraphicInvoicePrintout::Options duplicate;
    duplicate.duplicate = true;
    // The duplicate's date is passed in, so the result does not depend on the day the test runs.
    duplicate.today = QStringLiteral("2026.04.20");
    const QString file = writeCurrent(QStringLiteral("trzy-strony.pdf"), duplicate);
    // Has to stop the test on a mismatch, because the loop below indexes pages 0 to 2.
    ASSERT_EQ(pageCount(file), 3);
    const QStringList pages = printedText(file, true).split(u'\f');
    // Page numbers, column captions and the duplicate mark belong on all three pages, the seller's
    // block on the first alone, and the amount due on the last alone.
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p + 1);
        const QString page = pages[p].simplified();
        EXPECT_TRUE(page.contains(QStringLiteral("Strona : %1 / 3").arg(p + 1))) << qPrintable(page);
        EXPECT_LT(page.indexOf(QStringLiteral("Lp Nazwa wyrobu")), page.indexOf(QStringLiteral("Śruba"))) << "columns over the lines";
        EXPECT_TRUE(page.contains(QStringLiteral("DUPLIKAT wystawiony w dniu : 2026.04.20")));
        EXPECT_TRUE(page.contains(QStringLiteral("Nazwa wyrobu, towaru, usługi"))) << "the column captions on every page";
        EXPECT_EQ(page.contains(QStringLiteral("Sprzedawca:")), p == 0);
        EXPECT_EQ(page.contains(QStringLiteral("Należność ogółem")), p == 2);
    }
    // Goes through all the item lines, to show that none is lost where a page breaks.
    const QString all = printedText(file);
    for (int i = 1; i <= 70; ++i)
        EXPECT_TRUE(all.contains(QStringLiteral("pozycja %1 ").arg(i)) || all.contains(QStringLiteral("pozycja %1").arg(i)));
    EXPECT_TRUE(all.contains(QStringLiteral("Słownie: ") + AmountInWords::words(current().KWOTA).simplified()));
}

// The rules on plain values.
TextInvoice plainInvoice(const QString &rd, const QStringList &rates)
{
    // Fills just the fields that the tests rely on and leaves the others at their defaults: no
    // discount, no descriptions, no payment, no corrected document. Tests then change single
    // fields of the result.
    TextInvoice d;
    d.RD = rd;
    d.DATA = QStringLiteral("2026.04.15");
    d.WALUTA = QStringLiteral("PLN");
    d.number = QStringLiteral("7/04/2026");
    d.registerPerLineVat = true;
    d.NETTO = true;
    int n = 0;
    for (const QString &rate : rates) {
        TextInvoice::Line l;
        l.RD = rd;
        l.POZ = ++n;
        l.NAZWA = QStringLiteral("Towar %1").arg(n);
        l.JM = QStringLiteral("szt");
        l.SVAT = rate;
        l.ILOSC = 1;
        // 100000 units are 10,00, so line n is worth 10,00 × n net, 1,00 × n VAT and 11,00 × n
        // gross. The VAT is a flat tenth whatever the rate, which keeps sums easy to check but
        // means that it does not match the rate printed beside it.
        l.CENA = l.WNETTO = Money::fromUnits(100000 * n);
        l.VAT = Money::fromUnits(10000 * n);
        l.WBRUTTO = l.WNETTO + l.VAT;
        d.lines << l;
        d.KWOTA += l.WBRUTTO;
    }
    return d;
}

// Goes from the values straight to the report with default options, without dm, so it suits
// documents that were never stored. The path is returned even when writing fails.
QString writePlain(const TextInvoice &d, const TempDir &dir, const QString &name)
{
    const QString file = dir.file(name);
    QString error;
    EXPECT_TRUE(GraphicInvoicePrintout::report(d, {}).writePdf(file, &error)) << qPrintable(error);
    return file;
}

// The e-invoice's verification code: printed only once the XML file's hash is kept, its QR code
// holding the link, the KSeF number under it ("OFFLINE" until there is one). The page is turned
// into a picture and the code read back by zbarimg, as a phone would read it.
TEST_F(GraphicInvoicePdfTest, VerificationCodeOfAnEInvoice)
{
    ASSERT_TRUE(session->create(QStringLiteral("AT")));
    buyer();
    line({"Łopata ogrodowa", "szt", "23", 3, "45.50"});
    // Before the hash is stored the PDF must not mention KSeF at all.
    EXPECT_FALSE(printedText(writeCurrent(QStringLiteral("bez.pdf"))).contains(QStringLiteral("KSeF")));

    const QString hash = QStringLiteral("UtQp9Gpc51y-u3xApZjIjgkpZ01js-J8KflSPW8WzIE");
    // The hash is put into the header directly, since no XML file is written in this test. The
    // document is read again after the post, so that the link is built with the hash in it.
    ASSERT_TRUE(dm->headers.edit());
    dm->headers.setValue(fld::SKROTKSEF, hash);
    ASSERT_TRUE(dm->headers.post());
    const TextInvoice doc = current();
    const QString link = GraphicInvoicePrintout::verificationLink(doc);
    // The link carries the NIP without its "PL" prefix and the date turned round, so 2026.04.15
    // becomes 15-04-2026. Just the end is compared, which leaves the server part open.
    EXPECT_TRUE(link.endsWith(QStringLiteral("/invoice/5260250274/") + QDate::fromString(doc.DATA, QStringLiteral("yyyy.MM.dd")).toString(QStringLiteral("dd-MM-yyyy")) + u'/' + hash))
        << link.toStdString();
    const struct {
        const char *number;
        const char *label;
    } cases[] = {{"", "OFFLINE"}, {"5265877635-20250826-0100001AF629-AF", "5265877635-20250826-0100001AF629-AF"}};
    // Each pass stores another KSeF number in the same header and overwrites the same files. The
    // label must change with the number, while the scanned link must stay the same.
    for (const auto &c : cases) {
        ASSERT_TRUE(dm->headers.edit());
        dm->headers.setValue(fld::KSEF, QLatin1String(c.number));
        ASSERT_TRUE(dm->headers.post());
        const QString file = writeCurrent(QStringLiteral("kod.pdf"));
        EXPECT_TRUE(printedText(file).contains(QLatin1String(c.label))) << c.label;
        // With -singlefile pdftoppm renders one page and adds no page number to the name, so the
        // picture is exactly kod.png, the file scanned below. 150 is the resolution in dots per
        // inch.
        QProcess render;
        render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"),
                                                  QStringLiteral("-singlefile"), file, dir.file(QStringLiteral("kod"))});
        // waitForFinished also returns false when the program could not be started, so a machine
        // without the tool fails here. The limit is one minute.
        ASSERT_TRUE(render.waitForFinished(60000));
        QProcess scan;
        // --raw makes zbarimg print the bare content without the code type in front; the newline
        // at the end is trimmed before the comparison.
        scan.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), dir.file(QStringLiteral("kod.png"))});
        ASSERT_TRUE(scan.waitForFinished(60000));
        EXPECT_EQ(QString::fromUtf8(scan.readAllStandardOutput()).trimmed(), link);
    }
}

TEST(GraphicInvoicePrintoutTest, TheVatTableGrowsWithTheRates)
{
    TempDir dir;
    // Nine lines but eight rates: the last "23" has to join the first row, giving 10,00 + 90,00 =
    // 100,00 net and 1,00 + 9,00 = 10,00 VAT. The totals are 10,00 × (1 + … + 9) = 450,00, then
    // 45,00 and 495,00.
    const QStringList rates{QStringLiteral("23"), QStringLiteral("22"), QStringLiteral(" 8"), QStringLiteral(" 7"),
                            QStringLiteral(" 5"), QStringLiteral(" 3"), QStringLiteral(" 0"), QStringLiteral("ZW"),
                            QStringLiteral("23")};
    const TextInvoice d = plainInvoice(QStringLiteral("AT"), rates);
    const QStringList rows = vatRows(printedText(writePlain(d, dir, QStringLiteral("stawki.pdf")), true));
    const QStringList expected{
        QStringLiteral("100,00 23 10,00 110,00"), QStringLiteral("20,00 22 2,00 22,00"), QStringLiteral("30,00 8 3,00 33,00"),
        QStringLiteral("40,00 7 4,00 44,00"),     QStringLiteral("50,00 5 5,00 55,00"),  QStringLiteral("60,00 3 6,00 66,00"),
        QStringLiteral("70,00 0 7,00 77,00"),     QStringLiteral("80,00 ZW 8,00 88,00")};
    EXPECT_EQ(rows, expected + QStringList{QStringLiteral("Razem : 450,00 45,00 495,00")}) << qPrintable(rows.join(u'\n'));

    // No lines: one row of zeros captioned "Razem :".
    const QList<GraphicInvoicePrintout::VatRow> none = GraphicInvoicePrintout::vatTable(plainInvoice(QStringLiteral("AT"), {}));
    // The next check reads none[0], so the size is asserted first.
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none[0].gross, Money());
    EXPECT_EQ(lineWith(writePlain(plainInvoice(QStringLiteral("AT"), {}), dir, QStringLiteral("pusta.pdf")), QStringLiteral("Razem :")),
              QStringLiteral("Razem : 0,00 0,00 0,00"));
}

TEST(GraphicInvoicePrintoutTest, TitlesAndSubtitlesByKind)
{
    const struct {
        const char *rd, *mask;
        bool cash;
        const char *title, *subtitle;
    } cases[] = {
        {"AT", "", false, "FAKTURA VAT NR 7/04/2026", ""},
        {"AT", "", true, "FAKTURA VAT NR 7/04/2026", "Metoda kasowa "},
        {"NT", "", false, "FAKTURA VAT NR 7/04/2026", ""},
        {"OT", "", false, "FAKTURA KOREKTA NR 7/04/2026", ""},
        {"RT", "", false, "RACHUNEK NR 7/04/2026", ""},
        {"ST", "", false, "RACHUNEK KOREKTA NR 7/04/2026", ""},
        {"XT", "", false, "Faktura VAT marża  7/04/2026", ""},
        {"ET", "", false, "           7/04/2026", ""},
        {"AT", "FV/[NRD]", false, "7/04/2026", ""},
        {"RT", "R/[NRD]", false, "7/04/2026", ""},
        {"CT", "", false, " 7/04/2026", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.rd) + " " + c.mask);
        TextInvoice d = plainInvoice(QLatin1String(c.rd), {});
        // The number stays 7/04/2026 throughout; the mask is not applied here but steers the
        // title. With "FV/[NRD]" or "R/[NRD]" the number stands alone, whereas in the PDF tests
        // the BT and XT registers keep their words in front of K/1/2026 and M/1/2026.
        d.numberMask = QLatin1String(c.mask);
        // For an invoice B2 adds the subtitle "Metoda kasowa ", whose trailing space is part of
        // the expected text.
        d.B2 = c.cash;
        EXPECT_EQ(GraphicInvoicePrintout::title(d), QString::fromUtf8(c.title));
        EXPECT_EQ(GraphicInvoicePrintout::subtitle(d), QString::fromUtf8(c.subtitle));
    }
    // A correction names the document it corrects, by that document's kind.
    const struct {
        const char *rd;
        char corrected;
        const char *subtitle;
    } corrections[] = {
        {"BT", 'A', "DO FAKTURY VAT 3/2026 z dnia 2026.03.02"},
        {"BT", 'B', "DO KOREKTY FAKTURY VAT 3/2026 z dnia 2026.03.02"},
        {"ST", 'R', "DO RACHUNKU 3/2026 z dnia 2026.03.02"},
    };
    // The wording follows the kind of the corrected document, not just that of the correction: the
    // same BT register gives "DO FAKTURY VAT" for 'A' and "DO KOREKTY FAKTURY VAT" for 'B'.
    for (const auto &c : corrections) {
        TextInvoice d = plainInvoice(QLatin1String(c.rd), {});
        d.correctedKind = QLatin1Char(c.corrected);
        d.correctedNumber = QStringLiteral("3/2026");
        d.correctedDate = QStringLiteral("2026.03.02");
        EXPECT_EQ(GraphicInvoicePrintout::subtitle(d), QString::fromUtf8(c.subtitle));
    }
    // The kind, number and date of the corrected document are all left unset, as when it cannot be
    // found. The subtitle must then be empty rather than a phrase with gaps in it.
    TextInvoice notFound = plainInvoice(QStringLiteral("BT"), {});
    EXPECT_EQ(GraphicInvoicePrintout::subtitle(notFound), QString());
}

TEST(GraphicInvoicePrintoutTest, LineHeightsByWhatTheLineShows)
{
    // A plain line is 6.6 high and each extra row adds 4.5: the PKWiU or a description alone gives
    // 11.1, both together 15.6. A correction line has the extra row even with neither.
    const struct {
        const char *rd, *pkwiu, *description;
        double height;
    } cases[] = {
        {"AT", "", "", 6.6},
        {"AT", "25.73.10", "", 11.1},
        {"AT", "", "hartowana stal", 11.1},
        {"AT", "25.73.10", "hartowana stal", 15.6},
        {"BT", "", "", 11.1}, // room for "Jest"
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.rd) + " " + c.pkwiu + " " + c.description);
        TextInvoice d = plainInvoice(QLatin1String(c.rd), {QStringLiteral("23")});
        d.lines[0].KWIU = QLatin1String(c.pkwiu);
        d.lines[0].FF = QString::fromUtf8(c.description);
        const QList<report::Page> pages = GraphicInvoicePrintout::report(d, {}).layout();
        // Other bands on the page have heights of their own, so just the detail bands are
        // compared. The tolerance absorbs floating-point error from adding the rows.
        for (const report::PlacedBand &b : pages[0].bands)
            if (b.band.kind() == report::Band::Detail)
                EXPECT_NEAR(b.band.height(), c.height, 1e-9);
    }
}

TEST(GraphicInvoicePrintoutTest, TermsStandClearOfTheirCaptions)
{
    TextInvoice d = plainInvoice(QStringLiteral("AT"), {});
    d.DATAS = QStringLiteral("2026.04.15");
    d.TERMINZ = QStringLiteral("2026.04.29");
    // Takes the first band of the body, where the two dates are expected, and measures its items
    // directly instead of writing a PDF.
    const report::Band title = GraphicInvoicePrintout::report(d, {}).body().first();
    for (const char *caption : {"Data wydania towaru/realizacji usługi :", "Termin płatnosci :"}) {
        SCOPED_TRACE(caption);
        const auto &items = title.items();
        const auto at = std::find_if(items.begin(), items.end(), [&](const report::Item &i) { return i.text == QString::fromUtf8(caption); });
        ASSERT_NE(at, items.end());
        // Relies on the value being added right after its caption in the band; an item put between
        // the two would be measured instead. The assertion above makes sure that the caption was
        // found before the iterator moves on.
        const report::Item &value = *(at + 1);
        // Measures the caption's real text width in its own font, not the width of its box, and
        // asks for a gap of at least 1.0 after it.
        EXPECT_GE(value.rect.left(), at->rect.left() + report::textWidth(at->text, at->font) + 1.0);
    }
}

TEST(GraphicInvoicePrintoutTest, PaymentState)
{
    // Full payment is worded after the way of paying: "Przelew 7 dni" counts as a transfer despite
    // the added days, and "karta" gives the bare "Zapłacono". An advance prints with the
    // remainder, 1500.00 - 400.00 = 1 100,00, and the padding spaces are part of the expected
    // text.
    const struct {
        const char *amount, *paid, *advance, *way, *expected;
    } cases[] = {
        {"100.00", "100.00", "0", "gotówka", "Zapłacono gotówką"},
        {"100.00", "100.00", "0", "Przelew 7 dni", "Zapłacono przelewem"},
        {"100.00", "100.00", "0", "karta", "Zapłacono"},
        {"100.00", "0", "0", "gotówka", ""},
        {"1500.00", "0", "400.00", "przelew", "Wpłacona zaliczka        :        400,00  Pozostało do rozliczenia :      1 100,00"},
        {"-20.00", "-20.00", "0", "gotówka", ""}, // nothing for a document that gives money back
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        TextInvoice d = plainInvoice(QStringLiteral("AT"), {});
        d.KWOTA = money(c.amount);
        d.KWOTAZ = money(c.paid);
        d.KWOTAZAL = money(c.advance);
        d.SPZ = QString::fromUtf8(c.way);
        EXPECT_EQ(GraphicInvoicePrintout::paymentState(d), QString::fromUtf8(c.expected));
    }
}

TEST(GraphicInvoicePrintoutTest, EachDocumentHasItsOwnColumns)
{
    TempDir dir;
    // A bill after an invoice and an invoice after a bill: nothing carries over.
    const char *order[] = {"AT", "RT", "AT"};
    for (int i = 0; i < 3; ++i) {
        // The two captions must be present for the invoices and absent for the bill; the third
        // document shows that they come back.
        const bool bill = order[i][0] == 'R';
        const QString text = printedText(writePlain(plainInvoice(QLatin1String(order[i]), {QStringLiteral("23")}), dir,
                                                QStringLiteral("%1.pdf").arg(i)));
        EXPECT_EQ(text.contains(QStringLiteral("Wartość brutto")), !bill) << i;
        EXPECT_EQ(text.contains(QStringLiteral("Wartość netto")), !bill) << i;
    }
}

TEST(GraphicInvoicePrintoutTest, FileNamesFromPrintedNumbers)
{
    // Each character that cannot stand in a file name becomes one underscore, so the six after
    // "K:7" give six. Spaces and Polish letters are kept. A number that is empty or just ".."
    // falls back to "dokument.pdf".
    const struct {
        const char *number, *file;
    } cases[] = {
        {"1/04/2026", "1_04_2026.pdf"},
        {"FV 12\\2026", "FV 12_2026.pdf"},
        {"K:7*?<>|\"", "K_7______.pdf"},
        {"..", "dokument.pdf"},
        {"", "dokument.pdf"},
        {"Zażółć 5", "Zażółć 5.pdf"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GraphicInvoicePrintout::fileNameFor(QString::fromUtf8(c.number)), QString::fromUtf8(c.file)) << c.number;
}

} // namespace
} // namespace qx::test
