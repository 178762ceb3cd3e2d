#include "foundation/core/RegionalFormats.h"

#include <QLocale>
#include <gtest/gtest.h>

using qx::RegionalFormats;

namespace {

TEST(RegionalFormats, FixedValues)
{
    const RegionalFormats &f = RegionalFormats::standard();
    EXPECT_EQ(f.decimalSeparator, ",");
    EXPECT_EQ(f.thousandsSeparator, " ");
    EXPECT_EQ(f.currencySymbol, "zł");
    EXPECT_EQ(f.currencyDecimals, 2);
    EXPECT_EQ(f.listSeparator, ";");
    EXPECT_EQ(f.amString, " ");
    ASSERT_EQ(f.longMonthNames.size(), 12);
    ASSERT_EQ(f.shortMonthNames.size(), 12);
    ASSERT_EQ(f.longDayNames.size(), 7);
    ASSERT_EQ(f.shortDayNames.size(), 7);
    EXPECT_EQ(f.longMonthNames.first(), "styczeń");
    EXPECT_EQ(f.longMonthNames.last(), "grudzień");
    EXPECT_EQ(f.shortMonthNames.first(), "sty");
    EXPECT_EQ(f.shortMonthNames.last(), "gru");
    EXPECT_EQ(f.longDayNames.first(), "niedziela");
    EXPECT_EQ(f.longDayNames.last(), "sobota");
    EXPECT_EQ(f.shortDayNames, QStringList({"N", "Pn", "Wt", "Śr", "Cz", "Pt", "So"}));
}

TEST(RegionalFormats, DatesAndTimesUseOurNamesNotTheSystemLocale)
{
    // Whatever the default locale is, the names come from our table.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const RegionalFormats &f = RegionalFormats::standard();
    const QDate date(2019, 3, 5); // a Tuesday
    EXPECT_EQ(f.shortDate(date), "2019-03-05");
    EXPECT_EQ(f.longDate(date), "5 marzec 2019");
    EXPECT_EQ(f.longDate(QDate(2020, 10, 25)), "25 październik 2020");
    EXPECT_EQ(f.formatDate(date, QStringLiteral("dddd, dd MMM yy")), "wtorek, 05 mar 19");
    EXPECT_EQ(f.formatDate(QDate(2019, 3, 3), QStringLiteral("ddd")), "N");
    EXPECT_EQ(f.formatDate(date, QStringLiteral("'dnia' d.M")), "dnia 5.3");
    EXPECT_EQ(f.shortDate(QDate()), "");
    EXPECT_EQ(f.shortTime(QTime(9, 5, 7)), "09:05");
    EXPECT_EQ(f.longTime(QTime(9, 5, 7)), "09:05:07");
    EXPECT_EQ(f.dayName(QDate(2019, 3, 9)), "sobota");
    EXPECT_EQ(f.monthName(12), "grudzień");
    EXPECT_EQ(f.monthName(13), "");
    EXPECT_EQ(f.withCurrency(QStringLiteral("-12,50")), "-12,50 zł");
    QLocale::setDefault(previous);
}

TEST(RegionalFormats, ApplyMakesQtPolish)
{
    const QLocale previous;
    RegionalFormats::standard().apply();
    EXPECT_EQ(QLocale().language(), QLocale::Polish);
    EXPECT_EQ(QLocale().territory(), QLocale::Poland);
    QLocale::setDefault(previous);
}

} // namespace
