/*
 * Checks the values AppContext derives from a given day and program, the directories it builds
 * from them, and the rule for closed months. The contexts start from AppContext::forToday with a
 * fixed date, so no result depends on the clock. The path and ledger tests then change public
 * fields directly and expect the next call to follow them.
 */
#include "foundation/core/AppContext.h"

#include <gtest/gtest.h>

using qx::AppContext;

namespace {

TEST(AppContext, ForTodayFillsTheDateValues)
{
    const AppContext context = AppContext::forToday(QDate(2024, 2, 9), AppContext::VatProgram);
    EXPECT_EQ(context.today, "2024.02.09");
    EXPECT_EQ(context.workingDate, "2024.02.09");
    EXPECT_EQ(context.workingYear, "2024");
    EXPECT_EQ(context.currentMonth, "02");
    ASSERT_EQ(context.monthLengths.size(), 12);
    EXPECT_EQ(context.monthLengths[1], "29");
    EXPECT_EQ(context.programNumber, 5);
    EXPECT_EQ(context.commandIndex, 1);
    EXPECT_FALSE(context.stopFlag);
    EXPECT_EQ(context.lastClosedMonth, 0);
    EXPECT_FALSE(context.ledgerPresent);

    // 1900 divides by 100 but not by 400, so its February has 28 days, against 29 in 2024; index 1
    // is February.
    EXPECT_EQ(AppContext::forToday(QDate(1900, 12, 31), AppContext::InvoicingProgram).monthLengths[1], "28");
}

TEST(AppContext, PathsUnderTheYearDirectory)
{
    AppContext context = AppContext::forToday(QDate(2019, 3, 5), AppContext::InvoicingProgram);
    context.companyDirectory = QStringLiteral("/srv/Dane Firmy/");
    EXPECT_EQ(context.yearDirectory(), "/srv/Dane Firmy/2019/");
    EXPECT_EQ(context.finPath(QStringLiteral("NAGFAKS")), "/srv/Dane Firmy/2019/FIN/NAGFAKS");
    // The path is built from workingYear at the time of the call, so 2018 takes the place of 2019
    // in the same context.
    context.workingYear = QStringLiteral("2018");
    EXPECT_EQ(context.finPath(QStringLiteral("RD")), "/srv/Dane Firmy/2018/FIN/RD");
}

} // namespace

TEST(AppContext, ClosedMonthsAreThoseUpToTheLedgersLastClosedMonth)
{
    AppContext context = AppContext::forToday(QDate(2026, 5, 10), AppContext::InvoicingProgram);
    context.ledgerPresent = true;
    context.lastClosedMonth = 3;
    const struct {
        const char *date;
        bool closed;
    } cases[] = {
        {"2026.01.01", true},  {"2026.03.31", true}, {"2026.04.01", false}, {"2026.12.31", false},
        {"", false},           // a document not dated yet is not in a closed month
        {"2026.00.10", false}, // nor is a text that is not a date
        {"abc", false},
    };
    // The last closed month is itself closed: with 3, the date 2026.03.31 is closed and 2026.04.01
    // is open.
    for (const auto &c : cases)
        EXPECT_EQ(context.isMonthClosed(QString::fromLatin1(c.date)), c.closed) << c.date;

    context.ledgerPresent = false; // without the bookkeeping program nothing is closed
    EXPECT_FALSE(context.isMonthClosed(QStringLiteral("2026.01.15")));
}
