/*
 * Drives the real window against a temporary company and checks the outcome both in the widgets
 * and in the tables behind them. The fixture prepares posted and open months, and the tests then
 * choose a register and a period, type or click, and read the result. Editors are opened modeless
 * throughout, because a modal one would hold the test inside exec(). The last test writes pictures
 * and is skipped unless a target directory is set.
 */
#include "vatregister/data/tests/VatTestCompany.h"

#include "vatregister/data/PostedMonths.h"
#include "vatregister/entries/RegisterWork.h"
#include "vatregister/entries/ui/EntryEditor.h"
#include "vatregister/entries/ui/RegisterWindow.h"
#include "vatregister/import/InvoiceImport.h"
#include "vatregister/posting/Posting.h"
#include "vatregister/posting/ui/SummaryWindow.h"

#include "foundation/core/Progress.h"
#include "foundation/ui/Screenshot.h"
#include "foundation/ui/TableGrid.h"
#include "foundation/ui/TableModel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace qx {
namespace {

using test::zl;

// A company whose March documents are imported, January and February posted.
class RegisterWindowTest : public ::testing::Test {
protected:
    // The order matters: documents are added before the import that reads them, the import runs
    // before the renumbering, and January and February are posted before the window is built, so
    // its first painting already sees the marks.
    void SetUp() override
    {
        ASSERT_TRUE(c.start()) << qPrintable(c.error());
        // Four sales documents dated 3, 6, 9 and 12 March. The gaps between the dates let the date
        // search be tried with a day that has no entry. Document n has a 23 % line of 100n net and
        // an exempt line of 10.
        for (int n = 1; n <= 4; ++n)
            ASSERT_TRUE(c.addDocument(QStringLiteral("AFV"), QStringLiteral("03"), n, QStringLiteral("2026.03"),
                                      QStringLiteral("2026.03.%1").arg(n * 3, 2, 10, QLatin1Char('0')),
                                      {{"S.00", "23", 100.0 * n, 23.0 * n, 123.0 * n}, {"S.00", "zw", 10, 0, 10}}));
        ASSERT_TRUE(c.addDocument(QStringLiteral("CFZ"), QStringLiteral("03"), 1, QStringLiteral("2026.03"),
                                  QStringLiteral("2026.03.05"), {{"VXP1", "23", 400, 92, 492}}));
        // One February entry written straight into the table, since the import below covers March
        // alone. It gives the posted month a row to open read-only and makes the sales register
        // hold five entries over the year.
        Table &w = c.dm->workingEntries;
        w.insert();
        w.setValue(fld::RD, QStringLiteral("AFV"));
        w.setValue(fld::MC, QStringLiteral("02"));
        w.setValue(fld::LP, 1);
        w.setValue(fld::DATA, QStringLiteral("2026.02.10"));
        w.setMoney(fld::NETTO22, zl(50));
        w.setMoney(fld::VAT22, zl(11.5));
        ASSERT_TRUE(w.post());
        NullProgress progress;
        ASSERT_TRUE(InvoiceImport(*c.dm).run(QStringLiteral("03"), progress));
        ASSERT_TRUE(RegisterWork(*c.dm).renumber(false));
        Posting posting(*c.dm);
        ASSERT_TRUE(posting.post(1));
        ASSERT_TRUE(posting.post(2));
        window = std::make_unique<RegisterWindow>(*c.dm);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Declared before the window so that it is destroyed after it: the window's destructor still
    // removes its listener from the company's table.
    test::VatTestCompany c;
    std::unique_ptr<RegisterWindow> window;
};

// A sales and a purchase register are compared on the same window, which shows that changing the
// register also replaces columns and captions. The whole year then adds the February entry to the
// sales register, 4 + 1 = 5, while the purchase register stays at 1.
TEST_F(RegisterWindowTest, TheGridShowsTheColumnsOfTheRegistersClassAndItsPeriod)
{
    window->chooseRegister(QStringLiteral("AFV"));
    window->choosePeriod(3);
    EXPECT_EQ(window->model()->rowCount(), 4);
    EXPECT_TRUE(window->isColumnShown(fld::NETTO22));
    EXPECT_TRUE(window->isColumnShown(fld::BRUTTOBEZ));
    EXPECT_FALSE(window->isColumnShown(fld::NETTOZ));
    EXPECT_FALSE(window->isColumnShown(fld::NUMERK));
    EXPECT_EQ(window->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Data Wystawienia"));
    window->chooseRegister(QStringLiteral("CFZ"));
    EXPECT_EQ(window->model()->rowCount(), 1);
    EXPECT_TRUE(window->isColumnShown(fld::NETTOZ));
    EXPECT_TRUE(window->isColumnShown(fld::VATRP));
    EXPECT_FALSE(window->isColumnShown(fld::NETTO22));
    EXPECT_EQ(window->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Data Otrzymania"));
    window->choosePeriod(13);
    EXPECT_EQ(window->model()->rowCount(), 1);
    window->chooseRegister(QStringLiteral("AFV"));
    EXPECT_EQ(window->model()->rowCount(), 5);
}

// Covers the four styles: February selected and posted is red, March unposted is maroon and turns
// fuchsia once selected, and January, posted and unselected, has no maroon. The quarter button is
// hidden because this company settles by months.
TEST_F(RegisterWindowTest, PeriodButtonsShowThePostedMonths)
{
    window->choosePeriod(2);
    EXPECT_TRUE(window->postedLabel()->isVisible());
    EXPECT_TRUE(window->monthButton(2)->styleSheet().contains(QStringLiteral("red")));
    EXPECT_TRUE(window->monthButton(3)->styleSheet().contains(QStringLiteral("maroon")));
    EXPECT_FALSE(window->monthButton(1)->styleSheet().contains(QStringLiteral("maroon")));
    window->choosePeriod(3);
    EXPECT_FALSE(window->postedLabel()->isVisible());
    EXPECT_TRUE(window->monthButton(3)->styleSheet().contains(QStringLiteral("fuchsia")));
    EXPECT_FALSE(window->quarterButton(1)->isVisible());
}

TEST_F(RegisterWindowTest, SearchesMoveToTheNearestEntry)
{
    window->chooseRegister(QStringLiteral("AFV"));
    window->choosePeriod(3);
    // keyClicks sends real key events, which the search needs, as it listens to textEdited and
    // would not react to setText.
    QTest::keyClicks(window->searchField(0), QStringLiteral("3"));
    EXPECT_EQ(c.dm->entries.integer(fld::LP), 3);
    // The search runs after each character, and the last run decides. No entry has 7 March, which
    // lies between the 6th and the 9th, so the cursor lands on the next later one.
    QTest::keyClicks(window->searchField(2), QStringLiteral("2026.03.07"));
    EXPECT_EQ(c.dm->entries.string(fld::DATA), QStringLiteral("2026.03.09"));
}

// Follows one entry from typing to the stored row, including the values that the editor fills in
// itself.
TEST_F(RegisterWindowTest, ANewEntryTypedInTheSalesEditor)
{
    window->chooseRegister(QStringLiteral("AFV"));
    window->choosePeriod(3);
    window->newEntry(false);
    EntryEditor *editor = window->editor();
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->isReadOnly());
    EXPECT_LT(editor->monthList()->findText(QStringLiteral("02")), 0); // posted months are not offered
    EXPECT_GE(editor->monthList()->findText(QStringLiteral("03")), 0);
    EXPECT_FALSE(editor->correctionGroup()->isVisible());
    auto *net = qobject_cast<QLineEdit *>(editor->editor(fld::NETTO22));
    ASSERT_TRUE(net);
    net->setFocus();
    QTest::keyClicks(net, QStringLiteral("100,00"));
    // Return completes the field, after which the VAT is expected to be filled in: 23 % of 100,00
    // is 23,00.
    QTest::keyClick(net, Qt::Key_Return);
    EXPECT_EQ(qobject_cast<QLineEdit *>(editor->editor(fld::VAT22))->text(), QStringLiteral("23,00"));
    QTest::mouseClick(editor->dayButton(fld::DATA, true), Qt::LeftButton);
    EXPECT_EQ(c.dm->entries.string(fld::DATA), QStringLiteral("2026.03.16"));
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(window->model()->rowCount(), 5);
    // March already had numbers 1 to 4 in this register, so the new entry is number 5, and no
    // other row there has it. The gross was never typed; 100 + 23 = 123 is compared in the money
    // type's stored units.
    const auto gross = c.dm->workingEntries.firstValue(fld::BRUTTO, Condition().equal(fld::LP, 5).equal(fld::RD, QStringLiteral("AFV")));
    ASSERT_TRUE(gross);
    EXPECT_EQ(gross->toLongLong(), zl(123).units());
}

// The row's codes of the audit file typed in the editor are kept with the entry: the kind of
// document and the KSeF mark from their lists as codes, the groups and marks as typed.
TEST_F(RegisterWindowTest, TheAuditFileCodesTypedInTheEditorAreKept)
{
    window->chooseRegister(QStringLiteral("AFV"));
    window->choosePeriod(3);
    window->newEntry(false);
    EntryEditor *editor = window->editor();
    ASSERT_TRUE(editor);
    // The casts also check the kind of widget: the first two codes are free text, the other two
    // are chosen from lists. A wrong kind gives null and stops the test before it is used.
    auto *gtu = qobject_cast<QLineEdit *>(editor->editor(fld::GTU));
    auto *marks = qobject_cast<QLineEdit *>(editor->editor(fld::OZNACZ));
    auto *type = qobject_cast<QComboBox *>(editor->editor(fld::TYPDOK));
    auto *ksefMark = qobject_cast<QComboBox *>(editor->editor(fld::KSEFOZN));
    ASSERT_TRUE(gtu && marks && type && ksefMark);
    EXPECT_GE(type->findText(QStringLiteral("FP - faktura do paragonu")), 0);
    EXPECT_LT(type->findText(QStringLiteral("MK - metoda kasowa")), 0); // a purchase's kind only
    gtu->setFocus();
    QTest::keyClicks(gtu, QStringLiteral("06 12"));
    QTest::keyClick(gtu, Qt::Key_Return);
    marks->setFocus();
    QTest::keyClicks(marks, QStringLiteral("TP MPP"));
    QTest::keyClick(marks, Qt::Key_Return);
    // A choice from a list, as the user makes it.
    auto choose = [](QComboBox *box, const QString &entry) {
        // Setting the index from code does not emit textActivated, which Qt keeps for a choice
        // made by the user, so the signal is sent by hand for the editor to notice the choice.
        box->setCurrentIndex(box->findText(entry));
        Q_EMIT box->textActivated(entry);
    };
    choose(type, QStringLiteral("FP - faktura do paragonu"));
    choose(ksefMark, QStringLiteral("OFF - faktura bez numeru KSeF (tryb awaryjny)"));
    auto *net = qobject_cast<QLineEdit *>(editor->editor(fld::NETTO22));
    net->setFocus();
    QTest::keyClicks(net, QStringLiteral("10,00"));
    QTest::keyClick(net, Qt::Key_Return);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
    // Read from the working table, not from the editor, so the codes must really have been saved.
    // From the two lists just the part before the dash is expected, such as "FP"; the typed codes
    // keep their spaces.
    const auto codes = c.dm->workingEntries.firstValues({fld::GTU, fld::OZNACZ, fld::TYPDOK, fld::KSEFOZN},
                                                        Condition().equal(fld::LP, 5).equal(fld::RD, QStringLiteral("AFV")));
    ASSERT_TRUE(codes);
    EXPECT_EQ(codes->at(0).toString(), QStringLiteral("06 12"));
    EXPECT_EQ(codes->at(1).toString(), QStringLiteral("TP MPP"));
    EXPECT_EQ(codes->at(2).toString(), QStringLiteral("FP"));
    EXPECT_EQ(codes->at(3).toString(), QStringLiteral("OFF"));
}

// An entry of a closed month can be looked at but not changed, and no new one can be started
// there.
TEST_F(RegisterWindowTest, AnEntryOfAPostedMonthOpensReadOnly)
{
    window->chooseRegister(QStringLiteral("AFV"));
    window->choosePeriod(2);
    ASSERT_EQ(window->model()->rowCount(), 1);
    window->editEntry(false);
    ASSERT_TRUE(window->editor());
    EXPECT_TRUE(window->editor()->isReadOnly());
    EXPECT_FALSE(window->editor()->saveButton()->isEnabled());
    EXPECT_FALSE(window->editor()->dayButton(fld::DATA, true)->isEnabled());
    window->editor()->close();
    window->newEntry(false);
    // The refused entry must not leave a row begun in the table; Browse shows that nothing was
    // inserted.
    EXPECT_EQ(c.dm->entries.state(), TableState::Browse);
}

TEST_F(RegisterWindowTest, TheSummaryMarksTheMonthsNotPosted)
{
    // Built directly on the data module, because showSummary would open it with exec() and block
    // the test.
    SummaryWindow summary(*c.dm);
    summary.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&summary));
    // Row KOD 0 first: January (columns 2-3) posted, March (columns 6-7) not.
    EXPECT_FALSE(summary.cellBackground(0, 2).isValid());
    EXPECT_EQ(summary.cellBackground(0, 6), QColor(Qt::red));
}

// Pictures for the documentation: QX_SCREENSHOT_DIR=docs/screenshots writes them.
TEST_F(RegisterWindowTest, Screenshots)
{
    // Without the variable the test is skipped, not failed, so an ordinary run writes no files.
    const QString target = qEnvironmentVariable("QX_SCREENSHOT_DIR");
    if (target.isEmpty())
        GTEST_SKIP() << "QX_SCREENSHOT_DIR not set";
    window->chooseRegister(QStringLiteral("AFV"));
    window->choosePeriod(3);
    EXPECT_TRUE(saveScreenshot(window.get(), target + QStringLiteral("/vat-register.png")));
    window->editEntry(false);
    ASSERT_TRUE(window->editor());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->editor()));
    EXPECT_TRUE(saveScreenshot(window->editor(), target + QStringLiteral("/vat-editor-sales.png")));
    // The sales editor is closed before the register changes, so the purchase editor opens on its
    // own entry and the pictures do not overlap.
    window->editor()->close();
    window->chooseRegister(QStringLiteral("CFZ"));
    window->editEntry(false);
    ASSERT_TRUE(window->editor());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->editor()));
    EXPECT_TRUE(saveScreenshot(window->editor(), target + QStringLiteral("/vat-editor-purchase.png")));
    window->editor()->close();
    SummaryWindow summary(*c.dm);
    summary.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&summary));
    EXPECT_TRUE(saveScreenshot(&summary, target + QStringLiteral("/vat-summary.png")));
}

} // namespace
} // namespace qx
