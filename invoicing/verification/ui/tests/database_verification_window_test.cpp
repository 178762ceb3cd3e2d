/*
 * Drives the verification window over real tables: documents are made through DocumentSession,
 * then damaged directly in NAGFAKS.DB, and the window has to find the damage. The first test
 * compares the report lines, checks which labels and buttons show, and reads the mended total back
 * from the table. The second prepares another set of faults and saves pictures of the window and
 * of the report, and skips itself unless a target folder is set.
 */
#include "invoicing/verification/ui/DatabaseVerificationWindow.h"

#include "foundation/printing/ui/PrintModuleWindow.h"
#include "foundation/store/Condition.h"
#include "foundation/ui/Screenshot.h"
#include "foundation/store/Table.h"
#include "invoicing/documents/DocumentSession.h"
#include "invoicing/documents/tests/InvoiceRulesFixture.h"
#include "qx/FieldNames.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace qx::test {

class DatabaseVerificationWindowTest : public InvoiceRulesFixture {};

// The window as a user meets it: nothing shown before "Weryfikuj", the report handed to the
// viewer, the kinds found with their buttons, and each button mending its kind and hiding.
TEST_F(DatabaseVerificationWindowTest, ShowsWhatItFoundAndMendsIt)
{
    setPricing(true);
    DocumentSession session(*dm);
    ASSERT_TRUE(session.create(QStringLiteral("AT")));
    ASSERT_TRUE(session.addLine());
    ASSERT_TRUE(session.setLineField(fld::SVAT, QStringLiteral("23")));
    ASSERT_TRUE(session.setLineField(fld::ILOSC, 1.0));
    ASSERT_TRUE(session.setLineMoney(fld::CENA, money("10.00")));
    // One piece at 10.00 net with 23 % VAT gives 2.30 of VAT and 12.30 gross. The last check of
    // the test expects the repair to bring back this same amount.
    ASSERT_EQ(dm->headers.money(fld::KWOTA), money("12.30"));
    // The second document exists to be renumbered below; it has no lines, so it adds no total
    // error of its own.
    ASSERT_TRUE(session.create(QStringLiteral("AT")));
    {
        Table h;
        ASSERT_TRUE(h.open(fin(QStringLiteral("NAGFAKS.DB"))));
        // The header total no longer agrees with the line's 12.30. The expected count of 1 proves
        // that the condition met exactly one record.
        ASSERT_EQ(h.updateWhere(Condition::key({fld::RD, fld::NRD}, {QStringLiteral("AT"), 1}), {fld::KWOTA}, {0}), 1);
        // Moving number 2 to 5 leaves a gap after 1, which the report names as a numbering error
        // for number 2.
        ASSERT_EQ(h.updateWhere(Condition::key({fld::RD, fld::NRD}, {QStringLiteral("AT"), 2}), {fld::NRD}, {5}), 1);
    }

    QStringList shown;
    QString title;
    DatabaseVerificationWindow window(*dm, [&](const QString &t, const QStringList &lines) {
        title = t;
        shown = lines;
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.stateText(), QStringLiteral("Weryfikacja - brak"));
    for (QWidget *w : {static_cast<QWidget *>(window.linesLabel()), static_cast<QWidget *>(window.removeButton()),
                       static_cast<QWidget *>(window.headersLabel()), static_cast<QWidget *>(window.repairButton()),
                       static_cast<QWidget *>(window.numberingLabel())})
        EXPECT_TRUE(w->isHidden()) << qPrintable(w->objectName());

    QTest::mouseClick(window.verifyButton(), Qt::LeftButton);
    EXPECT_EQ(window.stateText(), QStringLiteral("Weryfikacja - koniec"));
    EXPECT_EQ(title, QStringLiteral("Raport błędów"));
    // The whole list is compared, so a change in the order of the checks or in their wording fails
    // here too.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Błąd numeratora dla numeru :2  (AT 2026)"),
                                  QStringLiteral("Błąd sumy w nagłówku faktury AT 2026 nr 1")}));
    EXPECT_TRUE(window.linesLabel()->isHidden()) << "no line without its document";
    EXPECT_TRUE(window.removeButton()->isHidden());
    EXPECT_FALSE(window.headersLabel()->isHidden());
    EXPECT_FALSE(window.numberingLabel()->isHidden());

    QTest::mouseClick(window.repairButton(), Qt::LeftButton);
    EXPECT_TRUE(window.repairButton()->isHidden());
    EXPECT_TRUE(window.headersLabel()->isHidden());
    EXPECT_FALSE(window.numberingLabel()->isHidden()) << "numbering is only reported";
    Table h;
    ASSERT_TRUE(h.open(fin(QStringLiteral("NAGFAKS.DB"))));
    // The table keeps money as a whole number of units, hence the conversion before comparing.
    EXPECT_EQ(Money::fromUnits(h.firstValue(fld::KWOTA, Condition::key({fld::RD, fld::NRD}, {QStringLiteral("AT"), 1}))
                                   ->toLongLong()),
              money("12.30"));
}

// Pictures for the documentation: QX_SCREENSHOT_DIR=docs/screenshots writes them. The report
// goes to the print module's window, as in the program.
TEST_F(DatabaseVerificationWindowTest, Screenshots)
{
    const QString target = qEnvironmentVariable("QX_SCREENSHOT_DIR");
    if (target.isEmpty())
        GTEST_SKIP() << "QX_SCREENSHOT_DIR not set";
    setPricing(true);
    DocumentSession session(*dm);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(session.create(QStringLiteral("AT")));
        ASSERT_TRUE(session.addLine());
        ASSERT_TRUE(session.setLineField(fld::ILOSC, 2.0));
        ASSERT_TRUE(session.setLineMoney(fld::CENA, money("25.00")));
    }
    {
        Table h;
        ASSERT_TRUE(h.open(fin(QStringLiteral("NAGFAKS.DB"))));
        // Two different faults for the picture: document 2 gets a wrong total, and removing the
        // header of document 3 leaves its line without a document, which the report text is
        // checked for below.
        ASSERT_EQ(h.updateWhere(Condition::key({fld::RD, fld::NRD}, {QStringLiteral("AT"), 2}), {fld::KWOTA}, {0}), 1);
        ASSERT_EQ(h.removeWhere(Condition::key({fld::RD, fld::NRD}, {QStringLiteral("AT"), 3})), 1);
    }
    DatabaseVerificationWindow window(*dm, &PrintModuleWindow::printReport);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(window.verifyButton(), Qt::LeftButton);
    EXPECT_TRUE(saveScreenshot(&window, target + QStringLiteral("/verification.png")));
    // The report window is a shared instance that outlasts this test, so it is hidden again at the
    // end.
    PrintModuleWindow &report = PrintModuleWindow::shared();
    ASSERT_TRUE(report.isVisible());
    EXPECT_TRUE(report.preview()->toPlainText().contains(QStringLiteral("Brak nagłówka dla pozycji")));
    EXPECT_TRUE(saveScreenshot(&report, target + QStringLiteral("/verification-report.png")));
    report.hide();
}

} // namespace qx::test
