/*
 * Checks the qx::Dates helpers, which read and write dates as ten-character text such as
 * 2019.03.05. Tables of literal inputs cover validity and month lengths, with QDate as the
 * independent calendar to compare against. The helpers answer unusable input with an empty string,
 * so the tests look for "" rather than an exception.
 */
#include "foundation/core/Dates.h"

#include <gtest/gtest.h>

using qx::Dates;

namespace {

TEST(Dates, TodayStringIsStoredForm)
{
    EXPECT_EQ(Dates::todayString(QDate(2019, 3, 5)), "2019.03.05");
    EXPECT_EQ(Dates::todayString(QDate(2020, 12, 31)), "2020.12.31");
    EXPECT_EQ(Dates::todayString(QDate()), "");
    // No date is passed here, so only the length can be fixed: eight digits and two dots.
    EXPECT_EQ(Dates::todayString().size(), 10);
}

TEST(Dates, StoredDateValidity)
{
    const struct {
        const char *text;
        bool valid;
    } cases[] = {
        {"2019.03.05", true}, {"2020.02.29", true}, {"2019.02.29", false}, {"2000.02.29", true},
        {"1900.02.29", false}, {"2019.13.01", false}, {"2019.00.10", false}, {"2019.04.31", false},
        {"2019-03-05", false}, {"2019.3.5", false}, {"2019.03.05 ", false}, {"", false},
        {"abcd.ef.gh", false}, {"2019.03.0x", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Dates::isValidStoredDate(QString::fromLatin1(c.text)), c.valid) << c.text;
}

TEST(Dates, FebruaryFollowsTheFullGregorianRule)
{
    const struct {
        int year;
        const char *february;
    } cases[] = {{1900, "28"}, {2000, "29"}, {2024, "29"}, {2019, "28"}, {2100, "28"}, {2400, "29"}};
    for (const auto &c : cases) {
        const QStringList lengths = Dates::monthLengths(c.year);
        // Stops the test on a short list, because the lookups below would index past its end.
        ASSERT_EQ(lengths.size(), 12);
        EXPECT_EQ(lengths[1], QString::fromLatin1(c.february)) << c.year;
        // Every month agrees with the calendar.
        for (int month = 1; month <= 12; ++month)
            EXPECT_EQ(lengths[month - 1].toInt(), QDate(c.year, month, 1).daysInMonth()) << c.year << "." << month;
    }
}

TEST(Dates, XmlDateAndAddDays)
{
    EXPECT_EQ(Dates::toXmlDate(QStringLiteral("2019.03.05")), "2019-03-05");
    // The shape is right, but February has no 30th, so the conversion yields an empty string.
    EXPECT_EQ(Dates::toXmlDate(QStringLiteral("2019.02.30")), "");
    EXPECT_EQ(Dates::addDays(QStringLiteral("2019.12.31"), 1), "2020.01.01");
    EXPECT_EQ(Dates::addDays(QStringLiteral("2020.03.01"), -1), "2020.02.29");
    EXPECT_EQ(Dates::addDays(QStringLiteral("2019.03.01"), 14), "2019.03.15");
    EXPECT_EQ(Dates::addDays(QStringLiteral("zła data"), 1), "");
    EXPECT_EQ(Dates::monthDay(QStringLiteral("2019.12.16")), "12.16");
}

} // namespace
