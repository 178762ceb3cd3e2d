/*
 * Tests TableModel and TableGrid over a real table file: reading rows in pages, formatting and
 * editing cells, the unsaved new row, and the tie between the table's cursor and the grid's
 * current row. fill() must come first where records are needed, as it creates the file, opens the
 * table and builds the model on it. Cells are read through shown() and written through setData(),
 * and a second Table confirms what reached the disk. Changes made directly on the table are
 * followed by reload() or refreshRows(), while cursor moves reach the grid by themselves.
 */
#include "foundation/core/Messages.h"
#include "foundation/store/Table.h"
#include "foundation/ui/TableGrid.h"
#include "foundation/ui/TableModel.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace qx;

namespace {

// NR is the primary key, so rows appear in the order of NR and a record with a changed NR moves to
// another row.
TableDef listDef()
{
    return TableDef(QStringLiteral("LISTA"))
        .integer(QStringLiteral("NR"))
        .alpha(QStringLiteral("NAZWA"), 20)
        .money(QStringLiteral("KWOTA"))
        .money(QStringLiteral("KURS"))
        .primary(QStringLiteral("NR"));
}

// Padded to five digits: 7 gives "Pozycja 00007", which fits the 20 characters of NAZWA.
QString nameOf(int nr)
{
    return QStringLiteral("Pozycja %1").arg(nr, 5, 10, QLatin1Char('0'));
}

// The captions differ from the field names on purpose of display: error messages and headers use
// "Lp." where the table has NR. Money has two decimals unless moneyDecimals says otherwise.
QList<GridColumn> listColumns()
{
    return {
        {.field = QStringLiteral("NR"), .caption = QStringLiteral("Lp."), .width = 60},
        {.field = QStringLiteral("NAZWA"), .caption = QStringLiteral("Nazwa"), .width = 160},
        {.field = QStringLiteral("KWOTA"), .caption = QStringLiteral("Kwota"), .width = 100},
        {.field = QStringLiteral("KURS"), .caption = QStringLiteral("Kurs"), .moneyDecimals = 4},
    };
}

// Used as the model's column numbers, so the order must be that of listColumns().
enum Column { Nr, Name, Amount, Rate };

// A table of `rows` records NR 1..rows, NAZWA "Pozycja 00001"..., KWOTA NR złoty.
class TableModelTest : public ::testing::Test {
protected:
    // After this, row r shows the record with NR r + 1, and the cursor stands on the first one.
    // KURS is left without a value.
    void fill(int rows)
    {
        path = dir.file(QStringLiteral("LISTA.DB"));
        ASSERT_TRUE(Table::create(path, listDef()));
        ASSERT_TRUE(table.open(path));
        // One transaction around the loop, so even 10,000 records are committed once.
        table.beginTransaction();
        for (int nr = 1; nr <= rows; ++nr) {
            table.insert();
            table.setValue(QStringLiteral("NR"), nr);
            table.setValue(QStringLiteral("NAZWA"), nameOf(nr));
            // Money units are ten-thousandths, so NR times 10000 is NR whole złoty.
            table.setMoney(QStringLiteral("KWOTA"), Money::fromUnits(qint64(nr) * 10000));
            ASSERT_TRUE(table.post()) << table.lastError().toStdString();
        }
        ASSERT_TRUE(table.commitTransaction());
        table.first();
        // Built last, when the table is open and filled. Until fill() has run, model is null.
        model = std::make_unique<TableModel>(table, listColumns());
    }

    QString shown(int row, int column) const
    {
        return model->index(row, column).data().toString();
    }

    // The record as another copy of the program reads it from the file.
    QString onDisk(int nr, const char *field)
    {
        // A separate Table on the same file, so the answer cannot come from an unsaved edit in
        // table or from the pages the model keeps.
        Table reader;
        EXPECT_TRUE(reader.open(path));
        EXPECT_TRUE(reader.findKey({nr}));
        return reader.string(QString::fromLatin1(field));
    }

    // The order matters on the way out: the model goes before the table it reads, the table before
    // the directory with its file, and the sink before the messages it points to.
    test::TempDir dir;
    QString path;
    Table table;
    std::unique_ptr<TableModel> model;
    ScriptedMessages messages;
    ScopedMessageSink sink{&messages};
};

TEST_F(TableModelTest, LargeTableShowsItsLastRowReadingOnlyAFewPages)
{
    fill(10000);
    TableGrid grid;
    grid.setTableModel(model.get());
    grid.resize(420, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    EXPECT_EQ(model->rowCount(), 10000);

    // Scrolling alone reads nothing for certain; the events and the repaint make the grid ask the
    // model for the rows at the bottom.
    grid.scrollToBottom();
    QApplication::processEvents();
    grid.viewport()->repaint();

    // Two pixels above the lower edge, to hit the last visible row and not the space below it.
    const int bottomRow = grid.rowAt(grid.viewport()->height() - 2);
    EXPECT_EQ(bottomRow, 9999);
    EXPECT_EQ(shown(9999, Name), nameOf(10000));
    // The first screen and the last one: 10,000 rows are 79 pages.
    EXPECT_LE(model->pagesFetched(), 4);
}

TEST_F(TableModelTest, RowsAcrossPageBoundariesShowTheirOwnRecords)
{
    fill(1000);
    // Pages hold 128 rows, so these lie on both sides of 128, 256 and 896 (7 x 128), and at both
    // ends of the table. The last page is a short one, from 896 to 999.
    const int rows[] = {0, 1, 127, 128, 129, 255, 256, 500, 895, 896, 998, 999};
    // Forwards and backwards, so both the reads from the start and from the end are used.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < int(std::size(rows)); ++i) {
            const int row = pass == 0 ? rows[i] : rows[std::size(rows) - 1 - i];
            EXPECT_EQ(shown(row, Nr), QString::number(row + 1)) << "row " << row;
            EXPECT_EQ(shown(row, Name), nameOf(row + 1)) << "row " << row;
        }
    }
    // Row 1000 is one past the end and must give nothing, not the last record again.
    EXPECT_FALSE(model->index(1000, Name).data().isValid());
    EXPECT_FALSE(model->bookmarkAt(1000).isValid());
}

TEST_F(TableModelTest, ScreenOfRowsIsReadOnceAndTheCacheStaysSmall)
{
    fill(2000);
    // Three passes over the rows of one page cost a single read.
    for (int round = 0; round < 3; ++round)
        for (int row = 0; row < TableModel::PageSize; ++row)
            shown(row, Name);
    EXPECT_EQ(model->pagesFetched(), 1);

    // Walking the whole table keeps only a few pages: going back to the first one reads it.
    for (int row = 0; row < 2000; row += 50)
        shown(row, Name);
    // Steps of 50 are shorter than a page, so the walk has touched all 16 pages and pushed the
    // first one out. Reading row 0 again therefore costs exactly one more page.
    const int before = model->pagesFetched();
    shown(0, Name);
    EXPECT_EQ(model->pagesFetched(), before + 1);
}

TEST_F(TableModelTest, MoneyShowsInPolishFormat)
{
    fill(1);
    // Units are ten-thousandths: 12345000 is 1 234,50, and -1 is visible only with the four
    // decimals of KURS. A missing value shows as empty text, which differs from the "0,00" of a
    // real zero.
    const struct {
        QVariant units;
        Column column;
        QString text;
    } cases[] = {
        {qint64(12345000), Amount, QStringLiteral("1 234,50")},
        {qint64(-5000), Amount, QStringLiteral("-0,50")},
        {qint64(0), Amount, QStringLiteral("0,00")},
        {qint64(12345678901234), Amount, QStringLiteral("1 234 567 890,12")},
        {qint64(12355), Amount, QStringLiteral("1,24")}, // rounded half away from zero
        {QVariant(), Amount, QString()},
        {qint64(43120), Rate, QStringLiteral("4,3120")},
        {qint64(1234567891), Rate, QStringLiteral("123 456,7891")},
        {qint64(-1), Rate, QStringLiteral("-0,0001")},
    };
    // Indexed by Column; the first two stay empty because no case uses NR or NAZWA.
    const QString field[] = {{}, {}, QStringLiteral("KWOTA"), QStringLiteral("KURS")};
    for (const auto &c : cases) {
        table.edit();
        table.setValue(field[c.column], c.units);
        ASSERT_TRUE(table.post());
        // The edit went past the model, which would otherwise show the text from its kept page.
        model->refreshRows();
        EXPECT_EQ(shown(0, c.column), c.text) << c.units.toLongLong();
    }
    // The vertical part of the alignment is masked out, so only left or right is compared.
    EXPECT_EQ(model->index(0, Amount).data(Qt::TextAlignmentRole).value<Qt::Alignment>()
                  & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    EXPECT_EQ(model->index(0, Name).data(Qt::TextAlignmentRole).value<Qt::Alignment>()
                  & Qt::AlignHorizontal_Mask,
              Qt::AlignLeft);
}

TEST_F(TableModelTest, EditedCellIsWrittenToDisk)
{
    fill(300);
    table.first(); // the cursor elsewhere: the edit must find its own record
    // Row 200 holds NR 201, the key looked up on disk below.
    EXPECT_TRUE(model->setData(model->index(200, Name), QStringLiteral("Zażółć gęślą")));
    // Typed with a space between thousands and one decimal, it is stored as 12345000 units and
    // shown again as "1 234,50".
    EXPECT_TRUE(model->setData(model->index(200, Amount), QStringLiteral("1 234,5")));
    EXPECT_EQ(onDisk(201, "NAZWA"), QStringLiteral("Zażółć gęślą"));
    Table reader;
    ASSERT_TRUE(reader.open(path));
    ASSERT_TRUE(reader.findKey({201}));
    EXPECT_EQ(reader.money(QStringLiteral("KWOTA")), Money::fromUnits(12345000));
    EXPECT_EQ(shown(200, Name), QStringLiteral("Zażółć gęślą"));
    EXPECT_EQ(shown(200, Amount), QStringLiteral("1 234,50"));
    // Neighbours untouched.
    EXPECT_EQ(onDisk(200, "NAZWA"), nameOf(200));
    EXPECT_EQ(onDisk(202, "NAZWA"), nameOf(202));
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(u'|').toStdString();
}

// Changing NR 1 to 9 gives the order 2, 3, 4, 5, 9: the record goes from row 0 to row 4, NR 2
// moves up to row 0, and both the grid and the table's cursor stay with the edited record.
TEST_F(TableModelTest, EditingAKeyFieldMovesTheRowAndTheGridFollows)
{
    fill(5);
    TableGrid grid;
    grid.setTableModel(model.get());
    grid.setCurrentIndex(model->index(0, Nr));
    EXPECT_TRUE(model->setData(model->index(0, Nr), QStringLiteral("9")));
    EXPECT_EQ(shown(4, Name), nameOf(1));
    EXPECT_EQ(shown(0, Name), nameOf(2));
    EXPECT_EQ(grid.currentIndex().row(), 4);
    EXPECT_EQ(table.integer(QStringLiteral("NR")), 9);
}

TEST_F(TableModelTest, RefusedValuesLeaveTheRecordAsItWas)
{
    fill(3);
    // The long name is refused when the record is written, the others when the text is read as a
    // number. Those messages name the column by its caption, and "1e20" shows that an exponent is
    // not accepted as an amount.
    const struct {
        Column column;
        QString typed;
        QString message;
    } cases[] = {
        {Name, QStringLiteral("Nazwa dłuższa niż dwadzieścia znaków"), QStringLiteral("Błąd zapisu")},
        {Amount, QStringLiteral("12,3,4"), QStringLiteral("Pole Kwota: Niepoprawna kwota: 12,3,4")},
        {Amount, QStringLiteral("dużo"), QStringLiteral("Pole Kwota: Niepoprawna kwota: dużo")},
        {Amount, QStringLiteral("1e20"), QStringLiteral("Pole Kwota: Niepoprawna kwota: 1e20")},
        {Nr, QStringLiteral("2a"), QStringLiteral("Niepoprawna liczba w polu Lp.: 2a")},
    };
    for (const auto &c : cases) {
        messages.clear();
        const QString before = shown(1, c.column);
        EXPECT_FALSE(model->setData(model->index(1, c.column), c.typed)) << c.typed.toStdString();
        ASSERT_EQ(messages.messages().size(), 1u) << c.typed.toStdString();
        EXPECT_TRUE(messages.messages()[0].text.startsWith(c.message))
            << messages.messages()[0].text.toStdString();
        EXPECT_EQ(messages.messages()[0].icon, MessageIcon::Error);
        // The old value is shown again and the table is back in Browse, so a refused edit leaves
        // no half-finished change for the next case.
        EXPECT_EQ(shown(1, c.column), before) << c.typed.toStdString();
        EXPECT_EQ(table.state(), TableState::Browse);
    }
    EXPECT_EQ(onDisk(2, "NAZWA"), nameOf(2));
    // Read as text, the money field gives its raw units: 20000 for 2 złoty.
    EXPECT_EQ(onDisk(2, "KWOTA"), QStringLiteral("20000"));
}

TEST_F(TableModelTest, NewRecordShowsAsALastRowUntilSaved)
{
    fill(3);
    TableGrid grid;
    grid.setTableModel(model.get());
    // Inserted but not posted. After reload() the model shows the three saved records and adds
    // this one as row 3, and the grid moves to it.
    table.insert();
    table.setValue(QStringLiteral("NR"), 0);
    model->reload();
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_TRUE(model->isPendingRow(3));
    EXPECT_EQ(shown(3, Nr), QStringLiteral("0"));
    EXPECT_EQ(grid.currentIndex().row(), 3);

    // Filling in a cell of the new row saves the whole record. The count stays 4 because the
    // pending row has become an ordinary one.
    EXPECT_TRUE(model->setData(model->index(3, Name), QStringLiteral("Nowa")));
    EXPECT_EQ(table.state(), TableState::Browse);
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_FALSE(model->hasPendingRow());
    // NR 0 sorts first.
    EXPECT_EQ(shown(0, Name), QStringLiteral("Nowa"));
    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_EQ(onDisk(0, "NAZWA"), QStringLiteral("Nowa"));
}

TEST_F(TableModelTest, LeavingAnUntouchedNewRowDropsIt)
{
    fill(3);
    TableGrid grid;
    grid.setTableModel(model.get());
    table.insert();
    model->reload();
    ASSERT_EQ(grid.currentIndex().row(), 3);
    // Nothing was entered in the new record, so moving to another row cancels it instead of saving
    // it. The cursor must then land on NR 2, the record of the row chosen.
    grid.setCurrentIndex(model->index(1, Name));
    // Lets work that the grid may have queued for the event loop finish before the checks.
    QApplication::processEvents();
    EXPECT_EQ(table.state(), TableState::Browse);
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(table.integer(QStringLiteral("NR")), 2);
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_EQ(table.recordCount(), 3);
}

TEST_F(TableModelTest, GridAndCursorMoveTogether)
{
    fill(600);
    TableGrid grid;
    grid.setTableModel(model.get());
    grid.resize(400, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    // A click on a row moves the cursor to its record.
    const QRect third = grid.visualRect(model->index(2, Name));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(table.integer(QStringLiteral("NR")), 3);

    // Moving the cursor selects its row, also off screen.
    const struct {
        std::function<void()> move;
        int row;
    } moves[] = {
        {[&] { table.last(); }, 599},
        {[&] { table.prior(); }, 598},
        {[&] { table.findKey({300}); }, 299},
        {[&] { table.first(); }, 0},
    };
    // Each move starts where the one before ended, and none is followed by a reload(): the grid
    // hears of the move from the table. Key 300 is row 299.
    for (const auto &m : moves) {
        m.move();
        EXPECT_EQ(grid.currentIndex().row(), m.row);
        EXPECT_EQ(grid.markedRows(), QList<int>{m.row});
    }
}

TEST_F(TableModelTest, CtrlAndShiftMarkSeveralRecords)
{
    fill(20);
    TableGrid grid;
    grid.setTableModel(model.get());
    grid.resize(400, 500);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    auto click = [&](int row, Qt::KeyboardModifiers mods) {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, mods,
                          grid.visualRect(model->index(row, Name)).center());
    };
    // Ctrl adds rows 5 and 7 to row 2. Shift then marks from the last clicked row, 7, through 9
    // and keeps 2 and 5.
    click(2, {});
    click(5, Qt::ControlModifier);
    click(7, Qt::ControlModifier);
    click(9, Qt::ShiftModifier);
    EXPECT_EQ(grid.markedRows(), (QList<int>{2, 5, 7, 8, 9}));
    QList<qint64> marked;
    // The list is fetched once, before the first jump moves the cursor and with it the grid's
    // current row. Rows 2, 5, 7, 8, 9 give NR one higher each.
    for (const Bookmark &b : grid.markedBookmarks()) {
        ASSERT_TRUE(table.gotoBookmark(b));
        marked << table.integer(QStringLiteral("NR"));
    }
    EXPECT_EQ(marked, (QList<qint64>{3, 6, 8, 9, 10}));
}

TEST_F(TableModelTest, ReloadFollowsRangeChanges)
{
    fill(50);
    // Both ends belong to the range, so 10 to 19 makes ten rows.
    table.setRange({10}, {19});
    model->reload();
    EXPECT_EQ(model->rowCount(), 10);
    EXPECT_EQ(shown(0, Nr), QStringLiteral("10"));
    EXPECT_EQ(shown(9, Nr), QStringLiteral("19"));
    // The filter works within the range still in force: 10, 12, 14, 16 and 18 remain, and row 4 is
    // 18.
    table.setFilter([](const RecordView &r) { return r.value(QStringLiteral("NR")).toInt() % 2 == 0; });
    model->reload();
    EXPECT_EQ(model->rowCount(), 5);
    EXPECT_EQ(shown(4, Nr), QStringLiteral("18"));
}

TEST_F(TableModelTest, ClosedTableShowsAnEmptyGrid)
{
    // Never opened, and fill() is not called. The columns and captions come from listColumns(), so
    // they are there even without a table; only the rows are missing, and an edit of row 0 is
    // refused.
    Table closed;
    TableModel empty(closed, listColumns());
    TableGrid grid;
    grid.setTableModel(&empty);
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_EQ(empty.columnCount(), 4);
    EXPECT_EQ(empty.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nazwa"));
    EXPECT_FALSE(empty.setData(empty.index(0, 1), QStringLiteral("x")));
}

} // namespace
