/*
 * Drives the invoicing main window with real clicks and key presses over a demo company, and
 * checks the outcome in the window and in the tables behind it. The window and the tests share the
 * data module: a click moves or filters dm->headers, and the test then reads that same table, so
 * the current record is state that both sides change. Modal dialogs block the call that opens
 * them, which is why a watcher that will operate and close the dialog is set up before that call.
 * Tests that need other data or another command line drop the window, change the state and build
 * it again.
 */
#include "foundation/core/Messages.h"
#include "qx/FieldNames.h"
#include "foundation/startup/FoundationTables.h"
#include "foundation/ui/Screenshot.h"
#include "foundation/ui/TableGrid.h"
#include "tools/demo/DemoData.h"
#include "invoicing/documentindex/ui/DocumentIndexWindow.h"
#include "invoicing/documents/ui/InvoiceEditorWindow.h"
#include "invoicing/testing/DemoCompanyFixture.h"
#include "invoicing/payments/ui/PaymentsWindow.h"
#include "foundation/ui/SettingsWindow.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QTimer>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace qx;

namespace {

// A small demo company; the window is driven as a user would drive it.
class DocumentIndexWindowTest : public test::DemoCompanyTest {
protected:
    // An ASSERT inside startDemo ends only that function, so the failure is tested here before dm
    // is dereferenced.
    void SetUp() override
    {
        startDemo(400, 11);
        if (HasFatalFailure())
            return;
        window = std::make_unique<DocumentIndexWindow>(*dm);
        show();
    }
    // A failed ASSERT returns from this helper only. It comes last in SetUp, so there a failure
    // still keeps the test body from running.
    void show()
    {
        window->show();
        // Key presses and focus depend on the window being active, so it is activated and waited
        // for before a test sends input.
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // The window holds a reference to the data module, so it has to go first.
    void TearDown() override { window.reset(); }

    // Month and number of the record dm->headers stands on, for example 04/5 for number 5 of
    // April. The number is not padded.
    QString current() const
    {
        return dm->headers.string(fld::MC) + QLatin1Char('/') + QString::number(dm->headers.integer(fld::NRD));
    }
    // Replaces the field's text as a user would, by select all, Delete and one key event per
    // character, so the search also sees the unfinished text.
    void typeInto(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        for (QChar c : text) // keyClicks cannot type Polish letters, a text event can
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // Finds a button by its exact caption, so Roman numerals and "Wszytskie" must match letter for
    // letter. Null means no such button, and callers that click the result rely on finding one.
    QPushButton *monthButton(const QString &caption)
    {
        for (QPushButton *b : window->monthBar()->findChildren<QPushButton *>())
            if (b->text() == caption)
                return b;
        return nullptr;
    }

    // Held by pointer so that a test can destroy the window and build another over changed data or
    // a new command line.
    std::unique_ptr<DocumentIndexWindow> window;
};

} // namespace

TEST_F(DocumentIndexWindowTest, RegisterAndMonthChoice)
{
    QComboBox *list = window->registerList();
    ASSERT_GT(list->count(), 5);
    // The seven characters are the code, two blanks, a dash and a blank, so the register's name
    // stays out of the comparison.
    EXPECT_EQ(list->currentText().left(7), QStringLiteral("AFV  - "));
    EXPECT_TRUE(window->monthBar()->isVisible()) << "AFV numbers monthly";
    EXPECT_EQ(window->index().month(), QStringLiteral("06")) << "today's month";
    EXPECT_EQ(dm->headers.string(fld::MC), QStringLiteral("06"));
    // The count under the month filter. The grid and the footer must agree with it, and the whole
    // year must exceed it further down.
    const qint64 june = dm->headers.recordCount();
    EXPECT_EQ(window->model()->rowCount(), june);
    EXPECT_TRUE(window->footerTotalsText().contains(QStringLiteral("rekordów: <b>%1</b>").arg(june)));

    QTest::mouseClick(monthButton(QStringLiteral("III")), Qt::LeftButton);
    EXPECT_EQ(window->index().month(), QStringLiteral("03"));
    dm->headers.first();
    EXPECT_EQ(dm->headers.string(fld::MC), QStringLiteral("03"));
    QTest::mouseClick(monthButton(QStringLiteral("Wszytskie")), Qt::LeftButton);
    EXPECT_GT(window->model()->rowCount(), june);

    // A yearly register hides the month bar and shows the whole year.
    const int epro = list->findData(QStringLiteral("EPRO"));
    // findData gives -1 for an absent code, and selecting that would clear the list instead of
    // choosing a register.
    ASSERT_GE(epro, 0);
    list->setCurrentIndex(epro);
    EXPECT_FALSE(window->monthBar()->isVisible());
    // 13 lies outside the calendar months and stands for the whole year.
    EXPECT_EQ(window->index().month(), QStringLiteral("13"));
    EXPECT_FALSE(window->grid()->isColumnHidden(11)) << "pro forma shows the invoice number column";
    list->setCurrentIndex(list->findData(QStringLiteral("CFZ")));
    // The column titles depend on the register too, as column 3 names the supplier here.
    EXPECT_EQ(window->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("DOSTAWCA"));
    EXPECT_TRUE(window->grid()->isColumnHidden(11));
}

TEST_F(DocumentIndexWindowTest, SearchesAsTheUserTypes)
{
    QTest::mouseClick(monthButton(QStringLiteral("IV")), Qt::LeftButton);
    typeInto(window->searchField(0), QStringLiteral("5"));
    EXPECT_EQ(current(), QStringLiteral("04/5"));
    // Rows count from zero and numbers from one, so number 5 stands in row 4.
    EXPECT_EQ(window->grid()->currentIndex().row(), 4) << "the grid follows the found document";

    // NIP and buyer: land on the nearest in that order.
    dm->headers.first();
    // The value is copied before typing, because the search moves the current record.
    const QString nip = dm->headers.string(fld::ONIP);
    typeInto(window->searchField(2), nip.left(5));
    EXPECT_TRUE(dm->headers.string(fld::ONIP).startsWith(nip.left(5)));
    dm->headers.last();
    const QString buyer = dm->headers.string(fld::ONAZ1);
    // Typed in lower case and compared in lower case, so the search has to ignore case. Only the
    // first six letters count: another buyer with the same beginning is also a correct hit.
    typeInto(window->searchField(3), buyer.left(6).toLower());
    EXPECT_EQ(dm->headers.string(fld::ONAZ1).left(6).toLower(), buyer.left(6).toLower());
    // Dates are text in year, month, day order, so comparing strings compares dates. The
    // unfinished 2026.04.1 sorts after 2026.04.09 and before 2026.04.10, and the search must land
    // at or after it without leaving April.
    typeInto(window->searchField(1), QStringLiteral("2026.04.1"));
    EXPECT_GE(dm->headers.string(fld::DATA), QStringLiteral("2026.04.1"));
    EXPECT_EQ(dm->headers.string(fld::MC), QStringLiteral("04"));
}

TEST_F(DocumentIndexWindowTest, SortingByAmountAndMarkingRows)
{
    QTest::mouseClick(monthButton(QStringLiteral("V")), Qt::LeftButton);
    QHeaderView *header = window->grid()->horizontalHeader();
    // The header is a scroll area, so clicks go to its viewport. The point is five pixels inside
    // the left edge of column 4.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(4) + 5, 5));
    EXPECT_EQ(window->index().order(), DocumentIndex::Order::Amount);
    // Starts at the lowest possible amount so that the first record passes whatever its value, a
    // negative one included.
    Money previous = Money::fromUnits(std::numeric_limits<qint64>::min());
    for (dm->headers.first(); !dm->headers.eof(); dm->headers.next()) {
        EXPECT_GE(dm->headers.money(fld::KWOTA), previous);
        previous = dm->headers.money(fld::KWOTA);
    }
    // Mark the first three rows with the mouse: the header totals sum them.
    TableGrid *grid = window->grid();
    const QRect r0 = grid->visualRect(window->model()->index(0, 2));
    const QRect r2 = grid->visualRect(window->model()->index(2, 2));
    // A plain click marks row 0 and the Shift click extends the marking to row 2, which makes
    // three rows.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r0.center());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, r2.center());
    // Summed from the stored units of rows 0 to 2, so the expected total does not depend on the
    // text in the cells.
    Money expected;
    for (int row = 0; row < 3; ++row)
        expected += Money::fromUnits(window->model()->storedValue(row, QStringLiteral("KWOTA")).toLongLong());
    EXPECT_TRUE(window->headerTotalsText().contains(QStringLiteral("oznaczonych: <b>3</b>")))
        << qPrintable(window->headerTotalsText());
    EXPECT_TRUE(window->headerTotalsText().contains(expected.format())) << qPrintable(window->headerTotalsText());
    // Column 5 gives no order.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(5) + 5, 5));
    EXPECT_EQ(window->index().order(), DocumentIndex::Order::Amount);
}

// The same key, F8, must be refused in a booked month and must delete the header together with its
// lines in an open one.
TEST_F(DocumentIndexWindowTest, DeletingInAnOpenAndAClosedMonth)
{
    QString error;
    ASSERT_TRUE(DataTree::ensureTable(dir.path() + QStringLiteral("2026/KSIEGA/SUMA"), FoundationTables::ledgerSums(), &error));
    {
        // The row with the asterisk marks February as booked. The block closes the table before
        // the data module starts again.
        Table sums;
        ASSERT_TRUE(sums.open(dir.file(QStringLiteral("2026/KSIEGA/SUMA.DB"))));
        sums.insert();
        sums.setValue(fld::MC, QStringLiteral("02"));
        sums.setValue(fld::OZN, QStringLiteral("*"));
        ASSERT_TRUE(sums.post());
    }
    // The window refers to the data module, so it goes before the restart and is rebuilt after it,
    // when the booked month is already on disk.
    window.reset();
    ASSERT_TRUE(dm->start());
    window = std::make_unique<DocumentIndexWindow>(*dm);
    show();

    QTest::mouseClick(monthButton(QStringLiteral("II")), Qt::LeftButton);
    const qint64 february = dm->headers.recordCount();
    QTest::keyClick(window->grid(), Qt::Key_F8);
    EXPECT_TRUE(messages.contains(QStringLiteral("Miesiąc zaksięgowany.\rBrak możliwości kasowania.")));
    EXPECT_EQ(dm->headers.recordCount(), february);

    QTest::mouseClick(monthButton(QStringLiteral("VII")), Qt::LeftButton);
    const qint64 july = dm->headers.recordCount();
    dm->headers.first();
    // Kept for the search in the lines table, as the header will be gone by then.
    const qint64 number = dm->headers.integer(fld::NRD);
    messages.clear();
    // The answer must be queued before the key press, because the question is asked and answered
    // inside that call.
    messages.queueAnswer(MessageAnswer::Yes);
    QTest::keyClick(window->grid(), Qt::Key_F8);
    ASSERT_TRUE(messages.contains(QStringLiteral("Czy Kasować ?")));
    EXPECT_EQ(dm->headers.recordCount(), july - 1);
    EXPECT_EQ(window->model()->rowCount(), july - 1);
    // Looks into the lines file through a table of its own. The key is register, year, month and
    // number, and nothing may be left under it.
    Table lines;
    ASSERT_TRUE(lines.open(dir.file(QStringLiteral("2026/FIN/POZFAKS.DB"))));
    EXPECT_FALSE(lines.findKey({QStringLiteral("AFV"), QStringLiteral("2026"), QStringLiteral("07"), number}));
}

TEST_F(DocumentIndexWindowTest, CommandLineShowsTheDocument)
{
    window.reset();
    ctx.commandLine = CommandLine::parse({QStringLiteral("rok"), QStringLiteral("2026"), QStringLiteral("szukaj"),
                                          QStringLiteral("RD=AFV"), QStringLiteral("ROK=2026"),
                                          QStringLiteral("MC=03"), QStringLiteral("NRD=12")});
    window = std::make_unique<DocumentIndexWindow>(*dm);
    window->show();
    QString opened;
    // Must exist before handleCommandLine, which does not return until the modal editor is closed.
    const test::WhenModal<QDialog> watch([&opened](QDialog *editor) {
        opened = editor->windowTitle();
        editor->close();
    });
    window->handleCommandLine();
    EXPECT_EQ(opened, QStringLiteral("Faktury sprzedaży")) << "the document opens in its editor, captioned with its register's name";
    EXPECT_EQ(current(), QStringLiteral("03/12"));
    EXPECT_EQ(window->index().month(), QStringLiteral("03"));
    // Number 12 of March stands in row 11, counting from zero.
    EXPECT_EQ(window->grid()->currentIndex().row(), 11);
    if (!qEnvironmentVariableIsEmpty("QX_SCREENSHOT_DIR"))
        saveScreenshot(window.get(), qEnvironmentVariable("QX_SCREENSHOT_DIR") + QStringLiteral("/main-window.png"));
}

TEST_F(DocumentIndexWindowTest, CommandWordsNewAndClipboardOpenTheEditor)
{
    // A null clipboard text means that the case does not use the clipboard and that no saved
    // document is expected.
    struct Case {
        const char *what;
        QStringList arguments;
        QString clipboard;
        QString expectedRegister;
    } cases[] = {
        {"nowy", {QStringLiteral("nowy"), QStringLiteral("RD=EPRO")}, QString(), QStringLiteral("EPRO")},
        {"schowek", {QStringLiteral("schowek")},
         QStringLiteral("DOKUMENT      RD=AFV ONAZ1=Firma_ze_schowka\nILOSC=3 CENA=10.00 SVAT=23\n"), QStringLiteral("AFV")},
        // The register's code right after "RD", followed by a space.
        {"schowek RDAFV", {QStringLiteral("schowek")},
         QStringLiteral("FAKTURA RDAFV  ONAZ1=Firma_ze_schowka\nILOSC=3 CENA=10.00 SVAT=23\n"), QStringLiteral("AFV")},
    };
    for (const Case &c : cases) {
        window.reset();
        ctx.commandLine = CommandLine::parse(c.arguments);
        if (!c.clipboard.isNull())
            QGuiApplication::clipboard()->setText(c.clipboard);
        window = std::make_unique<DocumentIndexWindow>(*dm);
        show();
        Table before;
        // A second handle on the header table, counting records independently of the window. It
        // needs the refresh below to see what was written through the other handle.
        ASSERT_TRUE(before.open(dir.file(QStringLiteral("2026/FIN/NAGFAKS.DB"))));
        const qint64 count = before.recordCount();
        QString shown;
        const test::WhenModal<QWidget> watch([&shown](QWidget *modal) {
            shown = modal->windowTitle();
            modal->close();
        });
        window->handleCommandLine();
        EXPECT_EQ(window->index().currentRegister(), c.expectedRegister) << c.what;
        EXPECT_FALSE(shown.isEmpty()) << c.what << ": the editor was shown";
        before.refresh();
        if (!c.clipboard.isNull()) {
            EXPECT_EQ(before.recordCount(), count + 1) << c.what;
            EXPECT_EQ(dm->headers.string(fld::ONAZ1), QStringLiteral("Firma ze schowka")) << c.what;
            // 3 pieces at 10.00 make 30.00, and 23 percent VAT adds 6.90, which gives 36.90. Money
            // units are ten-thousandths, hence 369000. The underscores of the pasted name have
            // become spaces.
            EXPECT_EQ(dm->headers.money(fld::KWOTA), Money::fromUnits(369000)) << c.what;
        }
    }
}

// A new document dated in another month is saved in that month: the month filter follows it,
// and it stands current in the view once the editor closes. Only viewing a document leaves the
// filter alone.
TEST_F(DocumentIndexWindowTest, TheMonthFollowsADocumentSavedInAnotherMonth)
{
    ASSERT_EQ(window->index().month(), QStringLiteral("06"));
    // Runs while the F4 key press below is still blocked in the editor. Return confirms the date
    // before closing raises the question about saving.
    const test::WhenModal<InvoiceEditorWindow> editing([](InvoiceEditorWindow *editor) {
        auto *date = qobject_cast<QLineEdit *>(editor->editor(fld::DATA));
        date->setFocus();
        date->selectAll();
        QTest::keyClicks(date, QStringLiteral("2026.05.11"));
        QTest::keyClick(date, Qt::Key_Return);
        editor->close(); // "Czy zapisać zmiany ?": Tak
    });
    QTest::keyClick(window.get(), Qt::Key_F4);
    // Without an editor the callback would never have run, and the checks below would say nothing
    // about saving.
    ASSERT_TRUE(editing.seen);
    EXPECT_EQ(window->index().month(), QStringLiteral("05"));
    EXPECT_EQ(dm->headers.string(fld::DATA), QStringLiteral("2026.05.11"));
    EXPECT_EQ(dm->headers.string(fld::MC), QStringLiteral("05"));
    EXPECT_GT(dm->headers.integer(fld::NRD), 0);
    EXPECT_EQ(window->grid()->currentIndex().row(), int(dm->headers.currentPosition())) << "the document is current";
    auto *may = monthButton(QStringLiteral("V"));
    ASSERT_TRUE(may);
    EXPECT_TRUE(may->isChecked());

    // "Wszytskie" shows every month: nothing to follow.
    window->chooseMonth(QStringLiteral("13"));
    dm->headers.first();
    const test::WhenModal<InvoiceEditorWindow> viewing([](InvoiceEditorWindow *editor) { editor->close(); });
    // The editor took the activation, so the window is made active again before the next key is
    // sent.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_F3);
    ASSERT_TRUE(viewing.seen);
    EXPECT_EQ(window->index().month(), QStringLiteral("13"));
}

// A new company has not said how it settles VAT: the first start warns and opens the settings,
// and the method chosen there is kept.
TEST(DocumentIndexWindowOfANewCompany, AsksForTheVatMethodAtTheFirstStart)
{
    // Declared first and therefore destroyed last, after the data module that works in this
    // directory.
    test::TempDir dir;
    qputenv("QX_CONFIG", QByteArray(dir.path().toUtf8() + "config"));
    ScriptedMessages messages;
    ScopedMessageSink sink{&messages};
    AppContext ctx = AppContext::forToday(QDate(2026, 6, 15), AppContext::InvoicingProgram);
    ctx.workingDirectory = dir.path();
    InvoicingDataModule dm(ctx);
    QString error;
    ASSERT_TRUE(dm.createTree(dir.path(), dir.path(), QStringLiteral("2026"), QStringLiteral("Nowa firma"), &error))
        << qPrintable(error);
    ASSERT_TRUE(dm.start());
    // Null means that no choice has been made, which differs from a stored false.
    EXPECT_TRUE(dm.settings.isNull(fld::B2)) << "the method is the user's to choose";
    bool settingsShown = false;
    // The warning and the settings dialog come up inside the window's constructor, so the watcher
    // has to precede it.
    const test::WhenModal<SettingsWindow> watch([&settingsShown](SettingsWindow *settings) {
        settingsShown = true;
        settings->findChild<QCheckBox *>(QStringLiteral("cashAccounting"))->setChecked(true);
        settings->close();
    });
    {
        DocumentIndexWindow window(dm);
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Brak określonej metody rozliczenia podatku VAT.")});
        EXPECT_TRUE(settingsShown);
    }
    EXPECT_FALSE(dm.settings.isNull(fld::B2));
    EXPECT_TRUE(dm.settings.logical(fld::B2));
    messages.clear();
    // A second window over the same data module finds the method set and must stay silent.
    DocumentIndexWindow again(dm);
    EXPECT_TRUE(messages.texts().isEmpty()) << "asked once";
}

TEST_F(DocumentIndexWindowTest, PaymentsOfTheCurrentDocumentFromTheMainWindow)
{
    QTest::mouseClick(monthButton(QStringLiteral("VI")), Qt::LeftButton);
    // An unpaid document of the month.
    dm->headers.first();
    // Skips documents whose paid amount equals the full amount. The check for the end of the table
    // then ensures that an unpaid one was found.
    while (!dm->headers.eof() && dm->headers.money(fld::KWOTAZ) == dm->headers.money(fld::KWOTA))
        dm->headers.next();
    ASSERT_FALSE(dm->headers.eof());
    // The bookmark leads back to the same document afterwards, wherever the settlement leaves the
    // current record.
    const Bookmark document = dm->headers.bookmark();
    const Money amount = dm->headers.money(fld::KWOTA);
    QString shown;
    const test::WhenModal<PaymentsWindow> watch([&shown](PaymentsWindow *payments) {
        shown = payments->windowTitle();
        // Whatever was paid already is listed; one entry for the rest pays it in full.
        payments->addEntry();
        // Accepted only after the entry is added. For an amount of 100.00 with 40.00 already paid,
        // that entry would be 60.00.
        payments->accept();
    });
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("paymentsButton")), Qt::LeftButton);
    EXPECT_EQ(shown, QStringLiteral("Rozliczenie zapłaty"));
    ASSERT_TRUE(dm->headers.gotoBookmark(document));
    EXPECT_EQ(dm->headers.money(fld::KWOTAZ), amount);
    // The paid amount has reached the full amount, so the amount still to pay must be zero as
    // well.
    EXPECT_TRUE(dm->headers.money(QStringLiteral("DOZAP")).isZero());
}
