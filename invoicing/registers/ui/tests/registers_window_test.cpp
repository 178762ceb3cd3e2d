/*
 * Exercises the registers window, its creation dialog and its main-menu entry by operating real
 * widgets on a test database. Actions are found by caption and most controls by object name, and
 * results are read from the grid, the table and the recorded messages. A modal dialog blocks the
 * call that opens it, so a WhenModal watcher is set up first and handles the dialog while that
 * call waits. Edits are checked in the table after the window closes, because closing saves what
 * is pending. The final test produces a picture and runs when a target folder is set.
 */
#include "foundation/ui/Screenshot.h"
#include "qx/FieldNames.h"
#include "foundation/ui/TableGrid.h"
#include "tools/demo/DemoData.h"
#include "invoicing/registers/RegisterMaintenance.h"
#include "invoicing/registers/tests/NumberingFixture.h"
#include "invoicing/documentindex/ui/DocumentIndexWindow.h"
#include "invoicing/registers/ui/RegisterCreationWindow.h"
#include "invoicing/registers/ui/RegisterGridModel.h"
#include "invoicing/registers/ui/RegistersWindow.h"
#include "tests/support/ModalDriver.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

using namespace qx;

namespace {

// The database module and the recorded messages come from the base fixture; the helpers here
// translate between register codes and grid rows.
class RegistersWindowTest : public test::NumberingFixture {
protected:
    // Activation matters as well as visibility: typed keys and focus changes depend on the window
    // being active.
    static void show(QWidget &window)
    {
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Finds an entry of the "Zadania" menu. Ampersands are stripped from both levels because
    // access keys insert them into the captions. Without a match the result is null, so callers
    // assert before triggering it.
    static QAction *task(RegistersWindow &window, const QString &text)
    {
        for (QMenuBar *bar : window.findChildren<QMenuBar *>())
            for (QAction *menu : bar->actions())
                if (menu->menu() && QString(menu->text()).remove(QLatin1Char('&')) == QLatin1String("Zadania"))
                    for (QAction *a : menu->menu()->actions())
                        if (QString(a->text()).remove(QLatin1Char('&')) == text)
                            return a;
        return nullptr;
    }

    // Codes in grid order, so a code's position in the list is also its row in the model.
    static QStringList codes(const RegistersWindow &window)
    {
        QStringList list;
        const int column = window.model()->columnOf(QStringLiteral("RD"));
        for (int row = 0; row < window.model()->rowCount(); ++row)
            list << window.model()->data(window.model()->index(row, column)).toString();
        return list;
    }

    // Moves the grid's current cell as a user would. A failed assertion leaves this helper, not
    // the test that called it.
    static void selectRegister(RegistersWindow &window, const QString &code)
    {
        const int row = int(codes(window).indexOf(code));
        ASSERT_GE(row, 0) << qPrintable(code);
        window.grid()->setCurrentIndex(window.model()->index(row, 1));
        // Confirms that the table's cursor followed the grid, as deletion, counters and mask
        // decoding all work on the table's current record.
        ASSERT_EQ(window.model()->table().string(fld::RD), code);
    }

    // Asks the model for the cell's flags directly, so the register need not be the selected one.
    bool editable(RegistersWindow &window, const QString &code, const char *field)
    {
        const int row = int(codes(window).indexOf(code));
        return window.model()->flags(window.model()->index(row, window.model()->columnOf(QLatin1String(field))))
            & Qt::ItemIsEditable;
    }
};

} // namespace

// Checks that the wider filter lasts exactly as long as the window: JVA is hidden before, listed
// during and hidden again afterwards.
TEST_F(RegistersWindowTest, ShowsEveryRegisterWhileOpen)
{
    addRegister(QStringLiteral("JVA"), false); // a VAT program's register
    dm->registers.refresh();
    // The starting point: without this, finding JVA later would not show that the window made the
    // difference.
    EXPECT_FALSE(dm->registers.locate({QStringLiteral("RD")}, {QStringLiteral("JVA")}));

    bool closedCalled = false;
    {
        // The inner scope destroys the window before the final checks, so the destructor's
        // clean-up is covered along with that of done().
        RegistersWindow window(*dm);
        window.setOnClosed([&] { closedCalled = true; });
        show(window);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Rejestry"));
        EXPECT_TRUE(codes(window).contains(QStringLiteral("JVA")));
        EXPECT_TRUE(codes(window).contains(QStringLiteral("AFV")));
        window.close();
    }
    EXPECT_TRUE(closedCalled);
    // The filter is back and the list stands on its first entry.
    EXPECT_FALSE(dm->registers.locate({QStringLiteral("RD")}, {QStringLiteral("JVA")}));
    dm->registers.first();
    const QString first = dm->registers.string(fld::RD);
    EXPECT_FALSE(first.startsWith(QLatin1Char('J')));
}

// Fills in the creation form by keyboard and mouse, then checks both the sales register and the
// correction register created with it.
TEST_F(RegistersWindowTest, CreatesARegisterWithItsCompanion)
{
    RegistersWindow window(*dm);
    show(window);
    QAction *add = task(window, QStringLiteral("Dodaj nowy dokument"));
    ASSERT_NE(add, nullptr);
    bool filled = false;
    // Must exist before the action is triggered, since trigger() does not return until the dialog
    // has closed.
    const test::WhenModal<RegisterCreationWindow> watch([&](RegisterCreationWindow *creation) {
        EXPECT_EQ(creation->windowTitle(), QStringLiteral("Dodanie nowego dokumentu"));
        auto *kind = creation->findChild<QComboBox *>(QStringLiteral("kind"));
        EXPECT_EQ(kind->currentText(), QStringLiteral("A - Rejestr sprzedaży VAT"));
        EXPECT_EQ(kind->findText(QStringLiteral("E - Faktura pro forma")) >= 0, true);
        // Four characters are typed on purpose, to show that the box drops the last one.
        QTest::keyClicks(creation->findChild<QLineEdit *>(QStringLiteral("symbol")), QStringLiteral("FV2X"));
        QTest::keyClicks(creation->findChild<QLineEdit *>(QStringLiteral("description")), QStringLiteral("Eksport"));
        // The radio buttons have no object names, so the yearly one is found by its caption.
        for (QRadioButton *radio : creation->findChildren<QRadioButton *>())
            if (radio->text() == QLatin1String("Roczny"))
                radio->click();
        // Shows that the callback ran at all; otherwise its expectations could be skipped
        // unnoticed.
        filled = true;
        creation->findChild<QPushButton *>(QStringLiteral("create"))->click();
        // The click creates the registers and closes the dialog before it returns. If creation is
        // refused, reject() closes the dialog, as trigger() would otherwise keep waiting.
        EXPECT_FALSE(creation->isVisible());
        if (creation->isVisible())
            creation->reject(); // refused: the test goes on to report it
    });
    add->trigger();
    ASSERT_TRUE(filled);

    // The symbol box takes three characters: "FV2".
    EXPECT_TRUE(codes(window).contains(QStringLiteral("AFV2")));
    // The companion has the same symbol under the letter B.
    EXPECT_TRUE(codes(window).contains(QStringLiteral("BFV2")));
    const auto sales = RegisterMaintenance::find(dm->registers, QStringLiteral("AFV2"));
    const auto correction = RegisterMaintenance::find(dm->registers, QStringLiteral("BFV2"));
    // Both results are optional, so they are asserted before being dereferenced.
    ASSERT_TRUE(sales && correction);
    EXPECT_EQ(sales->name, QStringLiteral("Eksport"));
    EXPECT_EQ(correction->name, QStringLiteral("Korekta Eksport"));
    EXPECT_FALSE(sales->monthly);
    EXPECT_TRUE(sales->vatPerLine);
    // Yearly numbering was chosen, and the mask created for it has no month part.
    EXPECT_EQ(sales->mask, QStringLiteral("[NRD]/[ROK]"));
    // After the reload the cursor stands on the new register, not on its companion.
    EXPECT_EQ(window.model()->table().string(fld::RD), QStringLiteral("AFV2"));
    window.close();
}

// Tries to delete a register that has a document, then an empty one, in the same window.
TEST_F(RegistersWindowTest, RegisterWithDocumentsIsNotDeleted)
{
    addDocuments(QStringLiteral("AFV"), QStringLiteral("04"), {1});
    RegistersWindow window(*dm);
    show(window);
    QAction *remove = task(window, QStringLiteral("Kasuj zbiór dokumentów"));
    ASSERT_NE(remove, nullptr);

    selectRegister(window, QStringLiteral("AFV"));
    remove->trigger();
    // Comparing the whole list also proves that just one message was shown.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("W rejestrze istnieją dokumenty !\rBrak możliwosci kasowania !.")});
    EXPECT_TRUE(codes(window).contains(QStringLiteral("AFV")));

    // Cleared so that the second deletion is judged by its own messages.
    messages.clear();
    selectRegister(window, QStringLiteral("EPRO"));
    remove->trigger();
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_FALSE(codes(window).contains(QStringLiteral("EPRO")));
    // The grid and the table are checked separately: a row missing from the view does not prove
    // that the record is gone.
    EXPECT_FALSE(RegisterMaintenance::find(dm->registers, QStringLiteral("EPRO")).has_value());
    window.close();
}

// Runs a table of registers and fields against the model's flags, then checks that the cached
// document answers are dropped when the cursor moves.
TEST_F(RegistersWindowTest, EditingRulesFollowKindAndDocuments)
{
    // This document is what locks L2 for AFV; BFV has none yet, so its L2 is expected to be
    // editable.
    addDocuments(QStringLiteral("AFV"), QStringLiteral("04"), {1});
    addRegister(QStringLiteral("NUE"), true);
    RegistersWindow window(*dm);
    show(window);
    const struct {
        const char *code;
        const char *field;
        bool editable;
    } cases[] = {
        {"AFV", "RD", false},  {"AFV", "NAZWA", true}, {"AFV", "L2", false}, {"BFV", "L2", true},
        {"AFV", "L3", true},   {"CFZ", "L3", false},   {"EPRO", "L3", true}, {"NUE", "L3", false},
        {"AFV", "L4", true},   {"NUE", "L4", true},    {"CFZ", "L4", false}, {"XMA", "L4", false},
    };
    // The failure text names the register and field, since all the cases share this line.
    for (const auto &c : cases)
        EXPECT_EQ(editable(window, QLatin1String(c.code), c.field), c.editable) << c.code << ' ' << c.field;

    // Another copy's first document is seen when the user moves.
    addDocuments(QStringLiteral("BFV"), QStringLiteral("04"), {1});
    // The loop above has cached "no documents" for BFV, so its L2 would still read as editable.
    // Moving the cursor empties the cache, and the next question finds the new document.
    selectRegister(window, QStringLiteral("CFZ"));
    selectRegister(window, QStringLiteral("BFV"));
    EXPECT_FALSE(editable(window, QStringLiteral("BFV"), "L2"));
    window.close();
}

// Follows the counters through both numberings, edits one by keyboard, and checks that a revenue
// column chosen by description is stored as a code.
TEST_F(RegistersWindowTest, CountersAndRevenueColumn)
{
    // Written before the window opens, with different values, so a box that shows the wrong
    // register's counter is noticed.
    setCounter(QStringLiteral("AFV"), QStringLiteral("NR3"), 17);
    setCounter(QStringLiteral("EPRO"), QStringLiteral("NR"), 5);
    RegistersWindow window(*dm);
    show(window);
    auto *pages = window.findChild<QStackedWidget *>();
    ASSERT_NE(pages, nullptr);
    auto box = [&](const char *field) {
        return window.findChild<QLineEdit *>(QStringLiteral("counter_") + QLatin1String(field));
    };

    selectRegister(window, QStringLiteral("AFV"));
    // isVisibleTo() tells which page is in front: a box on the hidden page reports false.
    EXPECT_TRUE(box("NR3")->isVisibleTo(&window));
    EXPECT_FALSE(box("NR")->isVisibleTo(&window));
    EXPECT_EQ(box("NR3")->text(), QStringLiteral("17"));
    QStringList captions;
    // Child widgets are listed in the order they were created, so the first and last captions mark
    // both ends of the monthly page.
    for (QLabel *label : pages->currentWidget()->findChildren<QLabel *>())
        captions << label->text();
    EXPECT_EQ(captions.first(), QStringLiteral("I"));
    EXPECT_EQ(captions.last(), QStringLiteral("XII"));

    selectRegister(window, QStringLiteral("EPRO"));
    EXPECT_TRUE(box("NR")->isVisibleTo(&window));
    EXPECT_EQ(box("NR")->text(), QStringLiteral("5"));
    box("NR")->setFocus();
    // The old text is selected so that typing replaces it; otherwise the digits would be added to
    // the 5.
    box("NR")->selectAll();
    QTest::keyClicks(box("NR"), QStringLiteral("12"));
    // Tab takes the focus away, which makes the box report its edit. The number goes into the
    // record now and is saved with it.
    QTest::keyClick(box("NR"), Qt::Key_Tab);

    // Switching the register to monthly numbering shows the monthly counters.
    const int l2 = window.model()->columnOf(QStringLiteral("L2"));
    const int row = int(codes(window).indexOf(QStringLiteral("RRA")));
    ASSERT_TRUE(window.model()->setData(window.model()->index(row, l2), QStringLiteral("Tak")));
    selectRegister(window, QStringLiteral("RRA"));
    EXPECT_TRUE(box("NR1")->isVisibleTo(&window));

    // The revenue column is chosen by its description and kept by its code.
    const int ledger = window.model()->columnOf(QStringLiteral("KKONTO"));
    const QModelIndex cell = window.model()->index(row, ledger);
    // The second description in the list is chosen here; the table is expected to hold its code,
    // KOL.8, after closing.
    ASSERT_TRUE(window.model()->setData(cell, RegisterMaintenance::ledgerColumnChoices()[1]));
    EXPECT_EQ(window.model()->data(cell).toString(), RegisterMaintenance::ledgerColumnChoices()[1]);
    window.close();

    // Read after closing, when pending edits have been saved.
    EXPECT_EQ(counter(QStringLiteral("EPRO"), QStringLiteral("NR")), 12);
    EXPECT_EQ(dm->registers.firstValue(QStringLiteral("KKONTO"), Condition().equal(QStringLiteral("RD"), QStringLiteral("RRA")))
                  ->toString(),
              QStringLiteral("KOL.8"));
    EXPECT_TRUE(RegisterMaintenance::find(dm->registers, QStringLiteral("RRA"))->monthly);
    // No message means that none of the edits was refused along the way.
    EXPECT_TRUE(messages.messages().empty()) << qPrintable(messages.texts().join(QLatin1Char('|')));
}

// Decodes the same mask twice, first with sample values and then with a real document.
TEST_F(RegistersWindowTest, DecodesTheMaskAgainstTheCurrentDocument)
{
    // The update returns the number of changed records; exactly one shows that AFV exists and has
    // the new mask.
    ASSERT_EQ(dm->registers.updateWhere(Condition().equal(QStringLiteral("RD"), QStringLiteral("AFV")), {QStringLiteral("WZOR")},
                                        {QStringLiteral("FV/[mc]/[(9999)NRD]")}),
              1);
    {
        RegistersWindow window(*dm);
        show(window);
        selectRegister(window, QStringLiteral("AFV"));
        // In FV/[mc]/[(9999)NRD] the text FV/ stays, the month becomes 04 and the sample number 4
        // is padded to four digits, giving FV/04/0004.
        window.findChild<QPushButton *>(QStringLiteral("decode"))->click();
        // No document yet: the note's example, document 4 of the working date.
        EXPECT_EQ(window.decodedMask(), QStringLiteral("FV/04/0004"));
        window.close();
    }
    addDocumentRange(QStringLiteral("AFV"), QStringLiteral("03"), 1, 12);
    dm->selectDocuments(QStringLiteral("AFV"), QStringLiteral("03"), false);
    // Leaves the headers on document 12, the one the window will decode.
    dm->headers.last();
    RegistersWindow window(*dm);
    show(window);
    selectRegister(window, QStringLiteral("AFV"));
    window.findChild<QPushButton *>(QStringLiteral("decode"))->click();
    // The month 03 can come from the document alone, as the working date gave 04 above; 12 is
    // padded to 0012.
    EXPECT_EQ(window.decodedMask(), QStringLiteral("FV/03/0012"));
    window.close();
}

// Opens the window by its menu entry and checks that the main window's list is refilled once it
// closes.
TEST_F(RegistersWindowTest, OpenedFromTheMainWindow)
{
    qputenv("QX_CONFIG", QByteArray(dirHolder->path().toUtf8() + "config"));
    addRegister(QStringLiteral("JVA"), false);
    DocumentIndexWindow main(*dm);
    show(main);
    QAction *registers = nullptr;
    for (QAction *menu : main.menuBar()->actions())
        if (menu->menu() && menu->text().remove(QLatin1Char('&')) == QStringLiteral("Słowniki"))
            for (QAction *a : menu->menu()->actions())
                if (QString(a->text()).remove(QLatin1Char('&')) == QLatin1String("Rejestry"))
                    registers = a;
    ASSERT_NE(registers, nullptr);
    QStringList listed;
    // The rows are copied while the window is open, because the pointer is of no use after it.
    // close() then lets trigger() return.
    const test::WhenModal<RegistersWindow> watch([&](RegistersWindow *window) {
        listed = codes(*window);
        window->close();
    });
    registers->trigger();
    EXPECT_TRUE(listed.contains(QStringLiteral("JVA")));
    // The main window's list is refilled without the VAT program's registers.
    QStringList afterwards;
    for (int i = 0; i < main.registerList()->count(); ++i)
        afterwards << main.registerList()->itemData(i).toString();
    // An empty list would satisfy the next check without proving anything.
    EXPECT_FALSE(afterwards.isEmpty());
    EXPECT_FALSE(afterwards.contains(QStringLiteral("JVA")));
}

// A picture for the documentation: QX_SCREENSHOT_DIR=docs/screenshots writes it.
TEST(RegistersWindowPictureTest, Screenshot)
{
    const QString target = qEnvironmentVariable("QX_SCREENSHOT_DIR");
    // Ordinary runs skip this test, so no picture is written by accident.
    if (target.isEmpty())
        GTEST_SKIP() << "QX_SCREENSHOT_DIR not set";
    test::TempDir dir;
    // Declared before the sink, which holds its address, so it is destroyed after it.
    ScriptedMessages messages;
    ScopedMessageSink sink(&messages);
    DemoOptions options;
    // Fixed settings keep the pictures comparable between runs, and the working date below falls
    // in the year generated here.
    options.documents = 600;
    options.seed = 7;
    options.year = 2026;
    QString error;
    ASSERT_TRUE(DemoData::create(dir.path(), options, &error)) << qPrintable(error);
    AppContext ctx = AppContext::forToday(QDate(2026, 4, 15), AppContext::InvoicingProgram);
    ctx.workingDirectory = dir.path();
    InvoicingDataModule dm(ctx);
    ASSERT_TRUE(dm.start());
    // The headers are put on April's last AFV document, so the decoded mask in the picture comes
    // from a document.
    dm.selectDocuments(QStringLiteral("AFV"), QStringLiteral("04"), false);
    dm.headers.last();
    RegistersWindow window(dm);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int column = window.model()->columnOf(QStringLiteral("RD"));
    // This test has no fixture helpers, so it looks for the AFV row itself.
    for (int row = 0; row < window.model()->rowCount(); ++row)
        if (window.model()->data(window.model()->index(row, column)).toString() == QLatin1String("AFV"))
            window.grid()->setCurrentIndex(window.model()->index(row, 1));
    window.findChild<QPushButton *>(QStringLiteral("decode"))->click();
    // Lets waiting repaints finish, so the picture shows the selected row and the decoded mask.
    QApplication::processEvents();
    EXPECT_TRUE(saveScreenshot(&window, target + QStringLiteral("/registers.png")));
    window.close();
}
