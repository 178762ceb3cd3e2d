/*
 * Exercises keyboard use of the grid and its navigator, then the choice of menu access keys and
 * the program title. The grid tests share a fixture that builds a three-row table on disk and
 * shows it in an active window; keys go to the grid or to whichever cell editor has the focus.
 * Results are read from the table's state, the model's row count and, for a saved record, a second
 * Table opened on the same file.
 */
#include "foundation/core/Messages.h"
#include "qx/FieldNames.h"
#include "foundation/store/Table.h"
#include "foundation/ui/AccessKeys.h"
#include "foundation/ui/ProgramLauncher.h"
#include "foundation/ui/TableGrid.h"
#include "foundation/ui/TableModel.h"
#include "foundation/ui/TableNavigator.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using namespace qx;

namespace {

// A window as the dictionaries are made: a field, the grid with its navigator, a field.
class GridKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.file(QStringLiteral("LISTA.DB"));
        ASSERT_TRUE(Table::create(path, TableDef(QStringLiteral("LISTA"))
                                            .alpha(QStringLiteral("NAZWA"), 20)
                                            .primary(QStringLiteral("NAZWA"))));
        ASSERT_TRUE(table.open(path));
        // NAZWA is the primary key, so the three names must differ. The tests rely on there being
        // three rows, not on which name stands where.
        for (const char *name : {"gotówka", "przelew 7 dni", "przelew 14 dni"}) {
            table.insert();
            table.setValue(fld::NAZWA, QString::fromUtf8(name));
            ASSERT_TRUE(table.post());
        }
        table.first();
        model = new TableModel(table, {{.field = fld::NAZWA, .caption = QStringLiteral("NAZWA")}}, &window);
        // Qt's default Tab chain follows the order widgets are created in, not their place in the
        // layout, so the grid has a field before it and the navigator and a field after it.
        before = new QLineEdit(&window);
        grid = new TableGrid(&window);
        grid->setTableModel(model);
        navigator = new TableNavigator(model, grid, TableNavigator::dictionaryButtons(), &window);
        after = new QLineEdit(&window);
        auto *layout = new QVBoxLayout(&window);
        for (QWidget *w : std::initializer_list<QWidget *>{before, navigator, grid, after})
            layout->addWidget(w);
        window.show();
        QApplication::setActiveWindow(&window);
        // A widget reports hasFocus only in the active window, so the focus checks would fail if
        // the test went on sooner.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        grid->setFocus();
    }

    // Members are destroyed from the bottom up: the window deletes the model while the table still
    // exists, and the table goes before the directory holding its file.
    test::TempDir dir;
    ScriptedMessages messages;
    ScopedMessageSink sink{&messages};
    QString path;
    Table table;
    QWidget window;
    TableModel *model = nullptr;
    TableGrid *grid = nullptr;
    TableNavigator *navigator = nullptr;
    QLineEdit *before = nullptr;
    QLineEdit *after = nullptr;
};

} // namespace

TEST_F(GridKeysTest, TabAndShiftTabLeaveTheGrid)
{
    // The middle row leaves a neighbour on either side, so a Tab that moved within the grid would
    // have somewhere to go and be noticed.
    grid->setCurrentIndex(model->index(1, 0));
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_FALSE(grid->hasFocus()) << "Tab stayed in the grid";
    EXPECT_EQ(model->index(1, 0), grid->currentIndex()) << "Tab does not move the row";

    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_FALSE(grid->hasFocus()) << "Shift+Tab stayed in the grid";
}

TEST_F(GridKeysTest, EnterSaysWhichRowWasChosen)
{
    QSignalSpy entered(grid, &TableGrid::rowEntered);
    grid->setCurrentIndex(model->index(2, 0));
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_EQ(entered.size(), 1);
    EXPECT_EQ(entered.first().first().toModelIndex().row(), 2);
    // Qt gives the keypad's Enter its own code, Key_Enter, apart from Key_Return, so each needs
    // its own check.
    QTest::keyClick(grid, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(entered.size(), 2) << "the keypad's Enter too";

    // Enter that ends typing in a cell only saves the cell.
    grid->edit(model->index(0, 0));
    // The editor opened by edit() is reached through the focus, as the grid hands out no pointer
    // to it here.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    // Runs whatever that Return left queued, so a late rowEntered would be counted before the
    // check below.
    QApplication::processEvents();
    EXPECT_EQ(entered.size(), 2);
}

TEST_F(GridKeysTest, InsertOrDownOnTheLastRowAddsARecord)
{
    const struct {
        const char *what;
        std::function<void()> press;
    } ways[] = {
        {"Insert", [this] { QTest::keyClick(grid, Qt::Key_Insert); }},
        {"Ctrl+N", [this] { QTest::keyClick(grid, Qt::Key_N, Qt::ControlModifier); }},
        {"Down on the last row", [this] {
             grid->setCurrentIndex(model->index(model->rowCount() - 1, 0));
             QTest::keyClick(grid, Qt::Key_Down);
         }},
    };
    for (const auto &way : ways) {
        // Drops the unsaved record of the previous way and rereads the rows, bringing the count
        // from four back to three; otherwise the next way would start in Insert state.
        table.cancel();
        model->reload();
        grid->setFocus();
        ASSERT_EQ(model->rowCount(), 3);
        way.press();
        EXPECT_EQ(table.state(), TableState::Insert) << way.what;
        EXPECT_EQ(model->rowCount(), 4) << way.what;
    }

    // Down on the new row itself adds nothing more; Down above the last row only moves.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    grid->setFocus();
    grid->setCurrentIndex(model->index(3, 0));
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(model->rowCount(), 4);
    table.cancel();
    model->reload();
    grid->setCurrentIndex(model->index(0, 0));
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(table.state(), TableState::Browse);
}

TEST_F(GridKeysTest, EveryNavigatorButtonHasItsKeyAndTakesTheFocus)
{
    for (QAction *a : navigator->actions()) {
        EXPECT_FALSE(a->shortcut().isEmpty()) << qPrintable(a->text());
        EXPECT_TRUE(a->toolTip().contains(a->shortcut().toString(QKeySequence::NativeText))) << qPrintable(a->text());
        // The shortcut belongs to the action, but the focus belongs to the button the toolbar made
        // for it, so that is fetched separately.
        QWidget *button = navigator->widgetForAction(a);
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus) << qPrintable(a->text());
    }
    // A new record typed and saved without the mouse.
    QTest::keyClick(grid, Qt::Key_Insert);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, "karta");
    // Return only ends typing in the cell; Ctrl+S below is what saves the record.
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    QTest::keyClick(grid, Qt::Key_S, Qt::ControlModifier);
    // A second Table reads the file on its own, so the count of four, three from SetUp and one
    // typed, shows the record was written and not just held by the first table.
    Table reader;
    ASSERT_TRUE(reader.open(path));
    EXPECT_EQ(reader.recordCount(), 4);
    EXPECT_TRUE(reader.findKey({QStringLiteral("karta")}));
}

TEST(AccessKeys, EachEntryGetsALetterNoOtherHas)
{
    // Entries are served in order. In the second case S goes to "Sposób zapłaty", so "Sposób
    // dostawy" falls to the D of its next word and "Stawki VAT" to V. "Nowa" has no other word and
    // takes its second letter. "&Zamknij" holds Z even though "Zapisz" comes first. In the last
    // case the only letter is used up, so the second entry stays unmarked.
    const struct {
        QStringList texts;
        QStringList expected;
    } cases[] = {
        // First letters of words, then any free letter; Polish letters only when nothing else is left.
        {{"Nowy dokument", "Podgląd dokumentu", "Usuń dokument", "Zamknij"},
         {"&Nowy dokument", "&Podgląd dokumentu", "&Usuń dokument", "&Zamknij"}},
        {{"Sposób zapłaty", "Sposób dostawy", "Stawki VAT"},
         {"&Sposób zapłaty", "Sposób &dostawy", "Stawki &VAT"}},
        {{"Nowy", "Nowy dokument", "Nowa"}, {"&Nowy", "Nowy &dokument", "N&owa"}},
        // A letter written by hand is kept, and not given to another entry.
        {{"Zapisz", "&Zamknij"}, {"Z&apisz", "&Zamknij"}},
        {{"Łódź", "Łąka"}, {"Łó&dź", "Łą&ka"}},
        {{"ŁŁ", "Ł"}, {"&ŁŁ", "Ł"}},
    };
    for (const auto &c : cases) {
        QMenu menu;
        for (const QString &t : c.texts)
            menu.addAction(t);
        // assign rewrites the texts of the menu's actions in place, so the result is read back
        // from them.
        AccessKeys::assign(&menu);
        QStringList shown;
        for (QAction *a : menu.actions())
            shown << a->text();
        EXPECT_EQ(shown, c.expected) << qPrintable(c.texts.join(QLatin1Char('|')));
    }
    // A doubled && is a literal ampersand and marks nothing. The letter comes from the single &
    // and is returned in upper case; with no single & the result is null.
    EXPECT_EQ(AccessKeys::letterOf(QStringLiteral("Fakt && &rachunki")), QLatin1Char('R'));
    EXPECT_TRUE(AccessKeys::letterOf(QStringLiteral("R && D")).isNull());
}

TEST(ProgramTitle, TheDesktopDoesNotAddItAgain)
{
    // The application name is shared by the whole process. Both values are copied and the old name
    // put back before the checks, so later tests do not inherit the title.
    const QString name = QCoreApplication::applicationName();
    setProgramTitle(QStringLiteral("Dizodav 2019"));
    const QString display = QGuiApplication::applicationDisplayName();
    const QString application = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(name);
    // Window titles and untitled messages read it as the display name...
    EXPECT_EQ(display, QStringLiteral("Dizodav 2019"));
    // ...but it is not a display name of its own, which the desktop appends to every title
    // ("Dizodav 2019 FIRMA — Dizodav 2019").
    EXPECT_EQ(application, QStringLiteral("Dizodav 2019"));
}
