// The register printouts: the layout of each register class, the header's period line and
// margins, the sales description and totals, page and report sums, the font file, the summary
// printout, and the register view read from a company's tables.
#include "vatregister/data/tests/VatTestCompany.h"

#include "vatregister/data/SummaryTable.h"
#include "vatregister/printouts/RegisterPrintout.h"
#include "vatregister/printouts/SummaryPrintout.h"

#include <QFile>
#include <gtest/gtest.h>

namespace qx {
namespace {

using Line = RegisterPrintout::SalesLine;
using test::zl;

QString pdfText(const QString &file) { return test::pdfText(file, test::PdfText::Layout); }

// An entry of the register: texts and amounts (in złoty) by field.
QVariantHash entry(int lp, const QList<QPair<QString, double>> &amounts, const QList<QPair<QString, QString>> &texts = {})
{
    // The defaults describe one complete Polish business partner, so a test names only the fields
    // it is about. Amounts have no defaults: a column that is not passed is absent from the entry,
    // not zero.
    QVariantHash e;
    e.insert(fld::LP, lp);
    e.insert(fld::NUMER, QStringLiteral("FV/%1/2026").arg(lp));
    // The remainder keeps the day between 1 and 28, so any positive number gives a valid March
    // date: 1 becomes "2026.03.02", 27 becomes "2026.03.28" and 28 wraps to "2026.03.01".
    e.insert(fld::DATA, QStringLiteral("2026.03.%1").arg(lp % 28 + 1, 2, 10, QLatin1Char('0')));
    e.insert(fld::DATAW, QStringLiteral("2026.03.01"));
    e.insert(fld::NIP, QStringLiteral("526-025-02-74"));
    e.insert(fld::NAZ1, QStringLiteral("Hurtownia Łódź"));
    e.insert(fld::NAZ2, QStringLiteral("sp. z o.o."));
    e.insert(fld::KOD, QStringLiteral("90-001"));
    e.insert(fld::MIEJSC, QStringLiteral("Łódź"));
    e.insert(fld::UL, QStringLiteral("Piotrkowska 1"));
    // Inserting into a hash replaces an existing key, so these texts override the defaults above.
    // That is why they come after them.
    for (const auto &t : texts)
        e.insert(t.first, t.second);
    // Stored as integer units, the form the printout expects from a table: 230 zł goes in as
    // 2300000 ten-thousandths.
    for (const auto &a : amounts)
        e.insert(a.first, zl(a.second).units());
    return e;
}

// A monthly settlement with the design font, since neither the flag nor the font is set here.
// Tests change the returned structure when they need something else.
RegisterPrintoutInput input(RegisterLayout layout, QList<QVariantHash> entries)
{
    RegisterPrintoutInput in;
    in.layout = layout;
    in.company = QStringLiteral("PRZYKŁAD");
    in.application = QStringLiteral("VAT testowy");
    in.registerName = QStringLiteral("Sprzedaż krajowa");
    in.month = QStringLiteral("03");
    in.year = QStringLiteral("2026");
    in.printedOn = QDate(2026, 4, 2);
    // Zero settings are readable numbers, so the margins become 0 + 5 = 5 and not the layout's
    // own.
    in.leftSetting = in.topSetting = QStringLiteral("0");
    in.entries = std::move(entries);
    return in;
}

TEST(RegisterPrintoutRules, TheRegisterClassAndItsIntraCommunityFlagChooseTheLayout)
{
    // The flag matters for some classes only: "IFV" gives the sales layout with and without it,
    // while "NWN" has a layout only when it is set. An unknown or empty code gives None, and "afv"
    // shows that the case of the letters does not count.
    const struct {
        const char *code;
        bool intra;
        RegisterLayout layout;
    } cases[] = {
        {"AFV", false, RegisterLayout::Sales},          {"JSP", false, RegisterLayout::Sales},
        {"AWD", true, RegisterLayout::IntraSupply},     {"BKO", false, RegisterLayout::SalesCorrection},
        {"KKO", true, RegisterLayout::IntraSupply},     {"IFV", false, RegisterLayout::Sales},
        {"IFV", true, RegisterLayout::Sales},           {"CFZ", false, RegisterLayout::Purchase},
        {"LKAS", true, RegisterLayout::Purchase},       {"DKZ", false, RegisterLayout::PurchaseCorrection},
        {"MKZ", true, RegisterLayout::PurchaseCorrection}, {"NWN", true, RegisterLayout::IntraAcquisition},
        {"OWN", true, RegisterLayout::IntraAcquisition}, {"NWN", false, RegisterLayout::None},
        {"WXX", false, RegisterLayout::None},           {"", false, RegisterLayout::None},
        {"afv", false, RegisterLayout::Sales},
    };
    for (const auto &k : cases)
        EXPECT_EQ(RegisterPrintout::layoutOf(QLatin1String(k.code), k.intra), k.layout) << k.code << ' ' << k.intra;
}

TEST(RegisterPrintoutRules, ThePeriodLineAndTheTotalsLabelFollowTheSettlement)
{
    // By quarters the month is turned into its quarter, so 05 gives 02 and 12 gives 04. Month 13
    // stands for the whole year and has no quarter, so that line shrinks to the bare word, without
    // number or year. The two spaces after "Kwartał:" are part of the expected text.
    const struct {
        const char *month;
        bool quarterly;
        const char *line;
    } cases[] = {
        {"05", false, "Miesiąc: 05 2019"}, {"05", true, "Kwartał:  02 2019"}, {"01", true, "Kwartał:  01 2019"},
        {"12", true, "Kwartał:  04 2019"}, {"13", false, "Miesiąc: 13 2019"}, {"13", true, "Miesiąc"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(RegisterPrintout::periodLine(QLatin1String(k.month), QStringLiteral("2019"), k.quarterly),
                  QString::fromUtf8(k.line));
    EXPECT_EQ(RegisterPrintout::totalsLabel(true), QStringLiteral("Razem kwartał:"));
    EXPECT_EQ(RegisterPrintout::totalsLabel(false), QStringLiteral("Razem miesiąc:"));
}

TEST(RegisterPrintoutRules, MarginsAreTheSettingsPlusFiveAndAnUnreadableOneKeepsTheLayouts)
{
    // A setting may use a comma or a point and is rounded before the 5 is added: "2,5" becomes 3
    // and gives 8, "1.4" becomes 1 and gives 6. The two sides are not symmetrical: an unreadable
    // left setting also discards a good top one, so "" with "3" gives a top of 5 and not 8. A left
    // of -20 would give -15 and is held at 0.
    const struct {
        RegisterLayout layout;
        const char *left, *top;
        double wantLeft, wantTop;
    } cases[] = {
        {RegisterLayout::Sales, "0", "0", 5, 5},
        {RegisterLayout::Sales, "10", "3", 15, 8},
        {RegisterLayout::Sales, "2,5", "1.4", 8, 6},   // whole millimetres
        {RegisterLayout::Sales, "", "3", 5, 5},        // left unreadable: both the layout's
        {RegisterLayout::Sales, "abc", "3", 5, 5},
        {RegisterLayout::Sales, "4", "x", 9, 5},       // only the top unreadable
        {RegisterLayout::IntraSupply, "x", "x", 10, 10}, // a portrait layout's own
        {RegisterLayout::IntraSupply, "0", "0", 5, 5},
        {RegisterLayout::Purchase, "-20", "0", 0, 5},  // never off the sheet
    };
    for (const auto &k : cases) {
        // Both values go into the failure message because the expected top margin depends on the
        // left setting as well.
        const QMarginsF m = RegisterPrintout::margins(k.layout, QLatin1String(k.left), QLatin1String(k.top));
        EXPECT_DOUBLE_EQ(m.left(), k.wantLeft) << k.left << ' ' << k.top;
        EXPECT_DOUBLE_EQ(m.top(), k.wantTop) << k.left << ' ' << k.top;
    }
}

TEST(RegisterPrintoutRules, ASalesEntryDescribesEveryColumnItHasAnAmountIn)
{
    // The wording is part of the rule under test, since a line is recognised on paper by its text
    // alone.
    const QString d23 = QStringLiteral("Dostawa krajowa opodatkowana 23%");
    const QString d8 = QStringLiteral("Dostawa krajowa opodatkowana 8%");
    // Each expected list is in printing order, which is not the order the amounts were passed in:
    // the 8 % line comes before the 23 % line although 23 % is given first. A column without tax
    // expects an empty optional, which is not equal to a tax of zero.
    const struct {
        const char *name;
        QVariantHash entry;
        QList<Line> lines;
    } cases[] = {
        {"23 % only", entry(1, {{fld::NETTO22, 1000}, {fld::VAT22, 230}}), {{d23, zl(1000), zl(230)}}},
        {"8 % and 23 %: 8 % first", entry(1, {{fld::NETTO22, 100}, {fld::VAT22, 23}, {fld::NETTO7, 50}, {fld::VAT7, 4}}),
         {{d8, zl(50), zl(4)}, {d23, zl(100), zl(23)}}},
        {"an untaxed column has no tax", entry(1, {{fld::NETTOZW, 10}}),
         {{QStringLiteral("Dostawa krajowa zwolniona z podatku"), zl(10), std::nullopt}}},
        {"a correction's negative amount is described", entry(1, {{fld::NETTO22, -100}, {fld::VAT22, -23}}),
         {{d23, zl(-100), zl(-23)}}},
        {"three columns besides the pair are all shown",
         entry(1, {{fld::NETTOEX, 5}, {fld::NETTOWDT, 6}, {fld::NETTO28, 7}, {fld::VAT28, 1.61}}),
         {{QStringLiteral("Wewnątrzwpólnotowa Dostawa Towarów"), zl(6), std::nullopt},
          {QStringLiteral("Eksport towarów"), zl(5), std::nullopt},
          {QStringLiteral("Import usług art.28b"), zl(7), zl(1.61)}}},
        {"nothing", entry(1, {}), {}},
    };
    // Compares whole lists through the line's defaulted equality, so text, net, tax, count and
    // order must all agree.
    for (const auto &k : cases)
        EXPECT_EQ(RegisterPrintout::salesLines(k.entry), k.lines) << k.name;
}

TEST(RegisterPrintoutRules, SalesTotalsListEveryColumnAndTakeNegativeAmounts)
{
    // Eight different net columns carry amounts here. The 8 % one adds up to 10 - 10 = 0 in net
    // and 0.8 - 0.8 = 0 in tax, and a column without a total gets no line, which leaves seven.
    QList<QVariantHash> entries{
        entry(1, {{fld::NETTOZW, 1}, {fld::NETTOP, 2}, {fld::NETTO100, 3}, {fld::NETTO0, 4}}),
        entry(2, {{fld::NETTO129, 5}, {fld::NETTO3, 6}, {fld::VAT3, 0.3}, {fld::NETTO22, 100}, {fld::VAT22, 23}}),
        entry(3, {{fld::NETTO22, -40}, {fld::VAT22, -9.2}}),
        entry(4, {{fld::NETTO7, 10}, {fld::VAT7, 0.8}}),
        entry(5, {{fld::NETTO7, -10}, {fld::VAT7, -0.8}}), // the 8 % column cancels to nothing
    };
    const QList<Line> totals = RegisterPrintout::salesTotals(entries);
    // Has to stop the test on failure, because the checks below index up to the seventh line.
    ASSERT_EQ(totals.size(), 7); // more than five kinds: all of them, so they add up to the register
    EXPECT_EQ(totals[0].net, zl(1));
    EXPECT_EQ(totals[5].text, QStringLiteral("Dostawa krajowa opodatkowana 5%"));
    EXPECT_EQ(totals[5].tax, zl(0.3));
    EXPECT_EQ(totals[6].text, QStringLiteral("Dostawa krajowa opodatkowana 23%"));
    // 100 - 40 = 60 net, and 23 - 9.2 = 13.8 tax: the correction lowers the total and gets no line
    // of its own.
    EXPECT_EQ(totals[6].net, zl(60));
    EXPECT_EQ(totals[6].tax, zl(13.8));
}

TEST(RegisterPrintoutPdf, TheSalesLayoutPrintsTheHeaderTheEntriesAndTheTotals)
{
    // An invoice and a correction together, so the totals differ from both entries: gross 1230 -
    // 123 = 1107, net 1000 - 100 = 900 and tax 230 - 23 = 207.
    RegisterPrintoutInput in = input(RegisterLayout::Sales,
                                     {entry(1, {{fld::NETTO22, 1000}, {fld::VAT22, 230}, {fld::BRUTTO, 1230}}),
                                      entry(2, {{fld::NETTO22, -100}, {fld::VAT22, -23}, {fld::BRUTTO, -123},
                                                {fld::BRUTTOBEZ, 5}}, {{fld::DATAZ, QStringLiteral("2026.03.20")}})});
    test::TempDir dir;
    // When the variable is set, the PDF goes to that folder under a fixed name and outlives the
    // test; otherwise it goes to the temporary folder.
    const QString target = qEnvironmentVariable("QX_SCREENSHOT_DIR");
    const QString file = target.isEmpty() ? dir.file(QStringLiteral("r.pdf")) : target + QStringLiteral("/vat-register-sales.pdf");
    const report::Report r = RegisterPrintout::build(in);
    EXPECT_EQ(r.orientation, QPageLayout::Landscape);
    QString why;
    ASSERT_TRUE(r.writePdf(file, &why)) << why.toStdString();
    // The checks read the text back out of the written file, so they cover the drawing as well as
    // the building of the report. They also show that the two name fields are joined by a space
    // and that the address is put together from postcode, town and street.
    const QString text = pdfText(file);
    for (const char *shown : {"PRZYKŁAD", "Program VAT testowy", "Strona: 1", "Miesiąc: 03 2026", "Sprzedaż krajowa",
                              "Data wydruku: 2026.04.02", "SPRZEDAŻ UDOKUMENTOWANA", "FV/1/2026", "526-025-02-74",
                              "Hurtownia Łódź sp. z o.o.", "90-001 Łódź,Piotrkowska 1", "2026.03.20",
                              "Dostawa krajowa opodatkowana 23%:", "1000,00", "-100,00", "Razem miesiąc:", "1107,00",
                              "900,00", "207,00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << '\n' << text.toStdString();
}

// Fifty purchase entries: several pages; each page's sums are the entries printed on it and
// the pages' sums add up to the report's.
TEST(RegisterPrintoutPdf, PageSumsCoverTheirPageAndAddUpToTheReportSums)
{
    // The net amounts are 10, 20 and so on up to 500, together 12750. As they all differ, an entry
    // moved to another page changes the sums of both pages.
    QList<QVariantHash> entries;
    Money total;
    for (int n = 1; n <= 50; ++n) {
        entries.append(entry(n, {{fld::NETTOZ, 10.0 * n}, {fld::VATZ, 2.3 * n}, {fld::BRUTTO, 12.3 * n}}));
        total += zl(10.0 * n);
    }
    const report::Report r = RegisterPrintout::build(input(RegisterLayout::Purchase, entries));
    // Laying out gives the placed bands directly, so each page can be examined without writing a
    // PDF.
    const QList<report::Page> pages = r.layout();
    // With a single page the page sum would equal the report sum and the test would show nothing
    // about splitting.
    ASSERT_GT(pages.size(), 1);
    Money pagesTotal;
    QString lastSummary;
    for (const report::Page &page : pages) {
        Money printed;
        QStringList footer;
        // The expected page sum comes from the amounts attached to the detail bands placed on this
        // page, and the printed one from the texts of its footer, so the two are found
        // independently.
        for (const report::PlacedBand &b : page.bands) {
            if (b.band.kind() == report::Band::Detail)
                printed += b.band.amounts().value(fld::NETTOZ);
            for (const report::Item &i : b.band.items()) {
                if (b.band.kind() == report::Band::PageFooter)
                    footer << i.text;
                // Each text is closed with a bar, so the later search for "Razem miesiąc:|"
                // matches only a text that ends with that label.
                if (b.band.kind() == report::Band::Summary)
                    lastSummary += i.text + QLatin1Char('|');
            }
        }
        ASSERT_TRUE(footer.contains(QStringLiteral("Razem strona:"))) << footer.join(u'|').toStdString();
        EXPECT_TRUE(footer.contains(RegisterPrintout::amountText(printed))) << footer.join(u'|').toStdString();
        pagesTotal += printed;
    }
    // An entry dropped between two pages, or counted on both, would make this differ from the sum
    // taken while the entries were made.
    EXPECT_EQ(pagesTotal, total);
    EXPECT_TRUE(lastSummary.contains(QStringLiteral("Razem miesiąc:|")));
    EXPECT_TRUE(lastSummary.contains(RegisterPrintout::amountText(total))) << lastSummary.toStdString();
}

TEST(RegisterPrintoutPdf, EveryLayoutPrintsItsCaptionsAndAnEmptyPeriodPrintsZeroSums)
{
    // The sales layout is missing from this table because it has a test of its own above. The
    // texts are captions, which must appear even though no entries are passed.
    const struct {
        RegisterLayout layout;
        QStringList shown;
    } cases[] = {
        {RegisterLayout::SalesCorrection, {QStringLiteral("Korekty"), QStringLiteral("Do faktury"), QStringLiteral("22/23"),
                                           QStringLiteral("eksport"), QStringLiteral("Razem strona:")}},
        {RegisterLayout::Purchase, {QStringLiteral("SPRZEDAWCA"), QStringLiteral("do środków trwałych"),
                                    QStringLiteral("VAT zaliczony"), QStringLiteral("niepodlegające")}},
        {RegisterLayout::PurchaseCorrection, {QStringLiteral("Korekty"), QStringLiteral("Z dnia")}},
        {RegisterLayout::IntraSupply, {QStringLiteral("DANE KONTRAHENTA"), QStringLiteral("Wartość WDT")}},
        {RegisterLayout::IntraAcquisition, {QStringLiteral("wewnętrznej"), QStringLiteral("WNT")}},
    };
    test::TempDir dir;
    for (const auto &k : cases) {
        // Adds the layout's number to every failure inside the loop; the checks themselves do not
        // say which case they belong to.
        SCOPED_TRACE(int(k.layout));
        // An empty list of entries must still give a report with its captions and its totals line.
        const report::Report r = RegisterPrintout::build(input(k.layout, {}));
        EXPECT_EQ(r.orientation, RegisterPrintout::isLandscape(k.layout) ? QPageLayout::Landscape : QPageLayout::Portrait);
        const QString file = dir.file(QStringLiteral("l%1.pdf").arg(int(k.layout)));
        ASSERT_TRUE(r.writePdf(file));
        const QString text = pdfText(file);
        for (const QString &s : k.shown)
            EXPECT_TRUE(text.contains(s)) << s.toStdString() << '\n' << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Razem miesiąc:")));
        // Sums over no entries are printed as zeros and not left blank.
        EXPECT_TRUE(text.contains(QStringLiteral("0,00")));
    }
}

TEST(PrintoutFontFile, TheRecordKeepsNameSizeColourAndStyleAtTheirPlaces)
{
    // Italic stays off while bold and underline are on, so the style byte can show that the flags
    // are kept apart.
    PrintoutFont f;
    f.family = QStringLiteral("Czcionka Żółta");
    f.points = 11;
    f.colour = QColor(0x12, 0x34, 0x56);
    f.bold = true;
    f.underline = true;
    const QByteArray r = PrintoutFontFile::encode(f);
    ASSERT_EQ(r.size(), 268);
    // The name is stored as a length byte followed by one byte for each letter: "Czcionka " has 9
    // and "Żółta" 5, together 14. In UTF-8 the three Polish letters would take two bytes each and
    // the length would be 17.
    EXPECT_EQ(quint8(r[0]), 14);
    EXPECT_EQ(r.mid(1, 14), QByteArray("Czcionka \xAF\xF3\xB3ta"));
    // The explicit length is needed: built from the bare literal, the array would end at the first
    // zero byte. The size is a four-byte number with its lowest byte first, here 11.
    EXPECT_EQ(r.mid(256, 4), QByteArray("\x0B\x00\x00\x00", 4));
    EXPECT_EQ(r.mid(260, 4), QByteArray("\x12\x34\x56\x00", 4)); // red in the lowest byte
    EXPECT_EQ(quint8(r[264]), 1 | 4);
    EXPECT_EQ(PrintoutFontFile::decode(r), f);
    // One byte short of a record is rejected outright; nothing is read from a partial one.
    EXPECT_EQ(PrintoutFontFile::decode(r.left(267)), std::nullopt);
    EXPECT_EQ(PrintoutFontFile::decode(QByteArray(268, '\0')), std::nullopt); // no name: not a font

    PrintoutFont longName = f;
    longName.family = QString(300, QLatin1Char('x'));
    // A single length byte can count to 255 at most, so a name of 300 letters is cut to that and
    // the record keeps its size.
    EXPECT_EQ(PrintoutFontFile::decode(PrintoutFontFile::encode(longName))->family.size(), 255);
}

TEST(PrintoutFontFile, WritingKeepsTheOtherRecordsAndAMissingFileGivesTheDesignFont)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("conf/VAT.ft"));
    // A missing file is reported as no value; choosing the design font instead is left to the
    // caller.
    EXPECT_EQ(PrintoutFontFile::read(path), std::nullopt);
    PrintoutFont f = PrintoutFont::design();
    f.points = 9;
    f.italic = true;
    ASSERT_TRUE(PrintoutFontFile::write(path, f));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The font is record 1, the second one. Writing it to a new file therefore has to put a record
    // 0 in front, filled with zeros, which makes 2 * 268 = 536 bytes.
    EXPECT_EQ(file.size(), 2 * 268);
    EXPECT_EQ(file.read(268), QByteArray(268, '\0'));
    file.close();
    EXPECT_EQ(PrintoutFontFile::read(path), f);

    // A file with a record 0 of its own and a record 2 after the font: both stay.
    QByteArray three = QByteArray(268, 'a') + PrintoutFontFile::encode(f) + QByteArray(268, 'c');
    // Opening for writing alone empties the file first, so nothing remains of the two records
    // written above.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(three);
    file.close();
    f.points = 14;
    ASSERT_TRUE(PrintoutFontFile::write(path, f));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    file.close();
    // The font takes bytes 268 to 535. The 268 bytes before it and everything from 536 on must
    // come back unchanged, so the writer may replace only the middle.
    EXPECT_EQ(after.left(268), three.left(268));
    EXPECT_EQ(after.mid(536), three.mid(536));
    EXPECT_EQ(PrintoutFontFile::read(path)->points, 14);

    // Only record 0: no font. A folder in the file's place cannot be written.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(268, 'a'));
    file.close();
    // The file exists and holds a whole record, but it ends where the font would begin, so reading
    // gives no value, just as for a missing file.
    EXPECT_EQ(PrintoutFontFile::read(path), std::nullopt);
    QString why;
    // The path names the temporary folder itself, which cannot be opened as a file, so the failure
    // does not depend on access rights.
    EXPECT_FALSE(PrintoutFontFile::write(dir.path(), f, &why));
    EXPECT_TRUE(why.startsWith(QStringLiteral("Nie można zapisać czcionki wydruku"))) << why.toStdString();
}

TEST(RegisterPrintoutPdf, DataFieldsTakeThePrintoutFontAndTheNipItTwoPointsLargerAndBold)
{
    RegisterPrintoutInput in = input(RegisterLayout::IntraSupply, {entry(1, {{fld::NETTOWDT, 10}})});
    in.font.family = QStringLiteral("Liberation Serif");
    in.font.points = 10;
    in.font.colour = QColor(0, 0, 200);
    const report::Report r = RegisterPrintout::build(in);
    // One entry gives two bands in the body, and the entry's own is the first. The check must stop
    // the test, since the loop below takes that first band.
    ASSERT_EQ(r.body().size(), 2);
    // The checks in the loop run only for items whose text matches. Without these flags the test
    // would also pass if neither text were printed.
    bool sawNip = false, sawNumber = false;
    for (const report::Item &i : r.body().first().items()) {
        if (i.text == QStringLiteral("526-025-02-74")) {
            sawNip = true;
            // The configured 10 points plus 2. The size follows the chosen font and is not a fixed
            // 12.
            EXPECT_EQ(i.font.points, 12);
            EXPECT_TRUE(i.font.bold);
        }
        if (i.text == QStringLiteral("FV/1/2026")) {
            sawNumber = true;
            EXPECT_EQ(i.font.family, QStringLiteral("Liberation Serif"));
            EXPECT_EQ(i.font.points, 10);
            EXPECT_EQ(i.colour, QColor(0, 0, 200));
        }
    }
    EXPECT_TRUE(sawNip && sawNumber);
}

TEST(SummaryPrintout, MonthsOrQuartersWithTheStoredSumsAndTheTotalsShaded)
{
    SummaryPrintoutInput in;
    in.company = QStringLiteral("PRZYKŁAD");
    in.application = QStringLiteral("VAT testowy");
    in.year = QStringLiteral("2026");
    in.printedOn = QDate(2026, 4, 2);
    // One ordinary row and two totals with different colours. The amounts encode row and month,
    // net as 1000 * code + month and tax as 100 * code + month - 0.5, so a number found in the
    // text points to exactly one cell.
    for (int code : {1, 18, 22}) {
        SummaryPrintoutInput::Row row;
        row.code = code;
        row.name = code == 18 ? QStringLiteral("RAZEM SPRZEDAŻ") : QStringLiteral("Wiersz %1").arg(code);
        for (int m = 0; m < 12; ++m) {
            row.net[m] = zl(1000 * code + m + 1);
            row.tax[m] = zl(100 * code + m + 0.5);
        }
        in.rows.append(row);
    }
    test::TempDir dir;
    // For row 18 December gives 18012,00 and 1811,50. By quarters April gives 18004,00 and October
    // 18010,00 with 1809,50, while February's 18002,00 must not appear because it is not the first
    // month of a quarter.
    const struct {
        bool quarterly;
        QStringList shown, absent;
    } cases[] = {
        {false, {QStringLiteral("Styczeń"), QStringLiteral("Grudzień"), QStringLiteral("18012,00"), QStringLiteral("1811,50")}, {}},
        // quarters are kept in their first months: January, April, July, October
        {true, {QStringLiteral("KWARTAŁY"), QStringLiteral("18004,00"), QStringLiteral("1809,50"), QStringLiteral("18010,00")},
         {QStringLiteral("18002,00"), QStringLiteral("Luty")}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.quarterly);
        // The same rows serve both cases and only the flag changes, so any difference between the
        // two printouts comes from the settlement.
        in.quarterly = k.quarterly;
        const report::Report r = SummaryPrintout::build(in);
        EXPECT_EQ(r.orientation, k.quarterly ? QPageLayout::Portrait : QPageLayout::Landscape);
        const QString file = dir.file(QStringLiteral("s%1.pdf").arg(k.quarterly));
        ASSERT_TRUE(r.writePdf(file));
        const QString text = pdfText(file);
        EXPECT_TRUE(text.contains(QStringLiteral("ZESTAWIENIE ZBIORCZE ZA ROK 2026"))) << text.toStdString();
        for (const QString &s : k.shown)
            EXPECT_TRUE(text.contains(s)) << s.toStdString() << '\n' << text.toStdString();
        for (const QString &s : k.absent)
            EXPECT_FALSE(text.contains(s)) << s.toStdString();
        ASSERT_EQ(r.body().size(), 3);
        // A default colour means that no shading was set: the ordinary row's white is never
        // applied to its band.
        EXPECT_EQ(r.body()[0].background(), QColor());
        EXPECT_EQ(r.body()[1].background(), SummaryPrintout::rowColour(18));
        EXPECT_EQ(r.body()[2].background(), SummaryPrintout::rowColour(22));
        EXPECT_NE(SummaryPrintout::rowColour(18), SummaryPrintout::rowColour(22));
    }
}

// The printout takes the register view as it stands: the register's entries of the month in
// the view's order, the register's name, the settings' margins and the summary without row 0.
class RegisterPrintoutRead : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so the tests may rely on the
    // company, the entries and the settings being in place.
    void SetUp() override
    {
        ASSERT_TRUE(c.start()) << qPrintable(c.error());
        ASSERT_TRUE(c.setCompany({{fld::SKROT, QStringLiteral("FIRMA TEST")}}));
        // Number 2 is posted before number 1, so the order of posting differs from the order of
        // the numbers. The April entry and the purchase entry are there to be filtered out by the
        // month and by the register.
        for (const auto &[rd, month, lp] : {std::tuple{"AFV", "03", 2}, {"AFV", "03", 1}, {"AFV", "04", 3}, {"CFZ", "03", 1}}) {
            Table &w = c.dm->workingEntries;
            w.insert();
            w.setValue(fld::RD, QLatin1String(rd));
            w.setValue(fld::MC, QLatin1String(month));
            w.setValue(fld::LP, lp);
            w.setValue(fld::NUMER, QStringLiteral("%1/%2/%3").arg(QLatin1String(rd), QLatin1String(month)).arg(lp));
            // A purchase entry carries its net amount in a different column from a sales one. The
            // amount is 100 times the number, so it also identifies the entry.
            w.setMoney(rd[0] == 'C' ? fld::NETTOZ : fld::NETTO22, zl(100 * lp));
            ASSERT_TRUE(w.post()) << qPrintable(w.lastError());
        }
        Table &s = c.dm->settings;
        s.first();
        // Values can be set only between edit and post. The two settings differ, so left and top
        // cannot be swapped unnoticed.
        ASSERT_TRUE(s.edit());
        s.setValue(fld::P3, QStringLiteral("7"));
        s.setValue(fld::P2, QStringLiteral("2"));
        ASSERT_TRUE(s.post());
    }
    test::VatTestCompany c;
};

TEST_F(RegisterPrintoutRead, TheViewsEntriesInTheirOrderWithTheHeaderAndTheSettings)
{
    // The reading takes no register or month of its own; it prints whatever is selected in the
    // data module, so both have to be chosen first.
    c.dm->selectRegister(QStringLiteral("AFV"));
    c.dm->selectMonth(QStringLiteral("03"));
    QString why;
    // The font file does not exist on purpose: reading must still succeed and fall back to the
    // design font.
    const auto in = RegisterPrintout::read(*c.dm, QStringLiteral("VAT"), QDate(2026, 4, 1), QStringLiteral("/nonexistent/VAT.ft"), &why);
    ASSERT_TRUE(in) << why.toStdString();
    EXPECT_EQ(in->layout, RegisterLayout::Sales);
    EXPECT_EQ(in->company, QStringLiteral("FIRMA TEST"));
    EXPECT_FALSE(in->registerName.isEmpty());
    EXPECT_EQ(in->month, QStringLiteral("03"));
    EXPECT_EQ(in->year, QStringLiteral("2026"));
    EXPECT_EQ(in->leftSetting, QStringLiteral("7"));
    EXPECT_EQ(in->font, PrintoutFont::design());
    QStringList numbers;
    for (const QVariantHash &e : in->entries)
        numbers << e.value(fld::NUMER).toString().trimmed();
    // Sorted by number although 2 was posted first, and without the April and the purchase
    // entries.
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("AFV/03/1"), QStringLiteral("AFV/03/2")}));
    EXPECT_EQ(Money::fromUnits(in->entries[1].value(fld::NETTO22).toLongLong()), zl(200));
    // The stored 7 and 2 come out as 7 + 5 = 12 and 2 + 5 = 7, which follows the settings from the
    // table through to the finished report.
    const QMarginsF m = RegisterPrintout::build(*in).margins;
    EXPECT_DOUBLE_EQ(m.left(), 12);
    EXPECT_DOUBLE_EQ(m.top(), 7);

    // Month 13 selects the whole year but the register stays chosen: the two entries of March and
    // the one of April make 3, and the purchase entry is still left out.
    c.dm->selectMonth(QStringLiteral("13"));
    EXPECT_EQ(RegisterPrintout::read(*c.dm, QStringLiteral("VAT"), QDate(2026, 4, 1), {}, &why)->entries.size(), 3);
}

TEST_F(RegisterPrintoutRead, TheSummaryAsStoredWithoutThePostedMarks)
{
    QString why;
    // The summary must be computed and stored first, because the printout only reads the table and
    // would not notice entries posted since.
    ASSERT_TRUE(SummaryTable::recompute(c.dm->workingEntries, c.dm->summary, false, &why)) << why.toStdString();
    const auto in = SummaryPrintout::read(*c.dm, QStringLiteral("VAT"), QDate(2026, 4, 1), &why);
    ASSERT_TRUE(in) << why.toStdString();
    ASSERT_FALSE(in->rows.isEmpty());
    EXPECT_NE(in->rows.first().code, 0);
    // Starts at zero, so the test fails if the sales total row is missing altogether. March is
    // index 2, and the purchase entry of the same month does not count towards this row.
    Money march;
    for (const auto &row : in->rows)
        if (row.code == 18)
            march = row.net[2];
    EXPECT_EQ(march, zl(300)); // AFV 100 + 200 of March
}

} // namespace
} // namespace qx
