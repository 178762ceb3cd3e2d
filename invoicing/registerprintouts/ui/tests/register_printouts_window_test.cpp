/*
 * Drives the main window over a demo year as a user would: menu entries are triggered, modal
 * dialogs answered and the result read from the print module's preview. An answer has to be
 * prepared before run(), because the entry opens its dialog and waits inside that call. Expected
 * totals are computed from NAGFAKS.DB directly, so they follow the demo data and are not fixed
 * figures. The print module window is shared by the tests, which is why SetUp() sets its options
 * anew and TearDown() hides it.
 */
#include "foundation/printing/ui/PrintModuleWindow.h"
#include "foundation/ui/ColumnChooser.h"
#include "foundation/ui/GridLayoutStore.h"
#include "foundation/ui/MenuEntries.h"
#include "foundation/ui/Screenshot.h"
#include "foundation/ui/TableGrid.h"
#include "invoicing/documentindex/ui/DocumentIndexWindow.h"
#include "invoicing/registerprintouts/ui/PeriodDialog.h"
#include "invoicing/testing/DemoCompanyFixture.h"
#include "qx/FieldNames.h"
#include "tests/support/ModalDriver.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

using namespace qx;

namespace {

// The main window's registers, summaries, index printout and column chooser, on a demo year.
class RegisterPrintoutsWindowTest : public test::DemoCompanyTest {
protected:
    void SetUp() override
    {
        startDemo(300, 5);
        // A failed assertion inside startDemo() returns only from there, so the failure has to be
        // asked for before dm is used.
        if (HasFatalFailure())
            return;
        window = std::make_unique<DocumentIndexWindow>(*dm);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->chooseRegister(QStringLiteral("AFV"));
        TextPrintModule &module = PrintModuleWindow::shared().module();
        module.settings.typWydruku = PrintSettings::drBW;
        module.settings.bufor = false;
    }
    void TearDown() override
    {
        // The shared window outlives the test; left visible, it would spoil the next check that
        // nothing was printed.
        PrintModuleWindow::shared().hide();
        window.reset();
    }

    // trigger() returns after the entry has run, dialogs included, so the caller can look at the
    // printout on the next line.
    void run(const QString &caption)
    {
        QAction *action = findMenuAction(window->menuBar(), caption);
        ASSERT_TRUE(action) << qPrintable(caption);
        action->trigger();
    }
    // Answers the period dialog with the period given.
    std::unique_ptr<test::WhenModal<PeriodDialog>> answerPeriod(const QString &from, const QString &to)
    {
        // The result must be kept in a variable until run() is over, as the answer lives no longer
        // than this object. The dates are captured by copy because the lambda runs after this
        // function has returned.
        return std::make_unique<test::WhenModal<PeriodDialog>>([from, to](PeriodDialog *d) {
            d->fromField()->setText(from);
            d->toField()->setText(to);
            // The button is found by its caption and pressed with a mouse click, so the dialog's
            // own check of the period takes part.
            for (QPushButton *b : d->findChildren<QPushButton *>())
                if (b->text() == QLatin1String("OK"))
                    QTest::mouseClick(b, Qt::LeftButton);
        });
    }
    QString preview() const { return PrintModuleWindow::shared().preview()->toPlainText(); }

    std::unique_ptr<DocumentIndexWindow> window;
};

} // namespace

TEST_F(RegisterPrintoutsWindowTest, ToolbarInItsOrderAndDrukujOnF9)
{
    auto *toolbar = window->findChild<QToolBar *>();
    ASSERT_TRUE(toolbar);
    QStringList captions;
    int separators = 0;
    for (QAction *a : toolbar->actions()) {
        if (a->isSeparator())
            ++separators;
        else
            captions << QString(a->text()).remove(u'&');
    }
    ASSERT_GE(captions.size(), 8);
    EXPECT_EQ(captions.mid(0, 7), (QStringList{"Drukuj", "Nowy dokument", "Podgląd dokumentu", "Usuń dokument", "Kopiuj",
                                               "Katalog kontrahentów", "Zmiana roku"}));
    EXPECT_EQ(separators, captions.size() - 1) << "a separator between every two";
    EXPECT_EQ(findMenuAction(window->menuBar(), QStringLiteral("Drukuj"))->shortcut(), QKeySequence(Qt::Key_F9));
}

TEST_F(RegisterPrintoutsWindowTest, RegisterOfAPeriodReadsTheFilesNotTheMonthShown)
{
    // The view must differ from the period asked for: a register taken from the June view would
    // lack the documents of January to May.
    ASSERT_EQ(window->index().month(), QStringLiteral("06")) << "the window shows June";
    auto answer = answerPeriod(QStringLiteral("2026.01.01"), QStringLiteral("2026.06.31"));
    run(QStringLiteral("Rejestr"));
    EXPECT_TRUE(answer->seen);
    ASSERT_TRUE(PrintModuleWindow::shared().isVisible()) << "the printout is shown in the print module";
    const QString text = preview();
    EXPECT_TRUE(text.contains(QStringLiteral("Wydruk : Faktury sprzedaży za okres od 2026.01.01 do 2026.06.31")));
    // Every document of the half year is a row, and the grand totals are theirs.
    Table h;
    ASSERT_TRUE(h.open(dir.path() + QStringLiteral("2026/FIN/NAGFAKS.DB")));
    // The 31st of June is no real day, but dates are compared as text, where 2026.06.31 follows
    // each date of June.
    const auto totals = h.totals({fld::NETTO, fld::VAT, fld::KWOTA},
                                 Condition().equal(fld::RD, QStringLiteral("AFV")).atMost(fld::DATA, QStringLiteral("2026.06.31")));
    ASSERT_TRUE(totals);
    // Keeps the comparison of counts from passing on an empty or tiny register.
    ASSERT_GT(totals->count, 20);
    EXPECT_EQ(text.count(QStringLiteral("|FV ")), totals->count);
    // Takes the text after the last RAZEM up to the line's end, which is the grand total and not a
    // page total.
    const QString grand = text.section(QStringLiteral("|RAZEM "), -1).section(u'\n', 0, 0);
    // The sums follow the order of the fields asked for, so sums[2] is KWOTA. Blanks that format()
    // may put between thousands are removed, as the register prints the digits unbroken.
    EXPECT_TRUE(grand.contains(Money::fromUnits(totals->sums[2].toLongLong()).format().remove(u' ')))
        << qPrintable(grand);

    // A picture of the register in the print module's preview.
    const QString target = qEnvironmentVariable("QX_SCREENSHOT_DIR");
    if (!target.isEmpty())
        EXPECT_TRUE(saveScreenshot(&PrintModuleWindow::shared(), target + QStringLiteral("/register-preview.png")));
}

TEST_F(RegisterPrintoutsWindowTest, AWrongPeriodIsSaidAndTheDialogWaits)
{
    int attempts = 0;
    test::WhenModal<PeriodDialog> answer([&](PeriodDialog *d) {
        d->fromField()->setText(QStringLiteral("2026.06.30"));
        d->toField()->setText(QStringLiteral("2026.06.01"));
        QPushButton *ok = nullptr;
        for (QPushButton *b : d->findChildren<QPushButton *>())
            if (b->text() == QLatin1String("OK"))
                ok = b;
        QTest::mouseClick(ok, Qt::LeftButton);
        attempts += d->isVisible() ? 1 : 0;
        // The dialog would otherwise stay open and run() would not return.
        d->reject();
    });
    run(QStringLiteral("wg Stawki VAT"));
    EXPECT_TRUE(answer.seen);
    EXPECT_EQ(attempts, 1) << "the dialog stayed open";
    EXPECT_TRUE(messages.contains(QStringLiteral("Początek okresu (2026.06.30) jest późniejszy niż jego koniec (2026.06.01)")));
    EXPECT_FALSE(PrintModuleWindow::shared().isVisible()) << "nothing printed";
}

TEST_F(RegisterPrintoutsWindowTest, SummaryAndMarkedDocuments)
{
    auto answer = answerPeriod(QStringLiteral("2026.01.01"), QStringLiteral("2026.12.31"));
    run(QStringLiteral("wg Stawki VAT"));
    EXPECT_TRUE(answer->seen);
    EXPECT_TRUE(preview().contains(QStringLiteral("Faktury sprzedaży WG STAWEK VAT za okres od 2026.01.01 do 2026.12.31")));
    EXPECT_TRUE(preview().contains(QStringLiteral("|RAZEM ")));

    // Two rows marked in the grid print as the register of the marked documents.
    PrintModuleWindow::shared().hide();
    ASSERT_GE(window->model()->rowCount(), 2);
    // A row still selected from before would print as a further document.
    window->grid()->clearSelection();
    window->grid()->selectionModel()->select(window->model()->index(1, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Select adds this row to the one already selected; ClearAndSelect would leave only one
    // marked.
    window->grid()->selectionModel()->select(window->model()->index(0, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    run(QStringLiteral("Wydruk oznaczonych pozycji"));
    const QString text = preview();
    EXPECT_TRUE(text.contains(QStringLiteral("Faktury sprzedaży wg oznaczonych pozycji")));
    EXPECT_EQ(text.count(QStringLiteral("|FV ")), 2) << qPrintable(text);
}

TEST_F(RegisterPrintoutsWindowTest, IndexPrintoutIsTheGridWithItsTotals)
{
    window->chooseMonth(QStringLiteral("13"));
    const report::Report r = window->indexReport();
    const QList<report::Page> pages = r.layout();
    ASSERT_GE(pages.size(), 1);
    // The items of the placed bands are gathered from the pages into one flat list, so the checks
    // below do not depend on where a text is printed.
    QStringList texts;
    for (const report::Page &p : pages)
        for (const report::PlacedBand &b : p.bands)
            for (const report::Item &i : b.band.items())
                texts << i.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("Zestawienie z rejestru")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Strona 1/%1").arg(pages.size())));
    EXPECT_TRUE(texts.contains(QStringLiteral("Data : 2026.06.15")));
    EXPECT_TRUE(texts.contains(QStringLiteral("RAZEM:")));
    // The sum of the amounts is the footer's.
    Table h;
    ASSERT_TRUE(h.open(dir.path() + QStringLiteral("2026/FIN/NAGFAKS.DB")));
    // No date condition here, so the view chosen above must hold the register's whole year for the
    // footer to agree.
    const auto total = h.sum(fld::KWOTA, Condition().equal(fld::RD, QStringLiteral("AFV")));
    ASSERT_TRUE(total);
    EXPECT_TRUE(texts.contains(Money::fromUnits(total->toLongLong()).format()));
    EXPECT_FALSE(texts.contains(QStringLiteral("DOSTAWA"))) << "a hidden column is not printed";
}

TEST_F(RegisterPrintoutsWindowTest, ColumnChooserShowsAColumnAndTheLayoutKeepsIt)
{
    constexpr int delivery = 10;
    // The test proves something only if the column is hidden at first.
    ASSERT_TRUE(window->grid()->isColumnHidden(delivery));
    const QString target = qEnvironmentVariable("QX_SCREENSHOT_DIR");
    test::WhenModal<ColumnChooser> choose([&](ColumnChooser *c) {
        QListWidget *list = c->list();
        const auto items = list->findItems(QStringLiteral("DOSTAWA"), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        items.first()->setCheckState(Qt::Checked);
        if (!target.isEmpty())
            EXPECT_TRUE(saveScreenshot(c, target + QStringLiteral("/column-chooser.png")));
        for (QPushButton *b : c->findChildren<QPushButton *>())
            if (b->text() == QLatin1String("OK"))
                QTest::mouseClick(b, Qt::LeftButton);
    });
    run(QStringLiteral("Wybór kolumn"));
    EXPECT_TRUE(choose.seen);
    EXPECT_FALSE(window->grid()->isColumnHidden(delivery));

    // Saved at once with the grid's other settings: a new window shows the column.
    window.reset();
    // The first window is already destroyed, so the new one can know of the column only from what
    // was saved.
    DocumentIndexWindow again(*dm);
    EXPECT_FALSE(again.grid()->isColumnHidden(delivery));
}
