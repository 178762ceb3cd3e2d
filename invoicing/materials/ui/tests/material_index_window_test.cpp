/*
 * Drives the material index window with synthetic clicks, keys and toolbar actions against a new
 * company on disk, then compares the grid, the messages and the rows stored in INDMAT.DB. The
 * fixture seeds the items through a table of its own and refreshes the shared dm->materials, whose
 * cursor the window moves. Typing goes to whichever widget has the focus, so a window must be
 * shown and active before the helpers touch its cells. Message answers are queued before the
 * action that asks, and a modal driver is set up before the call that blocks. Disk checks open the
 * file anew and so see only posted records.
 */
#include "foundation/core/Messages.h"
#include "qx/FieldNames.h"
#include "foundation/ui/MemoWindow.h"
#include "foundation/ui/TableGrid.h"
#include "foundation/ui/TableModel.h"
#include "foundation/ui/TableNavigator.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/testing/TestCompany.h"
#include "invoicing/documentindex/ui/DocumentIndexWindow.h"
#include "invoicing/materials/ui/MaterialIndexWindow.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Typing.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace qx;

namespace {

using Order = MaterialIndex::Order;

using qx::test::typeText;

// A new company whose index holds four items (number order A100, B200, B250, C300; name order
// Łącznik, Nakrętka, Śruba, Wkręt), driven through the window as a user would.
class MaterialIndexWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the company is started, so the start-up code already finds the configuration
        // path inside the temporary directory. The name is appended without a separator, so
        // dir.path() has to end with a slash.
        qputenv("QX_CONFIG", QByteArray(dir.path().toUtf8() + "config"));
        // The year of this date matches the 2026 folder in file(); change the two together.
        ASSERT_EQ(test::startNewCompany(dir.path(), QDate(2026, 4, 15), ctx, dm), QString());
        Table t;
        ASSERT_TRUE(t.open(file(QStringLiteral("INDMAT.DB"))));
        const struct {
            const char *nr;
            const char *name;
        } items[] = {{"A100", "Wkręt"}, {"B200", "Śruba"}, {"C300", "Nakrętka"}, {"B250", "Łącznik"}};
        // C300 goes in before B250, so insertion order differs from number order and from name
        // order. Rows that merely came back as written would fail the ordering tests.
        for (const auto &i : items) {
            t.insert();
            t.setValue(fld::NR, QString::fromUtf8(i.nr));
            t.setValue(fld::NAZWA, QString::fromUtf8(i.name));
            t.setValue(fld::SVAT, QStringLiteral("23"));
            t.setMoney(fld::CENA, Money::fromUnits(125000));
            ASSERT_TRUE(t.post()) << qPrintable(t.lastError());
        }
        // The rows were written through t, so the shared table is refreshed to see them and put on
        // a known record.
        dm->materials.refresh();
        dm->materials.first();
    }

    QString file(const QString &table) const { return dir.path() + QStringLiteral("2026/FIN/") + table; }

    void show(QWidget &window)
    {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // A field of every item, as another copy of the program reads the file, in number order.
    QStringList onDisk(const QString &field) const
    {
        // A separate table object reads the file, so an edit still pending in the window's own
        // table does not show here. Callers pick items by number position: in the seeded data
        // value(2) is B250 and value(3) is C300.
        Table t;
        EXPECT_TRUE(t.open(file(QStringLiteral("INDMAT.DB"))));
        QStringList values;
        for (t.first(); !t.eof(); t.next())
            values << t.string(field);
        return values;
    }

    // Reads the text the model displays, row by row in the grid's present order, so column 0
    // doubles as a check of the ordering.
    static QStringList column(MaterialIndexWindow &window, int c)
    {
        QStringList values;
        for (int r = 0; r < window.model()->rowCount(); ++r)
            values << window.model()->index(r, c).data().toString();
        return values;
    }

    // Empty when the grid has no current cell, because an invalid index has row -1.
    static QString currentNumber(MaterialIndexWindow &window)
    {
        const int row = window.grid()->currentIndex().row();
        return row < 0 ? QString() : window.model()->index(row, 0).data().toString();
    }

    // Gives -1 for a number that is not in the grid. The result holds only until the rows are
    // reordered or reloaded, so look it up again after either.
    static int rowOf(MaterialIndexWindow &window, const QString &nr)
    {
        return int(column(window, 0).indexOf(nr));
    }

    static void clickRow(MaterialIndexWindow &window, int row, Qt::KeyboardModifiers modifiers = {})
    {
        // visualRect() is in viewport coordinates, hence the click goes to the viewport and not to
        // the grid itself. The row has to be scrolled into view to be hit.
        const QPoint at = window.grid()->visualRect(window.model()->index(row, 1)).center();
        QTest::mouseClick(window.grid()->viewport(), Qt::LeftButton, modifiers, at);
    }

    static void clickTitle(MaterialIndexWindow &window, int section)
    {
        QHeaderView *header = window.grid()->horizontalHeader();
        // The middle of the title keeps the click off the section borders, where the header takes
        // a press as the start of a resize. The viewport position also allows for horizontal
        // scrolling.
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    // Opens the cell's editor and types over its text; Enter ends the editing unless told not to.
    static void typeIntoCell(MaterialIndexWindow &window, int row, int col, const QString &text, bool enter = true)
    {
        const QModelIndex index = window.model()->index(row, col);
        // The navigator's "Nowy" has opened the new row's first cell already.
        auto *open = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        // An editor already open in the grid is reused as it is, and row and col are then ignored.
        // Otherwise the cell is made current and its editor opened.
        if (!open || !window.grid()->isAncestorOf(open)) {
            window.grid()->setCurrentIndex(index);
            window.grid()->edit(index);
        }
        // Asked for again because edit() has just moved the focus to a new editor. A failed
        // assertion leaves only this helper, not the calling test.
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "no cell editor has the focus";
        editor->selectAll();
        typeText(editor, text);
        // Without Enter the text stays in the editor alone, and it is up to the window to commit
        // it.
        if (enter)
            QTest::keyClick(editor, Qt::Key_Return);
        // Lets work that was put off until the editor closes run before the caller looks at the
        // results.
        QApplication::processEvents();
    }

    static void press(MaterialIndexWindow &window, TableNavigator::Button button)
    {
        // Triggering the action runs whatever is connected to it. For Post and Delete that is the
        // window's own slot, so these presses pass through the item rules.
        QAction *action = window.navigator()->action(button);
        ASSERT_NE(action, nullptr) << TableNavigator::caption(button).toStdString();
        action->trigger();
        QApplication::processEvents();
    }

    void setNetPricing(bool net)
    {
        // Call this before building a window: the constructor reads NETTO once for the title, and
        // a later change does not reach it.
        dm->settings.edit();
        dm->settings.setValue(fld::NETTO, net);
        ASSERT_TRUE(dm->settings.post());
    }

    // Members are destroyed in reverse order: the data module goes first and the directory last,
    // so the files outlast the tables. The sink points at messages, which must therefore be
    // declared before it.
    test::TempDir dir;
    ScriptedMessages messages;
    ScopedMessageSink sink{&messages};
    AppContext ctx;
    std::unique_ptr<InvoicingDataModule> dm;
};

TEST_F(MaterialIndexWindowTest, CaptionFollowsThePricingAndTheColumnsHaveTheirTitles)
{
    const struct {
        bool net;
        const char *caption;
    } cases[] = {
        {true, "Indeks Materiałów - CENY NETTO"},
        {false, "Indeks Materiałów - CENY BRUTTO"},
    };
    for (const auto &c : cases) {
        setNetPricing(c.net);
        // A new window for each case, as the title is fixed at construction.
        MaterialIndexWindow window(*dm);
        EXPECT_EQ(window.windowTitle(), QString::fromUtf8(c.caption));
        QStringList titles;
        for (int s = 0; s < window.model()->columnCount(); ++s)
            titles << window.model()->headerData(s, Qt::Horizontal).toString();
        // NAZWA, JM and CENA have an empty caption and fall back to the field name. The trailing
        // space in the last title belongs to it.
        EXPECT_EQ(titles, (QStringList{QStringLiteral("INDEKS"), QStringLiteral("NAZWA"), QStringLiteral("JM"),
                                       QStringLiteral("PKWIU"), QStringLiteral("S_VAT"), QStringLiteral("CENA"),
                                       QStringLiteral("CENA\nWALUTA ")}));
    }
}

TEST_F(MaterialIndexWindowTest, SearchBoxesMoveToTheNearestItem)
{
    MaterialIndexWindow window(*dm);
    show(window);
    const struct {
        Order order;
        const char *typed;
        const char *found;
        const char *firstRow; // the grid is in the order searched
    } cases[] = {
        {Order::Number, "B21", "B250", "A100"},
        {Order::Name, "ś", "B200", "B250"},
        {Order::Name, "nakr", "C300", "B250"},
        {Order::Number, "C", "C300", "A100"},
    };
    // One window serves all cases, so the order switches from number to name and back. "B21" falls
    // between B200 and B250 and lands on the latter; "ś" in lower case finds Śruba, item B200.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        QLineEdit *box = window.searchField(c.order);
        ASSERT_NE(box, nullptr);
        box->setFocus();
        // clear() emits no textEdited, so it starts no search; each typed character then does.
        box->clear();
        typeText(box, QString::fromUtf8(c.typed));
        // The table's cursor and the grid's current row are checked separately, since reloading
        // the rows could leave them apart.
        EXPECT_EQ(dm->materials.string(fld::NR), QLatin1String(c.found));
        EXPECT_EQ(currentNumber(window), QLatin1String(c.found));
        EXPECT_EQ(column(window, 0).value(0), QLatin1String(c.firstRow));
    }
}

TEST_F(MaterialIndexWindowTest, ClickOnTheFirstTwoTitlesOrdersByNumberOrName)
{
    MaterialIndexWindow window(*dm);
    show(window);
    const QStringList byNumber{QStringLiteral("A100"), QStringLiteral("B200"), QStringLiteral("B250"), QStringLiteral("C300")};
    const QStringList byName{QStringLiteral("B250"), QStringLiteral("C300"), QStringLiteral("B200"), QStringLiteral("A100")};
    const struct {
        int section;
        // Each case starts from the order the previous one left. Sections 3 and 5 order nothing,
        // so they must keep the rows and bring the indicator back to 1 and 0.
        QStringList rows;
    } cases[] = {{1, byName}, {3, byName}, {0, byNumber}, {5, byNumber}, {1, byName}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.section);
        clickTitle(window, c.section);
        EXPECT_EQ(column(window, 0), c.rows);
        EXPECT_EQ(window.grid()->horizontalHeader()->sortIndicatorSection(), c.rows == byName ? 1 : 0);
    }
}

TEST_F(MaterialIndexWindowTest, TransferGivesTheMarkedRowsInRowOrderOrTheCurrentOne)
{
    const struct {
        const char *what;
        // The clicks are out of row order on purpose: 2 then 0 marks B250 before A100, yet A100
        // comes out first. A single plain click marks nothing, so the current item is taken.
        QList<int> clicks; // the first a plain click, the others with Ctrl
        QStringList chosen;
    } cases[] = {
        {"two rows marked", {2, 0}, {QStringLiteral("A100"), QStringLiteral("B250")}},
        {"three rows marked", {3, 1, 0}, {QStringLiteral("A100"), QStringLiteral("B200"), QStringLiteral("C300")}},
        {"nothing marked", {1}, {QStringLiteral("B200")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MaterialIndexWindow window(*dm);
        show(window);
        // The click positions assume number order: rows 0 to 3 are A100, B200, B250 and C300.
        clickTitle(window, 0);
        for (int i = 0; i < c.clicks.size(); ++i)
            clickRow(window, c.clicks[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);
        EXPECT_TRUE(window.chosenNumbers().isEmpty());
        QTest::mouseClick(window.transferButton(), Qt::LeftButton);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.result(), int(QDialog::Accepted));
        EXPECT_EQ(window.chosenNumbers(), c.chosen);
    }
}

TEST_F(MaterialIndexWindowTest, ShownModallyTheCallerTakesTheChosenItem)
{
    // As the invoice editor calls it.
    MaterialIndexWindow window(*dm);
    // Has to exist before exec(), which blocks in its own event loop until the driver's click on
    // the transfer button accepts the window. "wk" finds Wkręt, item A100.
    const test::WhenModal<MaterialIndexWindow> driver([](MaterialIndexWindow *shown) {
        shown->searchField(Order::Name)->setFocus();
        typeText(shown->searchField(Order::Name), QStringLiteral("wk"));
        QTest::mouseClick(shown->transferButton(), Qt::LeftButton);
    });
    ASSERT_EQ(window.exec(), int(QDialog::Accepted));
    EXPECT_EQ(window.chosenNumbers(), QStringList{QStringLiteral("A100")});
}

TEST_F(MaterialIndexWindowTest, EditedItemIsSavedOnlyAfterYes)
{
    const struct {
        MessageAnswer answer;
        // No comes first because it leaves the stored name alone, so the Yes case still starts
        // from "Wkręt".
        const char *name;
    } cases[] = {{MessageAnswer::No, "Wkręt"}, {MessageAnswer::Yes, "Wkręt M4"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MaterialIndexWindow window(*dm);
        show(window);
        clickTitle(window, 0);
        messages.clear();
        // Queued ahead of the typing, because Enter in the cell already brings up the question.
        messages.queueAnswer(c.answer);
        typeIntoCell(window, rowOf(window, QStringLiteral("A100")), 1, QStringLiteral("Wkręt M4"));
        ASSERT_EQ(messages.messages().size(), 1u);
        EXPECT_EQ(messages.messages()[0].text, QStringLiteral("Czy zapisać zmiany ?"));
        EXPECT_EQ(messages.messages()[0].icon, MessageIcon::Warning);
        EXPECT_EQ(messages.messages()[0].buttons, MessageButtons::YesNo);
        EXPECT_EQ(onDisk(QStringLiteral("NAZWA")).value(0), QString::fromUtf8(c.name));
        // After No the grid must show the stored name again, not the typed one.
        EXPECT_EQ(column(window, 1).value(0), QString::fromUtf8(c.name));
        window.close();
        EXPECT_EQ(messages.messages().size(), 1u) << "closing asks nothing more";
    }
}

TEST_F(MaterialIndexWindowTest, NewItemIsTypedInWithoutQuestionsAndGetsItsDefaults)
{
    MaterialIndexWindow window(*dm);
    show(window);
    press(window, TableNavigator::Insert);
    typeIntoCell(window, window.model()->rowCount() - 1, 0, QStringLiteral("B210"));
    // The number is typed into the last row, but B210 sorts between B200 and B250, so the row is
    // looked up again before the next cells.
    const int row = rowOf(window, QStringLiteral("B210"));
    ASSERT_GE(row, 0);
    typeIntoCell(window, row, 1, QStringLiteral("Śruba M6"));
    typeIntoCell(window, row, 2, QStringLiteral("szt"));
    EXPECT_TRUE(messages.messages().empty()) << qPrintable(messages.texts().join(u'|'));
    window.close();

    Table t;
    ASSERT_TRUE(t.open(file(QStringLiteral("INDMAT.DB"))));
    ASSERT_TRUE(t.findKey({QStringLiteral("B210")}));
    EXPECT_EQ(t.string(fld::NAZWA), QStringLiteral("Śruba M6"));
    EXPECT_EQ(t.string(fld::JM), QStringLiteral("szt"));
    // KARA and SVAT were not typed; they come from the defaults given to a new record.
    EXPECT_TRUE(t.logical(fld::KARA));
    EXPECT_EQ(t.string(fld::SVAT), QStringLiteral("23"));
    EXPECT_EQ(t.recordCount(), 5);
}

TEST_F(MaterialIndexWindowTest, NewRowLeftEmptyIsDroppedOnClosing)
{
    MaterialIndexWindow window(*dm);
    show(window);
    press(window, TableNavigator::Insert);
    // Closing reaches settle(), which cancels an insert nothing was typed into. The shared table
    // must be back in Browse, or the next window would inherit the unfinished row.
    window.close();
    EXPECT_EQ(onDisk(QStringLiteral("NR")).size(), 4);
    EXPECT_EQ(dm->materials.state(), TableState::Browse);
}

TEST_F(MaterialIndexWindowTest, ClosingSavesWhatIsTypedInTheOpenCell)
{
    MaterialIndexWindow window(*dm);
    show(window);
    clickTitle(window, 0);
    typeIntoCell(window, rowOf(window, QStringLiteral("C300")), 1, QStringLiteral("Nakrętka M8"), false);
    // reject() goes through done(), which commits the open editor and then saves. No answer is
    // queued here, so the save depends on the reply the message sink gives by itself.
    window.reject();
    EXPECT_EQ(onDisk(QStringLiteral("NAZWA")).value(3), QStringLiteral("Nakrętka M8"));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Czy zapisać zmiany ?")});
}

TEST_F(MaterialIndexWindowTest, NumberOfAnotherItemIsRefusedAsItIsTyped)
{
    const QStringList before = onDisk(QStringLiteral("NR"));
    const struct {
        const char *what;
        bool newRow;
    } cases[] = {{"an item renumbered", false}, {"a new item", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        MaterialIndexWindow window(*dm);
        show(window);
        clickTitle(window, 0);
        int row = rowOf(window, QStringLiteral("B250"));
        if (c.newRow) {
            press(window, TableNavigator::Insert);
            // The new row is the last one until it is saved.
            row = window.model()->rowCount() - 1;
        }
        typeIntoCell(window, row, 0, QStringLiteral("A100"));
        QApplication::processEvents(); // said once the cell editor is closed
        ASSERT_EQ(messages.messages().size(), 1u);
        EXPECT_EQ(messages.messages()[0].icon, MessageIcon::Error);
        EXPECT_EQ(messages.messages()[0].text, QStringLiteral("Ten indeks już istnieje, wprowadź oryginalne oznaczenie."));
        EXPECT_EQ(onDisk(QStringLiteral("NR")), before);
        // Closing tries to settle what is pending, so the file is compared a second time: neither
        // a renumbered B250 nor a fifth row may appear.
        window.close();
        EXPECT_EQ(onDisk(QStringLiteral("NR")), before);
        EXPECT_EQ(onDisk(QStringLiteral("NAZWA")).value(2), QStringLiteral("Łącznik"));
    }
}

TEST_F(MaterialIndexWindowTest, ProductWithABillOfMaterialsIsNotDeleted)
{
    Table components;
    ASSERT_TRUE(components.open(file(QStringLiteral("SPEC.DB"))));
    components.insert();
    // NR is the product and NR1 a component of it, so B200 has a bill of materials while C300 only
    // appears in one.
    components.setValue(fld::NR, QStringLiteral("B200"));
    components.setValue(fld::NR1, QStringLiteral("C300"));
    components.setValue(fld::ILOSC, 4.0);
    ASSERT_TRUE(components.post());

    MaterialIndexWindow window(*dm);
    show(window);
    clickTitle(window, 0);
    const struct {
        const char *nr;
        const char *shown;
        MessageIcon icon;
        // The counts build on each other: the refusal leaves 4 rows, then deleting C300 leaves 3.
        int left;
    } cases[] = {
        {"B200", "Brak możliwosci kasowania. Istnieje specyfikacja dla wyrobu.", MessageIcon::Warning, 4},
        {"C300", "Usunąć rekord?", MessageIcon::Question, 3}, // a component may go
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nr);
        messages.clear();
        clickRow(window, rowOf(window, QLatin1String(c.nr)));
        press(window, TableNavigator::Delete);
        // Exactly one message: a refusal returns before the navigator can ask its own question
        // about deleting.
        ASSERT_EQ(messages.messages().size(), 1u);
        EXPECT_EQ(messages.messages()[0].text, QString::fromUtf8(c.shown));
        EXPECT_EQ(messages.messages()[0].icon, c.icon);
        EXPECT_EQ(onDisk(QStringLiteral("NR")).size(), c.left);
        EXPECT_EQ(window.model()->rowCount(), c.left);
    }
}

TEST_F(MaterialIndexWindowTest, DescriptionIsEditedInTheMemoWindow)
{
    MaterialIndexWindow window(*dm);
    show(window);
    clickTitle(window, 0);
    clickRow(window, rowOf(window, QStringLiteral("B250")));
    QString title;
    // The title is copied out while the memo window is open, and accept() ends the nested event
    // loop that the click below is waiting in.
    const test::WhenModal<MemoWindow> driver([&title](MemoWindow *memo) {
        title = memo->windowTitle();
        memo->editor()->setPlainText(QStringLiteral("Łącznik kątowy\nocynkowany"));
        memo->accept();
    });
    QTest::mouseClick(window.describeButton(), Qt::LeftButton);
    EXPECT_EQ(window.describeButton()->text(), QStringLiteral("Opis pozycji"));
    EXPECT_EQ(title, QStringLiteral("Komentarz do pozycji na fakturze"));
    EXPECT_EQ(onDisk(QStringLiteral("FF")).value(2), QStringLiteral("Łącznik kątowy\nocynkowany"));
    // The description of a saved item is a change to it like any other.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Czy zapisać zmiany ?")});
}

TEST_F(MaterialIndexWindowTest, MainWindowOpensTheIndexFromItsDictionaries)
{
    setNetPricing(false);
    DocumentIndexWindow main(*dm);
    QMenu *dictionaries = nullptr;
    // The ampersand marks the keyboard shortcut and is stripped, so the comparison does not depend
    // on which letter carries it.
    for (QAction *a : main.menuBar()->actions())
        if (a->menu() && a->text().remove(QLatin1Char('&')) == QStringLiteral("Słowniki"))
            dictionaries = a->menu();
    ASSERT_NE(dictionaries, nullptr);
    ASSERT_FALSE(dictionaries->actions().isEmpty());
    QAction *first = dictionaries->actions().first();
    EXPECT_EQ(QString(first->text()).remove(QLatin1Char('&')), QStringLiteral("Indeks materiałów"));
    QString shown;
    // The entry opens its window modally, so trigger() returns only after this driver rejects it.
    const test::WhenModal<MaterialIndexWindow> driver([&shown](MaterialIndexWindow *window) {
        shown = window->windowTitle();
        window->reject();
    });
    first->trigger();
    EXPECT_EQ(shown, QStringLiteral("Indeks Materiałów - CENY BRUTTO"));
}

} // namespace
