/*
 * Drives the VAT-UE window with mouse clicks against a test company and checks what it shows,
 * stores and prints. The fixture posts register entries and selects May before a test starts. A
 * test then opens the window, usually presses "Sumuj" to turn the entries into lines, and reads
 * the outcome through the grid's model or through a separate EuVatLines on the same data module.
 * Questions and warnings land in the company's message queue, modal dialogs are answered by timers
 * queued beforehand, and printed pages are caught by replacing printPage or printBatch.
 */
#include "vatregister/data/tests/VatTestCompany.h"

#include "vatregister/entries/ui/RegisterWindow.h"
#include "vatregister/euvat/EuVatLines.h"
#include "vatregister/euvat/ui/EuVatWindow.h"

#include "foundation/ui/Screenshot.h"
#include "foundation/ui/TableGrid.h"
#include "foundation/ui/TableModel.h"
#include "foundation/ui/TableNavigator.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace qx {
namespace {

// A company with monthly VAT-UE and intra-community entries of May, the register on May.
class EuVatWindowTest : public ::testing::Test {
protected:
    // The two DE supplies are meant to merge into one line of part A: 1000.60 + 500.70 = 1501.30,
    // shown as 1501 whole zloty. The 300.50 of the same customer becomes 301 in part C. The April
    // entry shows that summing May leaves other months out.
    void SetUp() override
    {
        ASSERT_TRUE(c.start()) << qPrintable(c.error());
        Table &s = c.dm->settings;
        s.first();
        ASSERT_TRUE(s.edit() && s.setValue(fld::B3, true) && s.post());
        entry("05", "DE123456789", fld::NETTOWDT, "1000.60");
        entry("05", "DE123456789", fld::NETTOWDT, "500.70");
        entry("05", "DE123456789", fld::NETTO100, "300.50");
        entry("05", "AT U12345678", fld::NETTOWDT, "250");
        entry("04", "FR11222333444", fld::NETTOWDT, "999");
        c.dm->selectMonth(QStringLiteral("05"));
    }
    // Posts one register entry. number_ rises once per call and feeds both NUMER and LP, so
    // repeated calls with one VAT number still make distinct documents. The amount must be a text
    // that Money::parse accepts, because the result is dereferenced directly. A failed post ends
    // this helper, not the test that called it.
    void entry(const char *month, const char *nip, const QString &field, const char *amount)
    {
        Table &w = c.dm->workingEntries;
        w.insert();
        w.setValue(fld::RD, QStringLiteral("WDT"));
        w.setValue(fld::MC, QLatin1String(month));
        w.setValue(fld::NUMER, QStringLiteral("FV/%1").arg(++number_));
        w.setValue(fld::LP, number_);
        w.setValue(fld::NIP, QLatin1String(nip));
        w.setMoney(field, *Money::parse(QLatin1String(amount)));
        ASSERT_TRUE(w.post()) << qPrintable(w.lastError());
    }
    // Called after a test has added its own entries or settings. The wait for exposure comes first
    // because the tests go on to send mouse clicks; if it fails, only open() returns early.
    void open()
    {
        window = std::make_unique<EuVatWindow>(*c.dm);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Compares display texts rather than stored values, so the expected side, row(), has to format
    // its amount just as the model does.
    QStringList rows() const
    {
        QStringList out;
        TableModel *m = window->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int col : {0, 1, 2})
                cells << m->index(r, col).data().toString();
            out << cells.join(u' ');
        }
        return out;
    }
    // A grid row's first three cells as shown.
    static QString row(const char *country, const char *number, int zloty)
    {
        // The cast to 64 bits comes before the multiplication, so the product is not computed in
        // int.
        return QStringLiteral("%1 %2 %3").arg(QLatin1String(country), QLatin1String(number),
                                               Money::fromUnits(qint64(zloty) * Money::UnitsPerZloty).format());
    }
    // The chosen period is recognised by words in the button's style sheet. Writing the same look
    // another way, say with a numeric font weight or a hex colour, would fail the tests that use
    // this.
    static bool boldRed(QPushButton *b) { return b->styleSheet().contains(QStringLiteral("bold")) && b->styleSheet().contains(QStringLiteral("red")); }

    // Declared before the window and so destroyed after it: the window holds a reference to this
    // company's data module.
    test::VatTestCompany c;
    std::unique_ptr<EuVatWindow> window;
    int number_ = 0;
};

TEST_F(EuVatWindowTest, TheRegisterWindowsMenuOpensItOnTheSelectedMonth)
{
    RegisterWindow main(*c.dm);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.choosePeriod(5);
    QAction *item = nullptr;
    for (QAction *a : main.menuBar()->actions())
        if (a->text() == QStringLiteral("Deklaracja VAT UE"))
            item = a;
    ASSERT_TRUE(item);
    bool seen = false;
    // Triggering the menu item opens a modal dialog and does not return until it closes. The
    // checks are therefore queued first and run inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto *w = qobject_cast<EuVatWindow *>(QApplication::activeModalWidget());
        ASSERT_TRUE(w);
        seen = true;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("VAT-UE"));
        EXPECT_EQ(w->period(), 5);
        EXPECT_TRUE(boldRed(w->periodButton(5)));
        EXPECT_EQ(w->periodButton(5)->text(), QStringLiteral("Maj"));
        EXPECT_FALSE(boldRed(w->periodButton(4)));
        EXPECT_TRUE(w->partButton(EuVatPart::A)->isChecked());
        // Ends the modal loop; without it the trigger below would not return.
        w->reject();
    });
    item->trigger();
    // Guards against the queued checks having found no window: an ASSERT inside the lambda leaves
    // just the lambda, while this flag stays false.
    EXPECT_TRUE(seen);
}

// One continuous scenario: the steps build on the part, period and check box state left by the
// step before, so their order cannot be changed freely.
TEST_F(EuVatWindowTest, SumujFillsThePartsAndTheGridFollowsPartPeriodAndCorrection)
{
    open();
    EXPECT_EQ(window->model()->rowCount(), 0);
    EXPECT_EQ(window->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Numer Identyfikacyjy VAT kontrahnta"));
    QTest::mouseClick(window->button(QStringLiteral("Sumuj")), Qt::LeftButton);
    EXPECT_EQ(rows(), (QStringList{row("DE", "123456789", 1501), row("AT", "U12345678", 250)}));
    EXPECT_FALSE(window->grid()->isColumnHidden(3));

    // The click goes near the left edge, where the indicator is. The default is the widget's
    // centre, which in a stretched radio button or check box can lie outside the area that reacts.
    QTest::mouseClick(window->partButton(EuVatPart::C), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(window->part(), EuVatPart::C);
    EXPECT_EQ(rows(), QStringList{row("DE", "123456789", 301)});
    EXPECT_TRUE(window->grid()->isColumnHidden(3));
    EXPECT_TRUE(window->grid()->isColumnHidden(7));

    // April was not summed; every period shows May's lines, for reading only.
    QTest::mouseClick(window->periodButton(4), Qt::LeftButton);
    EXPECT_TRUE(boldRed(window->periodButton(4)));
    EXPECT_FALSE(boldRed(window->periodButton(5)));
    EXPECT_EQ(window->model()->rowCount(), 0);
    QTest::mouseClick(window->periodButton(EuVatPeriod::All), Qt::LeftButton);
    // Part C is still chosen, so the one row is DE's 301; part A would give two.
    EXPECT_EQ(window->model()->rowCount(), 1);
    EXPECT_FALSE(window->button(QStringLiteral("Sumuj"))->isEnabled());
    EXPECT_FALSE(window->navigator()->isEnabled());

    // "Korekta" shows only corrected lines.
    QTest::mouseClick(window->partButton(EuVatPart::A), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(window->periodButton(5), Qt::LeftButton);
    // A second EuVatLines on the same data module changes the stored line behind the window's
    // back. The window shows the change after the next click makes it load the lines again.
    EuVatLines lines(*c.dm);
    auto first = lines.lines(5, EuVatPart::A).value().first();
    first.kCountry = QStringLiteral("DE");
    first.kVatNumber = QStringLiteral("123456780");
    // Lower than the declared 1501, so the value found in column 6 below can only be kAmount and
    // not the declared amount.
    first.kAmount = Money::fromUnits(1400 * Money::UnitsPerZloty);
    ASSERT_TRUE(lines.save(first));
    QTest::mouseClick(window->correction(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(window->model()->rowCount(), 1);
    EXPECT_EQ(window->model()->index(0, 6).data().toString(), Money::fromUnits(1400 * Money::UnitsPerZloty).format());
    // A second click clears the filter, and the uncorrected AT line comes back beside the DE one.
    QTest::mouseClick(window->correction(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(window->model()->rowCount(), 2);

    // Pictures are saved only when this environment variable names a directory; an ordinary run
    // skips the step.
    const QString target = qEnvironmentVariable("QX_SCREENSHOT_DIR");
    if (!target.isEmpty())
        EXPECT_TRUE(saveScreenshot(window.get(), target + QStringLiteral("/vat-ue-window.png")));
}

TEST_F(EuVatWindowTest, ALineTypedInTheGridSurvivesSumujUnlessTheUserAgreesToDropIt)
{
    open();
    QTest::mouseClick(window->button(QStringLiteral("Sumuj")), Qt::LeftButton);
    ASSERT_EQ(window->model()->rowCount(), 2);
    // Typed in the grid: the navigator's new line, its cells, saved.
    window->navigator()->run(TableNavigator::Insert);
    TableModel *m = window->model();
    // The inserted line is expected at the end of the grid, after the two summed ones, so its
    // cells are addressed through the last row.
    const int last = m->rowCount() - 1;
    ASSERT_TRUE(m->setData(m->index(last, 0), QStringLiteral("IT")));
    ASSERT_TRUE(m->setData(m->index(last, 1), QStringLiteral("01234567890")));
    ASSERT_TRUE(m->setData(m->index(last, 2), QStringLiteral("75")));
    window->navigator()->run(TableNavigator::Post);
    ASSERT_EQ(m->rowCount(), 3);
    // Read back from storage, not from the model. The period was not typed, so 5 shows that the
    // window supplied it, and the leading zero shows that the number is kept as text.
    const auto typed = EuVatLines(*c.dm).lines(5, EuVatPart::A).value().last();
    EXPECT_EQ(typed.period, 5);
    EXPECT_EQ(typed.vatNumber, QStringLiteral("01234567890"));

    // Kept when the user says no, the question naming it.
    c.messages().clear();
    // The answer has to be queued before the click, because the question is asked while the click
    // is being handled.
    c.messages().queueAnswer(MessageAnswer::No);
    QTest::mouseClick(window->button(QStringLiteral("Sumuj")), Qt::LeftButton);
    EXPECT_TRUE(c.messages().contains(QStringLiteral("A: IT01234567890"))) << qPrintable(c.messages().texts().join(u'|'));
    EXPECT_EQ(m->rowCount(), 3);
    // Dropped when the user agrees.
    c.messages().queueAnswer(MessageAnswer::Yes);
    QTest::mouseClick(window->button(QStringLiteral("Sumuj")), Qt::LeftButton);
    EXPECT_EQ(rows(), (QStringList{row("DE", "123456789", 1501), row("AT", "U12345678", 250)}));
}

// The menu as offered: each entry, and for a submenu its pages and whether it is enabled.
QStringList offered(QMenu *menu)
{
    // An enabled submenu reads "VAT UE/A parzyste:Strona 1". One without pages that is switched
    // off reads "VAT UE/B parzyste: (nieczynne)", with nothing between the colon and the suffix.
    QStringList out;
    for (QAction *a : menu->actions()) {
        if (!a->menu()) {
            out << a->text();
            continue;
        }
        QStringList pages;
        for (QAction *p : a->menu()->actions())
            pages << p->text();
        out << a->text() + QLatin1Char(':') + pages.join(u',') + (a->isEnabled() ? "" : " (nieczynne)");
    }
    return out;
}

// Walks a path such as "VAT UE/A parzyste>Strona 1": the first step picks the submenu and the rest
// is searched inside it. Each step before the last must name an entry that has a submenu. The
// result is null when no entry matches.
QAction *find(QMenu *menu, const QString &path)
{
    const QStringList steps = path.split(u'>');
    for (QAction *a : menu->actions())
        if (a->text() == steps[0])
            return steps.size() == 1 ? a : find(a->menu(), steps.mid(1).join(u'>'));
    return nullptr;
}

TEST_F(EuVatWindowTest, DrukujNumbersTheLinesAndOffersTheFormTheAnnexSidesTheirCountNeedsAndTheCorrection)
{
    // Five FR customers join DE and AT to make seven lines in part A, enough to need an annex
    // sheet. Part C keeps its single line, which needs none, so its submenus are expected to be
    // disabled.
    for (int n = 0; n < 5; ++n)
        entry("05", qPrintable(QStringLiteral("FR0000000000%1").arg(n)), fld::NETTOWDT, "10");
    open();
    QTest::mouseClick(window->button(QStringLiteral("Sumuj")), Qt::LeftButton);
    ASSERT_EQ(window->model()->rowCount(), 7);
    QStringList printed;
    // One printed page adds two strings, the title and the file name, which is why the loop below
    // expects a size of 2.
    window->printPage = [&](const report::Report &page, const QString &fileName) { printed << page.title << fileName; };
    QMenu *menu = window->printMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(offered(menu), (QStringList{"Wszystko", "VAT UE str.1", "VAT UE str.2", "VAT UE/A parzyste:Strona 1",
                                          "VAT UE/A nieparzyste:Strona 1", "VAT UE/B parzyste: (nieczynne)",
                                          "VAT UE/B nieparzyste: (nieczynne)", "VAT UE/C parzyste: (nieczynne)",
                                          "VAT UE/C nieparzyste: (nieczynne)", "VAT UEK str.1", "VAT UEK str.2"}));
    // Building the menu has numbered the lines as a side effect; the last of the seven now carries
    // 7.
    EXPECT_EQ(EuVatLines(*c.dm).lines(5, EuVatPart::A).value().last().number, 7);
    const struct {
        const char *path, *title;
    } cases[] = {
        {"VAT UE/A nieparzyste>Strona 1", "VAT-UE/A 1 nieparzysta"},
        {"VAT UE/A parzyste>Strona 1", "VAT-UE/A 1 parzysta"},
        {"VAT UE str.1", "VAT-UE 2026-05 str.1"},
        {"VAT UE str.2", "VAT-UE 2026-05 str.2"},
        {"VAT UEK str.1", "VAT-UEK 2026-05 str.1"},
        {"VAT UEK str.2", "VAT-UEK 2026-05 str.2"},
    };
    for (const auto &k : cases) {
        // Emptied for each case so that the indexes 0 and 1 belong to the page just triggered.
        printed.clear();
        QAction *a = find(menu, QLatin1String(k.path));
        ASSERT_TRUE(a) << k.path;
        a->trigger();
        ASSERT_EQ(printed.size(), 2) << k.path;
        EXPECT_EQ(printed[0], QLatin1String(k.title));
        EXPECT_EQ(printed[1], report::pdfFileName(QLatin1String(k.title)));
    }
    // Every period together prints nothing.
    QTest::mouseClick(window->periodButton(EuVatPeriod::All), Qt::LeftButton);
    // Calls printMenu() directly as well, because the disabled button alone would not prove that
    // the method itself refuses.
    EXPECT_FALSE(window->printMenu());
    EXPECT_FALSE(window->button(QStringLiteral("Drukuj"))->isEnabled());
    // The test disposes of the menu itself; its actions were still needed in the loop above.
    delete menu;
}

TEST_F(EuVatWindowTest, DrukujAsksTheDateOfFillingPresetToTodayAndRefusesAWrongOne)
{
    open();
    QTest::mouseClick(window->button(QStringLiteral("Sumuj")), Qt::LeftButton);
    QStringList preset;
    int steps = 0;
    // Each answer: what to type, whether to confirm.
    auto answer = [&](const QStringList &typed, bool confirm) {
        // Queued before the dialog exists, to run inside its modal loop. The two arguments are
        // captured by value because answer() has returned by the time the timer fires; preset and
        // steps are the test's own locals and outlive it.
        QTimer::singleShot(0, [&, typed, confirm] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Data wypełnienia deklaracji "));
            auto *edit = dialog->findChild<QLineEdit *>();
            ASSERT_TRUE(edit);
            preset << edit->text();
            // The size check limits the picture to the first dialog, as preset grows by one with
            // each dialog answered.
            if (const QString target = qEnvironmentVariable("QX_SCREENSHOT_DIR"); !target.isEmpty() && preset.size() == 1)
                EXPECT_TRUE(saveScreenshot(dialog, target + QStringLiteral("/vat-ue-date.png")));
            auto *buttons = dialog->findChild<QDialogButtonBox *>();
            for (const QString &t : typed) {
                edit->setText(t);
                QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
                ++steps;
            }
            // A correct date has already closed the dialog in the loop above, so confirm matters
            // only while the dialog is still open, as with the empty list and Cancel.
            if (dialog->isVisible())
                QTest::mouseClick(buttons->button(confirm ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
        });
    };
    c.messages().clear();
    // The first text has the right form but is no real day, the second is a real day in the wrong
    // form, and the third is accepted. That makes three clicks on OK and two messages.
    answer({QStringLiteral("31-02-2026"), QStringLiteral("2026.06.20"), QStringLiteral("20-06-2026")}, true);
    const auto date = window->askFilledOn();
    EXPECT_EQ(preset, QStringList{QStringLiteral("15-03-2026")}); // the test company's today
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(date.value_or(QString()), QStringLiteral("20-06-2026"));
    const QStringList texts = c.messages().texts();
    ASSERT_EQ(texts.size(), 2) << qPrintable(texts.join(u'|'));
    EXPECT_TRUE(texts[0].contains(QStringLiteral("Nieprawidłowa data wypełnienia deklaracji: \"31-02-2026\""))) << qPrintable(texts[0]);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("DD-MM-RRRR")));
    EXPECT_TRUE(texts[1].contains(QStringLiteral("\"2026.06.20\"")));

    // Cancelled: no date, no menu, the date kept.
    window->setFilledOn(QStringLiteral("20-06-2026"));
    // Counted with nested menus included, so an unchanged number after the cancel means that no
    // printout menu was built at all.
    const auto menus = window->findChildren<QMenu *>().size();
    answer({}, false);
    window->print();
    EXPECT_EQ(window->filledOn(), QStringLiteral("20-06-2026"));
    EXPECT_EQ(window->findChildren<QMenu *>().size(), menus);

    // Confirmed: the menu opens and the pages carry the date.
    answer({QStringLiteral("21-06-2026")}, true);
    window->print();
    EXPECT_EQ(window->filledOn(), QStringLiteral("21-06-2026"));
    // Direct children only, so submenus cannot be mistaken for the printout menu. The newest child
    // comes last, hence last() below.
    const auto after = window->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(after.isEmpty());
    QMenu *menu = after.last();
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Wszystko"));
    if (const QString target = qEnvironmentVariable("QX_SCREENSHOT_DIR"); !target.isEmpty())
        EXPECT_TRUE(saveScreenshot(menu, target + QStringLiteral("/vat-ue-menu.png")));
    // print() has returned with the menu still open, so the test closes it.
    menu->close();
}

TEST_F(EuVatWindowTest, WszystkoPrintsTheOddSidesAfterItsNoticeThenTheEvenSides)
{
    for (int n = 0; n < 5; ++n)
        entry("05", qPrintable(QStringLiteral("FR0000000000%1").arg(n)), fld::NETTOWDT, "10");
    open();
    QTest::mouseClick(window->button(QStringLiteral("Sumuj")), Qt::LeftButton);
    window->setFilledOn(QStringLiteral("20-06-2026"));
    QMenu *menu = window->printMenu();
    ASSERT_TRUE(menu);
    // Holds notice and batch in turn, which proves the order in which they came and not just that
    // both happened.
    QStringList seen; // the notices and the batches in the order they came
    c.messages().clear();
    window->printBatch = [&](const report::Report &pages) {
        seen << c.messages().texts().join(u'|') << QStringLiteral("%1 stron").arg(pages.layout().size());
        // Cleared after each batch so that the next entry holds only the notice shown in between.
        // Without this the second entry would repeat the odd sides' notice.
        c.messages().clear();
    };
    find(menu, QStringLiteral("Wszystko"))->trigger();
    // Four pages in total match the two pages of the form and the two sides of the one annex sheet
    // that seven lines of part A need.
    EXPECT_EQ(seen, (QStringList{"Wydruk stron nieparzystych", "2 stron", "Wydruk stron parzystych", "2 stron"}));
    delete menu;
}

TEST_F(EuVatWindowTest, TheCorrectionSaysWhenItsCorrectedLinesDoNotAllFit)
{
    open();
    EuVatLines lines(*c.dm);
    for (int n = 1; n <= 7; ++n) {
        EuVatLine l;
        l.period = 5;
        l.part = EuVatPart::A;
        l.country = QStringLiteral("DE");
        l.vatNumber = QStringLiteral("30000000%1").arg(n);
        l.amount = Money::fromUnits(qint64(n) * Money::UnitsPerZloty);
        if (n != 3) // six corrected lines fit, the seventh corrected one does not
            l.kAmount = Money::fromUnits(qint64(100 + n) * Money::UnitsPerZloty);
        ASSERT_TRUE(lines.save(l)) << qPrintable(lines.lastError());
    }
    QStringList printed;
    window->printPage = [&](const report::Report &page, const QString &) { printed << page.title; };
    c.messages().clear();
    ASSERT_TRUE(window->printForm(2, true));
    // Seven lines are stored here but six are corrected, so silence proves that the limit counts
    // corrected lines.
    EXPECT_TRUE(c.messages().texts().isEmpty()) << qPrintable(c.messages().texts().join(u'|'));
    EuVatLine extra;
    extra.period = 5;
    extra.part = EuVatPart::A;
    extra.country = QStringLiteral("DE");
    extra.vatNumber = QStringLiteral("400000000");
    // This line has a corrected amount and no declared one, and it still counts: 6 + 1 = 7 against
    // room for 6.
    extra.kAmount = Money::fromUnits(5 * Money::UnitsPerZloty);
    ASSERT_TRUE(lines.save(extra));
    ASSERT_TRUE(window->printForm(2, true));
    EXPECT_TRUE(c.messages().contains(QStringLiteral("część A: 7 pozycji, formularz mieści 6")))
        << qPrintable(c.messages().texts().join(u'|'));
    // The page is printed both times: the message informs and does not stop the printing.
    EXPECT_EQ(printed, (QStringList{"VAT-UEK 2026-05 str.2", "VAT-UEK 2026-05 str.2"}));
}

TEST_F(EuVatWindowTest, ThePagesMoveByTheDeclarationMarginsAndTheAnnexNamesThePerson)
{
    Table &s = c.dm->settings;
    s.first();
    // ML shifts the page to the right and MG shifts it down, both in millimetres: 12 + 10 = 22 and
    // 10 + 5 = 15 in the checks below.
    ASSERT_TRUE(s.edit() && s.setValue(fld::ML, 10) && s.setValue(fld::MG, 5) && s.post());
    ASSERT_TRUE(c.setCompany({{fld::NIP, QStringLiteral("5260250274")},
                              {fld::RP, QStringLiteral("F")},
                              {fld::NAZWISKO, QStringLiteral("Kowalski")},
                              {fld::IMIE, QStringLiteral("Jan")},
                              {fld::DATAUR, QStringLiteral("01-02-1970")},
                              {fld::NAZWA1, QStringLiteral("Handel Jan Kowalski")}}));
    // Brings part A to seven lines, so that there is an annex sheet to print.
    for (int n = 0; n < 5; ++n)
        entry("05", qPrintable(QStringLiteral("FR0000000000%1").arg(n)), fld::NETTOWDT, "10");
    open();
    QTest::mouseClick(window->button(QStringLiteral("Sumuj")), Qt::LeftButton);
    QList<report::Report> printed;
    window->printPage = [&](const report::Report &page, const QString &) { printed << page; };
    ASSERT_TRUE(window->printForm(1, false));
    ASSERT_TRUE(window->printAnnex(EuVatPart::A, 1, EuVatPrintout::Side::Odd));
    ASSERT_EQ(printed.size(), 2);
    // The first thing drawn on each page is the NIP box at 12 mm, 10 mm of the form.
    for (const report::Report &r : printed) {
        const QRectF first = r.body().first().items().first().rect;
        EXPECT_NEAR(first.x(), 22, 1e-9) << qPrintable(r.title);
        EXPECT_NEAR(first.y(), 15, 1e-9) << qPrintable(r.title);
    }
    // The annex names the natural person by surname, first name and date of birth.
    bool named = false;
    for (const report::Item &item : printed[1].body().first().items()) {
        named = named || item.text == QStringLiteral("Kowalski Jan, 01-02-1970");
        // The company name must not appear on the annex in place of the person's.
        EXPECT_NE(item.text, QStringLiteral("Handel Jan Kowalski"));
    }
    EXPECT_TRUE(named);
}

} // namespace
} // namespace qx
