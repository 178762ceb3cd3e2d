/*
 * Drives the real window against a test company with a few register entries, using typed keys and
 * mouse clicks as well as direct calls. The tests follow one chain: entries give positions, typed
 * statements change them, a written file keeps the statement, and the next month picks up what was
 * carried over. Failures are checked through the messages the test company collects.
 */
#include "vatregister/data/tests/VatTestCompany.h"

#include "vatregister/jpkv7/JpkV7Records.h"
#include "vatregister/jpkv7/ui/JpkV7Window.h"

#include "foundation/ui/Screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace qx {
namespace {

// March gets 230 of output tax and 920 of input tax, a surplus of 920 - 230 = 690; April gets 460
// of output tax only. The expected numbers in the tests come from these three entries.
class JpkV7WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(c.start()) << qPrintable(c.error());
        // The e-mail address matters: the writer refuses to make the file without one, which the
        // second test relies on.
        ASSERT_TRUE(c.setCompany({{fld::NIP, QStringLiteral("123-456-32-18")},
                                  {fld::ZAPAS1, QStringLiteral("1008")},
                                  {fld::RP, QStringLiteral("P")},
                                  {fld::EMAIL, QStringLiteral("biuro@przyklad.pl")},
                                  {fld::NAZWA1, QStringLiteral("Przykładowa Firma")}}));
        entry("AFV", "03", fld::NETTO22, "1000", fld::VAT22, "230");
        entry("CZ", "03", fld::NETTOZ, "4000", fld::VATZ, "920");
        entry("AFV", "04", fld::NETTO22, "2000", fld::VAT22, "460");
        // Created after the entries are posted, because the constructor already loads the month
        // and computes from them.
        window = std::make_unique<JpkV7Window>(*c.dm, 3);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Posts one register entry. The net and tax columns are parameters, so the same helper serves
    // sales and purchases; the month decides both the period and the dates, "03" giving
    // 2026.03.10.
    void entry(const char *rd, const char *month, const QString &net, const char *netValue, const QString &tax,
               const char *taxValue)
    {
        Table &w = c.dm->workingEntries;
        w.insert();
        w.setValue(fld::RD, QLatin1String(rd));
        w.setValue(fld::MC, QLatin1String(month));
        // The counter gives each entry its own position and document number: FV/1, FV/2, FV/3.
        w.setValue(fld::LP, ++number_);
        w.setValue(fld::NUMER, QStringLiteral("FV/%1").arg(number_));
        w.setValue(fld::NIP, QStringLiteral("5260250274"));
        w.setValue(fld::NAZ1, QStringLiteral("Kontrahent"));
        w.setValue(fld::DATA, QStringLiteral("2026.%1.10").arg(QLatin1String(month)));
        w.setValue(fld::DATAW, QStringLiteral("2026.%1.10").arg(QLatin1String(month)));
        w.setMoney(net, *Money::parse(QLatin1String(netValue)));
        w.setMoney(tax, *Money::parse(QLatin1String(taxValue)));
        ASSERT_TRUE(w.post()) << qPrintable(w.lastError());
    }
    void type(QLineEdit *e, const char *text)
    {
        // Selecting first makes the keys replace the old amount; otherwise 500 typed after 700
        // could end up as one longer number.
        e->selectAll();
        QTest::keyClicks(e, QLatin1String(text));
    }
    test::VatTestCompany c;
    test::TempDir dir;
    // Declared after c so that it is destroyed before it: the window holds a reference to the
    // company's data module.
    std::unique_ptr<JpkV7Window> window;
    int number_ = 0;
};

TEST_F(JpkV7WindowTest, ShowsTheMonthsPositionsAndComputesTheRefundTyped)
{
    EXPECT_EQ(window->shownValue(QStringLiteral("P_20")), QStringLiteral("230"));
    EXPECT_EQ(window->shownValue(QStringLiteral("P_43")), QStringLiteral("920"));
    EXPECT_EQ(window->shownValue(QStringLiteral("P_51")), QStringLiteral("0"));
    // Input tax exceeds output tax, so nothing is payable. P_51 is still listed as 0, while the
    // 690 appears as surplus and, with no refund stated, is carried on in full.
    EXPECT_EQ(window->shownValue(QStringLiteral("P_53")), QStringLiteral("690"));
    EXPECT_EQ(window->shownValue(QStringLiteral("P_62")), QStringLiteral("690"));
    EXPECT_FALSE(window->statementField(QStringLiteral("P_39"))->isReadOnly());

    // A refund above the surplus is reported; within it, with its term, the rest is carried on.
    type(window->statementField(QStringLiteral("P_54")), "700");
    QTest::mouseClick(window->button(QStringLiteral("Przelicz")), Qt::LeftButton);
    EXPECT_TRUE(window->problemsLabel()->text().contains(QStringLiteral("przekracza nadwyżkę")));
    type(window->statementField(QStringLiteral("P_54")), "500");
    window->refundTermField()->setCurrentIndex(window->refundTermField()->findData(QStringLiteral("P_560")));
    window->markBox(QStringLiteral("P_63"))->setChecked(true);
    QTest::mouseClick(window->button(QStringLiteral("Przelicz")), Qt::LeftButton);
    EXPECT_EQ(window->problemsLabel()->text(), QString());
    EXPECT_EQ(window->shownValue(QStringLiteral("P_54")), QStringLiteral("500"));
    EXPECT_EQ(window->shownValue(QStringLiteral("P_62")), QStringLiteral("190"));

    const QString file = dir.file(QStringLiteral("JPK_V7M_2026_03.xml"));
    // Writing also keeps the statement, and the month changes further down depend on that; save()
    // is not called in this test.
    ASSERT_TRUE(window->writeFile(file)) << c.messages().texts().join(u'\n').toStdString();
    EXPECT_EQ(test::schemaErrors(file, QStringLiteral("jpk_v7m_3/Schemat_JPK_V7M(3)_v1-0E.xsd")), QString());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray xml = f.readAll();
    EXPECT_TRUE(xml.contains("<tns:P_54>500</tns:P_54>"));
    EXPECT_TRUE(xml.contains("<tns:P_560>1</tns:P_560>"));
    EXPECT_TRUE(xml.contains("<tns:P_63>1</tns:P_63>"));

    // The next month carries the 190 over and does not take it typed; back in March the
    // statement is as written.
    window->monthField()->setValue(4);
    EXPECT_TRUE(window->statementField(QStringLiteral("P_39"))->isReadOnly());
    EXPECT_EQ(window->statementField(QStringLiteral("P_39"))->text(), QStringLiteral("190"));
    EXPECT_EQ(window->shownValue(QStringLiteral("P_51")), QStringLiteral("270"));
    window->monthField()->setValue(3);
    EXPECT_EQ(window->statementField(QStringLiteral("P_54"))->text(), QStringLiteral("500"));
    EXPECT_EQ(window->refundTermField()->currentData().toString(), QStringLiteral("P_560"));
    EXPECT_TRUE(window->markBox(QStringLiteral("P_63"))->isChecked());
}

// Covers two refusals: the writer rejecting the company's data, and the window rejecting an amount
// it cannot parse.
TEST_F(JpkV7WindowTest, AFileThatCannotBeWrittenSaysWhyAndKeepsNothing)
{
    ASSERT_TRUE(c.setCompany({{fld::EMAIL, QString()}}));
    c.messages().clear();
    EXPECT_FALSE(window->writeFile(dir.file(QStringLiteral("x.xml"))));
    EXPECT_TRUE(c.messages().contains(QStringLiteral("Brak adresu e-mail firmy")));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("x.xml"))));
    // A failed count gives -1, so it cannot pass for the expected zero kept declarations.
    EXPECT_EQ(c.dm->auditDeclarations.count().value_or(-1), 0);
    type(window->statementField(QStringLiteral("P_49")), "12,x");
    // Clears the earlier e-mail message, so the check below sees only what save() reports.
    c.messages().clear();
    EXPECT_FALSE(window->save());
    EXPECT_TRUE(c.messages().contains(QStringLiteral("Błędna kwota w polu P_49")));
}

// Pictures to look at: QX_SCREENSHOT_DIR=dir writes the window.
TEST_F(JpkV7WindowTest, Screenshot)
{
    const QString target = qEnvironmentVariable("QX_SCREENSHOT_DIR");
    // Without a target directory the test is reported as skipped rather than passed.
    if (target.isEmpty())
        GTEST_SKIP() << "QX_SCREENSHOT_DIR not set";
    EXPECT_TRUE(saveScreenshot(window.get(), target + QStringLiteral("/jpk-v7.png")));
}

} // namespace
} // namespace qx
