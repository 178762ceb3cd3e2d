/*
 * Exercises the contractor catalog window along with the description, renumbering and envelope
 * margin windows. The fixture opens two tables in a temporary directory and shares their cursors
 * with the window, so a test can follow the current contractor through catalog while it clicks and
 * types. Saved data is checked through tables opened separately. Modal windows hold up the call
 * that opens them, so their handlers are set up beforehand with WhenModal. The last test fills in
 * sample firms and writes pictures when an environment variable names a folder.
 */
#include "foundation/contractors/EnvelopeMargins.h"
#include "qx/FieldNames.h"
#include "foundation/core/Messages.h"
#include "foundation/startup/FoundationTables.h"
#include "foundation/store/Table.h"
#include "foundation/ui/ContractorCatalogWindow.h"
#include "foundation/ui/ContractorNotesWindow.h"
#include "foundation/ui/ContractorRenumberWindow.h"
#include "foundation/ui/EnvelopeMarginsWindow.h"
#include "foundation/ui/Screenshot.h"
#include "foundation/ui/TableGrid.h"
#include "foundation/ui/TableModel.h"
#include "foundation/ui/TableNavigator.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/Typing.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QPrinterInfo>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace qx;

namespace {

const QString NR = QStringLiteral("NR");

using qx::test::typeText;
using qx::test::WhenModal;

// Works through key events so that input filters and edit signals behave as for a user. Focus
// stays in the widget afterwards: a test that needs the field to be left sends Tab itself, and
// several tests use the unfinished edit to check that saving picks it up.
void clearAndType(QWidget *widget, const QString &text)
{
    widget->setFocus(Qt::TabFocusReason);
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(widget, Qt::Key_Delete);
    typeText(widget, text);
}

// Number and short name are given for each contractor; the rest default to empty. Rows are
// brace-initialized by position, so changing the member order would silently move test data into
// other fields, as most of them are strings.
struct Row {
    qint64 nr;
    QString skrot;
    QString nip = {};
    QString miejsc = {};
    QString nazwa1 = {};
    QString ul = {};
    QString kod = {};
};

class ContractorCatalogWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Table::create(dir.file(QStringLiteral("KONTRAHI.DB")), FoundationTables::contractors()));
        ASSERT_TRUE(Table::create(dir.file(QStringLiteral("KONTRAHO.DB")), FoundationTables::contractorNotes()));
        ASSERT_TRUE(catalog.open(dir.file(QStringLiteral("KONTRAHI.DB"))));
        ASSERT_TRUE(notes.open(dir.file(QStringLiteral("KONTRAHO.DB"))));
    }

    // Adds the rows in one transaction and then returns to the first record, so a window opened
    // next does not start on the row appended last. Fields left out of a Row are written as empty
    // strings. A failed post reports the table's own error text.
    void add(const std::vector<Row> &rows)
    {
        catalog.beginTransaction();
        for (const Row &r : rows) {
            catalog.append();
            const std::pair<const char *, QVariant> values[] = {
                {"NR", r.nr},      {"SKROT", r.skrot}, {"NIP", r.nip}, {"MIEJSC", r.miejsc},
                {"NAZWA1", r.nazwa1}, {"UL", r.ul},    {"KOD", r.kod},
            };
            for (const auto &[field, value] : values)
                catalog.setValue(QString::fromLatin1(field), value);
            ASSERT_TRUE(catalog.post()) << qPrintable(catalog.lastError());
        }
        catalog.commitTransaction();
        catalog.first();
    }
    // The description row is tied to its contractor by carrying the same number in NR; no check is
    // made here that such a contractor exists.
    void addNote(qint64 nr, const QString &phone)
    {
        notes.append();
        notes.setValue(NR, nr);
        notes.setValue(fld::Tel1, phone);
        ASSERT_TRUE(notes.post());
    }
    // Shortcuts such as F4 and focus checks need an active window, so the helper waits for
    // activation. The window is a local of the test and is therefore destroyed before the tables
    // it works on.
    std::unique_ptr<ContractorCatalogWindow> openWindow()
    {
        auto window = std::make_unique<ContractorCatalogWindow>(catalog, notes, dir.path());
        window->show();
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window;
    }
    // Reads through its own cursor, so rows not yet posted do not appear and the window's position
    // is undisturbed. The expected lists in the tests are in ascending number order.
    QList<qint64> numbersOf(const QString &file)
    {
        Table t;
        EXPECT_TRUE(t.open(dir.file(file)));
        QList<qint64> list;
        for (t.first(); !t.eof(); t.next())
            list << t.integer(NR);
        return list;
    }
    // Takes the row from the grid's current cell but always reads column 2, the short name,
    // whichever column was clicked.
    QString shownShortName(ContractorCatalogWindow &window)
    {
        const QModelIndex current = window.grid()->currentIndex();
        return window.model()->index(current.row(), 2).data().toString();
    }
    // The rectangle from visualRect is in viewport coordinates, so the events go to the viewport
    // and not to the grid itself. Rows are counted as currently displayed, which depends on the
    // active order.
    void clickRow(ContractorCatalogWindow &window, int row, bool twice = false)
    {
        const QRect rect = window.grid()->visualRect(window.model()->index(row, 1));
        // A double click reaches a view as a click followed by the double-click event.
        QTest::mouseClick(window.grid()->viewport(), Qt::LeftButton, {}, rect.center());
        if (twice)
            QTest::mouseDClick(window.grid()->viewport(), Qt::LeftButton, {}, rect.center());
    }

    test::TempDir dir;
    Table catalog{QStringLiteral("KONTRAHI")};
    Table notes{QStringLiteral("KONTRAHO")};
    ScriptedMessages messages;
    // Declared after messages so that it is destroyed first and does not outlive the object it
    // points to.
    ScopedMessageSink sink{&messages};
};

TEST_F(ContractorCatalogWindowTest, LayoutLabelsAndCount)
{
    add({{1, QStringLiteral("Lis")}, {2, QStringLiteral("Mazur")}, {3, QStringLiteral("Nowak")}});
    auto window = openWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("KATALOG KONTRAHENTÓW"));
    EXPECT_EQ(window->countText(), QStringLiteral("Ilość pozycji  3"));

    QStringList captions;
    for (int c = 0; c < window->model()->columnCount(); ++c)
        captions << window->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(captions, (QStringList{"NUMER", "NIP", "SKRÓT NAZWY", "MIEJSCOWOŚĆ"}));
    EXPECT_EQ(window->grid()->selectionMode(), QAbstractItemView::ExtendedSelection);

    const struct {
        ContractorCatalog::Order order;
        const char *hint;
    } searches[] = {{ContractorCatalog::Order::Number, "Podaj numer kontrahenta"},
                    {ContractorCatalog::Order::Nip, "Podaj NIP"},
                    {ContractorCatalog::Order::ShortName, "Podaj skrót nazwy"},
                    {ContractorCatalog::Order::Town, "Podaj miejscowość"}};
    for (const auto &s : searches)
        EXPECT_EQ(window->searchField(s.order)->placeholderText(), QString::fromUtf8(s.hint));

    // Labels are gathered without regard to position and tested for presence, so extra labels do
    // not fail the test. "Pełna" and "nazwa:" are two separate labels.
    QStringList labels;
    for (QLabel *label : window->findChildren<QLabel *>())
        labels << label->text();
    for (const char *label : {"Numer kontrahenta", "Skrót nazwy", "Pełna", "nazwa:", "NIP", "Ulica", "Kod pocztowy",
                              "Poczta", "Nazwa banku", "L.k.", "Numer banku", "Numer rachunku"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(label))) << label;

    // An empty key means the action has no shortcut, and a null button means the command exists as
    // an action without a button. Where there is a button its caption may differ from the action:
    // "Nowy kontrahent" is "Dodaj nowy" on the button.
    const struct {
        ContractorCatalogWindow::Command command;
        const char *text;
        const char *key;
        const char *button;
    } commands[] = {
        {ContractorCatalogWindow::Command::AddNew, "Nowy kontrahent", "F4", "Dodaj nowy"},
        {ContractorCatalogWindow::Command::Save, "Zapisz", "F5", "Zapisz"},
        {ContractorCatalogWindow::Command::Delete, "Usuń kontrahenta", "F8", "Usuń"},
        {ContractorCatalogWindow::Command::TakeOver, "Przenieś dane kontrahenta", "", "Przenieś dane kontrahenta"},
        {ContractorCatalogWindow::Command::Close, "Zamknij", "", nullptr},
        {ContractorCatalogWindow::Command::Notes, "Opis kontrahenta", "", nullptr},
        {ContractorCatalogWindow::Command::Envelope, "Adresowanie kopert", "", nullptr},
        {ContractorCatalogWindow::Command::Margins, "Ustawienie marginesów", "", nullptr},
    };
    for (const auto &c : commands) {
        QAction *a = window->action(c.command);
        ASSERT_NE(a, nullptr) << c.text;
        // The ampersand marks the mnemonic letter in a menu text and is removed so that its place
        // does not matter here.
        EXPECT_EQ(QString(a->text()).remove(QLatin1Char('&')), QString::fromUtf8(c.text));
        EXPECT_EQ(a->shortcut().toString(), QString::fromLatin1(c.key)) << c.text;
        if (c.button)
            EXPECT_EQ(window->button(c.command)->text(), QString::fromUtf8(c.button));
        else
            EXPECT_EQ(window->button(c.command), nullptr) << c.text;
    }
    // The description table is open in this test; a later test closes it and expects the opposite.
    EXPECT_TRUE(window->action(ContractorCatalogWindow::Command::Notes)->isVisible());
}

TEST_F(ContractorCatalogWindowTest, TypingAShortNameWithPolishLettersLandsOnTheContractor)
{
    // Numbers are given out of alphabetical order, so landing on the right contractor cannot be an
    // accident of insertion order.
    add({{1, QStringLiteral("Mazur"), {}, QStringLiteral("Warszawa")},
         {2, QStringLiteral("Łukasz"), {}, QStringLiteral("Łódź")},
         {3, QStringLiteral("Lis"), {}, QStringLiteral("Lublin")},
         {4, QStringLiteral("Łąka"), {}, QStringLiteral("Łomża")},
         {5, QStringLiteral("Lubicz"), {}, QStringLiteral("Zamość")}});
    auto window = openWindow();
    QLineEdit *byName = window->searchField(ContractorCatalog::Order::ShortName);
    // "Ł" is a letter of its own and not a variant of "L": "L" finds "Lis" while "Ł" finds "Łąka",
    // which precedes "Łukasz". The lowercase "łu" shows that case is ignored. The order of the
    // cases makes the search jump both backwards and forwards.
    const struct {
        const char *typed;
        const char *expected;
    } cases[] = {{"Ł", "Łąka"}, {"Lu", "Lubicz"}, {"łu", "Łukasz"}, {"L", "Lis"}, {"Ma", "Mazur"}};
    for (const auto &c : cases) {
        clearAndType(byName, QString::fromUtf8(c.typed));
        // The same contractor is checked in three places: the shared cursor, the grid's current
        // row and the editor on the right.
        EXPECT_EQ(catalog.string(fld::SKROT), QString::fromUtf8(c.expected)) << c.typed;
        // The grid shows the catalog in that order with the contractor's row chosen, and the
        // fields on the right show it.
        EXPECT_EQ(shownShortName(*window), QString::fromUtf8(c.expected)) << c.typed;
        EXPECT_EQ(qobject_cast<QLineEdit *>(window->editor(fld::SKROT))->text(),
                  QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(window->grid()->horizontalHeader()->sortIndicatorSection(), 2);
    QStringList shown;
    for (int r = 0; r < window->model()->rowCount(); ++r)
        shown << window->model()->index(r, 2).data().toString();
    // In Polish order "Ł" follows all of "L", so "Lubicz" comes before "Łąka"; sorting by plain
    // character codes would put both "Ł" names after "Mazur".
    EXPECT_EQ(shown, (QStringList{"Lis", "Lubicz", "Łąka", "Łukasz", "Mazur"}));
}

TEST_F(ContractorCatalogWindowTest, OtherSearchesAndColumnTitlesOrderTheGrid)
{
    add({{1, QStringLiteral("Mazur"), QStringLiteral("521-000-11-22"), QStringLiteral("Warszawa")},
         {2, QStringLiteral("Łukasz"), QStringLiteral("123-456-78-90"), QStringLiteral("Łódź")},
         {7, QStringLiteral("Lis"), QStringLiteral("779-100-20-30"), QStringLiteral("Lublin")}});
    auto window = openWindow();
    // There is no contractor number 5, so that search lands on the next higher one, 7. For the
    // NIP, "5" is a prefix and finds 521-000-11-22, which is contractor 1. The last column is
    // where the sort indicator has to move.
    const struct {
        ContractorCatalog::Order order;
        const char *typed;
        qint64 expected;
        int column;
    } cases[] = {
        {ContractorCatalog::Order::Number, "5", 7, 0},
        {ContractorCatalog::Order::Nip, "5", 1, 1},
        {ContractorCatalog::Order::Town, "Łó", 2, 3},
        {ContractorCatalog::Order::Town, "lu", 7, 3},
    };
    for (const auto &c : cases) {
        clearAndType(window->searchField(c.order), QString::fromUtf8(c.typed));
        EXPECT_EQ(catalog.integer(NR), c.expected) << c.typed;
        EXPECT_EQ(window->grid()->horizontalHeader()->sortIndicatorSection(), c.column) << c.typed;
    }
    // The number search takes digits only.
    QLineEdit *byNumber = window->searchField(ContractorCatalog::Order::Number);
    // The field is cleared before the letter is typed, so an empty text means the letter was
    // rejected.
    clearAndType(byNumber, QStringLiteral("x"));
    EXPECT_EQ(byNumber->text(), QString());

    // A click on "SKRÓT NAZWY" orders by short name: "Ł" after every "L", before "M".
    QHeaderView *header = window->grid()->horizontalHeader();
    // The click lands 10 pixels inside the section, clear of its left border, where a press could
    // be taken as the start of a resize.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 10, header->height() / 2));
    // Clicking a title switches the index of the shared table cursor, so the order of the grid and
    // the order in which catalog moves stay the same.
    EXPECT_EQ(catalog.indexName(), QStringLiteral("Sinx"));
    QStringList shown;
    for (int r = 0; r < window->model()->rowCount(); ++r)
        shown << window->model()->index(r, 2).data().toString();
    EXPECT_EQ(shown, (QStringList{"Lis", "Łukasz", "Mazur"}));
}

TEST_F(ContractorCatalogWindowTest, AddingTakesTheNextNumberAtOnce)
{
    add({{1, QStringLiteral("Lis")}, {2, QStringLiteral("Mazur")}, {7, QStringLiteral("Nowak")}});
    auto window = openWindow();
    // Starting from short name order makes the row check below meaningful: adding has to bring
    // back number order, where 8 is last.
    window->orderBy(ContractorCatalog::Order::ShortName);
    QTest::keyClick(window.get(), Qt::Key_F4);

    // The new number is the highest plus one, 7 + 1 = 8; the gap from 3 to 6 is not filled.
    // Finding it through a separate cursor shows that the row is posted before anything is typed
    // into it.
    EXPECT_EQ(numbersOf(QStringLiteral("KONTRAHI.DB")), (QList<qint64>{1, 2, 7, 8}));
    EXPECT_EQ(catalog.integer(NR), 8);
    EXPECT_EQ(catalog.state(), TableState::Browse);
    EXPECT_EQ(window->countText(), QStringLiteral("Ilość pozycji  4"));
    // Numbers are padded with zeros to five digits for display, while the table holds a plain
    // integer.
    EXPECT_EQ(qobject_cast<QLineEdit *>(window->editor(NR))->text(), QStringLiteral("00008"));
    EXPECT_EQ(window->grid()->currentIndex().row(), 3); // number order, the new row last
    QWidget *shortName = window->editor(fld::SKROT);
    EXPECT_TRUE(shortName->hasFocus());

    // The full name fills an empty short name when the field is left; F5 saves.
    QWidget *name = window->editor(fld::NAZWA1);
    // The short name gets the first 20 characters of the full name, so the text stops inside
    // "Żuraw" at "Żur". Tab is needed because the copy is made when the field is left.
    clearAndType(name, QStringLiteral("Zakład Ślusarski Żuraw Sp. z o.o."));
    QTest::keyClick(name, Qt::Key_Tab);
    EXPECT_EQ(qobject_cast<QLineEdit *>(shortName)->text(), QStringLiteral("Zakład Ślusarski Żur"));
    clearAndType(window->editor(fld::MIEJSC), QStringLiteral("Łódź"));
    // The town editor still has focus when F5 arrives, so saving must also take in the value of a
    // field that has not been left.
    QTest::keyClick(window.get(), Qt::Key_F5);
    EXPECT_EQ(catalog.state(), TableState::Browse);

    Table check;
    ASSERT_TRUE(check.open(dir.file(QStringLiteral("KONTRAHI.DB"))));
    ASSERT_TRUE(check.findKey({8}));
    EXPECT_EQ(check.string(fld::NAZWA1), QStringLiteral("Zakład Ślusarski Żuraw Sp. z o.o."));
    EXPECT_EQ(check.string(fld::SKROT), QStringLiteral("Zakład Ślusarski Żur"));
    EXPECT_EQ(check.string(fld::MIEJSC), QStringLiteral("Łódź"));
    // Row 3, column 3 is the new contractor's town: the grid has to show the saved value without
    // being reopened.
    EXPECT_EQ(window->model()->index(3, 3).data().toString(), QStringLiteral("Łódź"));
    EXPECT_TRUE(messages.messages().empty()) << qPrintable(messages.texts().join('\n'));
}

TEST_F(ContractorCatalogWindowTest, AddingToAnEmptyCatalogGivesNumberOne)
{
    auto window = openWindow();
    EXPECT_EQ(window->countText(), QStringLiteral("Ilość pozycji  0"));
    // With no current record there is nothing to edit, so the editor is disabled until the first
    // contractor is added.
    EXPECT_FALSE(window->editor(fld::SKROT)->isEnabled());
    window->button(ContractorCatalogWindow::Command::AddNew)->click();
    // An empty table has no highest number, and numbering then begins at 1.
    EXPECT_EQ(numbersOf(QStringLiteral("KONTRAHI.DB")), (QList<qint64>{1}));
    EXPECT_EQ(qobject_cast<QLineEdit *>(window->editor(NR))->text(), QStringLiteral("00001"));
    EXPECT_TRUE(window->editor(fld::SKROT)->isEnabled());
    EXPECT_EQ(window->countText(), QStringLiteral("Ilość pozycji  1"));
}

TEST_F(ContractorCatalogWindowTest, RenumberingFromTheNumberField)
{
    add({{1, QStringLiteral("Lis")}, {2, QStringLiteral("Mazur")}});
    addNote(1, QStringLiteral("81 532 11 00"));
    auto window = openWindow();
    clickRow(*window, 0);
    ASSERT_EQ(catalog.integer(NR), 1);
    QWidget *number = window->editor(NR);

    // Onto a used number: refused, the window stays open for another try.
    bool stillOpen = false;
    // Set up before the double click, because that call does not return until the modal window has
    // closed. The handler therefore has to close the window itself on each path, here with the
    // abandon button after the refusal.
    WhenModal<ContractorRenumberWindow> refused([&](ContractorRenumberWindow *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Zmiana numeru kontrahenta :"));
        // The number is offered for editing without the zero padding used in the catalog window.
        EXPECT_EQ(w->numberEdit()->text(), QStringLiteral("1"));
        clearAndType(w->numberEdit(), QStringLiteral("2"));
        w->changeButton()->click();
        // Recorded inside the handler, since by the time the double click returns the window is
        // closed in either case.
        stillOpen = w->isVisible();
        w->abandonButton()->click();
    });
    QTest::mouseDClick(number, Qt::LeftButton);
    // Without this check the test could pass its table comparisons although the window never
    // appeared.
    EXPECT_TRUE(refused.seen);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(messages.texts(),
              QStringList{"W katalogu kontrahentów istnieje kontrahent o tym numerze\rBrak możliwości zmiany."});
    EXPECT_EQ(numbersOf(QStringLiteral("KONTRAHI.DB")), (QList<qint64>{1, 2}));

    // Onto a free one: the contractor and its description move together.
    messages.clear();
    // No abandon click is needed this time: an accepted change closes the window, which lets the
    // double click return.
    WhenModal<ContractorRenumberWindow> accepted([&](ContractorRenumberWindow *w) {
        clearAndType(w->numberEdit(), QStringLiteral("40"));
        w->changeButton()->click();
    });
    QTest::mouseDClick(number, Qt::LeftButton);
    EXPECT_TRUE(accepted.seen);
    EXPECT_TRUE(messages.messages().empty()) << qPrintable(messages.texts().join('\n'));
    // Number 1 is gone from both tables and 40 has taken its place, so the description remains
    // attached to its contractor.
    EXPECT_EQ(numbersOf(QStringLiteral("KONTRAHI.DB")), (QList<qint64>{2, 40}));
    EXPECT_EQ(numbersOf(QStringLiteral("KONTRAHO.DB")), (QList<qint64>{40}));
    EXPECT_EQ(qobject_cast<QLineEdit *>(number)->text(), QStringLiteral("00040"));
    // In number order 40 comes after 2, so the contractor moves from row 0 to row 1 and the
    // selection has to follow it.
    EXPECT_EQ(window->grid()->currentIndex().row(), 1);
    EXPECT_EQ(window->model()->index(1, 0).data().toString(), QStringLiteral("00040"));
}

TEST_F(ContractorCatalogWindowTest, DeletingAsksThenRemovesTheDescriptionAndTheContractor)
{
    add({{1, QStringLiteral("Lis")}, {2, QStringLiteral("Mazur")}, {3, QStringLiteral("Nowak")}});
    // Two contractors get descriptions so that the test can tell removing the matching one from
    // emptying the table.
    addNote(2, QStringLiteral("22 100 20 30"));
    addNote(3, QStringLiteral("22 100 20 31"));
    auto window = openWindow();
    clickRow(*window, 1);
    ASSERT_EQ(catalog.integer(NR), 2);

    // The answer is queued before the key press because the question is asked and answered while
    // the key is being handled.
    messages.queueAnswer(MessageAnswer::Cancel);
    QTest::keyClick(window.get(), Qt::Key_F8);
    // After Cancel all three contractors must still be there; the wording, icon and buttons of the
    // question are checked next.
    EXPECT_EQ(numbersOf(QStringLiteral("KONTRAHI.DB")), (QList<qint64>{1, 2, 3}));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, QStringLiteral("Usuń rekord"));
    EXPECT_EQ(messages.messages()[0].icon, MessageIcon::Warning);
    EXPECT_EQ(messages.messages()[0].buttons, MessageButtons::OkCancel);

    messages.queueAnswer(MessageAnswer::Ok);
    window->button(ContractorCatalogWindow::Command::Delete)->click();
    EXPECT_EQ(numbersOf(QStringLiteral("KONTRAHI.DB")), (QList<qint64>{1, 3}));
    EXPECT_EQ(numbersOf(QStringLiteral("KONTRAHO.DB")), (QList<qint64>{3}));
    EXPECT_EQ(window->countText(), QStringLiteral("Ilość pozycji  2"));
    // Once row 1 is deleted the selection goes to the contractor that followed, "Nowak", and not
    // back to "Lis".
    EXPECT_EQ(shownShortName(*window), QStringLiteral("Nowak"));
}

TEST_F(ContractorCatalogWindowTest, DoubleClickTakesTheChosenContractor)
{
    add({{4, QStringLiteral("Lis")}, {9, QStringLiteral("Mazur")}, {12, QStringLiteral("Nowak")}});
    auto window = openWindow();
    // Row 1 in number order is contractor 9, the second of the three.
    clickRow(*window, 1, true);
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_FALSE(window->isVisible());
    // The caller learns which contractor was chosen from the shared cursor, so it must still stand
    // on that record after the window has closed.
    EXPECT_EQ(catalog.integer(NR), 9);

    // "Zamknij" closes without a contractor.
    window->show();
    clickRow(*window, 2);
    window->action(ContractorCatalogWindow::Command::Close)->trigger();
    EXPECT_EQ(window->result(), QDialog::Rejected);

    window->show();
    clickRow(*window, 2);
    // The button gives the same outcome as a double click: an Accepted result, with the cursor on
    // the selected contractor.
    window->button(ContractorCatalogWindow::Command::TakeOver)->click();
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(catalog.integer(NR), 12);
}

TEST_F(ContractorCatalogWindowTest, ClosingSavesThePendingChange)
{
    add({{1, QStringLiteral("Lis")}});
    auto window = openWindow();
    // The address editor keeps focus and nothing is saved explicitly. Even reject(), which
    // elsewhere means that no contractor was chosen, has to store the pending edit.
    clearAndType(window->editor(fld::UL), QStringLiteral("ul. Źródlana 4"));
    window->reject();
    Table check;
    // The table holds one record, so the newly opened cursor can be read without a search.
    ASSERT_TRUE(check.open(dir.file(QStringLiteral("KONTRAHI.DB"))));
    EXPECT_EQ(check.string(fld::UL), QStringLiteral("ul. Źródlana 4"));
}

TEST_F(ContractorCatalogWindowTest, DescriptionFollowsTheCatalogAndIsSavedOnHiding)
{
    add({{1, QStringLiteral("Lis")}, {2, QStringLiteral("Mazur")}});
    addNote(2, QStringLiteral("22 628 11 40"));
    auto window = openWindow();
    clickRow(*window, 0);
    // The description window is not modal, so trigger() returns and the test can work with it
    // directly, without a WhenModal handler.
    window->action(ContractorCatalogWindow::Command::Notes)->trigger();
    ContractorNotesWindow *description = window->notesWindow();
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->windowTitle(), QStringLiteral("Opis kontrahenta"));
    EXPECT_FALSE(description->isModal());
    // Contractor 1 has no description row yet, so the number shown here has to come from the
    // catalog.
    EXPECT_EQ(qobject_cast<QLineEdit *>(description->editor(NR))->text(), QStringLiteral("00001"));
    auto *voivodeship = qobject_cast<QComboBox *>(description->editor(fld::Wojew));
    ASSERT_NE(voivodeship, nullptr);
    EXPECT_EQ(voivodeship->count(), 16);
    EXPECT_EQ(voivodeship->itemText(1), QStringLiteral("KUJAWSKO-POMORSKIE"));

    // Nothing typed: no row. Typing makes the row with the contractor's number.
    EXPECT_EQ(numbersOf(QStringLiteral("KONTRAHO.DB")), (QList<qint64>{2}));
    clearAndType(description->editor(fld::OSVAT), QStringLiteral("Anna Lis"));
    // The voivodeship chosen from its list with the arrow keys, as a user does.
    voivodeship->setCurrentIndex(1);
    voivodeship->setFocus(Qt::TabFocusReason);
    QTest::keyClick(voivodeship, Qt::Key_Down);
    ASSERT_EQ(voivodeship->currentText(), QStringLiteral("LUBELSKIE"));

    // Moving on saves it and shows the next contractor's description.
    description->navigator()->action(TableNavigator::Next)->trigger();
    EXPECT_EQ(catalog.integer(NR), 2);
    EXPECT_EQ(qobject_cast<QLineEdit *>(description->editor(fld::SKROT))->text(), QStringLiteral("Mazur"));
    EXPECT_EQ(qobject_cast<QLineEdit *>(description->editor(fld::Tel1))->text(), QStringLiteral("22 628 11 40"));
    // Contractor 2 has no such person entered; an empty field shows that "Anna Lis" was not
    // carried over from the previous description.
    EXPECT_EQ(qobject_cast<QLineEdit *>(description->editor(fld::OSVAT))->text(), QString());
    EXPECT_EQ(numbersOf(QStringLiteral("KONTRAHO.DB")), (QList<qint64>{1, 2}));

    clearAndType(description->editor(fld::EMAIL), QStringLiteral("biuro@mazur.pl"));
    // The e-mail field is still being edited, so hiding has to save it without the field being
    // left first.
    description->hide();
    Table check;
    ASSERT_TRUE(check.open(dir.file(QStringLiteral("KONTRAHO.DB"))));
    ASSERT_TRUE(check.findKey({1}));
    EXPECT_EQ(check.string(fld::OSVAT), QStringLiteral("Anna Lis"));
    EXPECT_EQ(check.string(fld::Wojew), QStringLiteral("LUBELSKIE"));
    ASSERT_TRUE(check.findKey({2}));
    EXPECT_EQ(check.string(fld::EMAIL), QStringLiteral("biuro@mazur.pl"));
    // The phone number was stored before the e-mail was typed and must survive: the existing row
    // is edited, not replaced.
    EXPECT_EQ(check.string(fld::Tel1), QStringLiteral("22 628 11 40"));
    EXPECT_TRUE(messages.messages().empty()) << qPrintable(messages.texts().join('\n'));
}

TEST_F(ContractorCatalogWindowTest, WithoutTheDescriptionTableItsCommandIsHidden)
{
    add({{1, QStringLiteral("Lis")}});
    // Closed before the window is created, so the missing table is known when the window is
    // opened.
    notes.close();
    auto window = openWindow();
    EXPECT_FALSE(window->action(ContractorCatalogWindow::Command::Notes)->isVisible());
    messages.queueAnswer(MessageAnswer::Ok);
    // Deletion is called directly and must still work when there are no descriptions to remove
    // with the contractor.
    window->removeCurrent();
    EXPECT_EQ(numbersOf(QStringLiteral("KONTRAHI.DB")), (QList<qint64>{}));
}

// Without a printer the envelope is not printed, and the user is told why.
TEST_F(ContractorCatalogWindowTest, EnvelopeWithoutAPrinterSaysSo)
{
    // The result depends on the machine. With a default printer this test would send real output
    // to it, so it is skipped there.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "a default printer is set up: the envelope would be printed on it";
    add({{1, QStringLiteral("Lis")}});
    auto window = openWindow();
    window->action(ContractorCatalogWindow::Command::Envelope)->trigger();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Brak drukarki: nie wybrano drukarki domyślnej.")});
}

TEST_F(ContractorCatalogWindowTest, MarginsWindowShowsAndWritesMarginesDan)
{
    // Values are written in the order top, left, as the two edits below confirm. 12.5 is shown
    // with a decimal comma and 30 without decimals.
    ASSERT_TRUE(EnvelopeMargins::write(dir.path(), {12.5, 30}));
    EnvelopeMarginsWindow window(dir.path());
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Ustawienie marginesów"));
    EXPECT_EQ(window.topEdit()->text(), QStringLiteral("12,5"));
    EXPECT_EQ(window.leftEdit()->text(), QStringLiteral("30"));
    EXPECT_EQ(window.saveButton()->text(), QStringLiteral("Zapisz"));
    EXPECT_EQ(window.abandonButton()->text(), QStringLiteral("Zrezygnuj"));

    // Not a number: said so, nothing written, the window stays.
    clearAndType(window.topEdit(), QStringLiteral("dwa"));
    window.saveButton()->click();
    EXPECT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(window.isVisible());
    // One field that is not a number stops the whole save, so the file keeps both earlier values.
    EXPECT_EQ(EnvelopeMargins::read(dir.path()), (EnvelopeMargins{12.5, 30}));

    clearAndType(window.topEdit(), QStringLiteral("8,5"));
    clearAndType(window.leftEdit(), QStringLiteral("20"));
    window.saveButton()->click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // The comma typed by the user is read back as a decimal point value: "8,5" becomes 8.5.
    EXPECT_EQ(EnvelopeMargins::read(dir.path()), (EnvelopeMargins{8.5, 20}));

    // "Zrezygnuj" writes nothing.
    EnvelopeMarginsWindow again(dir.path());
    again.show();
    clearAndType(again.topEdit(), QStringLiteral("1"));
    again.abandonButton()->click();
    EXPECT_EQ(EnvelopeMargins::read(dir.path()), (EnvelopeMargins{8.5, 20}));
}

TEST_F(ContractorCatalogWindowTest, MarginsCommandOpensTheMarginsWindow)
{
    auto window = openWindow();
    // The command runs the window modally, so the handler is ready before trigger() and ends the
    // window by saving.
    WhenModal<EnvelopeMarginsWindow> margins([](EnvelopeMarginsWindow *w) {
        EXPECT_EQ(w->topEdit()->text(), QStringLiteral("0")); // no file yet
        clearAndType(w->topEdit(), QStringLiteral("15"));
        w->saveButton()->click();
    });
    window->action(ContractorCatalogWindow::Command::Margins)->trigger();
    EXPECT_TRUE(margins.seen);
    // The left margin was not touched and had no stored value, so it is written as 0 next to the
    // new 15.
    EXPECT_EQ(EnvelopeMargins::read(dir.path()), (EnvelopeMargins{15, 0}));
}

// Pictures for the documentation: QX_SCREENSHOT_DIR=docs/screenshots writes them.
TEST_F(ContractorCatalogWindowTest, Screenshot)
{
    // The test asks for this variable so that an ordinary run skips it and writes no pictures.
    const QString target = qEnvironmentVariable("QX_SCREENSHOT_DIR");
    if (target.isEmpty())
        GTEST_SKIP() << "QX_SCREENSHOT_DIR not set";
    // The columns are in a different order from Row: name, NIP, postal code, town and street here.
    // The loop below puts them into the order that Row expects, so both places must change
    // together.
    const struct {
        const char *skrot, *nazwa, *nip, *kod, *miejsc, *ul;
    } firms[] = {
        {"AGROMAX", "AGROMAX Sp. z o.o.", "521-301-22-45", "05-820", "Piastów", "ul. Warszawska 112"},
        {"Alfa-Bud", "Przedsiębiorstwo Budowlane ALFA-BUD", "679-284-10-33", "30-150", "Kraków", "ul. Zakopiańska 58"},
        {"Bartex", "BARTEX Bartosz Kowalczyk", "783-165-40-21", "60-461", "Poznań", "ul. Jasielska 9/4"},
        {"Betonix", "BETONIX S.A.", "951-220-14-67", "02-672", "Warszawa", "ul. Domaniewska 41"},
        {"Ceramika Nowa", "Ceramika Nowa Sp. j.", "774-000-57-81", "09-400", "Płock", "ul. Przemysłowa 3"},
        {"Drukarnia Fenix", "Drukarnia FENIX Sp. z o.o.", "676-233-87-10", "31-864", "Kraków", "al. Jana Pawła II 41a"},
        {"Elektro-Serwis", "ELEKTRO-SERWIS Jan Wiśniewski", "813-290-66-02", "35-030", "Rzeszów", "ul. Lwowska 17"},
        {"Fabryka Mebli Lech", "Fabryka Mebli LECH Sp. z o.o.", "782-010-93-55", "62-020", "Swarzędź", "ul. Poznańska 3"},
        {"Gastro-Pol", "GASTRO-POL Hurtownia Gastronomiczna", "584-118-02-76", "80-299", "Gdańsk", "ul. Nowatorów 28"},
        {"Hydro-Tech", "HYDRO-TECH Instalacje Sanitarne", "897-150-44-19", "53-015", "Wrocław", "ul. Karkonoska 59"},
        {"Iglopol", "IGLOPOL Chłodnictwo Sp. z o.o.", "872-22-15-830", "39-200", "Dębica", "ul. Kościuszki 9"},
        {"Jaskółka", "Piekarnia JASKÓŁKA Anna Jaskólska", "712-104-85-20", "20-082", "Lublin", "ul. Lubartowska 12"},
        {"Kowalski Transport", "Usługi Transportowe Marek Kowalski", "922-187-35-90", "22-400", "Zamość", "ul. Lwowska 80"},
        {"Lech-Pak", "LECH-PAK Opakowania Sp. z o.o.", "787-200-11-36", "62-080", "Tarnowo Podgórne", "ul. Rolna 10"},
        {"Lubawa Trade", "LUBAWA TRADE Sp. z o.o.", "744-160-27-48", "14-260", "Lubawa", "ul. Kopernika 1"},
        {"Łódzkie Tkaniny", "Łódzkie Zakłady Tkanin Sp. z o.o.", "725-001-62-84", "90-361", "Łódź", "ul. Piotrkowska 217"},
        {"Łukbud", "ŁUKBUD Łukasz Zieliński", "769-201-88-03", "97-300", "Piotrków Trybunalski", "ul. Słowackiego 141"},
        {"Mazur i Syn", "Hurtownia Spożywcza MAZUR i Syn", "739-302-55-17", "10-437", "Olsztyn", "ul. Lubelska 44"},
        {"Metalplast", "METALPLAST Bielsko Sp. z o.o.", "547-020-12-99", "43-300", "Bielsko-Biała", "ul. Warszawska 153"},
        {"Nowak Serwis", "Serwis Komputerowy Piotr Nowak", "634-118-73-26", "40-027", "Katowice", "ul. Mickiewicza 29"},
        {"Optima Biuro", "OPTIMA Biuro Rachunkowe", "851-263-70-41", "70-412", "Szczecin", "al. Niepodległości 36"},
        {"Pol-Drew", "POL-DREW Tartak i Stolarnia", "843-144-26-08", "16-400", "Suwałki", "ul. Sejneńska 73"},
        {"Rolmex", "ROLMEX Sp. z o.o.", "527-255-31-62", "96-300", "Żyrardów", "ul. Mireckiego 9"},
        {"Sadownik", "Gospodarstwo Sadownicze Jan Sadowski", "797-180-42-13", "05-600", "Grójec", "ul. Laskowa 4"},
        {"Śnieżka Farby", "Fabryka Farb ŚNIEŻKA Sp. z o.o.", "872-000-17-04", "39-207", "Brzeźnica", "ul. Dębicka 44"},
        {"Tech-Med", "TECH-MED Sprzęt Medyczny", "586-230-91-66", "81-537", "Gdynia", "ul. Łużycka 6"},
        {"Unimot", "UNIMOT Paliwa Sp. z o.o.", "756-190-48-12", "47-120", "Zawadzkie", "ul. Świerklańska 2a"},
        {"Wiśniewska Kwiaty", "Kwiaciarnia Róża Ewa Wiśniewska", "831-104-57-30", "87-100", "Toruń", "ul. Szeroka 22"},
        {"Zieleń Miejska", "Zakład Zieleni Miejskiej", "958-166-83-02", "75-001", "Koszalin", "ul. Zwycięstwa 128"},
        {"Żuraw Dźwigi", "ŻURAW Wynajem Dźwigów Sp. z o.o.", "618-200-44-70", "62-800", "Kalisz", "ul. Górnośląska 91"},
    };
    std::vector<Row> rows;
    // Incremented before use, so numbering starts at 1 and follows the order of the list.
    qint64 nr = 0;
    for (const auto &f : firms)
        rows.push_back({++nr, QString::fromUtf8(f.skrot), QString::fromUtf8(f.nip), QString::fromUtf8(f.miejsc),
                        QString::fromUtf8(f.nazwa), QString::fromUtf8(f.ul), QString::fromUtf8(f.kod)});
    add(rows);
    catalog.setIndex(QStringLiteral("Sinx"));
    // Places the cursor on the firm to be completed, so the edit that follows applies to that
    // record and not to the first one.
    catalog.locate({QStringLiteral("SKROT")}, {QStringLiteral("Łódzkie Tkaniny")});
    catalog.edit();
    catalog.setValue(fld::BANK, QStringLiteral("PKO Bank Polski S.A."));
    catalog.setValue(fld::NUM1, QStringLiteral("61"));
    catalog.setValue(fld::NUM2, QStringLiteral("10201026"));
    catalog.setValue(fld::NUM3, QStringLiteral("0000170201234567"));
    catalog.setValue(fld::NAZWA2, QStringLiteral("Oddział Widzew"));
    ASSERT_TRUE(catalog.post());
    // Read after the post and used as the key of the description, which ties the two sample
    // records together.
    const qint64 shown = catalog.integer(NR);
    notes.append();
    const std::pair<const char *, const char *> noteFields[] = {
        {"Tel2", "HURT"}, {"REGPES", "470021345"}, {"Tel1", "42 636 18 20"}, {"FAX", "42 636 18 21"},
        {"EMAIL", "zamowienia@lzt.com.pl"}, {"WWW", "www.lzt.com.pl"}, {"OSKONT", "Marta Kaczmarek"},
        {"OSVAT", "Krzysztof Wójcik"}, {"OSODP", "Jolanta Dąbrowska"}, {"Wojew", "ŁÓDZKIE"},
        {"OPIS", "Odbiór towaru: pon.-pt. 7:00-15:00, rampa nr 3.\nPłatność przelewem 30 dni."},
    };
    notes.setValue(NR, shown);
    for (const auto &[field, value] : noteFields)
        notes.setValue(QString::fromLatin1(field), QString::fromUtf8(value));
    ASSERT_TRUE(notes.post());
    auto window = openWindow();
    // The text is set directly because no typing needs to be tested here. "Łó" matches "Łódzkie
    // Tkaniny" and passes over "Łukbud", so the completed firm is the one in the picture.
    window->searchField(ContractorCatalog::Order::ShortName)->setText(QStringLiteral("Łó"));
    // Pending layout and paint events are handled first, so that the picture shows the finished
    // window.
    QApplication::processEvents();
    EXPECT_TRUE(saveScreenshot(window.get(), target + QStringLiteral("/catalog.png")));

    window->action(ContractorCatalogWindow::Command::Notes)->trigger();
    ContractorNotesWindow *description = window->notesWindow();
    QApplication::processEvents();
    EXPECT_TRUE(saveScreenshot(description, target + QStringLiteral("/catalog-description.png")));
}

} // namespace
