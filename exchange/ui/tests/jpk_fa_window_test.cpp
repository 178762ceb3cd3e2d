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
    EXPECT_EQ(c.shownDate(), QDate(2026, 3, 2));
    c.accept();
    EXPECT_EQ(field.text(), QStringLiteral("2026/03/02"));
}

} // namespace
} // namespace qx
