/*
 * Checks the printed VAT-UE declaration, its VAT-UEK correction and the annex sheets at two
 * levels: the values and item lists EuVatPrintout hands out, and the text read back from PDFs of
 * its reports. line() and supplies() make numbered input rows, textOf() turns a report into
 * searchable text, and fieldsOf() reduces a page's items to field names. The annex, name and date
 * tests stand alone; the others start from the declaration that EuVatFormTest::SetUp fills in and
 * may change it freely, as GoogleTest builds a new fixture for each test.
 */
#include "vatregister/euvat/EuVatPrintout.h"

#include "tests/support/TestSupport.h"

#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

namespace qx {
namespace {

// Fixes the extraction mode, so the multi-word strings searched for below are matched against text
// taken out the same way.
QString pdfText(const QString &file) { return test::pdfText(file, test::PdfText::Layout); }

// The text of a report as its PDF shows it; QX_SCREENSHOT_DIR=dir keeps the PDF under `name`.
QString textOf(const report::Report &r, const QString &name)
{
    // Static, so one temporary directory serves every call in the run. A repeated name means the
    // same path again, as with vat-uek-2.pdf, so the text must be read before the next report is
    // written.
    static test::TempDir dir;
    // An unset variable and an empty one both read as an empty string and fall back to the
    // temporary directory. A directory named here must already exist, since nothing creates it.
    const QString target = qEnvironmentVariable("QX_SCREENSHOT_DIR");
    const QString file = target.isEmpty() ? dir.file(name) : QString(target + QLatin1Char('/') + name);
    QString why;
    // A failed write comes back as text, so a presence check that prints the text also shows the
    // reason.
    if (!r.writePdf(file, &why))
        return QStringLiteral("<no PDF: %1>").arg(why);
    return pdfText(file);
}

// Builds one declared row and leaves the values from before a correction at their defaults, so the
// row counts as uncorrected. The amount is given in whole zloty and widened to qint64 before the
// multiplication, so the product is computed in 64 bits.
EuVatLine line(EuVatPart part, int number, const QString &country, const QString &vatNumber, int zloty, bool triangular = false)
{
    EuVatLine l;
    l.part = part;
    l.number = number;
    l.country = country;
    l.vatNumber = vatNumber;
    l.amount = Money::fromUnits(qint64(zloty) * Money::UnitsPerZloty);
    l.triangular = triangular;
    return l;
}

// Sixty numbered supplies: the form holds 1..6, annex sheet 1 lines 7..59 (7..30 on its odd
// side, 31..59 on the even one), sheet 2 line 60.
QList<EuVatLine> supplies(int count = 60)
{
    QList<EuVatLine> lines;
    // The line number can be read from each value: n = 7 gives VAT number 100000007 and 1007
    // zloty, n = 60 gives 100000060 and 1060. Padding to two digits keeps the numbers equally long
    // up to 99, so one is never found inside another. Every tenth supply is triangular.
    for (int n = 1; n <= count; ++n)
        lines.append(line(EuVatPart::A, n, QStringLiteral("DE"), QStringLiteral("1000000%1").arg(n, 2, 10, QLatin1Char('0')),
                          1000 + n, n % 10 == 0));
    return lines;
}

// The fields of a list of form items.
QSet<QString> fieldsOf(const QList<Vat7FormItem> &items)
{
    QSet<QString> out;
    // Items without a field are left out and a field used twice counts once, so the set only tells
    // whether a box exists.
    for (const Vat7FormItem &item : items)
        if (!item.field.isEmpty())
            out.insert(item.field);
    return out;
}

// Prints both sides of two annex sheets from the same sixty supplies. With six rows on the form,
// sheet 1 takes 24 lines on its odd side and 29 on its even side, 53 together, which leaves one
// line for sheet 2.
TEST(EuVatPrintoutTest, EachSideOfAnAnnexSheetCarriesItsOwnRows)
{
    const EuVatPrintout::Taxpayer taxpayer{QStringLiteral("1234563218"), QStringLiteral("Przykładowa Firma")};
    using Side = EuVatPrintout::Side;
    const struct {
        int page;
        Side side;
        QStringList shown, absent;
    } cases[] = {
        {1, Side::Odd,
         {"VAT-UE/A", "1234563218", "Przykładowa Firma", "100000007", "1007", "100000030", "1030", "strona 1/2"},
         {"100000006", "100000031"}},
        {1, Side::Even, {"1234563218", "100000031", "1031", "100000059", "1059", "strona 2/2"}, {"100000030", "100000060", "Przykładowa"}},
        {2, Side::Odd, {"100000060", "1060", "załącznik nr 2"}, {"100000059"}},
        {2, Side::Even, {"załącznik nr 2, strona 2/2"}, {"100000060"}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(k.page).arg(int(k.side)).toStdString());
        // The whole list goes in each time; annexPage picks the rows for the sheet and side
        // itself.
        const QString text = textOf(EuVatPrintout::annexPage(EuVatPart::A, k.page, k.side, supplies(), taxpayer, {}),
                                    QStringLiteral("vat-ue-a-%1-%2.pdf").arg(k.page).arg(int(k.side)));
        for (const QString &s : k.shown)
            EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
        for (const QString &s : k.absent)
            EXPECT_FALSE(text.contains(s)) << s.toStdString();
    }
    // The two sides together hold the sheet's 53 rows once each; part C has no triangular column.
    QSet<QString> both = fieldsOf(EuVatPrintout::annexItems(EuVatPart::A, 1, Side::Odd));
    const QSet<QString> even = fieldsOf(EuVatPrintout::annexItems(EuVatPart::A, 1, Side::Even));
    // NIP without a row number is the taxpayer's own box and is repeated on both sides, so it is
    // taken out before the overlap is tested. The partners' boxes carry a row, as in NIP.1.
    EXPECT_FALSE(both.intersects(even - QSet<QString>{QStringLiteral("NIP")}));
    both.unite(even);
    for (int row = 1; row <= EuVatPages::AnnexRows; ++row)
        for (const char *f : {"POZ", "KRAJ", "NIP", "KWOTA", "TROJ"})
            EXPECT_TRUE(both.contains(QStringLiteral("%1.%2").arg(QLatin1String(f)).arg(row))) << f << row;
    EXPECT_FALSE(both.contains(QStringLiteral("POZ.54")));
    for (Side side : {Side::Odd, Side::Even})
        for (const QString &f : fieldsOf(EuVatPrintout::annexItems(EuVatPart::C, 1, side)))
            EXPECT_FALSE(f.startsWith(QStringLiteral("TROJ"))) << f.toStdString();
}

// All three records carry both company and personal fields, so only the kind can decide which of
// them make up the name.
TEST(EuVatPrintoutTest, TheAnnexNamesACompanyByItsNameAndAPersonBySurnameFirstNameAndBirthDate)
{
    Vat7Taxpayer company;
    company.nip = QStringLiteral("5260250274");
    company.kind = QStringLiteral("P");
    company.name1 = QStringLiteral("Przykładowa Firma");
    company.name2 = QStringLiteral("sp. z o.o.");
    company.surname = QStringLiteral("Nowak"); // not a natural person: not shown
    // The copy keeps name1 and name2 filled, so the person's case also shows that they are ignored
    // for a natural person.
    Vat7Taxpayer person = company;
    // The lower-case letter must count as a natural person, just like the capital F in
    // EuVatFormTest.
    person.kind = QStringLiteral("f");
    person.surname = QStringLiteral("Kowalski");
    person.firstName = QStringLiteral("Jan");
    person.birthDate = QStringLiteral("01-02-1970");
    Vat7Taxpayer undated = person;
    // Without a birth date the comma before it has to go as well.
    undated.birthDate.clear();
    const struct {
        Vat7Taxpayer taxpayer;
        const char *name;
    } cases[] = {
        {company, "Przykładowa Firma sp. z o.o."},
        {person, "Kowalski Jan, 01-02-1970"},
        {undated, "Kowalski Jan"},
    };
    for (const auto &k : cases) {
        const auto t = EuVatPrintout::Taxpayer::of(k.taxpayer);
        EXPECT_EQ(t.nip, QStringLiteral("5260250274"));
        EXPECT_EQ(t.name, QString::fromUtf8(k.name));
    }
}

// parseFilledOn takes two-digit day and month and a four-digit year joined by hyphens, and allows
// blanks around them. Another order or separator, a missing leading zero, trailing text and empty
// input are all refused.
TEST(EuVatPrintoutTest, TheDateOfFillingIsADayWrittenDayMonthYear)
{
    // The day must exist in the calendar: 29 February passes in 2028, a leap year, but not in
    // 2026, and April has no 31st. An empty date marks text that must be refused.
    const struct {
        const char *typed;
        QDate date;
    } cases[] = {
        {"15-06-2026", QDate(2026, 6, 15)}, {" 29-02-2028 ", QDate(2028, 2, 29)}, {"29-02-2026", {}},
        {"31-04-2026", {}},                  {"2026-06-15", {}},                  {"15.06.2026", {}},
        {"1-6-2026", {}},                    {"", {}},                            {"15-06-2026x", {}},
    };
    for (const auto &k : cases) {
        const auto d = EuVatPrintout::parseFilledOn(QLatin1String(k.typed));
        // value_or turns a refusal into the null date used in the table, so one comparison covers
        // both outcomes.
        EXPECT_EQ(d.value_or(QDate()), k.date) << k.typed;
    }
}

// A monthly declaration of May: seven supplies (one triangular, the first corrected), two
// acquisitions, one service; a natural person with an address.
class EuVatFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Vat7Taxpayer &t = form.taxpayer;
        t.nip = QStringLiteral("5260250274");
        t.taxOffice = QStringLiteral("Urząd Skarbowy Warszawa-Mokotów");
        t.kind = QStringLiteral("F");
        t.surname = QStringLiteral("Kowalski");
        t.firstName = QStringLiteral("Jan");
        t.birthDate = QStringLiteral("01-02-1970");
        t.pesel = QStringLiteral("70020112345");
        t.country = QStringLiteral("Polska");
        t.voivodeship = QStringLiteral("mazowieckie");
        t.street = QStringLiteral("Puławska");
        t.house = QStringLiteral("12");
        t.flat = QStringLiteral("3");
        t.town = QStringLiteral("Warszawa");
        t.postCode = QStringLiteral("02-512");
        form.year = QStringLiteral("2026");
        form.period = 5;
        form.monthly = true;
        form.filledOn = QStringLiteral("20-06-2026");
        form.firstName = QStringLiteral("Anna");
        form.surname = QStringLiteral("Nowak");
        form.phone = QStringLiteral("221234567");
        // Supply n has VAT number 90000000n and 100 times n zloty, so supply 6 is 900000006 with
        // 600. The seventh is one more than the form's six rows and has to go to the annex.
        for (int n = 1; n <= 7; ++n)
            form.lines.append(line(EuVatPart::A, n, QStringLiteral("DE"), QStringLiteral("90000000%1").arg(n), 100 * n, n == 2));
        // The k fields hold the state before the correction. Only this line has them, so it is the
        // only one the correction may print. It was triangular then and is not now, so its two
        // triangular boxes must differ.
        form.lines[0].kCountry = QStringLiteral("AT");
        form.lines[0].kVatNumber = QStringLiteral("U11111111");
        form.lines[0].kAmount = Money::fromUnits(55 * Money::UnitsPerZloty);
        form.lines[0].kTriangular = true;
        form.lines.append(line(EuVatPart::B, 1, QStringLiteral("FR"), QStringLiteral("11222333444"), 2500, true));
        form.lines.append(line(EuVatPart::B, 2, QStringLiteral("IT"), QStringLiteral("01234567890"), 750));
        form.lines.append(line(EuVatPart::C, 1, QStringLiteral("CZ"), QStringLiteral("12345678"), 3000));
    }
    // Asks for a box's value without printing a page. The flag matters because the same field can
    // differ between the documents: B.NIP.1 is filled on the declaration and blank on the
    // correction, where no acquisition was changed.
    QString value(const char *field, bool correction = false) const
    {
        return EuVatPrintout::formValue(QLatin1String(field), correction, form);
    }
    bool ticked(const char *field, bool correction = false) const
    {
        return EuVatPrintout::formTicked(QLatin1String(field), correction, form);
    }
    EuVatForm form;
};

// Queries single boxes, so a failure names the box. It starts with a natural person's monthly
// declaration and ends by turning the same form into a company's quarterly one, which takes the
// other branches.
TEST_F(EuVatFormTest, TheFormsBoxesHoldThePeriodTheTaxpayerTheLinesItHoldsAndTheSigning)
{
    // The ZAL boxes count annex sheets: seven supplies leave one over the form's six, so A gives
    // 1, while B and C fit and give 0, written as a digit and not left blank. An empty expected
    // value means a blank box.
    const struct {
        const char *field, *value;
        bool correction;
    } cases[] = {
        {"NIP", "5260250274", false},
        {"MIESIAC", "05", false},
        {"KWARTAL", "", false},
        {"ROK", "2026", false},
        {"URZAD", "Urząd Skarbowy Warszawa-Mokotów", false},
        {"NAZWA", "Kowalski Jan, 01-02-1970, 70020112345", false},
        {"ADR.ULICA", "Puławska", false},
        {"ADR.LOKAL", "3", false},
        {"ADR.KOD", "02-512", false},
        {"ADR.MIEJSCOWOSC", "Warszawa", false},
        // The form holds six supplies; the seventh goes to annex sheet 1.
        {"A.POZ.1", "1", false},
        {"A.NIP.6", "900000006", false},
        {"A.KWOTA.6", "600", false},
        {"A.NIP.7", "", false},
        {"B.KRAJ.2", "IT", false},
        {"B.KWOTA.1", "2500", false},
        {"C.NIP.1", "12345678", false},
        {"C.NIP.2", "", false},
        {"ZAL.A", "1", false},
        {"ZAL.B", "0", false},
        {"ZAL.C", "0", false},
        {"IMIE", "Anna", false},
        {"NAZWISKO", "Nowak", false},
        {"TELEFON", "221234567", false},
        {"DATA", "20-06-2026", false},
        // The correction: the corrected supply only, before beside after.
        {"A.POZ.1", "1", true},
        {"A.KKRAJ.1", "AT", true},
        {"A.KNIP.1", "U11111111", true},
        {"A.KKWOTA.1", "55", true},
        {"A.KRAJ.1", "DE", true},
        {"A.NIP.1", "900000001", true},
        {"A.KWOTA.1", "100", true},
        {"A.NIP.2", "", true},
        {"B.NIP.1", "", true},
    };
    for (const auto &k : cases)
        EXPECT_EQ(value(k.field, k.correction), QString::fromUtf8(k.value)) << k.field << (k.correction ? " (korekta)" : "");
    // Every field given a value has its box on one of the two pages.
    for (bool correction : {false, true}) {
        // The table does not say which page a box is on, so the fields of both pages are joined.
        const QSet<QString> fields =
            fieldsOf(EuVatPrintout::formItems(1, correction)).unite(fieldsOf(EuVatPrintout::formItems(2, correction)));
        for (const auto &k : cases)
            if (k.correction == correction) {
                // Boxes expected to be blank are exempt, because a row past the form's last one,
                // such as A.NIP.7, need not have a box.
                EXPECT_TRUE(fields.contains(QLatin1String(k.field)) || !*k.value) << k.field;
            }
    }

    // CEL follows the correction flag and RODZAJ the taxpayer's kind, with one box of each pair
    // ticked and the other clear. On the correction A.KTROJ.1 is ticked and A.TROJ.1 is not, as
    // the first supply stopped being triangular.
    const struct {
        const char *field;
        bool correction, ticked;
    } checks[] = {
        {"CEL.1", false, true},     {"CEL.2", false, false},    {"CEL.1", true, false},   {"CEL.2", true, true},
        {"RODZAJ.1", false, false}, {"RODZAJ.2", false, true},  {"A.TROJ.2", false, true}, {"A.TROJ.1", false, false},
        {"B.TROJ.1", false, true},  {"A.KTROJ.1", true, true},  {"A.TROJ.1", true, false}, {"A.KTROJ.2", true, false},
    };
    for (const auto &k : checks)
        EXPECT_EQ(ticked(k.field, k.correction), k.ticked) << k.field << (k.correction ? " (korekta)" : "");

    // The period now moves to KWARTAL, without the leading zero a month gets, and MIESIAC must
    // empty.
    form.monthly = false;
    form.period = 2;
    EXPECT_EQ(value("KWARTAL"), QStringLiteral("2"));
    EXPECT_EQ(value("MIESIAC"), QString());
    // Surname, first name, birth date and PESEL are still set, so the expected text also shows
    // that they are dropped for a company.
    form.taxpayer.kind = QStringLiteral("P");
    form.taxpayer.name1 = QStringLiteral("Przykładowa Firma");
    form.taxpayer.regon = QStringLiteral("123456785");
    EXPECT_EQ(value("NAZWA"), QStringLiteral("Przykładowa Firma, 123456785"));
    EXPECT_TRUE(ticked("RODZAJ.1"));
}

// Reading the PDFs covers what the box queries cannot: that the form's own headings are drawn and
// that the values reach the right page.
TEST_F(EuVatFormTest, ThePagesPrintTheirValuesOnTheForm)
{
    const struct {
        int page;
        bool correction;
        QStringList shown;
    } cases[] = {
        {1, false, {"VAT-UE", "INFORMACJA PODSUMOWUJĄCA", "5260250274", "Urząd Skarbowy Warszawa-Mokotów", "Puławska", "02-512", "strona 1/2"}},
        {2, false, {"C. INFORMACJA O WEWNĄTRZWSPÓLNOTOWYCH DOSTAWACH", "900000006", "11222333444", "12345678", "20-06-2026", "Nowak", "strona 2/2"}},
        {1, true, {"VAT-UEK", "KOREKTA INFORMACJI", "Kowalski Jan"}},
        {2, true, {"Dane przed korektą (było)", "Dane po korekcie (jest)", "U11111111", "900000001", "55", "20-06-2026"}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.page);
        const report::Report r = EuVatPrintout::formPage(k.page, k.correction, form, {});
        const QString text = textOf(r, QStringLiteral("vat-ue%1-%2.pdf").arg(k.correction ? "k" : "").arg(k.page));
        for (const QString &s : k.shown)
            EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
        // Each report is one side of a sheet; content that ran over would lay out as a second
        // page.
        EXPECT_EQ(r.layout().size(), 1);
    }
    // The correction leaves out what was not corrected.
    const QString correction = textOf(EuVatPrintout::formPage(2, true, form, {}), QStringLiteral("vat-uek-2.pdf"));
    // Supply 2 and the first acquisition have no values from before a correction, so neither may
    // take a row here.
    EXPECT_FALSE(correction.contains(QStringLiteral("900000002")));
    EXPECT_FALSE(correction.contains(QStringLiteral("11222333444")));
}

// Builds each page with default and with moved margins and compares item positions instead of
// text. Items are matched by index, so both builds must give them in the same order.
TEST_F(EuVatFormTest, TheMarginsOfTheSettingsMoveTheWholePageFormAndValues)
{
    Vat7Printout::Options moved;
    moved.withForm = true;
    moved.formMoves = true;
    moved.left = 10;
    moved.top = 5;
    const QList<report::Report> pairs[] = {
        {EuVatPrintout::formPage(1, false, form, {}), EuVatPrintout::formPage(1, false, form, moved)},
        {EuVatPrintout::formPage(2, true, form, {}), EuVatPrintout::formPage(2, true, form, moved)},
        {EuVatPrintout::annexPage(EuVatPart::A, 1, EuVatPrintout::Side::Even, form.linesOf(EuVatPart::A), {}, {}),
         EuVatPrintout::annexPage(EuVatPart::A, 1, EuVatPrintout::Side::Even, form.linesOf(EuVatPart::A), {}, moved)},
    };
    for (const auto &pair : pairs) {
        const auto &still = pair[0].body().first().items();
        const auto &shifted = pair[1].body().first().items();
        // These two stop the test, because the loop indexes both lists with the same i and an
        // empty page would pass with nothing compared.
        ASSERT_EQ(still.size(), shifted.size());
        ASSERT_FALSE(still.isEmpty());
        for (int i = 0; i < still.size(); ++i) {
            const QRectF want = still[i].rect.translated(10, 5);
            ASSERT_NEAR(shifted[i].rect.x(), want.x(), 1e-9) << i;
            ASSERT_NEAR(shifted[i].rect.y(), want.y(), 1e-9) << i;
            ASSERT_NEAR(shifted[i].rect.width(), want.width(), 1e-9) << i;
        }
    }
    // The VAT-7 way stays: printed with the form, the margins move nothing.
    Vat7Printout::Options vat7 = moved;
    // Only formMoves differs from the options used above, so it alone decides whether the margins
    // apply to a page printed with its form.
    vat7.formMoves = false;
    const auto same = EuVatPrintout::formPage(1, false, form, vat7).body().first().items();
    EXPECT_EQ(same.first().rect, EuVatPrintout::formPage(1, false, form, {}).body().first().items().first().rect);
}

TEST_F(EuVatFormTest, EverythingPrintsTheOddSidesThenTheEvenSidesOfTheFormAndEveryAnnexSheet)
{
    // 60 supplies need two annex sheets, seven acquisitions one, six services one.
    form.lines = supplies(60);
    // The last acquisition and the last service lie past the form's rows, so their numbers must
    // turn up on the odd side of an annex.
    for (int n = 1; n <= 7; ++n)
        form.lines.append(line(EuVatPart::B, n, QStringLiteral("FR"), QStringLiteral("7000000000%1").arg(n), 10 * n));
    for (int n = 1; n <= 6; ++n)
        form.lines.append(line(EuVatPart::C, n, QStringLiteral("CZ"), QStringLiteral("8000000%1").arg(n), 20 * n));
    const auto batches = EuVatPrintout::everything(form, {});
    EXPECT_EQ(batches.odd.layout().size(), 5);
    EXPECT_EQ(batches.even.layout().size(), 5);
    const QString odd = textOf(batches.odd, QStringLiteral("vat-ue-odd.pdf"));
    const QString even = textOf(batches.even, QStringLiteral("vat-ue-even.pdf"));
    for (const char *s : {"VAT-UE strona 1/2", "VAT-UE/A załącznik nr 1, strona 1/2", "VAT-UE/A załącznik nr 2, strona 1/2",
                          "VAT-UE/B załącznik nr 1, strona 1/2", "VAT-UE/C załącznik nr 1, strona 1/2", "100000007", "100000060",
                          "70000000007", "80000006"})
        EXPECT_TRUE(odd.contains(QString::fromUtf8(s))) << s;
    for (const char *s : {"VAT-UE strona 2/2", "VAT-UE/A załącznik nr 1, strona 2/2", "VAT-UE/A załącznik nr 2, strona 2/2",
                          "VAT-UE/B załącznik nr 1, strona 2/2", "VAT-UE/C załącznik nr 1, strona 2/2", "100000031", "20-06-2026"})
        EXPECT_TRUE(even.contains(QString::fromUtf8(s))) << s;
    // Each page prints which side it is, so a single page in the wrong batch fails here.
    EXPECT_FALSE(odd.contains(QStringLiteral("strona 2/2")));
    EXPECT_FALSE(even.contains(QStringLiteral("strona 1/2")));

    // Lines the form holds make no annex sheet.
    form.lines = supplies(6);
    // Six supplies fill the form's rows exactly, the largest count that needs no annex, so each
    // batch is just the form's own side.
    const auto few = EuVatPrintout::everything(form, {});
    EXPECT_EQ(few.odd.layout().size(), 1);
    EXPECT_EQ(few.even.layout().size(), 1);
}

} // namespace
} // namespace qx
