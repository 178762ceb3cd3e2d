/*
 * Drives the correction editor, the price change dialog and the copy command by simulated keys and
 * clicks, then checks grid cells, totals, messages and stored records. The editor tests first
 * create an invoice and an empty correction through DocumentSession, open the window on that
 * correction, and then name the invoice in it. The dialog is tested both on its own and as the
 * modal window that F5 opens from the document index. Both rest on the inherited fixture, which
 * supplies the data module, the editor window and the recorded messages.
 */
#include "foundation/ui/Screenshot.h"
#include "foundation/ui/TableNavigator.h"
#include "invoicing/corrections/ui/PriceChangeWindow.h"
#include "invoicing/documents/DocumentSession.h"
#include "invoicing/documents/ui/tests/InvoiceEditorFixture.h"
#include "invoicing/documentindex/ui/DocumentIndexWindow.h"
#include "tests/support/ModalDriver.h"

#include <QCheckBox>
#include <QPushButton>

namespace qx::test {
namespace {

// Adds the invoice and correction data, and the typing helpers, to the inherited editor fixture.
class CorrectionWindowsTest : public InvoiceEditorWindowTest {
protected:
    // An invoice of two lines, 3 × 2.00 and 10 × 5.00 at 23 %, and a new correction of its
    // register standing in dm.headers; the invoice's number.
    qint64 invoiceAndCorrection()
    {
        DocumentSession s(*dm);
        // EXPECT_ is used here because ASSERT_ needs a function returning void, and this one
        // returns the number.
        EXPECT_TRUE(s.create(QStringLiteral("AFV")));
        EXPECT_TRUE(s.setHeaderField(fld::ONAZ1, QStringLiteral("Hurtownia Jodła")));
        const struct {
            const char *name;
            double quantity;
            const char *price;
        } lines[] = {{"Deska sosnowa 25 mm", 3, "2.00"}, {"Listwa dębowa", 10, "5.00"}};
        // The net values are 3 × 2.00 = 6.00 and 10 × 5.00 = 50.00; the expected totals of the
        // tests below follow from them.
        for (const auto &l : lines) {
            EXPECT_TRUE(s.addLine());
            EXPECT_TRUE(s.setLineField(fld::NAZWA, QString::fromUtf8(l.name)));
            EXPECT_TRUE(s.setLineField(fld::SVAT, QStringLiteral("23")));
            EXPECT_TRUE(s.setLineField(fld::ILOSC, l.quantity));
            EXPECT_TRUE(s.setLineMoney(fld::CENA, *Money::parse(QLatin1String(l.price))));
        }
        // The number is taken before the next create(), after which the session stands on the
        // correction.
        const qint64 invoice = s.number();
        EXPECT_TRUE(s.create(QStringLiteral("BFV")));
        return invoice;
    }
    static void typeAndLeave(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        // Each character goes as the text of a key event without a key code, so letters with no Qt
        // key of their own can be typed too.
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        // Tab takes the focus away, which makes the line edit report that editing is finished;
        // processEvents() then lets queued work run.
        QTest::keyClick(field, Qt::Key_Tab);
        QApplication::processEvents();
    }
    // Names the corrected invoice in "Korekta :" and corrects its second position to 8.
    void correctSecondPositionTo8(qint64 invoice)
    {
        typeAndLeave(window->correctionYear(), QStringLiteral("2026"));
        // The invoice's register is numbered by month: its month is chosen from the list.
        QComboBox *month = window->correctionMonth();
        month->setFocus();
        // setCurrentIndex() does not emit activated(), a key press does. So the list is put on 05
        // by code and the last step to 06 is made with the Down key, as a user would choose it.
        month->setCurrentIndex(month->findText(QStringLiteral("05")));
        QTest::keyClick(month, Qt::Key_Down);
        ASSERT_EQ(month->currentText(), QStringLiteral("06"));
        typeAndLeave(window->correctionNumber(), QString::number(invoice));
        window->navigator()->action(TableNavigator::Insert)->trigger();
        QApplication::processEvents();
        ASSERT_EQ(window->lineModel()->rowCount(), 1);
        typeCell(0, "POZ", QStringLiteral("2"));
        // One position typed gives two rows, the line as it was and the line as it is now. On
        // failure the recorded messages tell why the position was refused.
        ASSERT_EQ(window->lineModel()->rowCount(), 2) << qPrintable(messages.texts().join(QLatin1Char('|')));
        typeCell(1, "ILOSC", QStringLiteral("8"));
    }
};

// The user names the invoice, types the position to correct and changes its quantity; the
// line as it was is orange and cannot be edited, and the totals are the change.
TEST_F(CorrectionWindowsTest, AnInvoiceIsCorrectedThroughTheEditor)
{
    const qint64 invoice = invoiceAndCorrection();
    open();
    ASSERT_TRUE(window->correctionYear());
    EXPECT_TRUE(window->findChild<QWidget *>(QStringLiteral("correctionGroup"))->isVisible());
    correctSecondPositionTo8(invoice);

    // The buyer came from the invoice.
    EXPECT_EQ(shown("ONAZ1"), QStringLiteral("Hurtownia Jodła"));
    // The reference is year, month and number run together: invoice 1 of June 2026 gives
    // "2026061".
    EXPECT_EQ(dm->headers.string(fld::NRDZ1), QStringLiteral("202606") + QString::number(invoice));
    // Row 0 is the line as it was, row 1 the line as it is now.
    const TableModel *m = window->lineModel();
    // The old quantity of 10 stands with its sign turned, so that adding both rows gives the
    // change.
    EXPECT_EQ(cell(0, "ILOSC"), QStringLiteral("-10"));
    EXPECT_EQ(cell(1, "ILOSC"), QStringLiteral("8"));
    for (int column = 0; column < m->columnCount(); ++column) {
        EXPECT_EQ(m->data(m->index(0, column), Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0xB0, 0x00));
        EXPECT_FALSE(m->flags(m->index(0, column)) & Qt::ItemIsEditable);
        EXPECT_FALSE(m->data(m->index(1, column), Qt::BackgroundRole).isValid());
    }
    // Net is -10 × 5.00 + 8 × 5.00 = -10.00; VAT at 23 % is -2.30, and gross -12.30.
    expectTotals("-10,00", "-2,30", "-12,30");

    // Trying to type into the line as it was changes nothing.
    TableGrid *grid = window->grid();
    grid->setFocus();
    grid->setCurrentIndex(m->index(0, m->columnOf(QStringLiteral("ILOSC"))));
    QTest::keyClick(grid, Qt::Key_F2);
    // The keys go to whichever widget has the focus: a cell editor if F2 had opened one, otherwise
    // the grid itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_5);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(cell(0, "ILOSC"), QStringLiteral("-10"));
    expectTotals("-10,00", "-2,30", "-12,30");

    QTest::mouseClick(window->saveButton(), Qt::LeftButton);
    // Number and month are read while the data module still stands on the saved correction; with
    // the register they find the record in the file.
    const qint64 correction = dm->headers.integer(fld::NRD);
    const QString month = dm->headers.string(fld::MC);
    window.reset();
    Table h;
    // A separate cursor opens the file, so the check sees what was written and not what the
    // editor's tables hold.
    ASSERT_TRUE(h.open(dir.path() + QStringLiteral("2026/FIN/NAGFAKS.DB")));
    const auto net = h.firstValue(fld::NETTO, Condition().equal(fld::RD, QStringLiteral("BFV")).equal(fld::MC, month).equal(fld::NRD, correction));
    ASSERT_TRUE(net);
    // The raw field value counts money units, hence fromUnits() before the comparison.
    EXPECT_EQ(Money::fromUnits(net->toLongLong()), *Money::parse(QStringLiteral("-10.00")));
}

// The first new line already shows position 1: confirming it corrects position 1.
TEST_F(CorrectionWindowsTest, APositionConfirmedAsShownIsCorrected)
{
    const qint64 invoice = invoiceAndCorrection();
    open();
    typeAndLeave(window->correctionYear(), QStringLiteral("2026"));
    QComboBox *month = window->correctionMonth();
    month->setFocus();
    month->setCurrentIndex(month->findText(QStringLiteral("05")));
    QTest::keyClick(month, Qt::Key_Down);
    typeAndLeave(window->correctionNumber(), QString::number(invoice));
    window->navigator()->action(TableNavigator::Insert)->trigger();
    QApplication::processEvents();
    ASSERT_EQ(cell(0, "POZ"), QStringLiteral("1"));
    // The typed value equals the shown one, so this covers a confirmation that changes no text in
    // the cell.
    typeCell(0, "POZ", QStringLiteral("1"));
    ASSERT_EQ(window->lineModel()->rowCount(), 2) << qPrintable(messages.texts().join(QLatin1Char('|')));
    EXPECT_EQ(cell(0, "ILOSC"), QStringLiteral("-3"));
    EXPECT_EQ(cell(1, "ILOSC"), QStringLiteral("3"));
    // Rows of -3 and 3 at 2.00 cancel out: -6.00 + 6.00 = 0.00 until the user changes the second
    // one.
    expectTotals("0,00", "0,00", "0,00");
}

TEST_F(CorrectionWindowsTest, PriceChangeSaysABadPercentAndStaysOpen)
{
    // This local window hides the fixture's member of the same name. It is opened with show(), not
    // exec(), so the test goes on and can click in it.
    PriceChangeWindow window(QStringLiteral("2026.06.15"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Automatyczna zmiana cen"));
    EXPECT_EQ(window.issueDate()->text(), QStringLiteral("2026.06.15"));
    EXPECT_EQ(window.saleDate()->text(), QStringLiteral("2026.06.15"));
    window.show();
    window.changePrices()->click();
    // The second character is the letter O, not a zero, so the text is not a number.
    QTest::keyClicks(window.percent(), QStringLiteral("1O"));
    // Emptied first, because the whole list is compared with the one expected refusal.
    messages.clear();
    QTest::mouseClick(window.copyButton(), Qt::LeftButton);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Błędny procent zmiany ceny.")});
    EXPECT_TRUE(window.isVisible());
    // 0 is also the value of QDialog::Rejected, so it is the visibility check above that shows the
    // window did not close.
    EXPECT_EQ(window.result(), 0);
    window.percent()->clear();
    QTest::keyClicks(window.percent(), QStringLiteral("10"));
    QTest::mouseClick(window.copyButton(), Qt::LeftButton);
    EXPECT_EQ(window.result(), int(QDialog::Accepted));
    EXPECT_TRUE(window.options().changePrices);
    EXPECT_EQ(window.options().percent, QStringLiteral("10"));
}

// "Kopiuj" from the main window's menu: F5, the price window, and the copy shown.
TEST_F(CorrectionWindowsTest, CopyFromTheMainWindowAsksForPricesAndStopsOnPrzerwij)
{
    invoiceAndCorrection();
    // "13" stands for all months, so the test does not depend on the month the invoice was given.
    dm->selectDocuments(QStringLiteral("AFV"), QStringLiteral("13"), false);
    DocumentIndexWindow main(*dm);
    main.show();
    QApplication::setActiveWindow(&main);
    // The key is sent only once the main window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    main.chooseRegister(QStringLiteral("AFV"));
    main.chooseMonth(QStringLiteral("13"));
    const qint64 before = dm->headers.count(Condition().equal(fld::RD, QStringLiteral("AFV"))).value_or(0);
    {
        // The handler must exist before the key press: the dialog runs its own event loop, and
        // keyClick() returns only after the dialog has closed. The block ends this handler before
        // the second one is made.
        const WhenModal<PriceChangeWindow> stop([](PriceChangeWindow *w) { QTest::mouseClick(w->stopButton(), Qt::LeftButton); });
        QTest::keyClick(&main, Qt::Key_F5);
        EXPECT_TRUE(stop.seen);
    }
    // Stopping must leave the number of invoices as it was and no bulk guard held.
    EXPECT_EQ(dm->headers.count(Condition().equal(fld::RD, QStringLiteral("AFV"))).value_or(0), before);
    EXPECT_FALSE(dm->switches.isBulk());
    // The dialog took the activation, so the main window is made active again for the second F5.
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    {
        const WhenModal<PriceChangeWindow> copy([](PriceChangeWindow *w) { QTest::mouseClick(w->copyButton(), Qt::LeftButton); });
        QTest::keyClick(&main, Qt::Key_F5);
        EXPECT_TRUE(copy.seen);
    }
    // Only AFV headers are counted, so the BFV correction does not matter: exactly one invoice
    // more.
    EXPECT_EQ(dm->headers.count(Condition().equal(fld::RD, QStringLiteral("AFV"))).value_or(0), before + 1);
    EXPECT_FALSE(dm->switches.isBulk());
}

// Pictures for the documentation: QX_SCREENSHOT_DIR=docs/screenshots writes them.
TEST_F(CorrectionWindowsTest, Screenshots)
{
    const QString target = qEnvironmentVariable("QX_SCREENSHOT_DIR");
    // Without a target directory the test is skipped, so an ordinary run writes no pictures.
    if (target.isEmpty())
        GTEST_SKIP() << "QX_SCREENSHOT_DIR not set";
    const qint64 invoice = invoiceAndCorrection();
    open();
    correctSecondPositionTo8(invoice);
    // The current cell is put in row 1, the line as it is now.
    window->grid()->setCurrentIndex(window->lineModel()->index(1, 1));
    EXPECT_TRUE(saveScreenshot(window.get(), target + QStringLiteral("/correction-editor.png")));
    PriceChangeWindow prices(QStringLiteral("2026.06.15"));
    prices.changePrices()->setChecked(true);
    prices.percent()->setText(QStringLiteral("10"));
    prices.show();
    EXPECT_TRUE(saveScreenshot(&prices, target + QStringLiteral("/price-change.png")));
}

} // namespace
} // namespace qx::test
