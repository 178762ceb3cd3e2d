/*
 * Sends keys, clicks and command words to the invoicing windows and checks what the user would
 * then see and what is stored. Tests of the main window get a demo company and a shown window from
 * the fixture defined here; tests of the invoice editor use a fixture from elsewhere and call its
 * open() once a document is current. Modal windows hold up the call that opens them, so a test
 * sets a watcher first and the watcher's callback reads and closes the window. Both groups work on
 * the data module's tables, whose current record decides which document a window shows, so records
 * are chosen before windows open.
 */
#include "foundation/core/Messages.h"
#include "qx/FieldNames.h"
#include "foundation/ui/AccessKeys.h"
#include "foundation/ui/CompanyWindow.h"
#include "foundation/ui/ContractorCatalogWindow.h"
#include "foundation/ui/HelpWindow.h"
#include "foundation/ui/MessageBoxSink.h"
#include "foundation/ui/ScreenFit.h"
#include "foundation/ui/SettingsWindow.h"
#include "foundation/ui/TableGrid.h"
#include "foundation/ui/TableNavigator.h"
#include "invoicing/registers/DocumentNumbering.h"
#include "invoicing/documents/NewDocument.h"
#include "invoicing/documents/ui/tests/InvoiceEditorFixture.h"
#include "invoicing/dictionaries/ui/DictionaryListWindow.h"
#include "invoicing/documentindex/ui/DocumentIndexWindow.h"
#include "invoicing/documents/ui/InvoiceEditorWindow.h"
#include "invoicing/materials/ui/MaterialIndexWindow.h"
#include "invoicing/payments/ui/PaymentsWindow.h"
#include "invoicing/registers/ui/RegistersWindow.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qx;

using InvoiceEditorWindowTest = test::InvoiceEditorWindowTest;

namespace {

// The help window a key opened beside the given window, if any.
HelpWindow *helpShownFor(QWidget *window)
{
    // findChildren searches the whole tree below the window and also returns hidden help windows,
    // so visibility decides. With none visible the result is null, which callers test before use.
    for (HelpWindow *help : window->findChildren<HelpWindow *>())
        if (help->isVisible())
            return help;
    return nullptr;
}

// Deletes the help windows instead of hiding them, so a later search under the same window cannot
// find an old one. The list is built before the loop starts, so removing children does not disturb
// the iteration.
void closeHelp(QWidget *window)
{
    for (HelpWindow *help : window->findChildren<HelpWindow *>())
        delete help;
}

// Every entry of every menu has an access letter no other entry of its menu has.
void expectAccessLetters(const QList<QAction *> &actions, const QString &where)
{
    // A fresh list for each call: letters are compared within one menu, and a submenu may reuse a
    // letter of its parent.
    QList<QChar> seen;
    for (QAction *a : actions) {
        if (a->isSeparator() || a->text().isEmpty())
            continue;
        const QChar letter = AccessKeys::letterOf(a->text());
        // An entry without a letter is accepted if it has a shortcut; having neither is the
        // failure.
        EXPECT_FALSE(letter.isNull() && a->shortcut().isEmpty()) << qPrintable(where + QLatin1String(": ") + a->text());
        if (!letter.isNull()) {
            // Missing letters are not put on the list, so two entries that have just shortcuts do
            // not count as a clash.
            EXPECT_FALSE(seen.contains(letter)) << qPrintable(where + QLatin1String(": ") + a->text());
            seen << letter;
        }
        // The path grows with each level, so a failure deep in a submenu is reported with the
        // names of the menus leading to it.
        if (a->menu())
            expectAccessLetters(a->menu()->actions(), where + QLatin1String(" / ") + a->text());
    }
}

// Shows the main window over a demo company. The data module, the context, the scripted messages
// and the data folder come from the base fixture; the window is kept in a pointer so that a test
// can drop it and build another with a different command line.
class MainWindowKeysTest : public test::DemoCompanyTest {
protected:
    void SetUp() override
    {
        startDemo(200, 3);
        // A failed ASSERT inside startDemo leaves just that function. Without this check the setup
        // would go on and build a window on a data module that may not exist.
        if (HasFatalFailure())
            return;
        window = std::make_unique<DocumentIndexWindow>(*dm);
        window->show();
        QApplication::setActiveWindow(window.get());
        // Keyboard focus needs an active window, so the tests wait for it here before sending
        // keys.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // The window refers to the data module, so it goes first. Resetting a pointer that a test has
    // already emptied does nothing.
    void TearDown() override { window.reset(); }

    std::unique_ptr<DocumentIndexWindow> window;
};

} // namespace

TEST_F(MainWindowKeysTest, EnterOnARowOpensItsDocument)
{
    window->chooseMonth(QStringLiteral("05"));
    TableGrid *grid = window->grid();
    grid->setFocus();
    grid->setCurrentIndex(window->model()->index(2, 0));
    // Read from the header table, not from the grid: choosing row 2 above has moved the table's
    // cursor to that document. Taken before Enter, it is the number the editor must show.
    const QString number = DocumentNumbering(*dm).printedNumber(dm->headers);
    QString caption, shownNumber;
    // Set before the key is sent, because Enter does not come back until the modal editor is
    // closed. The texts are copied out here since the editor is gone afterwards.
    const test::WhenModal<InvoiceEditorWindow> watch([&](InvoiceEditorWindow *editor) {
        caption = editor->windowTitle();
        shownNumber = qobject_cast<QLineEdit *>(editor->editor(fld::NRD))->text();
        editor->close();
    });
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(watch.seen) << "Enter opened no editor";
    EXPECT_EQ(caption, QStringLiteral("Faktury sprzedaży")) << "the register's name";
    EXPECT_EQ(shownNumber, number);
}

TEST_F(MainWindowKeysTest, EscAsksBeforeEndingTheProgram)
{
    // The answer is queued before Esc, as the question is asked while the key is being handled.
    messages.queueAnswer(MessageAnswer::No);
    QTest::keyClick(window->grid(), Qt::Key_Escape);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Czy zakończyć pracę z programem?")});
    EXPECT_TRUE(window->isVisible()) << "a slip of Esc closed the program";

    // Forgets the first question, so that the comparison below, which is with a list of exactly
    // one text, counts the second Esc alone.
    messages.clear();
    messages.queueAnswer(MessageAnswer::Yes);
    QTest::keyClick(window->grid(), Qt::Key_Escape);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Czy zakończyć pracę z programem?")});
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowKeysTest, SecondClickOnATitleReversesTheOrderAndTheArrowSaysSo)
{
    window->chooseMonth(QStringLiteral("13"));
    QHeaderView *header = window->grid()->horizontalHeader();
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), 0) << "the number order at start";
    // Header clicks go to its viewport, as for any Qt scroll area. The point lies 5 pixels inside
    // the section, clear of its left edge, where a drag would resize columns.
    auto click = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(column) + 5, 5));
    };
    // Compares amounts as Money built from stored units; the displayed text, such as "1 000,00",
    // would not sort as a number.
    auto amountAt = [&](int row) {
        return Money::fromUnits(window->model()->storedValue(row, QStringLiteral("KWOTA")).toLongLong());
    };
    const int last = window->model()->rowCount() - 1;
    // With very few rows the order checks below could pass by chance.
    ASSERT_GT(last, 10);

    click(4);
    EXPECT_EQ(window->index().order(), DocumentIndex::Order::Amount);
    EXPECT_EQ(header->sortIndicatorSection(), 4);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // Ascending order is checked just at its ends. The two amounts are kept, because after the
    // second click they must have changed places.
    EXPECT_LE(amountAt(0), amountAt(last));
    const Money smallest = amountAt(0);
    const Money largest = amountAt(last);

    click(4);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(amountAt(0), largest) << "the second click turns the order round";
    EXPECT_EQ(amountAt(last), smallest);
    // Goes through the neighbouring pairs, since correct first and last rows would not show a
    // disorder between them.
    for (int row = 1; row <= last; ++row)
        ASSERT_GE(amountAt(row - 1), amountAt(row)) << row;
    // The grid row and the table cursor still name the same document.
    window->grid()->setCurrentIndex(window->model()->index(3, 0));
    EXPECT_EQ(dm->headers.money(fld::KWOTA), amountAt(3));

    // A column without an order leaves order and arrow as they are.
    click(5);
    EXPECT_EQ(header->sortIndicatorSection(), 4);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(amountAt(0), largest);

    // Another title starts that order from its beginning.
    click(1);
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // Dates can be compared as text because the year comes first, then month and day: "2026.03.31"
    // sorts before "2026.04.01".
    EXPECT_LE(window->model()->storedValue(0, QStringLiteral("DATA")).toString(),
              window->model()->storedValue(last, QStringLiteral("DATA")).toString());
}

TEST_F(MainWindowKeysTest, MenusHaveAccessLettersAndTheTitleNamesTheCompanyOnce)
{
    expectAccessLetters(window->menuBar()->actions(), QStringLiteral("menu"));
    // Trimmed because blanks kept in the field would make the comparison with the end of the title
    // fail.
    const QString company = dm->company.string(fld::SKROT).trimmed();
    EXPECT_TRUE(window->windowTitle().endsWith(company)) << qPrintable(window->windowTitle());
}

TEST_F(MainWindowKeysTest, HelpOpensTheGuideOnTheWindowsTopic)
{
    QTest::keyClick(window->grid(), Qt::Key_F1);
    // The help window is not modal: the key returns at once, and the window is looked up as a
    // child of the one that had the key.
    HelpWindow *help = helpShownFor(window.get());
    ASSERT_TRUE(help) << "F1 opened no help";
    EXPECT_EQ(help->topic(), QStringLiteral("index"));
    EXPECT_TRUE(help->browser()->toPlainText().contains(QStringLiteral("Spis treści")));
    closeHelp(window.get());

    // The editor's own topic, and the payments' place on its page.
    window->chooseMonth(QStringLiteral("13"));
    QString editorTopic, editorText, paymentsTopic;
    // Topic and text are copied while the editor is open. If F1 opens no help, the strings stay
    // empty and the checks after the callback fail without touching a null pointer.
    const test::WhenModal<InvoiceEditorWindow> watch([&](InvoiceEditorWindow *editor) {
        QApplication::setActiveWindow(editor);
        EXPECT_TRUE(QTest::qWaitForWindowActive(editor));
        QTest::keyClick(editor, Qt::Key_F1);
        if (HelpWindow *h = helpShownFor(editor)) {
            editorTopic = h->topic();
            editorText = h->browser()->toPlainText();
        }
        editor->close();
    });
    window->showDocument();
    EXPECT_EQ(editorTopic, QStringLiteral("pierwsza-faktura"));
    EXPECT_TRUE(editorText.contains(QStringLiteral("Pierwsza faktura"))) << qPrintable(editorText.left(200));

    // Each topic name is paired with a heading its page must contain, so a page that exists but
    // holds another text is caught too.
    const struct {
        const char *topic;
        const char *heading;
    } pages[] = {
        {"index", "Spis treści"},
        {"pierwsze-uruchomienie", "Pierwsze uruchomienie"},
        {"pierwsza-faktura", "Pierwsza faktura"},
        {"korekty", "Korekty"},
        {"koniec-miesiaca", "Koniec miesiąca"},
        {"kontrahenci", "Katalog kontrahentów"},
        {"slowniki", "Słowniki"},
    };
    for (const auto &p : pages) {
        EXPECT_TRUE(HelpWindow::hasPage(QLatin1String(p.topic))) << p.topic;
        // A new window for each topic, so text left from the page before cannot satisfy the check.
        // It need not be shown for its text to be read.
        HelpWindow page;
        page.showTopic(QLatin1String(p.topic));
        EXPECT_TRUE(page.browser()->toPlainText().contains(QString::fromUtf8(p.heading))) << p.topic;
    }
    // Without a window to ask, help falls back to the table of contents.
    EXPECT_EQ(HelpWindow::topicOf(nullptr), QStringLiteral("index"));
}

TEST_F(MainWindowKeysTest, SearchCommandWordOpensTheDocument)
{
    // The fixture's window was built with no such command line, so it is replaced: first the words
    // go into the context, then a new window is built.
    window.reset();
    ctx.commandLine = CommandLine::parse({QStringLiteral("szukaj"), QStringLiteral("RD=AFV"), QStringLiteral("ROK=2026"),
                                          QStringLiteral("MC=03"), QStringLiteral("NRD=4")});
    window = std::make_unique<DocumentIndexWindow>(*dm);
    window->show();
    QString shownNumber;
    const test::WhenModal<InvoiceEditorWindow> watch([&](InvoiceEditorWindow *editor) {
        shownNumber = qobject_cast<QLineEdit *>(editor->editor(fld::NRD))->text();
        editor->close();
    });
    // The command is carried out by this call, not by building or showing the window, which leaves
    // time to set the watcher.
    window->handleCommandLine();
    ASSERT_TRUE(watch.seen) << "szukaj opened no editor";
    // NRD=4 and MC=03 appear in the printed number as "FV/4/03/"; what follows is left open. The
    // main window must also have moved to the document's month.
    EXPECT_TRUE(shownNumber.startsWith(QStringLiteral("FV/4/03/"))) << qPrintable(shownNumber);
    EXPECT_EQ(window->index().month(), QStringLiteral("03"));
}

TEST_F(MainWindowKeysTest, NewCommandWordSetsTheFieldsGiven)
{
    window.reset();
    // Underscores stand for spaces in a value: Hurtownia_Pod_Lipami must reach the field as
    // "Hurtownia Pod Lipami".
    ctx.commandLine = CommandLine::parse({QStringLiteral("nowy"), QStringLiteral("RD=AFV"),
                                          QStringLiteral("ONAZ1=Hurtownia_Pod_Lipami"), QStringLiteral("TYT2=Zamówienie_telefoniczne"),
                                          QStringLiteral("DATA=2026.06.10")});
    window = std::make_unique<DocumentIndexWindow>(*dm);
    window->show();
    QString buyer, remarks, date;
    const test::WhenModal<InvoiceEditorWindow> watch([&](InvoiceEditorWindow *editor) {
        buyer = qobject_cast<QLineEdit *>(editor->editor(fld::ONAZ1))->text();
        remarks = qobject_cast<QLineEdit *>(editor->editor(fld::TYT2))->text();
        date = qobject_cast<QLineEdit *>(editor->editor(fld::DATA))->text();
        editor->close();
    });
    window->handleCommandLine();
    ASSERT_TRUE(watch.seen);
    EXPECT_EQ(buyer, QStringLiteral("Hurtownia Pod Lipami"));
    EXPECT_EQ(remarks, QStringLiteral("Zamówienie telefoniczne"));
    EXPECT_EQ(date, QStringLiteral("2026.06.10"));
    Table stored;
    // Opens the header file through a table of its own, so the check sees what was written to disk
    // and not what the window or the data module holds.
    ASSERT_TRUE(stored.open(dir.file(QStringLiteral("2026/FIN/NAGFAKS.DB"))));
    ASSERT_TRUE(stored.locate({QStringLiteral("ONAZ1")}, {QStringLiteral("Hurtownia Pod Lipami")}));
    // The command line gave no number, so a value above zero was assigned by the program.
    EXPECT_GT(stored.integer(fld::NRD), 0) << "saved and numbered";

    // A field the header does not have is refused with its reason, and nothing is made.
    window.reset();
    messages.clear();
    ctx.commandLine = CommandLine::parse({QStringLiteral("nowy"), QStringLiteral("RD=AFV"), QStringLiteral("NIEMA=1")});
    // Counted before the refused command, for comparison afterwards. No watcher is set this time,
    // as no editor should open.
    const qint64 count = stored.recordCount();
    window = std::make_unique<DocumentIndexWindow>(*dm);
    window->show();
    window->handleCommandLine();
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().first().contains(QStringLiteral("NIEMA"))) << qPrintable(messages.texts().first());
    // This table stayed open while the program worked through another one; it is refreshed so that
    // a record added meanwhile would be counted.
    stored.refresh();
    EXPECT_EQ(stored.recordCount(), count);
}

TEST_F(InvoiceEditorWindowTest, LinesAreTypedWithoutTheMouse)
{
    dm->selectDocuments(QStringLiteral("AFV"), QStringLiteral("13"), false);
    // Makes the header and leaves it current, so that open() shows this new document.
    ASSERT_TRUE(NewDocument::insertHeader(*dm, QStringLiteral("AFV")));
    open();
    TableGrid *grid = window->grid();
    // Insert anywhere in the window: the first line (which saves and numbers the header).
    typeInto("TYT2", QStringLiteral("z klawiatury"));
    QTest::keyClick(edit("TYT2"), Qt::Key_Insert);
    ASSERT_EQ(window->lineModel()->rowCount(), 1);
    EXPECT_GT(dm->headers.integer(fld::NRD), 0);
    typeCell(0, "NAZWA", QStringLiteral("Usługa"));
    typeCell(0, "ILOSC", QStringLiteral("2"));
    typeCell(0, "CENA", QStringLiteral("10"));
    // Down on the last line: a second line.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    ASSERT_EQ(window->lineModel()->rowCount(), 2);
    typeCell(1, "ILOSC", QStringLiteral("1"));
    typeCell(1, "CENA", QStringLiteral("5"));
    // Ctrl+N: a third.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(window->lineModel()->rowCount(), 3);
    typeCell(2, "ILOSC", QStringLiteral("1"));
    typeCell(2, "CENA", QStringLiteral("1"));
    // Net 2 × 10 + 1 × 5 + 1 × 1 = 26,00. No rate is typed, so the new lines' own rate applies:
    // 23% of 26,00 is 5,98, together 31,98.
    expectTotals("26,00", "5,98", "31,98");
    // Ctrl+Del deletes the current line after the question.
    grid->setFocus();
    messages.queueAnswer(MessageAnswer::Yes);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(window->lineModel()->rowCount(), 2);
    // The third line took 1,00 net and 0,23 VAT with it: 26,00 becomes 25,00 and 5,98 becomes
    // 5,75.
    expectTotals("25,00", "5,75", "30,75");

    // Tab and Shift+Tab leave the grid for the fields around it.
    grid->setFocus();
    // A Qt table view by default keeps Tab for moving between cells, which would trap the keyboard
    // in the grid.
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_FALSE(grid->hasFocus());
    grid->setFocus();
    // Qt reports Shift+Tab as a key of its own, Backtab, so that is the key to send.
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_FALSE(grid->hasFocus());
}

// The message shows in a real box, which takes the focus from the cell being typed in.
TEST_F(InvoiceEditorWindowTest, AValueTheCellCannotTakeIsNamed)
{
    dm->selectDocuments(QStringLiteral("AFV"), QStringLiteral("13"), false);
    ASSERT_TRUE(NewDocument::insertHeader(*dm, QStringLiteral("AFV")));
    open();
    window->navigator()->action(TableNavigator::Insert)->trigger();
    // Gives the line good values first, so there is a stored quantity for the bad entry to leave
    // untouched.
    typeCell(0, "ILOSC", QStringLiteral("2"));
    typeCell(0, "CENA", QStringLiteral("10"));

    MessageBoxSink boxes;
    // From here to the end of the test messages open real boxes in place of the scripted answers.
    ScopedMessageSink real(&boxes);
    QStringList shownTexts;
    QTimer answering;
    // The box blocks the typing that caused it, so it is answered from a timer, which still fires
    // in the box's own event loop. Each box adds one text before it is accepted, so the list also
    // counts the boxes.
    QObject::connect(&answering, &QTimer::timeout, [&shownTexts] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shownTexts << box->text();
            box->accept();
        }
    });
    // Started before the bad value is typed; otherwise nothing would close the box and typeCell
    // would not return.
    answering.start(20);
    typeCell(0, "ILOSC", QStringLiteral("abc"));
    // Waits about 200 ms, some ten timer periods, so that a second box opened late by the loss of
    // focus is counted as well.
    for (int i = 0; i < 20; ++i)
        QTest::qWait(10);
    answering.stop();
    ASSERT_EQ(shownTexts.size(), 1) << qPrintable(shownTexts.join(QLatin1Char('|')));
    EXPECT_TRUE(shownTexts.first().contains(QStringLiteral("abc"))) << qPrintable(shownTexts.first());
    EXPECT_EQ(cell(0, "ILOSC"), QStringLiteral("2")) << "the stored value stays";
    EXPECT_EQ(window->grid()->findChild<QLineEdit *>(), nullptr) << "the cell editor is closed";
    // The grid is not stuck: the cell takes a good value next.
    QApplication::setActiveWindow(window.get());
    // The box was the active window, so the editor must be active again before it can take keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    typeCell(0, "ILOSC", QStringLiteral("3"));
    EXPECT_EQ(cell(0, "ILOSC"), QStringLiteral("3"));
    // The amount follows the new quantity: 3 × 10 = 30,00.
    EXPECT_EQ(cell(0, "WNETTO"), QStringLiteral("30,00"));
}

TEST_F(InvoiceEditorWindowTest, ButtonsAndMenuHaveTheirKeysAndBuyerFieldsTheirLabels)
{
    dm->selectDocuments(QStringLiteral("AFV"), QStringLiteral("13"), false);
    dm->headers.last();
    open();
    expectAccessLetters(window->findChild<QMenuBar *>()->actions(), QStringLiteral("editor"));
    for (QPushButton *b : {window->saveButton(), window->previousButton(), window->nextButton()})
        EXPECT_FALSE(AccessKeys::letterOf(b->text()).isNull()) << qPrintable(b->text());
    // Every buyer's and delivery field has a label beside it.
    for (const char *field : {"ONAZ1", "OUL", "OKOD", "OMIEJSC", "ONIP", "ZNAZ1", "ZUL", "ZKOD", "ZMIEJSC"}) {
        QWidget *box = window->editor(QLatin1String(field));
        ASSERT_TRUE(box) << field;
        // A label counts if the field is its buddy, the link through which a label's access letter
        // moves the focus, and if it has a text that is not blank.
        bool labelled = false;
        for (QLabel *label : window->findChildren<QLabel *>())
            labelled = labelled || (label->buddy() == box && !label->text().trimmed().isEmpty());
        EXPECT_TRUE(labelled) << field << " has no label";
    }
}

// A laptop's screen: every window opens within 1366 × 768 and the editors' lines take the
// height the header leaves.
TEST_F(InvoiceEditorWindowTest, EveryWindowFitsALaptopScreen)
{
    // Checks two sizes: the least size the layout allows, which shows whether the window can be
    // made to fit, and the size it really opens with. Events are processed first so that the
    // layout has settled.
    auto fits = [](QWidget *w, const char *name) {
        w->show();
        QApplication::processEvents();
        const QSize least = w->minimumSizeHint();
        EXPECT_LE(least.width(), SmallestScreen.width()) << name;
        EXPECT_LE(least.height(), SmallestScreen.height()) << name;
        EXPECT_LE(w->width(), SmallestScreen.width()) << name;
        EXPECT_LE(w->height(), SmallestScreen.height()) << name;
    };
    for (const char *code : {"AFV", "CFZ", "BFV"}) {
        dm->selectDocuments(QLatin1String(code), QStringLiteral("13"), false);
        dm->headers.last();
        open();
        fits(window.get(), code);
        // On the laptop's whole height the bottom row shows and the grid has the rest.
        window->resize(SmallestScreen);
        QApplication::processEvents();
        const QRect inside = window->rect();
        // The button's lower right corner in the window's coordinates; if it lies inside, the
        // bottom row has not been pushed off.
        const QPoint save = window->saveButton()->mapTo(window.get(), window->saveButton()->rect().bottomRight());
        EXPECT_TRUE(inside.contains(save)) << code << ": ZAPISZ off the window";
        // Whole rows only, as integer division drops a part of a row. With rows of 24 pixels, a
        // viewport of 191 gives 7 and fails, one of 192 gives 8.
        const int rowsShown = window->grid()->viewport()->height() / window->grid()->verticalHeader()->defaultSectionSize();
        EXPECT_GE(rowsShown, 8) << code;
        const int gridBefore = window->grid()->height();
        window->resize(SmallestScreen.width(), SmallestScreen.height() + 150);
        QApplication::processEvents();
        // Of the 150 pixels added, at least 140 must go to the grid: from 300 its height must
        // reach 440. The remaining 10 are a tolerance for the rest of the layout.
        EXPECT_GE(window->grid()->height(), gridBefore + 140) << code << ": the lines take the height that is left";
        // Closes this register's editor before the next document is selected, since the editor
        // works on the same tables.
        window.reset();
    }
    DocumentIndexWindow main(*dm);
    fits(&main, "main window");
    ContractorCatalogWindow catalog(dm->contractors, dm->contractorNotes, dm->context().workingDirectory);
    fits(&catalog, "catalog");
    MaterialIndexWindow materials(*dm);
    fits(&materials, "material index");
    RegistersWindow registers(*dm);
    fits(&registers, "registers");
    DictionaryListWindow methods(dm->paymentMethods, DictionaryListWindow::Kind::PaymentMethods);
    fits(&methods, "payment methods");
    CompanyWindow company(dm->company, dm->parameters, dm->context().companyDirectory);
    fits(&company, "company");
    SettingsWindow settings;
    fits(&settings, "settings");
}

TEST_F(InvoiceEditorWindowTest, EnterChoosesInTheChoosingWindows)
{
    // The contractor catalog: Enter takes the contractor over.
    {
        ContractorCatalogWindow catalog(dm->contractors, dm->contractorNotes, dm->context().workingDirectory);
        // Shown with show() and not run modally, so the key returns here and the result can be
        // read directly.
        catalog.show();
        QApplication::setActiveWindow(&catalog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&catalog));
        auto *grid = catalog.findChild<TableGrid *>(QStringLiteral("catalogGrid"));
        ASSERT_TRUE(grid);
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(4, 0));
        QTest::keyClick(grid, Qt::Key_Return);
        // A dialog's result is Rejected until it is accepted, so this value can come only from
        // Enter.
        EXPECT_EQ(catalog.result(), QDialog::Accepted);
        EXPECT_FALSE(catalog.isVisible());
    }
    // The material index: Enter takes the current item.
    {
        MaterialIndexWindow materials(*dm);
        materials.show();
        QApplication::setActiveWindow(&materials);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&materials));
        auto *grid = materials.findChild<TableGrid *>(QStringLiteral("grid"));
        ASSERT_TRUE(grid);
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(2, 0));
        // The number is taken from the first column of the chosen row before Enter, trimmed as the
        // chosen numbers are expected to be.
        const QString number = dm->materials.isOpen() ? grid->model()->index(2, 0).data().toString().trimmed() : QString();
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_EQ(materials.result(), QDialog::Accepted);
        EXPECT_EQ(materials.chosenNumbers(), QStringList{number});
    }
    // A dictionary opened to choose: Enter chooses the row.
    {
        DictionaryListWindow methods(dm->paymentMethods, DictionaryListWindow::Kind::PaymentMethods);
        // Puts the list in choosing mode before it is shown; here Enter is to return a row.
        methods.setChoosing(true);
        methods.show();
        QApplication::setActiveWindow(&methods);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&methods));
        methods.grid()->setFocus();
        // The second row, so that a list which merely returned its first row would not pass.
        methods.grid()->setCurrentIndex(methods.model()->index(1, 0));
        const QString name = methods.model()->index(1, 0).data().toString();
        QTest::keyClick(methods.grid(), Qt::Key_Return);
        EXPECT_EQ(methods.result(), QDialog::Accepted);
        // Stops the test if nothing was chosen, before the value of the choice is asked for.
        ASSERT_TRUE(methods.hasChoice());
        EXPECT_EQ(methods.chosenValue(QStringLiteral("NAZWA")).toString(), name);
    }
}
