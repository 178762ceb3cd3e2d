// The register printouts from the windows: the register window's menu and tool button, the
// summary window's print button and the font panel of the parameters window.
#include "vatregister/data/tests/VatTestCompany.h"

#include "vatregister/data/ui/ParametersWindow.h"
#include "vatregister/entries/ui/RegisterWindow.h"
#include "vatregister/posting/ui/SummaryWindow.h"
#include "vatregister/printouts/ui/PrintoutFontPanel.h"
#include "vatregister/printouts/ui/RegisterPrintouts.h"

#include "foundation/ui/Screenshot.h"

#include <QAction>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace qx {
namespace {

using test::zl;

// Gives each test a company with three AFV entries in month 03, numbered FV/1 to FV/3. The preview
// is replaced by a recorder, so a printout lands in shown and names instead of opening a window,
// and the font file is one in a temporary folder.
class RegisterPrintoutsWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(c.start()) << qPrintable(c.error());
        Table &w = c.dm->workingEntries;
        for (int lp = 1; lp <= 3; ++lp) {
            w.insert();
            w.setValue(fld::RD, QStringLiteral("AFV"));
            w.setValue(fld::MC, QStringLiteral("03"));
            w.setValue(fld::LP, lp);
            w.setValue(fld::NUMER, QStringLiteral("FV/%1").arg(lp));
            w.setMoney(fld::NETTO22, zl(100));
            w.setMoney(fld::VAT22, zl(23));
            ASSERT_TRUE(w.post());
        }
        // Both settings are statics that outlive the fixture, so their values are kept here before
        // they are replaced.
        savedShow = RegisterPrintouts::show();
        savedFont = RegisterPrintouts::fontFile();
        RegisterPrintouts::fontFile() = dir.file(QStringLiteral("VAT.ft"));
        // The recorder captures this, so it must not stay installed once the fixture is gone;
        // TearDown puts the saved function back.
        RegisterPrintouts::show() = [this](const report::Report &r, const QString &fileName, QWidget *) {
            shown.append(r);
            names.append(fileName);
        };
    }
    void TearDown() override
    {
        RegisterPrintouts::show() = savedShow;
        RegisterPrintouts::fontFile() = savedFont;
    }
    // Finds an entry by the exact text of its top-level menu and its own caption. Submenus are not
    // searched, and nullptr means no match.
    static QAction *menuAction(QMainWindow &w, const QString &menu, const QString &caption)
    {
        for (QAction *m : w.menuBar()->actions())
            if (m->text() == menu && m->menu())
                for (QAction *a : m->menu()->actions())
                    if (a->text() == caption)
                        return a;
        return nullptr;
    }
    test::VatTestCompany c;
    test::TempDir dir;
    RegisterPrintouts::Show savedShow;
    QString savedFont;
    // Filled together with names, so the same index in both belongs to one printout.
    QList<report::Report> shown;
    QStringList names;
};

TEST_F(RegisterPrintoutsWindows, TheMenuAndTheToolButtonPreviewTheRegisterOfTheChosenMonth)
{
    RegisterWindow window(*c.dm);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.chooseRegister(QStringLiteral("AFV"));
    window.choosePeriod(3);
    QAction *print = menuAction(window, QStringLiteral("Wydruki"), QStringLiteral("Wydruk ewidencji VAT"));
    ASSERT_NE(print, nullptr);
    print->trigger();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].body().size(), 4); // three entries and the totals
    EXPECT_TRUE(names[0].startsWith(QStringLiteral("Ewidencja VAT AFV 2026.03"))) << names[0].toStdString();

    QAction *tool = nullptr;
    for (QToolBar *bar : window.findChildren<QToolBar *>())
        for (QAction *a : bar->actions())
            if (a->text() == QStringLiteral("Wydruk ewidencji VAT"))
                tool = a;
    ASSERT_NE(tool, nullptr);
    // The same window moves to a month without entries, which shows that the tool button prints
    // the period chosen at the click and not the one printed before.
    window.choosePeriod(4);
    tool->trigger();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].body().size(), 1); // an empty month: only the totals

    QAction *summary = menuAction(window, QStringLiteral("Wydruki"), QStringLiteral("Wydruk zestawienia zbiorczego"));
    ASSERT_NE(summary, nullptr);
    summary->trigger();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[2].title, QStringLiteral("ZESTAWIENIE ZBIORCZE ZA ROK 2026"));
}

TEST_F(RegisterPrintoutsWindows, TheSummaryWindowsPrintButtonPrintsTheSummary)
{
    SummaryWindow window(*c.dm);
    ASSERT_NE(window.printButton(), nullptr);
    EXPECT_EQ(window.printButton()->toolTip(), QStringLiteral("Wydru zestawienia zbiorczego"));
    // The window is never shown; QTest delivers the click straight to the button.
    QTest::mouseClick(window.printButton(), Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_FALSE(shown[0].body().isEmpty());
}

TEST_F(RegisterPrintoutsWindows, TheFontPanelStoresTheChosenFontAndTheNextPrintoutUsesIt)
{
    ParametersWindow window(*c.dm);
    PrintoutFontPanel *panel = window.fontPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->text(), QStringLiteral("Czcionka na wydruku"));
    // No font file exists yet, so the panel starts from the design font.
    EXPECT_EQ(panel->current(), PrintoutFont::design());

    panel->askFont = [](const PrintoutFont &) { return std::nullopt; }; // Cancel
    QTest::mouseClick(panel, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(RegisterPrintouts::fontFile()));

    PrintoutFont chosen = PrintoutFont::design();
    chosen.family = QStringLiteral("Liberation Serif");
    chosen.points = 10;
    chosen.bold = true;
    panel->askFont = [&](const PrintoutFont &preset) {
        // The preset is still the design font, so the cancelled click before did not change the
        // panel.
        EXPECT_EQ(preset, PrintoutFont::design());
        return std::optional(chosen);
    };
    QTest::mouseClick(panel, Qt::LeftButton);
    // read() returns an optional, and an empty one never equals a font, so a missing file fails
    // here too.
    EXPECT_EQ(PrintoutFontFile::read(RegisterPrintouts::fontFile()), chosen);
    EXPECT_EQ(panel->font().family(), QStringLiteral("Liberation Serif"));
    EXPECT_TRUE(panel->font().bold());
    // The picture is taken only when the environment variable names a folder; other runs skip this
    // block.
    if (const QString target = qEnvironmentVariable("QX_SCREENSHOT_DIR"); !target.isEmpty()) {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_TRUE(saveScreenshot(&window, target + QStringLiteral("/vat-parameters.png")));
        window.hide();
    }

    // printRegister works on the data module's own selection, so register and month are set there
    // without opening a register window.
    c.dm->selectRegister(QStringLiteral("AFV"));
    c.dm->selectMonth(QStringLiteral("03"));
    ASSERT_TRUE(RegisterPrintouts::printRegister(*c.dm, nullptr));
    ASSERT_EQ(shown.size(), 1);
    // Stays false when no item reads "FV/1", so a missing entry fails the test just as a wrong
    // font does. The first body element is searched because it holds the entry with LP 1.
    bool inFont = false;
    for (const report::Item &i : shown[0].body().first().items())
        if (i.text == QStringLiteral("FV/1"))
            inFont = i.font.family == QStringLiteral("Liberation Serif") && i.font.points == 10 && i.font.bold;
    EXPECT_TRUE(inFont);

    // A file that cannot be written: the panel keeps its font and says why.
    RegisterPrintouts::fontFile() = dir.path(); // a folder
    // A new panel is needed because a panel copies its path when constructed; the earlier one
    // still points to VAT.ft.
    PrintoutFontPanel other(RegisterPrintouts::fontFile());
    other.askFont = [&](const PrintoutFont &) { return std::optional(chosen); };
    // Called directly because a click discards the result of choose().
    EXPECT_FALSE(other.choose());
    EXPECT_EQ(other.current(), PrintoutFont::design());
    EXPECT_TRUE(c.messages().contains(QStringLiteral("Nie można zapisać czcionki wydruku"))) << c.messages().texts().join(u'|').toStdString();
}

} // namespace
} // namespace qx
