/*
 * Drives the period dialog, the calendar and the JPK_FA action without a user. The dialog tests
 * type into the fields and read the results without opening a window. The action tests pass hooks
 * that stand for the user's answers, collect the messages and look at the file left on disk. The
 * screenshot test at the end runs only when its environment variable names a directory.
 */
#include "exchange/ui/JpkFaWindow.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace qx {
namespace {

TEST(PeriodDialog, StartsOnTheYearAndFollowsTheVersion)
{
    PeriodDialog d(QDate(2026, 6, 30));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Okres"));
    EXPECT_EQ(d.from(), QDate(2026, 1, 1));
    EXPECT_EQ(d.to(), QDate(2026, 6, 30));
    EXPECT_EQ(d.version(), 4);
    // With the old date selected, the typed digits replace it and the mask supplies the slashes. A
    // start in March 2021 lies before April 2022, so the version drops from 4 to 1.
    d.fromField()->selectAll();
    QTest::keyClicks(d.fromField(), QStringLiteral("20210301"));
    EXPECT_EQ(d.from(), QDate(2021, 3, 1));
    EXPECT_EQ(d.version(), 1);
}

TEST(CalendarWindow, AddsDaysAndWritesBack)
{
    QLineEdit field;
    field.setInputMask(QStringLiteral("9999/99/99;_"));
    field.setText(QStringLiteral("2026/02/27"));
    CalendarWindow c(&field);
    EXPECT_EQ(c.windowTitle(), QStringLiteral("Kalendarz"));
    EXPECT_EQ(c.calendar()->selectedDate(), QDate(2026, 2, 27));
    QTest::keyClicks(c.days(), QStringLiteral("3"));
    // February 2026 has 28 days, so three days after the 27th is 2 March.
    EXPECT_EQ(c.shownDate(), QDate(2026, 3, 2));
    // accept() leads to done(), which writes the date into the field even though the window was
    // never shown.
    c.accept();
    EXPECT_EQ(field.text(), QStringLiteral("2026/03/02"));
}

} // namespace
} // namespace qx

#include "exchange/tests/ExchangeFixture.h"
#include "foundation/core/Messages.h"

#include <QFile>

namespace qx::test {
namespace {

// The action as the main window runs it: the period ("Tak" or "Przerwij"), the file name, the
// file written and "Koniec".
class JpkFaAction : public ExchangeFixture {
protected:
    // Answers for both questions: the period is March 2026, and yes decides between "Tak" and
    // "Przerwij". The save hook also checks the name that the action proposes.
    ExchangeWindowHooks hooks(bool yes, const QString &file)
    {
        return {.askSaveFile = [file](const QString &proposed) {
                    EXPECT_EQ(proposed, QStringLiteral("JPK_FA.xml"));
                    return file;
                },
                .askOpenFiles = {},
                .askPeriod =
                    [yes](PeriodDialog &d) {
                        d.fromField()->setText(QStringLiteral("2026/03/01"));
                        d.toField()->setText(QStringLiteral("2026/03/31"));
                        return yes;
                    },
                .afterImport = {}};
    }
};

TEST_F(JpkFaAction, WritesTheFileOfTheChosenRegisterAndSaysKoniec)
{
    add(QStringLiteral("DOKUMENT      RD=AFV DATA=2026.03.10 ONIP=7740001454\nNAZWA=Towar ILOSC=1 CENA=10.00 SVAT=23\n"));
    // The action refuses to start without a chosen register, so AFV is selected first.
    dm->selectDocuments(QStringLiteral("AFV"), QStringLiteral("13"), false);
    ScriptedMessages messages;
    ScopedMessageSink sink(&messages);
    const QString file = dir.file(QStringLiteral("JPK_FA.xml"));

    // The cancelled run has to come first, because the absence of the file proves something only
    // before a successful run has written it.
    runJpkFa(*dm, nullptr, hooks(false, file));
    EXPECT_FALSE(QFile::exists(file)) << "Przerwij ends the action silently";
    EXPECT_TRUE(messages.texts().isEmpty());

    runJpkFa(*dm, nullptr, hooks(true, file));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Koniec")});
    EXPECT_EQ(schemaErrors(file, QStringLiteral("jpk_fa_4/Schemat_JPK_FA(4)_v1-0.xsd")), QString());

    // A month without invoices: the reason, no "Koniec", the earlier file kept.
    messages.clear();
    // The working hooks are copied and only the period is replaced, so the same file name is used
    // again.
    auto empty = hooks(true, file);
    empty.askPeriod = [](PeriodDialog &d) {
        d.fromField()->setText(QStringLiteral("2026/05/01"));
        d.toField()->setText(QStringLiteral("2026/05/31"));
        return true;
    };
    runJpkFa(*dm, nullptr, empty);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].icon, MessageIcon::Error);
    // The file from March must still be there and valid, which shows that the failed run neither
    // emptied nor replaced it.
    EXPECT_EQ(schemaErrors(file, QStringLiteral("jpk_fa_4/Schemat_JPK_FA(4)_v1-0.xsd")), QString());
}

TEST_F(JpkFaAction, MenuOffersTheThreeCommands)
{
    QStringList captions;
    // The entries are only built here and none of them is run, so the default, empty hooks are
    // enough. The order of the captions is checked as well.
    for (const MenuEntry &e : exchangeMenuEntries(*dm, nullptr))
        captions << e.caption;
    EXPECT_EQ(captions, (QStringList{"JPK_FA", "E-faktura KSeF (XML)", "Import e-faktur KSeF"}));
}

} // namespace
} // namespace qx::test

#include "foundation/ui/Screenshot.h"

namespace qx::test {
namespace {

TEST(ExchangeWindows, Screenshots)
{
    const QString target = qEnvironmentVariable("QX_SCREENSHOT_DIR");
    if (target.isEmpty())
        GTEST_SKIP() << "QX_SCREENSHOT_DIR not set";
    PeriodDialog period(QDate(2026, 6, 30));
    period.show();
    EXPECT_TRUE(saveScreenshot(&period, target + QStringLiteral("/jpk-fa-okres.png")));
    // The calendar works on the dialog's own field, and being declared later it is destroyed
    // first, so the field outlives it. It opens on 2026/06/30 and shows 2026/07/14 once the 14
    // days are entered.
    CalendarWindow calendar(period.toField());
    calendar.days()->setText(QStringLiteral("14"));
    calendar.show();
    EXPECT_TRUE(saveScreenshot(&calendar, target + QStringLiteral("/jpk-fa-kalendarz.png")));
}

} // namespace
} // namespace qx::test
