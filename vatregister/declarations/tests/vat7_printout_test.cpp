/*
 * Tests the printed VAT-7 from one shared example. example() fills a declaration, lets the
 * calculator complete it and derives the subject; Vat7Printout::page() then builds a report for
 * one page of the form. The first test goes all the way to a PDF and reads its text back, the
 * second inspects the laid-out items for position and scale, and the third asks isTicked()
 * directly with no page at all.
 */
#include "vatregister/declarations/Vat7Calculator.h"
#include "vatregister/declarations/Vat7Form.h"
#include "vatregister/declarations/Vat7Printout.h"

#include "tests/support/TestSupport.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace qx {
namespace {

// Runs of white space are collapsed, so an expected text of several words matches even where the
// PDF breaks or pads the line.
QString pdfText(const QString &file) { return test::pdfText(file).simplified(); }

// Widened to 64 bits before multiplying, so the product is not computed in int.
Money whole(int zloty) { return Money::fromUnits(qint64(zloty) * Money::UnitsPerZloty); }

struct Example {
    Vat7Declaration declaration;
    Vat7Subject subject;
};

Example example()
{
    Example e;
    Vat7Declaration &d = e.declaration;
    d.period = QStringLiteral("03");
    d.setAmount(19, whole(1235));
    d.setAmount(20, whole(284));
    d.setAmount(46, whole(84));
    d.setFlag(69, false);
    d.firstName = QStringLiteral("Jan");
    d.surname = QStringLiteral("Nowak");
    d.filledOn = QStringLiteral("20-04-2019");
    // Fills the totals from the amounts set above: 284 due less 84 to deduct gives the 200 that
    // page 2 is expected to show.
    Vat7Calculator::recompute(d);
    Vat7Taxpayer t;
    t.nip = QStringLiteral("1234563218");
    t.kind = QStringLiteral("P");
    t.name1 = QStringLiteral("Przykładowa Firma");
    t.regon = QStringLiteral("123456785");
    t.taxOffice = QStringLiteral("Pierwszy Urząd Skarbowy Łódź-Bałuty");
    e.subject = Vat7Subject::compute(t, QStringLiteral("2019"), d);
    return e;
}

TEST(Vat7Printout, ThePagesWithTheFormHoldTheValuesInTheirBoxes)
{
    const Example e = example();
    // With this variable set, the PDFs stay in that directory under one name per page. Otherwise
    // they share a single name in the temporary directory, and each page is read before the next
    // one replaces it.
    const QString target = qEnvironmentVariable("QX_SCREENSHOT_DIR");
    test::TempDir dir;
    const struct {
        int page;
        QStringList texts;
    } pages[] = {
        {1, {QStringLiteral("DEKLARACJA DLA PODATKU OD TOWARÓW I USŁUG"), QStringLiteral("Pierwszy Urząd Skarbowy Łódź-Bałuty"), QStringLiteral("1235"),
             QStringLiteral("284"), QStringLiteral("Przykładowa Firma, 123456785"), QStringLiteral("VAT-7(18) 1/3")}},
        {2, {QStringLiteral("D. ROZLICZENIE PODATKU NALICZONEGO"), QStringLiteral("84"), QStringLiteral("200"), QStringLiteral("VAT-7(18) 2/3")}},
        {3, {QStringLiteral("G. INFORMACJE O ZAŁĄCZNIKACH"), QStringLiteral("Jan"), QStringLiteral("Nowak"), QStringLiteral("20-04-2019")}},
    };
    for (const auto &p : pages) {
        SCOPED_TRACE(p.page);
        const report::Report r = Vat7Printout::page(p.page, e.declaration, e.subject, false, {});
        ASSERT_EQ(r.layout().size(), 1);
        const QString file = target.isEmpty() ? dir.file(QStringLiteral("vat7.pdf"))
                                              : QString(target + QStringLiteral("/vat7-print%1.pdf").arg(p.page));
        QString why;
        ASSERT_TRUE(r.writePdf(file, &why)) << why.toStdString();
        const QString text = pdfText(file);
        // The text is looked for anywhere on the page; the position of a value is the matter of
        // the next test.
        for (const QString &t : p.texts)
            EXPECT_TRUE(text.contains(t)) << t.toStdString() << " in " << text.toStdString();
    }
}

TEST(Vat7Printout, OnThePrintedFormOnlyTheValuesMoveByTheMarginsAndZoom)
{
    const Example e = example();
    // The two margins differ, so mixing up left and top would show in the coordinates below.
    Vat7Printout::Options o;
    o.withForm = false;
    o.left = 5;
    o.top = 8;
    o.zoom = 50;
    const report::Report r = Vat7Printout::page(1, e.declaration, e.subject, false, o);
    const auto pages = r.layout();
    ASSERT_EQ(pages.size(), 1);
    QStringList texts;
    const report::Item *p19 = nullptr;
    for (const report::PlacedBand &b : pages[0].bands)
        for (const report::Item &item : b.band.items()) {
            // Without the form there must be no frames at all, only values for paper that already
            // carries the boxes.
            EXPECT_NE(item.kind, report::Item::Frame);
            texts << item.text;
            if (item.text == QStringLiteral("1235") && !p19) // P19 (P40 holds it too, further down)
                p19 = &item;
        }
    EXPECT_FALSE(texts.join(u'|').contains(QStringLiteral("DEKLARACJA")));
    // On page 1 the NIP, the period and the year have a blank after every character.
    EXPECT_TRUE(texts.contains(QStringLiteral("1 2 3 4 5 6 3 2 1 8")));
    EXPECT_TRUE(texts.contains(QStringLiteral("0 3")));
    EXPECT_TRUE(texts.contains(QStringLiteral("2 0 1 9")));
    ASSERT_TRUE(p19);
    // The box of P19 on the form, halved and moved by the margins.
    const QRectF box = Vat7Form::placeOf(QStringLiteral("P19"), 1, false);
    // The amount is aligned to the right, 1.5 inside the edge, and this gap is not halved with the
    // zoom. A box ending at 100 would put the edge of the text at 5 + 50 - 1.5 = 53.5.
    EXPECT_NEAR(p19->rect.right(), 5 + box.right() * 0.5 - 1.5, 0.01);
    EXPECT_GT(p19->rect.top(), 8 + box.top() * 0.5 - 0.01);
    EXPECT_LT(p19->rect.bottom(), 8 + box.bottom() * 0.5 + 0.01);
}

TEST(Vat7Printout, YesNoBoxesAreTickedByTheirValues)
{
    const Example e = example();
    // Flag 69 is answered "no", so P69 stays empty and P69a is ticked. Flag 70 has no answer and
    // must tick neither P70 nor P70a.
    const struct {
        const char *field;
        bool ticked;
    } cases[] = {{"P7", true}, {"P7a", false}, {"P8a", true}, {"P8b", false}, {"P69", false}, {"P69a", true},
                 {"P70", false}, {"P70a", false}, {"P63", false}};
    for (const auto &c : cases)
        EXPECT_EQ(Vat7Printout::isTicked(QLatin1String(c.field), e.declaration, e.subject), c.ticked) << c.field;
}

} // namespace
} // namespace qx
