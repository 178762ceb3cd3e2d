/*
 * Drives the dictionary windows much as a user would, with navigator actions, keys and mouse
 * clicks, and then checks the files. The fixture creates real tables in a temporary directory and
 * lends them to the window under test; afterwards onDisk() opens the same file through a second
 * Table, so the expectation covers what was written and not what is still in memory. Messages the
 * program shows go to a scripted sink, which records their texts and supplies the answers queued
 * for its questions.
 */
#include "foundation/core/Messages.h"
#include "qx/FieldNames.h"
#include "foundation/startup/FoundationTables.h"
#include "foundation/store/Table.h"
#include "foundation/ui/Screenshot.h"
#include "foundation/ui/TableGrid.h"
#include "foundation/ui/TableNavigator.h"
#include "invoicing/data/InvoicingTables.h"
#include "invoicing/dictionaries/ui/AttachmentTextWindow.h"
#include "invoicing/dictionaries/ui/CurrencyWindow.h"
#include "invoicing/dictionaries/ui/DictionaryListWindow.h"
#include "invoicing/dictionaries/ui/ExchangeRateColumns.h"
#include "invoicing/dictionaries/ui/ExchangeRateWindow.h"
#include "invoicing/dictionaries/ui/IssuerWindow.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/Typing.h"

using namespace qx;

namespace {

using qx::test::typeText;

// Receives what the program asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    // QDesktopServices finds this slot by its name, passed as the text "open", so it has to stay a
    // slot with one QUrl parameter.
    void open(const QUrl &url) { opened << url; }
};

// Googletest builds a new fixture object for each test, so a test starts with a fresh directory,
// no tables and an empty message log. Tables belong to the fixture while windows are locals of the
// test body, so a window is gone before the Table it refers to.
class DictionaryWindowsTest : public ::testing::Test {
protected:
    // Creates and opens a table in the temporary directory with the given records.
    Table &table(const TableDef &def, const QList<QVariantMap> &records = {})
    {
        // The file is named after the definition, so a second table of the same definition would
        // land on the same path. Tests that rebuild a table in a loop therefore drop the file
        // first.
        const QString path = dir.file(def.name + QStringLiteral(".DB"));
        EXPECT_TRUE(Table::create(path, def));
        auto t = std::make_unique<Table>(def.name);
        EXPECT_TRUE(t->open(path));
        for (const QVariantMap &r : records) {
            t->insert();
            // QVariantMap iterates in key order, so the fields are set alphabetically and not as
            // the test lists them.
            for (auto it = r.begin(); it != r.end(); ++it)
                t->setValue(it.key(), it.value());
            EXPECT_TRUE(t->post()) << t->lastError().toStdString();
        }
        // Inserting has moved the cursor, so it goes back to the first record. DeleteAsksFirst
        // relies on this: it deletes without selecting a row and expects A to go.
        t->first();
        tables.push_back(std::move(t));
        // The vector holds pointers, so the Table keeps its address when the vector grows and
        // references returned earlier stay valid. They end with tables.clear().
        return *tables.back();
    }

    // Records as another copy of the program reads them from the file, in key order.
    QStringList onDisk(const Table &t, const QString &field)
    {
        Table reader;
        EXPECT_TRUE(reader.open(t.filePath()));
        QStringList values;
        for (reader.first(); !reader.eof(); reader.next())
            values << reader.string(field);
        return values;
    }

    // Turns {"A", "B"} into two records that set NAZWA and leave the other fields of the
    // definition unset.
    static QList<QVariantMap> names(const QStringList &list)
    {
        QList<QVariantMap> records;
        for (const QString &n : list)
            records << QVariantMap{{QStringLiteral("NAZWA"), n}};
        return records;
    }

    void show(QWidget &window)
    {
        // Key clicks and cell editors depend on the focus, so the window is activated and the
        // helper waits until it is exposed. Tests that just read the model or call setData() can
        // do without it.
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    static void press(DictionaryWindow &window, TableNavigator::Button button)
    {
        // The action is triggered directly instead of clicking its button, which leaves the focus
        // where it is, for instance in an open cell editor. A failed ASSERT leaves this helper
        // alone; the calling test goes on with the failure recorded.
        QAction *action = window.navigator()->action(button);
        ASSERT_NE(action, nullptr) << TableNavigator::caption(button).toStdString();
        action->trigger();
    }

    // The editor the grid opened, typed into and closed with Enter.
    static void typeIntoEditor(DictionaryWindow &window, const QString &text)
    {
        // The editor is found as the widget that has the focus, so this works right after a step
        // that opened one, such as Insert.
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "no cell editor has the focus";
        // With the old contents selected, the typed text replaces them instead of being added to a
        // value already in the cell.
        editor->selectAll();
        typeText(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // Events posted while the editor closes are handled here, before the test looks at the
        // model.
        QApplication::processEvents();
    }

    static QString header(DictionaryWindow &window, const QString &field)
    {
        // An unknown field gives an empty string, so the comparison with a real caption fails
        // instead of reading some other column.
        const int c = window.model()->columnOf(field);
        return c < 0 ? QString() : window.model()->headerData(c, Qt::Horizontal).toString();
    }

    static void doubleClickRow(DictionaryWindow &window, int row)
    {
        TableGrid *grid = window.grid();
        // visualRect() gives viewport coordinates, which is why the clicks go to the viewport and
        // not to the grid. The row has to be laid out and in view, so the window must be shown
        // first.
        const QPoint at = grid->visualRect(window.model()->index(row, 0)).center();
        // A real double click begins with an ordinary click, so one is sent first.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    }

    // Members are destroyed in reverse order, and the order here counts: the sink goes before the
    // messages it points to, and the tables go before the directory that holds their files.
    test::TempDir dir;
    std::vector<std::unique_ptr<Table>> tables;
    ScriptedMessages messages;
    ScopedMessageSink sink{&messages};
};

TEST_F(DictionaryWindowsTest, OneColumnDictionariesHaveTheirCaptionsAndNavigator)
{
    Table &t = table(InvoicingTables::paymentMethods());
    const struct {
        DictionaryListWindow::Kind kind;
        QString caption;
        int width;
    } kinds[] = {
        {DictionaryListWindow::Kind::PaymentMethods, QStringLiteral("Sposób zapłaty"), 200},
        {DictionaryListWindow::Kind::DeliveryMethods, QStringLiteral("Sposób dostawy"), 400},
        {DictionaryListWindow::Kind::SalesMarks, QStringLiteral("Oznaczenie sprzedaży"), 150},
        {DictionaryListWindow::Kind::VatRates, QStringLiteral("Stawki VAT"), 150},
    };
    // All four kinds are shown over the same payment-methods table. That is enough here, because
    // the caption and width come from the kind, and the one column needs no more than a NAZWA
    // field.
    for (const auto &k : kinds) {
        DictionaryListWindow window(t, k.kind);
        EXPECT_EQ(window.windowTitle(), k.caption);
        EXPECT_EQ(DictionaryListWindow::widthOf(k.kind), k.width);
        // This is a lower bound, since setGridWidth() adds the margins and widens the window when
        // the navigator needs more: the 150 of the VAT rates may well grow.
        EXPECT_GE(window.width(), k.width);
        EXPECT_EQ(header(window, QStringLiteral("NAZWA")), QStringLiteral("NAZWA"));
        QStringList shown;
        for (QAction *a : window.navigator()->actions())
            shown << a->text();
        EXPECT_EQ(shown, (QStringList{QStringLiteral("Pierwszy"), QStringLiteral("Ostatni"),
                                      QStringLiteral("Nowy"), QStringLiteral("Kasuj"),
                                      QStringLiteral("Zapisz"), QStringLiteral("Przerwij")}));
    }
}

TEST_F(DictionaryWindowsTest, PaymentMethodAddedInTheWindowIsOnDisk)
{
    Table &t = table(InvoicingTables::paymentMethods(),
                     names({QStringLiteral("gotówka"), QStringLiteral("przelew 14 dni")}));
    DictionaryListWindow window(t, DictionaryListWindow::Kind::PaymentMethods);
    show(window);
    press(window, TableNavigator::Insert);
    // The new row counts as soon as it is begun: two stored records and the one being typed make
    // 3.
    EXPECT_EQ(window.model()->rowCount(), 3);
    typeIntoEditor(window, QStringLiteral("przelew 21 dni"));
    // Post isn't pressed. Closing a visible dialog goes through reject() to done(), and that is
    // what has to save the new record.
    window.close();

    EXPECT_EQ(onDisk(t, QStringLiteral("NAZWA")),
              (QStringList{QStringLiteral("gotówka"), QStringLiteral("przelew 14 dni"),
                           QStringLiteral("przelew 21 dni")}));
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(u'|').toStdString();
}

TEST_F(DictionaryWindowsTest, NewRowLeftEmptyIsNotSaved)
{
    Table &t = table(InvoicingTables::deliveryMethods(), names({QStringLiteral("kurier")}));
    {
        DictionaryListWindow window(t, DictionaryListWindow::Kind::DeliveryMethods);
        show(window);
        press(window, TableNavigator::Insert);
        // Escape leaves the cell without a value, and moving away with First drops the blank row,
        // which brings the count from 2 back to 1.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        press(window, TableNavigator::First);
        EXPECT_EQ(window.model()->rowCount(), 1);
        // This blank row is still open when the window closes, so done() has to drop it too.
        press(window, TableNavigator::Insert);
        window.close();
    }
    EXPECT_EQ(onDisk(t, QStringLiteral("NAZWA")), QStringList{QStringLiteral("kurier")});
}

TEST_F(DictionaryWindowsTest, ButtonsTakeWhatIsTypedInTheOpenCell)
{
    // A toolbar button does not take the focus from the cell editor.
    const struct {
        TableNavigator::Button button;
        QStringList left;
    } cases[] = {
        {TableNavigator::Post, {QStringLiteral("EXP"), QStringLiteral("KRAJ")}},
        {TableNavigator::First, {QStringLiteral("EXP"), QStringLiteral("KRAJ")}},
        {TableNavigator::Cancel, {QStringLiteral("KRAJ")}},
    };
    for (const auto &c : cases) {
        // The Table is released before its file is dropped, and both must go so that table() can
        // create SPRZE.DB again with KRAJ alone. The window of the previous pass was destroyed at
        // the end of the loop body, so nothing refers to the released Table.
        tables.clear();
        Table::dropTable(dir.file(QStringLiteral("SPRZE.DB")));
        Table &t = table(InvoicingTables::salesMarks(), names({QStringLiteral("KRAJ")}));
        DictionaryListWindow window(t, DictionaryListWindow::Kind::SalesMarks);
        show(window);
        press(window, TableNavigator::Insert);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        // No Enter follows, so EXP is still in the open editor when the action is triggered, and
        // the action has to take it or throw it away.
        typeText(editor, QStringLiteral("EXP"));
        press(window, c.button);
        EXPECT_EQ(onDisk(t, QStringLiteral("NAZWA")), c.left) << TableNavigator::caption(c.button).toStdString();
        EXPECT_EQ(window.model()->rowCount(), c.left.size());
        window.close();
        // The file is read again after closing, because done() commits and saves as well: it must
        // not store EXP twice or bring back the cancelled row.
        EXPECT_EQ(onDisk(t, QStringLiteral("NAZWA")), c.left);
    }
}

TEST_F(DictionaryWindowsTest, TooLongNameIsRefusedAndTheOldOneStays)
{
    // SVAT keeps two characters.
    Table &t = table(InvoicingTables::vatRates(), names({QStringLiteral("23"), QStringLiteral("ZW")}));
    DictionaryListWindow window(t, DictionaryListWindow::Kind::VatRates);
    show(window);
    // "23%" has three characters, one too many. setData() returns false and the failure is
    // reported in a message; closing the window afterwards must not try the refused value again,
    // so the file still holds 23.
    EXPECT_FALSE(window.model()->setData(window.model()->index(0, 0), QStringLiteral("23%")));
    EXPECT_TRUE(messages.contains(QStringLiteral("Błąd zapisu")));
    window.close();
    EXPECT_EQ(onDisk(t, QStringLiteral("NAZWA")),
              (QStringList{QStringLiteral("23"), QStringLiteral("ZW")}));
}

TEST_F(DictionaryWindowsTest, DeleteAsksFirst)
{
    const struct {
        MessageAnswer answer;
        QStringList left;
    } cases[] = {
        {MessageAnswer::No, {QStringLiteral("A"), QStringLiteral("B")}},
        {MessageAnswer::Yes, {QStringLiteral("B")}},
    };
    for (const auto &c : cases) {
        tables.clear();
        Table::dropTable(dir.file(QStringLiteral("SPRZE.DB")));
        Table &t = table(InvoicingTables::salesMarks(), names({QStringLiteral("A"), QStringLiteral("B")}));
        DictionaryListWindow window(t, DictionaryListWindow::Kind::SalesMarks);
        // The log is shared by both passes, so it is emptied for the comparison below to see this
        // pass's question alone.
        messages.clear();
        // The answer must be queued before the press, because the question is asked while the
        // action runs.
        messages.queueAnswer(c.answer);
        press(window, TableNavigator::Delete);
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Usunąć rekord?")});
        EXPECT_EQ(window.model()->rowCount(), c.left.size());
        window.close();
        // The file is checked as well as the row count: No must leave both records stored, and Yes
        // must remove A from the file and not just from the grid.
        EXPECT_EQ(onDisk(t, QStringLiteral("NAZWA")), c.left);
    }
}

TEST_F(DictionaryWindowsTest, ChoosingReturnsTheDoubleClickedName)
{
    Table &t = table(InvoicingTables::paymentMethods(),
                     names({QStringLiteral("gotówka"), QStringLiteral("karta"),
                            QStringLiteral("przelew 7 dni")}));
    DictionaryListWindow window(t, DictionaryListWindow::Kind::PaymentMethods);
    window.setChoosing(true);
    show(window);
    // Row 1 is the middle one of three, so a choice that fell back to the first or last record
    // would be noticed.
    doubleClickRow(window, 1);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.chosenName(), QStringLiteral("karta"));
    // choose() moves the table to the chosen record, and done() reloads the model just after an
    // insert, so the cursor is still on that record once the window has closed.
    EXPECT_EQ(t.state(), TableState::Browse);
    EXPECT_EQ(t.string(fld::NAZWA), QStringLiteral("karta"));
}

TEST_F(DictionaryWindowsTest, OutsideChoosingADoubleClickEdits)
{
    Table &t = table(InvoicingTables::paymentMethods(), names({QStringLiteral("gotówka")}));
    DictionaryListWindow window(t, DictionaryListWindow::Kind::PaymentMethods);
    show(window);
    // setChoosing() wasn't called, so choose() returns at once and the double click is left to the
    // grid, which opens a cell editor. The focus check at the end looks for that editor.
    doubleClickRow(window, 0);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.hasChoice());
    EXPECT_NE(qobject_cast<QLineEdit *>(QApplication::focusWidget()), nullptr);
}

TEST_F(DictionaryWindowsTest, RateColumnsFollowTheCurrencyCodes)
{
    const QString kod = QStringLiteral("KOD");
    const QString waluta = QStringLiteral("WALUTA");
    // The rows cover the ways a currency can end up without a column: code 0, the złoty and a
    // blank code. Codes 3 and 2 remain, and they are given out of order on purpose of the sorting
    // check below.
    Table &currencies = table(InvoicingTables::currencies(),
                              {{{kod, QStringLiteral("3")}, {waluta, QStringLiteral("EUR")}},
                               {{kod, QStringLiteral("0")}, {waluta, QStringLiteral("CHF")}},
                               {{kod, QStringLiteral("1")}, {waluta, QStringLiteral("PLN")}},
                               {{kod, QStringLiteral("2")}, {waluta, QStringLiteral("USD")}},
                               {{kod, QString()}, {waluta, QStringLiteral("GBP")}}});
    // The tables are inserted out of date order, as 042, 044 and 043. In key order 044 of 4 March
    // comes last, at row 2, and that is where the window has to open.
    Table &rates = table(InvoicingTables::exchangeRates(),
                         {{{QStringLiteral("DATA"), QStringLiteral("2026.03.02")},
                           {QStringLiteral("TABELA"), QStringLiteral("042/A/NBP/2026")}},
                          {{QStringLiteral("DATA"), QStringLiteral("2026.03.04")},
                           {QStringLiteral("TABELA"), QStringLiteral("044/A/NBP/2026")}},
                          {{QStringLiteral("DATA"), QStringLiteral("2026.03.03")},
                           {QStringLiteral("TABELA"), QStringLiteral("043/A/NBP/2026")}}});
    ExchangeRateWindow window(rates, currencies, QStringLiteral("2026.03.05"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tabela Kursów"));
    // W10 is in the model like the others, but fromPairs() accepts a single character from 1 to 9,
    // so no currency can own it and it stays hidden. Titles are compared for the shown columns.
    const struct {
        QString field;
        bool shown;
        QString title;
    } columns[] = {
        {QStringLiteral("DATA"), true, QStringLiteral("DATA")},
        {QStringLiteral("TABELA"), true, QStringLiteral("TABELA")},
        {QStringLiteral("W1"), false, {}}, // PLN has no rate
        {QStringLiteral("W2"), true, QStringLiteral("USD")},
        {QStringLiteral("W3"), true, QStringLiteral("EUR")},
        {QStringLiteral("W4"), false, {}},
        {QStringLiteral("W9"), false, {}},
        {QStringLiteral("W10"), false, {}},
    };
    for (const auto &c : columns) {
        const int column = window.model()->columnOf(c.field);
        // A hidden column must still exist in the model: columnOf() has to find it, and the grid
        // alone hides it.
        ASSERT_GE(column, 0) << c.field.toStdString();
        EXPECT_EQ(!window.grid()->isColumnHidden(column), c.shown) << c.field.toStdString();
        if (c.shown) {
            EXPECT_EQ(header(window, c.field), c.title) << c.field.toStdString();
        }
    }
    // No column for the currency coded 0 (nor for one without a code).
    QStringList titles;
    for (const auto &r : window.rateColumns())
        titles << r.title;
    // The list is in code order, not in the order of the currencies: USD has 2 and EUR has 3.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("USD"), QStringLiteral("EUR")}));
    // The cursor on the last table.
    EXPECT_EQ(rates.string(fld::TABELA), QStringLiteral("044/A/NBP/2026"));
    EXPECT_EQ(window.grid()->currentIndex().row(), 2);
}

TEST_F(DictionaryWindowsTest, RateColumnRuleOnCodePairs)
{
    // The pairs are (KOD, WALUTA). In the fourth case "A" isn't a digit, "10" has two characters
    // and "" has none, while " 9" is trimmed to 9 and is the one left. In the last case the pairs
    // come as 9, 2 and leave as W2, W9.
    const struct {
        QList<std::pair<QString, QString>> pairs;
        QStringList columns; // "W3=EUR"
    } cases[] = {
        {{{"3", "EUR"}, {"0", "CHF"}}, {"W3=EUR"}},
        {{{"1", "pln"}, {"1", "USD"}}, {"W1=USD"}},                 // the złoty, any case
        {{{"5", "EUR"}, {"5", "USD"}}, {"W5=EUR"}},                 // the first wins
        {{{"A", "EUR"}, {"10", "USD"}, {"", "GBP"}, {" 9", "NOK"}}, {"W9=NOK"}},
        {{{"9", "NOK"}, {"2", "USD"}}, {"W2=USD", "W9=NOK"}},       // in column order
    };
    for (const auto &c : cases) {
        QStringList got;
        for (const auto &column : ExchangeRateColumns::fromPairs(c.pairs))
            got << column.field() + QLatin1Char('=') + column.title;
        EXPECT_EQ(got, c.columns) << c.columns.join(u',').toStdString();
    }
}

TEST_F(DictionaryWindowsTest, NewRateTableIsDatedTodayAndAWrongDateIsRefused)
{
    // With no currencies the window has no visible rate columns, which is enough here: the date
    // and the table's number alone make a complete key.
    Table &currencies = table(InvoicingTables::currencies());
    Table &rates = table(InvoicingTables::exchangeRates());
    {
        ExchangeRateWindow window(rates, currencies, QStringLiteral("2026.03.05"));
        show(window);
        press(window, TableNavigator::Insert);
        // The new row is the model's last. The table started empty, so this is row 0, the same row
        // that is given the wrong date further down.
        const int pending = window.model()->rowCount() - 1;
        EXPECT_EQ(window.model()->index(pending, 0).data().toString(), QStringLiteral("2026.03.05"));
        // Leave the date, type the table's number.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // The date was preset and the number now completes the key named in setWaitForKey(), so
        // the row no longer has to wait to be written.
        EXPECT_TRUE(window.model()->setData(window.model()->index(pending, 1),
                                            QStringLiteral("045/A/NBP/2026")));
        // 30 February has the right form but is no day of the calendar, so checkDate() refuses it
        // and quotes it in its message. The file must still hold 2026.03.05 afterwards.
        EXPECT_FALSE(window.model()->setData(window.model()->index(0, 0),
                                             QStringLiteral("2026.02.30")));
        EXPECT_EQ(messages.texts(),
                  QStringList{QStringLiteral("„2026.02.30” nie jest poprawną datą. Wpisz datę w "
                                             "postaci RRRR.MM.DD.")});
        window.close();
    }
    EXPECT_EQ(onDisk(rates, QStringLiteral("DATA")), QStringList{QStringLiteral("2026.03.05")});
    EXPECT_EQ(onDisk(rates, QStringLiteral("TABELA")), QStringList{QStringLiteral("045/A/NBP/2026")});
}

TEST_F(DictionaryWindowsTest, WwwOpensTheCentralBankRatesPage)
{
    Table &currencies = table(InvoicingTables::currencies());
    Table &rates = table(InvoicingTables::exchangeRates());
    UrlCatcher catcher;
    // The handler diverts https addresses to the catcher, so no browser is started. It is
    // registered for the whole application, which is why it is taken off again as soon as the
    // click is done.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    ExchangeRateWindow window(rates, currencies, QStringLiteral("2026.03.05"));
    show(window);
    auto *www = window.findChild<QLabel *>(QStringLiteral("www"));
    ASSERT_NE(www, nullptr);
    EXPECT_EQ(www->text().contains(QStringLiteral(">WWW<")), true);
    // The click has to land on the link text inside the label for linkActivated to be emitted; the
    // label's centre is used for that.
    QTest::mouseClick(www, Qt::LeftButton, {}, www->rect().center());
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(catcher.opened, QList<QUrl>{ExchangeRateWindow::defaultRatesPage()});
}

TEST_F(DictionaryWindowsTest, NewCurrencyRatesOneUnit)
{
    Table &currencies = table(InvoicingTables::currencies());
    {
        CurrencyWindow window(currencies);
        show(window);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Słownik rodzajów waluty"));
        press(window, TableNavigator::Insert);
        // The editor opens in the first column, so the digit goes into KOD.
        typeIntoEditor(window, QStringLiteral("3")); // KOL.
        const int row = window.grid()->currentIndex().row();
        // L1 was set by the window's new-record handler when the row was begun. It must be there
        // before the currency is given, while the row is still waiting for its key.
        EXPECT_EQ(window.model()->index(row, window.model()->columnOf(QStringLiteral("L1")))
                      .data()
                      .toString(),
                  QStringLiteral("1,00"));
        // WALUTA is the field the row waits for; with it the record can be written.
        EXPECT_TRUE(window.model()->setData(
            window.model()->index(row, window.model()->columnOf(QStringLiteral("WALUTA"))),
            QStringLiteral("EUR")));
        window.close();
    }
    // A Table of its own is opened here instead of calling onDisk(), because several fields of one
    // record are compared and L1 is read as Money and not as text.
    Table reader;
    ASSERT_TRUE(reader.open(currencies.filePath()));
    reader.first();
    EXPECT_EQ(reader.recordCount(), 1);
    EXPECT_EQ(reader.string(fld::KOD), QStringLiteral("3"));
    EXPECT_EQ(reader.string(fld::WALUTA), QStringLiteral("EUR"));
    EXPECT_EQ(reader.money(fld::L1), Money::fromUnits(Money::UnitsPerZloty));
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(u'|').toStdString();
}

// Rows are typed from the left: the first new row's key is still blank when a second row is
// begun. Both are kept, and each is written once its key is given.
TEST_F(DictionaryWindowsTest, ASecondNewRowWhileTheFirstHasNoKeyYet)
{
    Table &currencies = table(InvoicingTables::currencies());
    {
        CurrencyWindow window(currencies);
        show(window);
        // Finds a cell by field name, so the test doesn't depend on the order of the columns.
        auto cellOf = [&window](int row, const char *field) {
            return window.model()->index(row, window.model()->columnOf(QLatin1String(field)));
        };
        press(window, TableNavigator::Insert);
        typeIntoEditor(window, QStringLiteral("3")); // KOL. of the first
        // Starting another row makes the first one give way while it has a code but no currency.
        // That must raise no error message and lose nothing.
        press(window, TableNavigator::Insert);
        typeIntoEditor(window, QStringLiteral("4")); // KOL. of the second, the first still without a currency
        EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(u'|').toStdString();
        // The row is asked of the grid and not worked out from the count, since its place depends
        // on how the model arranges the row begun before it.
        const int second = window.grid()->currentIndex().row();
        EXPECT_TRUE(window.model()->setData(cellOf(second, "WALUTA"), QStringLiteral("USD")));
        // The reload replaces the order of typing by the table's key order, which the fixed row 0
        // in the next step depends on.
        window.model()->reload();
        // The first, written with its currency blank, sorts first; it gets its currency now.
        EXPECT_TRUE(window.model()->setData(cellOf(0, "WALUTA"), QStringLiteral("EUR")));
        window.close();
    }
    // Two lists are compared so that a mix-up would show: EUR must be with code 3 and USD with
    // code 4, as they were typed.
    EXPECT_EQ(onDisk(currencies, QStringLiteral("WALUTA")), (QStringList{QStringLiteral("EUR"), QStringLiteral("USD")}));
    EXPECT_EQ(onDisk(currencies, QStringLiteral("KOD")), (QStringList{QStringLiteral("3"), QStringLiteral("4")}));

    // Exchange-rate tables: a new row is dated today, its number still to come.
    Table &rates = table(InvoicingTables::exchangeRates());
    {
        // The currencies left by the first half are used here: EUR has code 3, so W3 is a column
        // the user can see and fill.
        ExchangeRateWindow window(rates, currencies, QStringLiteral("2026.03.05"));
        show(window);
        auto cellOf = [&window](int row, const char *field) {
            return window.model()->index(row, window.model()->columnOf(QLatin1String(field)));
        };
        // Both rows get the same preset date and no number, so their keys are equal until TABELA
        // is filled in. Neither may be refused as a duplicate of the other.
        for (const char *rate : {"4,2135", "4,2201"}) {
            press(window, TableNavigator::Insert);
            const int row = window.grid()->currentIndex().row();
            EXPECT_TRUE(window.model()->setData(cellOf(row, "W3"), QString::fromLatin1(rate)));
        }
        EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(u'|').toStdString();
        const int second = window.grid()->currentIndex().row();
        // The numbers are given in reverse: the second row becomes 045 first. After the reload the
        // one still without a number sorts before it on the same date, so row 0 is the row begun
        // first, and it becomes 044.
        EXPECT_TRUE(window.model()->setData(cellOf(second, "TABELA"), QStringLiteral("045/A/NBP/2026")));
        window.model()->reload();
        EXPECT_TRUE(window.model()->setData(cellOf(0, "TABELA"), QStringLiteral("044/A/NBP/2026")));
        window.close();
    }
    EXPECT_EQ(onDisk(rates, QStringLiteral("TABELA")),
              (QStringList{QStringLiteral("044/A/NBP/2026"), QStringLiteral("045/A/NBP/2026")}));
    // No step in either half may have shown a message, since the log is not cleared in this test.
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(u'|').toStdString();
}

TEST_F(DictionaryWindowsTest, CurrencyHeadersAndCodeCheck)
{
    Table &currencies = table(InvoicingTables::currencies(),
                              {{{QStringLiteral("KOD"), QStringLiteral("3")},
                                {QStringLiteral("WALUTA"), QStringLiteral("EUR")}}});
    CurrencyWindow window(currencies);
    // The line break in a caption puts the unit above the word. Z3 and G3 share the word and
    // differ in the first line, which shows that the group picks it.
    const struct {
        QString field;
        QString header;
    } headers[] = {
        {QStringLiteral("KOD"), QStringLiteral("KOL.")},
        {QStringLiteral("WALUTA"), QStringLiteral("OZNACZENIE\nWALUTY")},
        {QStringLiteral("Z1"), QStringLiteral("JEDNOSTKA\nJEDEN")},
        {QStringLiteral("Z2"), QStringLiteral("JEDNOSTKA\nDWA")},
        {QStringLiteral("Z3"), QStringLiteral("JEDNOSTKA\nDZIESIĘĆ")},
        {QStringLiteral("G3"), QStringLiteral("JEDNOSTKA ZDAWKOWA\nDZIESIĘĆ")},
    };
    for (const auto &h : headers)
        EXPECT_EQ(header(window, h.field), h.header);
    // "12" has too many characters and "x" isn't a digit. checkCode() returns its message for
    // both, so setData() shows it and returns false.
    for (const QString &bad : {QStringLiteral("12"), QStringLiteral("x")}) {
        messages.clear();
        EXPECT_FALSE(window.model()->setData(window.model()->index(0, 0), bad));
        EXPECT_EQ(messages.texts(),
                  QStringList{QStringLiteral("Kod waluty (KOL.) to jedna cyfra od 0 do 9.")});
    }
    // Refused text must not reach the record, so the code is still the one the test stored.
    EXPECT_EQ(currencies.string(fld::KOD), QStringLiteral("3"));
}

TEST_F(DictionaryWindowsTest, IssuerWindowSavesNamesAndTheDefaultIssuer)
{
    Table &issuers = table(InvoicingTables::issuers(), names({QStringLiteral("Anna Nowak")}));
    // P1 is filled so that a save which wrote OSOBA and lost the other settings would be noticed.
    Table &settings = table(FoundationTables::invoicingSettings(),
                            {{{QStringLiteral("NR"), 1}, {QStringLiteral("OSOBA"), QStringLiteral("Anna Nowak")},
                              {QStringLiteral("P1"), QStringLiteral("MIEJSCE DOSTAWY :")}}});
    {
        IssuerWindow window(issuers, settings);
        show(window);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Wystawił"));
        EXPECT_EQ(header(window, QStringLiteral("NAZWA")), QStringLiteral("Imię i Nazwisko"));
        EXPECT_EQ(window.defaultIssuerField()->text(), QStringLiteral("Anna Nowak"));
        press(window, TableNavigator::Insert);
        // The name has letters outside ASCII, so typing, storing and reading back are tested with
        // Polish text in both tables.
        typeIntoEditor(window, QStringLiteral("Łukasz Żółw"));
        window.defaultIssuerField()->selectAll();
        typeText(window.defaultIssuerField(), QStringLiteral("Łukasz Żółw"));
        // One close saves both tables: IssuerWindow::done() writes the settings because the field
        // differs from the loaded name, and then the base class saves the list of names.
        window.close();
    }
    EXPECT_EQ(onDisk(issuers, QStringLiteral("NAZWA")),
              (QStringList{QStringLiteral("Anna Nowak"), QStringLiteral("Łukasz Żółw")}));
    EXPECT_EQ(onDisk(settings, QStringLiteral("OSOBA")), QStringList{QStringLiteral("Łukasz Żółw")});
    // The rest of the settings record is untouched.
    EXPECT_EQ(onDisk(settings, QStringLiteral("P1")), QStringList{QStringLiteral("MIEJSCE DOSTAWY :")});
}

TEST_F(DictionaryWindowsTest, AttachmentTextFollowsTheRowAndIsSavedWhenLeft)
{
    const QString nazwa = QStringLiteral("NAZWA");
    const QString opis = QStringLiteral("OPIS");
    // The second text has a line break, so the test also shows that the memo and the file keep
    // several lines.
    Table &texts = table(FoundationTables::descriptions(),
                         {{{nazwa, QStringLiteral("Gwarancja")}, {opis, QStringLiteral("Gwarancja 24 miesiące.")}},
                          {{nazwa, QStringLiteral("Transport")}, {opis, QStringLiteral("Dostawa na koszt\nkupującego.")}}});
    AttachmentTextWindow window(texts);
    show(window);
    QPlainTextEdit *memo = window.textField();
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Gwarancja 24 miesiące."));
    auto clickRow = [&](int row) {
        QTest::mouseClick(window.grid()->viewport(), Qt::LeftButton, {},
                          window.grid()->visualRect(window.model()->index(row, 0)).center());
        // Events still waiting after the click are handled before the memo is compared.
        QApplication::processEvents();
    };
    clickRow(1);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Dostawa na koszt\nkupującego."));

    memo->setFocus();
    // The typed words have to follow the stored text, so the cursor goes to the end first.
    memo->moveCursor(QTextCursor::End);
    typeText(memo, QStringLiteral(" Płatne z góry."));
    // Typing alone puts the table in Edit, through the memo's textChanged handler; the record is
    // not written yet.
    EXPECT_EQ(texts.state(), TableState::Edit);
    clickRow(0);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Gwarancja 24 miesiące."));
    // Leaving the row wrote the second text. The first one must be unchanged: showing it in the
    // memo is not typing, so it must not have been written into a record.
    EXPECT_EQ(onDisk(texts, opis),
              (QStringList{QStringLiteral("Gwarancja 24 miesiące."),
                           QStringLiteral("Dostawa na koszt\nkupującego. Płatne z góry.")}));

    // "Przerwij" drops what was typed.
    typeText(memo, QStringLiteral("xyz"));
    // Cancel gives the record its stored text again, and the memo has to follow it although the
    // cursor hasn't moved to another row.
    press(window, TableNavigator::Cancel);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Gwarancja 24 miesiące."));
    window.close();
    // The close runs done(), which saves; "xyz" must not come back from the memo at that point.
    EXPECT_EQ(onDisk(texts, opis).first(), QStringLiteral("Gwarancja 24 miesiące."));
}

TEST_F(DictionaryWindowsTest, NewAttachmentTextWithNameAndContents)
{
    Table &texts = table(FoundationTables::descriptions());
    {
        AttachmentTextWindow window(texts);
        show(window);
        press(window, TableNavigator::Insert);
        typeIntoEditor(window, QStringLiteral("Zwrot"));
        // The memo writes to the current record, which is still the new one named Zwrot. A single
        // record with both the name and the text is expected in the file.
        typeText(window.textField(), QStringLiteral("Zwrot w ciągu 14 dni."));
        window.close();
    }
    EXPECT_EQ(onDisk(texts, QStringLiteral("NAZWA")), QStringList{QStringLiteral("Zwrot")});
    EXPECT_EQ(onDisk(texts, QStringLiteral("OPIS")), QStringList{QStringLiteral("Zwrot w ciągu 14 dni.")});
}

TEST_F(DictionaryWindowsTest, ChoosingAnAttachmentTextGivesItsContents)
{
    Table &texts = table(FoundationTables::descriptions(),
                         {{{QStringLiteral("NAZWA"), QStringLiteral("A")}, {QStringLiteral("OPIS"), QStringLiteral("pierwszy")}},
                          {{QStringLiteral("NAZWA"), QStringLiteral("B")}, {QStringLiteral("OPIS"), QStringLiteral("drugi\ntekst")}}});
    AttachmentTextWindow window(texts);
    window.setChoosing(true);
    show(window);
    // Row 1 is not the row the window opens on, so the choice has to come from the click.
    doubleClickRow(window, 1);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // OPIS has no column in the grid. It is available because choose() copies every field of the
    // table's record, not just the shown ones, and the copy outlasts the closing of the window.
    EXPECT_EQ(window.chosenText(), QStringLiteral("drugi\ntekst"));
}

TEST_F(DictionaryWindowsTest, ClosedDictionaryShowsAnEmptyWindow)
{
    // This Table has a name but was not opened, so it has no file and no fields to read. The
    // window must still build and show itself.
    Table closed(QStringLiteral("SZAPLAT"));
    DictionaryListWindow window(closed, DictionaryListWindow::Kind::PaymentMethods);
    show(window);
    EXPECT_EQ(window.model()->rowCount(), 0);
    EXPECT_FALSE(window.navigator()->action(TableNavigator::Insert)->isEnabled());
    // The action is triggered in spite of being disabled, to see that nothing is added and no
    // error appears.
    press(window, TableNavigator::Insert);
    window.close();
    // Closing runs the usual commit and save on the closed table, and that must pass without a
    // message as well.
    EXPECT_TRUE(messages.messages().empty());
}

// Pictures for the documentation: QX_SCREENSHOT_DIR=docs/screenshots writes them.
TEST_F(DictionaryWindowsTest, Screenshots)
{
    const QString target = qEnvironmentVariable("QX_SCREENSHOT_DIR");
    // The test writes files for a person to look at, so without a target directory it is reported
    // as skipped and not as passed.
    if (target.isEmpty())
        GTEST_SKIP() << "QX_SCREENSHOT_DIR not set";
    Table &payments = table(InvoicingTables::paymentMethods(),
                            names({QStringLiteral("gotówka"), QStringLiteral("karta płatnicza"),
                                   QStringLiteral("przelew 7 dni"), QStringLiteral("przelew 14 dni"),
                                   QStringLiteral("przelew 21 dni"), QStringLiteral("przelew 30 dni"),
                                   QStringLiteral("za pobraniem"), QStringLiteral("kompensata"),
                                   QStringLiteral("BLIK")}));
    DictionaryListWindow paymentWindow(payments, DictionaryListWindow::Kind::PaymentMethods);
    show(paymentWindow);
    // A row in the middle is made current so that the picture shows the selection.
    paymentWindow.grid()->setCurrentIndex(paymentWindow.model()->index(3, 0));
    EXPECT_TRUE(saveScreenshot(&paymentWindow, target + QStringLiteral("/dictionary-payment-methods.png")));

    const QString kod = QStringLiteral("KOD");
    const QString waluta = QStringLiteral("WALUTA");
    Table &currencies = table(
        InvoicingTables::currencies(),
        {{{kod, QStringLiteral("1")}, {waluta, QStringLiteral("PLN")}},
         {{kod, QStringLiteral("2")}, {waluta, QStringLiteral("USD")}},
         {{kod, QStringLiteral("3")}, {waluta, QStringLiteral("EUR")}},
         {{kod, QStringLiteral("4")}, {waluta, QStringLiteral("GBP")}},
         {{kod, QStringLiteral("5")}, {waluta, QStringLiteral("CHF")}}});
    // Builds one record of the rate table. W2 to W5 go with the codes 2 to 5 of the currencies
    // above; W1 is left out, since the złoty holds code 1 and gets no column.
    auto rate = [](const char *date, const char *number, qint64 usd, qint64 eur, qint64 gbp,
                   qint64 chf) {
        return QVariantMap{{QStringLiteral("DATA"), QString::fromLatin1(date)},
                           {QStringLiteral("TABELA"), QString::fromLatin1(number)},
                           {QStringLiteral("W2"), usd}, {QStringLiteral("W3"), eur},
                           {QStringLiteral("W4"), gbp}, {QStringLiteral("W5"), chf}};
    };
    Table &rates = table(InvoicingTables::exchangeRates(),
                         {rate("2026.02.26", "039/A/NBP/2026", 36125, 42184, 48791, 40962),
                          rate("2026.02.27", "040/A/NBP/2026", 36204, 42211, 48830, 41017),
                          rate("2026.03.02", "041/A/NBP/2026", 36011, 42160, 48702, 40899),
                          rate("2026.03.03", "042/A/NBP/2026", 35987, 42097, 48655, 40874),
                          rate("2026.03.04", "043/A/NBP/2026", 36098, 42135, 48721, 40931)});
    ExchangeRateWindow rateWindow(rates, currencies, QStringLiteral("2026.03.05"));
    show(rateWindow);
    EXPECT_TRUE(saveScreenshot(&rateWindow, target + QStringLiteral("/dictionary-exchange-rates.png")));
}

} // namespace

#include "dictionary_windows_test.moc"
