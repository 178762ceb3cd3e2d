/*
 * Tests how RecordForm ties widgets to the fields of a table's current record. The fixture creates
 * a real table file with two records, and the form asks for its table through a callback. Data
 * flows to the screen when load() copies the current record into the bound widgets, so the tests
 * call it again after moving the cursor. User input flows back as the edited signal, carrying the
 * field name and the new text, which the tests catch with a QSignalSpy.
 */
#include "foundation/store/Table.h"
#include "foundation/ui/RecordForm.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Typing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace qx;

namespace {

// One record of every kind of field the editors show.
class RecordFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString path = dir.file(QStringLiteral("KARTA.DB"));
        ASSERT_TRUE(Table::create(path, TableDef(QStringLiteral("KARTA"))
                                            .integer(QStringLiteral("NR"))
                                            .alpha(QStringLiteral("NAZWA"), 10)
                                            .money(QStringLiteral("KURS"))
                                            .money(QStringLiteral("KWOTA"))
                                            .logical(QStringLiteral("B2"))
                                            .memo(QStringLiteral("UWAGI"))
                                            .primary(QStringLiteral("NR"))));
        ASSERT_TRUE(table.open(path));
        // Money is given in ten-thousandths: 41234 is 4,1234 and 1234500 is 123,45. The two
        // trailing spaces in the name are deliberate, as the tests check when they are trimmed and
        // when they are kept.
        add(1, QStringLiteral("Młyn  "), 41234, 1234500, true, QStringLiteral("pierwsza\ndruga"));
        add(2, QStringLiteral("Ząb"), 0, -50000, false, QString());
        // Adding leaves the cursor on record 2, while the tests expect to start on record 1.
        table.first();
    }

    // Inserts and posts one record, leaving the cursor on it. A failed ASSERT here ends only this
    // helper, not the SetUp() that called it.
    void add(int nr, const QString &name, qint64 rate, qint64 amount, bool mark, const QString &notes)
    {
        table.insert();
        table.setValue(QStringLiteral("NR"), nr);
        table.setValue(QStringLiteral("NAZWA"), name);
        table.setMoney(QStringLiteral("KURS"), Money::fromUnits(rate));
        table.setMoney(QStringLiteral("KWOTA"), Money::fromUnits(amount));
        table.setValue(QStringLiteral("B2"), mark);
        table.setValue(QStringLiteral("UWAGI"), notes);
        ASSERT_TRUE(table.post()) << table.lastError().toStdString();
    }

    // Declared first and so destroyed last, after the table that has its file open in this
    // directory.
    test::TempDir dir;
    Table table;
    QWidget window;
    // Declared last and so destroyed first, while the table and the widgets owned by window still
    // exist.
    RecordForm form{[this]() -> const Table * { return &table; }};
};

TEST_F(RecordFormTest, ShowsEveryKindOfFieldAndFollowsTheRecord)
{
    auto *name = new QLineEdit(&window);
    auto *rate = new QLineEdit(&window);
    auto *amount = new QLineEdit(&window);
    auto *mark = new QCheckBox(&window);
    auto *notes = new QPlainTextEdit(&window);
    form.bind(QStringLiteral("NAZWA"), name);
    // Without this option money shows two decimals, as KWOTA does below: 1234500 units give
    // "123,45", whereas 41234 units here give "4,1234".
    form.bind(QStringLiteral("KURS"), rate, {.moneyDecimals = 4});
    form.bind(QStringLiteral("kwota"), amount); // any letter case
    form.bind(QStringLiteral("B2"), mark);
    form.bind(QStringLiteral("UWAGI"), notes);
    form.load();

    EXPECT_EQ(name->text(), QStringLiteral("Młyn")) << "trailing spaces of a stored text are not shown";
    EXPECT_EQ(name->maxLength(), 10) << "a text box takes no more than its field holds";
    EXPECT_EQ(rate->text(), QStringLiteral("4,1234"));
    EXPECT_EQ(amount->text(), QStringLiteral("123,45"));
    EXPECT_TRUE(mark->isChecked());
    EXPECT_EQ(notes->toPlainText(), QStringLiteral("pierwsza\ndruga")) << "a memo shows all its lines";
    // Bound as "kwota" and found as "KWOTA", so the lookup ignores letter case as well.
    EXPECT_EQ(form.widget(QStringLiteral("KWOTA")), amount);

    table.next();
    form.load();
    EXPECT_EQ(name->text(), QStringLiteral("Ząb"));
    // Zero still shows all four decimals, and -50000 units show as "-5,00".
    EXPECT_EQ(rate->text(), QStringLiteral("0,0000"));
    EXPECT_EQ(amount->text(), QStringLiteral("-5,00"));
    EXPECT_FALSE(mark->isChecked());
    EXPECT_TRUE(notes->toPlainText().isEmpty());
}

TEST_F(RecordFormTest, ReportsWhatTheUserChangedAndNothingWhileLoading)
{
    auto *name = new QLineEdit(&window);
    auto *amount = new QLineEdit(&window);
    auto *mark = new QCheckBox(QStringLiteral("MP"), &window);
    auto *typed = new QLineEdit(&window);
    // Moved apart because new child widgets all start at the window's origin and would cover one
    // another.
    amount->move(0, 30);
    mark->move(0, 60);
    typed->move(0, 90);
    window.resize(300, 150);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    form.bind(QStringLiteral("NAZWA"), name);
    form.bind(QStringLiteral("KWOTA"), amount);
    form.bind(QStringLiteral("B2"), mark);
    form.bind(QStringLiteral("NR"), typed, {.report = RecordForm::Report::EveryChange});
    // Created before the first load(), so any report caused by either load would be counted.
    QSignalSpy spy(&form, &RecordForm::edited);
    form.load();
    table.next();
    form.load();
    EXPECT_EQ(spy.count(), 0) << "loading a record is no edit";

    name->setFocus();
    name->selectAll();
    test::typeText(name, QStringLiteral("Łódź"));
    EXPECT_EQ(spy.count(), 0) << "a text box reports when it is left";
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("NAZWA"));
    EXPECT_EQ(spy.at(0).at(1).toString(), QStringLiteral("Łódź"));

    // The name box gives up the focus here too, so the unchanged count also shows that its text is
    // not reported a second time.
    amount->setFocus();
    QTest::keyClick(amount, Qt::Key_Return); // left unchanged: nothing to report
    EXPECT_EQ(spy.count(), 1);

    // Record 2 has B2 off, so one click switches it on and the report carries "1".
    QTest::mouseClick(mark, Qt::LeftButton);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).toString(), QStringLiteral("B2"));
    EXPECT_EQ(spy.at(1).at(1).toString(), QStringLiteral("1"));

    typed->setFocus();
    // Selected so that the first key replaces the loaded "2". Two keys then give two reports, "1"
    // and "12", which raise the count from 2 to 4.
    typed->selectAll();
    QTest::keyClicks(typed, QStringLiteral("12"));
    ASSERT_EQ(spy.count(), 4) << "a field reported at every keystroke";
    EXPECT_EQ(spy.at(3).at(1).toString(), QStringLiteral("12"));
}

TEST_F(RecordFormTest, ReadOnlyAndNoRecord)
{
    auto *name = new QLineEdit(&window);
    auto *number = new QLineEdit(&window);
    auto *mark = new QCheckBox(&window);
    auto *choice = new QComboBox(&window);
    choice->addItems({QStringLiteral("Młyn"), QStringLiteral("Ząb")});
    form.bind(QStringLiteral("NAZWA"), name);
    form.bind(QStringLiteral("NR"), number, {.shownOnly = true});
    form.bind(QStringLiteral("B2"), mark);
    form.bind(QStringLiteral("UWAGI"), choice);
    form.load();
    EXPECT_FALSE(name->isReadOnly());
    EXPECT_TRUE(number->isReadOnly()) << "a field only shown is never editable";
    EXPECT_TRUE(mark->isEnabled());

    // A line edit has a read-only mode of its own. Check boxes and combo boxes have none, so they
    // are disabled instead.
    form.setReadOnly(true);
    EXPECT_TRUE(name->isReadOnly());
    EXPECT_TRUE(name->isEnabled()) << "read-only text stays readable and selectable";
    EXPECT_FALSE(mark->isEnabled());
    EXPECT_FALSE(choice->isEnabled());
    // Lifting read-only from the form must not unlock the field bound as shownOnly.
    form.setReadOnly(false);
    EXPECT_FALSE(name->isReadOnly());
    EXPECT_TRUE(number->isReadOnly());

    // An empty table: blank and disabled widgets.
    table.first();
    // The ASSERT also ends the loop if a record cannot be removed. The form's callback still
    // returns the table afterwards, so here the blank state comes from an empty table and not from
    // a null pointer.
    while (!table.isEmpty())
        ASSERT_TRUE(table.remove());
    form.load();
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_FALSE(name->isEnabled());
    EXPECT_FALSE(mark->isChecked());
}

TEST_F(RecordFormTest, CodedChoicesShowTheirEntryAndReportTheCode)
{
    // A fixed list of "code - meaning" entries stands for a code field: the entry of the stored
    // code is shown, a choice is reported as its code, "brak" as none.
    auto *choice = new QComboBox(&window);
    choice->addItems({QStringLiteral("brak"), QStringLiteral("Młyn - zboże"), QStringLiteral("Ząb - kość")});
    // Takes what stands before the first "-" and trims it: "Młyn - zboże" gives "Młyn". "brak" has
    // no dash, comes through whole and becomes an empty code.
    auto codeOf = [](const QString &entry) {
        const QString code = entry.section(QLatin1Char('-'), 0, 0).trimmed();
        return code == QLatin1String("brak") ? QString() : code;
    };
    form.bind(QStringLiteral("NAZWA"), choice, {.codeOfEntry = codeOf});
    QSignalSpy edited(&form, &RecordForm::edited);

    const struct {
        bool next;
        int shown;
    } records[] = {{false, 1}, {true, 2}};
    // The first round stays on record 1, whose stored "Młyn  " still matches the code "Młyn"
    // despite its trailing spaces.
    for (const auto &r : records) {
        if (r.next)
            table.next();
        form.load();
        EXPECT_EQ(choice->currentIndex(), r.shown);
    }
    EXPECT_EQ(edited.count(), 0) << "loading reports nothing";

    // Emitted by hand in place of a user's choice; QComboBox does not send this signal when the
    // program changes the current index.
    Q_EMIT choice->textActivated(choice->itemText(0));
    Q_EMIT choice->textActivated(choice->itemText(1));
    ASSERT_EQ(edited.count(), 2);
    EXPECT_EQ(edited[0][1].toString(), QString());
    EXPECT_EQ(edited[1][1].toString(), QStringLiteral("Młyn"));
}

TEST_F(RecordFormTest, ABlankRecordCanBeEditableAndTakesItsLimitsFromTheLayout)
{
    // A window that makes its record at the first keystroke: no record yet, yet the boxes are
    // open for typing and no longer than the table's fields.
    bool shown = false;
    // Null stands for "no record yet". The lambda reads shown by reference, so setting it later
    // brings the record in without a new form.
    RecordForm lazy([&]() -> const Table * { return shown ? &table : nullptr; });
    // With no table from the callback, the limit of 10 characters for NAZWA has to come from here.
    lazy.setLayout(&table);
    auto *name = new QLineEdit(&window);
    lazy.bind(QStringLiteral("NAZWA"), name, {.report = RecordForm::Report::EveryChange});
    QSignalSpy edited(&lazy, &RecordForm::edited);

    lazy.load();
    EXPECT_FALSE(name->isEnabled()) << "without a record and not asked to, nothing is editable";
    lazy.setBlankRecordEditable(true);
    lazy.load();
    EXPECT_TRUE(name->isEnabled());
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_EQ(name->maxLength(), 10);
    QTest::keyClicks(name, QStringLiteral("ab"));
    EXPECT_EQ(edited.count(), 2);

    shown = true;
    lazy.load();
    // Trimming on load would take away a space just typed between two words.
    EXPECT_EQ(name->text(), QStringLiteral("Młyn  ")) << "typed at every keystroke: shown untrimmed";
}

} // namespace
