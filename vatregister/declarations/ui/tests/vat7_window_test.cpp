/*
 * These tests drive the VAT 7 window as a user would, over a company with one March sale (1000
 * net, 230 tax) and one March purchase (400 net, 92 tax). The fixture builds the company, posts
 * both entries and only then opens the window. A test makes the March declaration first, through
 * the dialog or with sum(3), since typing, saving, printing and the XML all work on the current
 * declaration. Results are checked in the widgets, in freshly read records, in the recorded
 * messages and in written files. Two tests also touch the register window.
 */
#include "vatregister/data/tests/VatTestCompany.h"

#include "vatregister/declarations/Vat7Records.h"
#include "vatregister/declarations/ui/Vat7PageView.h"
#include "vatregister/declarations/ui/Vat7Window.h"
#include "vatregister/entries/ui/RegisterWindow.h"

#include "foundation/ui/Screenshot.h"
#include "foundation/ui/TableGrid.h"
#include "foundation/ui/TableModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace qx {
namespace {

// Holds the company data and the open window that each test starts from. The helpers find widgets
// by position name and send real key and mouse events, so the window's own signal handling is
// tested too.
class Vat7WindowTest : public ::testing::Test {
protected:
    // GoogleTest runs this before each test on a new fixture object, so no test sees another's
    // declaration. A fatal failure here, also one inside entry(), keeps the test body from
    // running.
    void SetUp() override
    {
        ASSERT_TRUE(c.start()) << qPrintable(c.error());
        ASSERT_TRUE(c.setCompany({{fld::NIP, QStringLiteral("123-456-32-18")},
                                  {fld::ZAPAS1, QStringLiteral("1471")},
                                  {fld::Urzad, QStringLiteral("Urząd Skarbowy Łódź-Bałuty")},
                                  {fld::RP, QStringLiteral("P")},
                                  {fld::REGON, QStringLiteral("123456785")},
                                  {fld::NAZWA1, QStringLiteral("Przykładowa Firma")}}));
        // The sale and the purchase go into different columns of the same register and month. The
        // expected figures below follow from them: 230 - 92 = 138 to pay.
        entry("03", fld::NETTO22, "1000", fld::VAT22, "230");
        entry("03", fld::NETTOZ, "400", fld::VATZ, "92");
        c.dm->selectMonth(QStringLiteral("03"));
        window = std::make_unique<Vat7Window>(*c.dm);
        window->show();
        // Focus and key events need a window that is really on screen, so the setup waits for it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Posts one March 2026 document, with the caller choosing the net and tax columns. The amounts
    // are dereferenced straight from Money::parse, so they must be valid number texts.
    void entry(const char *month, const QString &net, const char *netValue, const QString &tax, const char *taxValue)
    {
        Table &w = c.dm->workingEntries;
        w.insert();
        w.setValue(fld::RD, QStringLiteral("AFV"));
        w.setValue(fld::MC, QLatin1String(month));
        // The counter gives each document its own number: FV/1, FV/2 and so on.
        w.setValue(fld::NUMER, QStringLiteral("FV/%1").arg(++number_));
        w.setValue(fld::DATA, QStringLiteral("2026.03.10"));
        w.setValue(fld::DATAW, QStringLiteral("2026.03.10"));
        w.setMoney(net, *Money::parse(QLatin1String(netValue)));
        w.setMoney(tax, *Money::parse(QLatin1String(taxValue)));
        ASSERT_TRUE(w.post());
    }
    // Gives null when the name is unknown or belongs to a check box, as the cast then fails.
    // check() below is the same for check boxes, so a test must ask for the right kind.
    QLineEdit *edit(const char *field) { return qobject_cast<QLineEdit *>(window->fieldWidget(QLatin1String(field))); }
    QCheckBox *check(const char *field) { return qobject_cast<QCheckBox *>(window->fieldWidget(QLatin1String(field))); }
    // Types into a position's field as a user does and leaves it with Enter.
    void type(const char *field, const char *text)
    {
        QLineEdit *e = edit(field);
        ASSERT_TRUE(e);
        // The page the field is on is shown first, as the user turns to it.
        if (auto *view = qobject_cast<Vat7PageView *>(e->parentWidget()))
            window->tabs()->setCurrentIndex(view->page());
        e->setFocus();
        // With the old text selected, the first key typed replaces it instead of adding to it.
        e->selectAll();
        QTest::keyClicks(e, QLatin1String(text));
        // Return makes a QLineEdit report that editing is finished, without moving the focus
        // elsewhere.
        QTest::keyClick(e, Qt::Key_Return);
    }
    // "Sumuj" as a user does it: the button, the period typed into the dialog, its "Sumuj".
    void sumWithDialog(const char *period, const char *press = "Sumuj")
    {
        bool answered = false;
        // The click on "Sumuj" does not return while the modal dialog is open. The answer is
        // therefore queued beforehand, and the dialog's own event loop runs it. The captured
        // references stay valid because this function is still waiting in that click.
        QTimer::singleShot(0, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Okres deklaracji "));
            auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("okres"));
            ASSERT_TRUE(field);
            field->selectAll();
            QTest::keyClicks(field, QLatin1String(period));
            for (QPushButton *b : dialog->findChildren<QPushButton *>())
                if (b->text() == QLatin1String(press))
                    QTest::mouseClick(b, Qt::LeftButton);
            // Set last, so it stays false when an ASSERT above leaves the lambda early; such an
            // ASSERT ends only the lambda, not the test.
            answered = true;
        });
        QTest::mouseClick(window->button(QStringLiteral("Sumuj")), Qt::LeftButton);
        EXPECT_TRUE(answered);
    }

    // The company is declared before the window, so it is destroyed after it; the window keeps a
    // reference to the company's data module.
    test::VatTestCompany c;
    std::unique_ptr<Vat7Window> window;
    int number_ = 0;
};

// Follows one declaration through its life: summed, edited by hand, saved, summed again, and left
// alone by a cancelled dialog. The steps build on each other, so their order matters.
TEST_F(Vat7WindowTest, SumujFillsTheFormAndTypedPositionsAreSaved)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("VAT 7"));
    EXPECT_EQ(window->tabs()->tabText(0), QStringLiteral("Deklaracje"));
    EXPECT_EQ(window->tabs()->tabText(3), QStringLiteral("Strona 3"));
    EXPECT_FALSE(window->current());
    // Without a current declaration there is nothing to type into, so the fields are disabled.
    EXPECT_FALSE(edit("P19")->isEnabled());

    sumWithDialog("03");
    ASSERT_TRUE(window->current());
    // Tab 0 is the list, so form page n sits at tab index n and summing turns to page 1.
    EXPECT_EQ(window->tabs()->currentIndex(), 1);
    EXPECT_EQ(edit("P19")->text(), QStringLiteral("1000"));
    EXPECT_EQ(edit("P20")->text(), QStringLiteral("230"));
    EXPECT_EQ(edit("P46")->text(), QStringLiteral("92"));
    // Output tax 230 less input tax 92.
    EXPECT_EQ(edit("P54")->text(), QStringLiteral("138"));
    EXPECT_EQ(edit("MC")->text(), QStringLiteral("03"));
    EXPECT_EQ(edit("P1")->text(), QStringLiteral("123-456-32-18"));
    EXPECT_EQ(edit("P6")->text(), QStringLiteral("Urząd Skarbowy Łódź-Bałuty"));
    EXPECT_TRUE(check("P7")->isChecked());
    EXPECT_TRUE(check("P8a")->isChecked());
    // P54 is a computed total, so the user cannot type into it.
    EXPECT_TRUE(edit("P54")->isReadOnly());
    EXPECT_EQ(window->grid()->model()->rowCount(), 1);

    // Positions typed by hand: whole złoty, the totals follow.
    type("P36", "10,40");
    EXPECT_EQ(edit("P36")->text(), QStringLiteral("10"));
    EXPECT_EQ(edit("P41")->text(), QStringLiteral("240"));
    EXPECT_EQ(edit("P54")->text(), QStringLiteral("148"));
    // Too much for cash registers: warned, kept.
    c.messages().clear();
    window->tabs()->setCurrentIndex(2);
    // 200 is more than the 148 still payable, so the warning names 148 as the limit, yet the typed
    // value stays.
    type("P52", "200");
    EXPECT_TRUE(c.messages().contains(QStringLiteral("Uwaga powinna być wpisana wartość 148"))) << qPrintable(c.messages().texts().join(u'|'));
    EXPECT_EQ(edit("P52")->text(), QStringLiteral("200"));
    type("P52", "0");
    // A correction; the VAT-ZZ answer "nie", then none.
    window->tabs()->setCurrentIndex(1);
    // The click goes near the left edge because a QCheckBox reacts only on its box and label, and
    // the middle of a wide one can miss both.
    QTest::mouseClick(check("P7a"), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(check("P7")->isChecked());
    window->tabs()->setCurrentIndex(3);
    QTest::mouseClick(check("P69a"), Qt::LeftButton, {}, QPoint(5, 5));
    // The flag has three states: no value while unanswered, false after P69a and true after P69.
    // Clicking one box clears the other.
    EXPECT_EQ(window->current()->flag(69), std::optional<bool>(false));
    QTest::mouseClick(check("P69"), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(window->current()->flag(69), std::optional<bool>(true));
    EXPECT_FALSE(check("P69a")->isChecked());
    type("P74", "biuro@example.pl");

    QTest::mouseClick(window->button(QStringLiteral("Zapisz")), Qt::LeftButton);
    // A new Vat7Records reads the stored declaration, so the check covers what was saved and not
    // the window's own copy.
    const auto stored = Vat7Records(*c.dm).read(QStringLiteral("03"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->amount(36), Money::fromUnits(10 * Money::UnitsPerZloty));
    EXPECT_FALSE(stored->firstFiling);
    EXPECT_EQ(stored->flag(69), std::optional<bool>(true));
    EXPECT_EQ(stored->contact, QStringLiteral("biuro@example.pl"));

    // Summing again keeps what was typed.
    sumWithDialog("03");
    EXPECT_EQ(edit("P36")->text(), QStringLiteral("10"));
    EXPECT_EQ(edit("P74")->text(), QStringLiteral("biuro@example.pl"));
    // "Przerwij" changes nothing.
    sumWithDialog("04", "Przerwij");
    EXPECT_EQ(window->current()->period, QStringLiteral("03"));
    EXPECT_EQ(window->grid()->model()->rowCount(), 1);
}

// Covers the file written for a good declaration, the refusal for bad company data, and deletion
// with its question.
TEST_F(Vat7WindowTest, XmlAndKasuj)
{
    ASSERT_TRUE(window->sum(3));
    test::TempDir dir;
    const QString file = dir.file(QStringLiteral("VAT-7_2026_03.xml"));
    c.messages().clear();
    ASSERT_TRUE(window->writeXml(file));
    EXPECT_TRUE(c.messages().contains(QStringLiteral("Zapis pliku zakończony powodzeniem ")));
    // An empty text means the file fits the schema; otherwise the comparison prints the schema
    // errors.
    EXPECT_EQ(test::schemaErrors(file, QStringLiteral("vat7_18/VAT-7(18)_v1-1E.xsd")), QString());

    // A malformed tax office code stops the file and says why.
    ASSERT_TRUE(c.setCompany({{fld::ZAPAS1, QStringLiteral("14")}}));
    // The good file has to go first, or the later check that no file exists would prove nothing.
    QFile::remove(file);
    c.messages().clear();
    EXPECT_FALSE(window->writeXml(file));
    EXPECT_TRUE(c.messages().contains(QStringLiteral("Błędny numer Urzędu Skarbowego"))) << qPrintable(c.messages().texts().join(u'|'));
    EXPECT_FALSE(QFile::exists(file));

    // "Kasuj" asks first; cancelled, nothing goes.
    c.messages().queueAnswer(MessageAnswer::No);
    QTest::mouseClick(window->button(QStringLiteral("Kasuj")), Qt::LeftButton);
    EXPECT_TRUE(Vat7Records(*c.dm).read(QStringLiteral("03")));
    c.messages().queueAnswer(MessageAnswer::Yes);
    QTest::mouseClick(window->button(QStringLiteral("Kasuj")), Qt::LeftButton);
    EXPECT_FALSE(Vat7Records(*c.dm).read(QStringLiteral("03")));
    // Deleting also empties the form and the list, not just the stored record.
    EXPECT_FALSE(window->current());
    EXPECT_EQ(window->grid()->model()->rowCount(), 0);
}

// Replaces the window's print step with a recorder, so the page order can be checked without a
// preview or a printer.
TEST_F(Vat7WindowTest, DrukujPrintsPageOneAndTheOthersAfterTheSheetIsTurned)
{
    ASSERT_TRUE(window->sum(3));
    QList<int> printed;
    QStringList firstPage;
    window->printPage = [&](const report::Report &page, int number) {
        printed << number;
        // Only page 1 has its texts collected. An empty layout gives an empty sheet through
        // value(0), so the text check fails instead of the test crashing.
        if (number == 1)
            for (const report::PlacedBand &b : page.layout().value(0).bands)
                for (const report::Item &item : b.band.items())
                    firstPage << item.text;
    };
    // Page 1 goes out before the question about turning the sheet, so "No" still leaves exactly
    // one page printed.
    c.messages().queueAnswer(MessageAnswer::No);
    QTest::mouseClick(window->button(QStringLiteral("Drukuj")), Qt::LeftButton);
    EXPECT_EQ(printed, QList<int>{1});
    EXPECT_TRUE(c.messages().contains(QStringLiteral("Wydruk 2 strony po obróceniu kartki wciśnij Yes")));
    EXPECT_TRUE(firstPage.contains(QStringLiteral("1000"))) << qPrintable(firstPage.join(u'|'));
    // Emptied so that the second run is judged alone: "Yes" must give 1, 2, 3 from the start.
    printed.clear();
    c.messages().queueAnswer(MessageAnswer::Yes);
    QTest::mouseClick(window->button(QStringLiteral("Drukuj")), Qt::LeftButton);
    EXPECT_EQ(printed, (QList<int>{1, 2, 3}));
}

// Only the presence of the register window's action is checked; it is not triggered here.
TEST_F(Vat7WindowTest, ThePagesScrollByFiftyPixelsAndTheRegisterWindowOpensTheDeclaration)
{
    EXPECT_EQ(window->pageArea(1)->verticalScrollBar()->singleStep(), 50);
    RegisterWindow registers(*c.dm);
    EXPECT_TRUE(registers.action(QStringLiteral("Deklaracja VAT")));
}

TEST_F(Vat7WindowTest, TheRegisterWindowWritesTheJpkOfItsMonth)
{
    RegisterWindow registers(*c.dm);
    ASSERT_TRUE(registers.action(QStringLiteral("JPK")));
    // 13 is no calendar month, so the export has to ask for one.
    registers.choosePeriod(13);
    c.messages().clear();
    registers.exportJpk();
    EXPECT_TRUE(c.messages().contains(QStringLiteral("wybierz miesiąc")));
    registers.choosePeriod(3);
    test::TempDir dir;
    const QString file = dir.file(QStringLiteral("JPK_VAT_03_2026.xml"));
    c.messages().clear();
    // The 1 passed here is expected back in CelZlozenia below.
    ASSERT_TRUE(registers.writeJpk(1, file)) << qPrintable(c.messages().texts().join(u'|'));
    EXPECT_TRUE(c.messages().contains(QStringLiteral("Koniec")));
    EXPECT_EQ(test::schemaErrors(file, QStringLiteral("jpk_vat_3/Schemat_JPK_VAT(3)_v1-1.xsd")), QString());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray xml = f.readAll();
    // These are plain byte searches, so they depend on the tns prefix as well as on the values.
    // 230.00 is the tax of the sale alone; the purchase's 92 must not enter it.
    EXPECT_TRUE(xml.contains("<tns:CelZlozenia>1</tns:CelZlozenia>"));
    EXPECT_TRUE(xml.contains("<tns:PodatekNalezny>230.00</tns:PodatekNalezny>"));
}

// Pictures to look at: QX_SCREENSHOT_DIR=dir writes the three pages.
TEST_F(Vat7WindowTest, Screenshots)
{
    const QString target = qEnvironmentVariable("QX_SCREENSHOT_DIR");
    // Reported as skipped, not passed, so an ordinary run shows that no pictures were made.
    if (target.isEmpty())
        GTEST_SKIP() << "QX_SCREENSHOT_DIR not set";
    ASSERT_TRUE(window->sum(3));
    for (int page = 1; page <= 3; ++page) {
        window->tabs()->setCurrentIndex(page);
        EXPECT_TRUE(saveScreenshot(window.get(), target + QStringLiteral("/vat7-page%1.png").arg(page)));
        // The widget inside the scroll area is taken as well, which gives the whole form and not
        // just the part scrolled into view.
        EXPECT_TRUE(saveScreenshot(window->pageArea(page)->widget(), target + QStringLiteral("/vat7-form%1.png").arg(page)));
    }
    window->tabs()->setCurrentIndex(0);
    EXPECT_TRUE(saveScreenshot(window.get(), target + QStringLiteral("/vat7-list.png")));
}

} // namespace
} // namespace qx
