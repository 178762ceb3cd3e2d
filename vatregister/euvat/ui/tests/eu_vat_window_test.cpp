#include "vatregister/data/tests/VatTestCompany.h"

#include "vatregister/entries/ui/RegisterWindow.h"
#include "vatregister/euvat/EuVatLines.h"
#include "vatregister/euvat/ui/EuVatWindow.h"

#include "foundation/ui/Screenshot.h"
#include "foundation/ui/TableGrid.h"
#include "foundation/ui/TableModel.h"
#include "foundation/ui/TableNavigator.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace qx {
namespace {

// A company with monthly VAT-UE and intra-community entries of May, the register on May.
class EuVatWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(c.start()) << qPrintable(c.error());
        Table &s = c.dm->settings;
        s.first();
        ASSERT_TRUE(s.edit() && s.setValue(fld::B3, true) && s.post());
        entry("05", "DE123456789", fld::NETTOWDT, "1000.60");
        entry("05", "DE123456789", fld::NETTOWDT, "500.70");
        entry("05", "DE123456789", fld::NETTO100, "300.50");
        entry("05", "AT U12345678", fld::NETTOWDT, "250");
        entry("04", "FR11222333444", fld::NETTOWDT, "999");
        c.dm->selectMonth(QStringLiteral("05"));
    }
    void entry(const char *month, const char *nip, const QString &field, const char *amount)
    {
        Table &w = c.dm->workingEntries;
        w.insert();
        w.setValue(fld::RD, QStringLiteral("WDT"));
        w.setValue(fld::MC, QLatin1String(month));
        w.setValue(fld::NUMER, QStringLiteral("FV/%1").arg(++number_));
        w.setValue(fld::LP, number_);
        w.setValue(fld::NIP, QLatin1String(nip));
        w.setMoney(field, *Money::parse(QLatin1String(amount)));
        ASSERT_TRUE(w.post()) << qPrintable(w.lastError());
    }
    void open()
    {
        window = std::make_unique<EuVatWindow>(*c.dm);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    QStringList rows() const
    {
        QStringList out;
        TableModel *m = window->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int col : {0, 1, 2})
                cells << m->index(r, col).data().toString();
            out << cells.join(u' ');
        }
        return out;
    }
    // A grid row's first three cells as shown.
    static QString row(const char *country, const char *number, int zloty)
    {
        return QStringLiteral("%1 %2 %3").arg(QLatin1String(country), QLatin1String(number),
                                               Money::fromUnits(qint64(zloty) * Money::UnitsPerZloty).format());
    }
    static bool boldRed(QPushButton *b) { return b->styleSheet().contains(QStringLiteral("bold")) && b->styleSheet().contains(QStringLiteral("red")); }

    test::VatTestCompany c;
    std::unique_ptr<EuVatWindow> window;
    int number_ = 0;
};

TEST_F(EuVatWindowTest, TheRegisterWindowsMenuOpensItOnTheSelectedMonth)
{
    RegisterWindow main(*c.dm);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.choosePeriod(5);
    QAction *item = nullptr;
    for (QAction *a : main.menuBar()->actions())
        if (a->text() == QStringLiteral("Deklaracja VAT UE"))
            item = a;
    ASSERT_TRUE(item);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto *w = qobject_cast<EuVatWindow *>(QApplication::activeModalWidget());
        ASSERT_TRUE(w);
        seen = true;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("VAT-UE"));
        EXPECT_EQ(w->period(), 5);
        EXPECT_TRUE(boldRed(w->periodButton(5)));
        EXPECT_EQ(w->periodButton(5)->text(), QStringLiteral("Maj"));
        EXPECT_FALSE(boldRed(w->periodButton(4)));
        EXPECT_TRUE(w->partButton(EuVatPart::A)->isChecked());
        w->reject();
    });
    item->trigger();
    EXPECT_TRUE(seen);
}

TEST_F(EuVatWindowTest, SumujFillsThePartsAndTheGridFollowsPartPeriodAndCorrection)
{
    open();
    EXPECT_EQ(window->model()->rowCount(), 0);
    EXPECT_EQ(window->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Numer Identyfikacyjy VAT kontrahnta"));
    QTest::mouseClick(window->button(QStringLiteral("Sumuj")), Qt::LeftButton);
    EXPECT_EQ(rows(), (QStringList{row("DE", "123456789", 1501), row("AT", "U12345678", 250)}));
    EXPECT_FALSE(window->grid()->isColumnHidden(3));

    QTest::mouseClick(window->partButton(EuVatPart::C), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(window->part(), EuVatPart::C);
    EXPECT_EQ(rows(), QStringList{row("DE", "123456789", 301)});
    EXPECT_TRUE(window->grid()->isColumnHidden(3));
    EXPECT_TRUE(window->grid()->isColumnHidden(7));

    // April was not summed; every period shows May's lines, for reading only.
    QTest::mouseClick(window->periodButton(4), Qt::LeftButton);
    EXPECT_TRUE(boldRed(window->periodButton(4)));
    EXPECT_FALSE(boldRed(window->periodButton(5)));
    EXPECT_EQ(window->model()->rowCount(), 0);
    QTest::mouseClick(window->periodButton(EuVatPeriod::All), Qt::LeftButton);
    EXPECT_EQ(window->model()->rowCount(), 1);
    EXPECT_FALSE(window->button(QStringLiteral("Sumuj"))->isEnabled());
    EXPECT_FALSE(window->navigator()->isEnabled());

    // "Korekta" shows only corrected lines.
    QTest::mouseClick(window->partButton(EuVatPart::A), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(window->periodButton(5), Qt::LeftButton);
    EuVatLines lines(*c.dm);
    auto first = lines.lines(5, EuVatPart::A).value().first();
    first.kCountry = QStringLiteral("DE");
    first.kVatNumber = QStringLiteral("123456780");
    first.kAmount = Money::fromUnits(1400 * Money::UnitsPerZloty);
    ASSERT_TRUE(lines.save(first));
    QTest::mouseClick(window->correction(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(window->model()->rowCount(), 1);
    EXPECT_EQ(window->model()->index(0, 6).data().toString(), Money::fromUnits(1400 * Money::UnitsPerZloty).format());
    QTest::mouseClick(window->correction(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(window->model()->rowCount(), 2);

    const QString target = qEnvironmentVariable("QX_SCREENSHOT_DIR");
    if (!target.isEmpty())
        EXPECT_TRUE(saveScreenshot(window.get(), target + QStringLiteral("/vat-ue-window.png")));
}

TEST_F(EuVatWindowTest, ALineTypedInTheGridSurvivesSumujUnlessTheUserAgreesToDropIt)
{
    open();
    QTest::mouseClick(window->button(QStringLiteral("Sumuj")), Qt::LeftButton);
    ASSERT_EQ(window->model()->rowCount(), 2);
    // Typed in the grid: the navigator's new line, its cells, saved.
    window->navigator()->run(TableNavigator::Insert);
    TableModel *m = window->model();
    const int last = m->rowCount() - 1;
    ASSERT_TRUE(m->setData(m->index(last, 0), QStringLiteral("IT")));
    ASSERT_TRUE(m->setData(m->index(last, 1), QStringLiteral("01234567890")));
    ASSERT_TRUE(m->setData(m->index(last, 2), QStringLiteral("75")));
    window->navigator()->run(TableNavigator::Post);
    ASSERT_EQ(m->rowCount(), 3);
    const auto typed = EuVatLines(*c.dm).lines(5, EuVatPart::A).value().last();
    EXPECT_EQ(typed.period, 5);
    EXPECT_EQ(typed.vatNumber, QStringLiteral("01234567890"));

    // Kept when the user says no, the question naming it.
    c.messages().clear();
    c.messages().queueAnswer(MessageAnswer::No);
    QTest::mouseClick(window->button(QStringLiteral("Sumuj")), Qt::LeftButton);
    EXPECT_TRUE(c.messages().contains(QStringLiteral("A: IT01234567890"))) << qPrintable(c.messages().texts().join(u'|'));
    EXPECT_EQ(m->rowCount(), 3);
    // Dropped when the user agrees.
    c.messages().queueAnswer(MessageAnswer::Yes);
    QTest::mouseClick(window->button(QStringLiteral("Sumuj")), Qt::LeftButton);
    EXPECT_EQ(rows(), (QStringList{row("DE", "123456789", 1501), row("AT", "U12345678", 250)}));
}

TEST_F(EuVatWindowTest, DrukujNumbersTheLinesAndOffersTheAnnexPagesTheirCountNeeds)
{
    for (int n = 0; n < 5; ++n)
        entry("05", qPrintable(QStringLiteral("FR0000000000%1").arg(n)), fld::NETTOWDT, "10");
    open();
    QTest::mouseClick(window->button(QStringLiteral("Sumuj")), Qt::LeftButton);
    ASSERT_EQ(window->model()->rowCount(), 7);
    QStringList printed;
    window->printPage = [&](const report::Report &page, const QString &fileName) { printed << page.title << fileName; };
    QMenu *menu = window->printMenu();
    ASSERT_TRUE(menu);
    QStringList offered;
    for (QAction *a : menu->actions()) {
        QStringList pages;
        for (QAction *p : a->menu()->actions())
            pages << p->text();
        offered << a->text() + QLatin1Char(':') + pages.join(u',') + (a->isEnabled() ? "" : " (nieczynne)");
    }
    EXPECT_EQ(offered, (QStringList{"VAT UE/A:Strona 1", "VAT UE/B: (nieczynne)", "VAT UE/C: (nieczynne)"}));
    EXPECT_EQ(EuVatLines(*c.dm).lines(5, EuVatPart::A).value().last().number, 7);
    menu->actions().first()->menu()->actions().first()->trigger();
    EXPECT_EQ(printed, (QStringList{"VAT-UE/A 1", "VAT-UE_2026_A_5_str1.pdf"}));
    // Every period together prints nothing.
    QTest::mouseClick(window->periodButton(EuVatPeriod::All), Qt::LeftButton);
    EXPECT_FALSE(window->printMenu());
    EXPECT_FALSE(window->button(QStringLiteral("Drukuj"))->isEnabled());
    delete menu;
}

} // namespace
} // namespace qx
