/*
 * Runs posting and unposting against a test company with real tables, checking the return value,
 * the message shown and the mark left behind. A table of steps covers the order rules by months
 * and by quarters. Two further tests check which sums a posting recomputes and what happens when
 * the row of marks is gone.
 */
#include "vatregister/data/tests/VatTestCompany.h"

#include "vatregister/data/PostedMonths.h"
#include "vatregister/data/VatTables.h"
#include "vatregister/posting/Posting.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace qx {
namespace {

using test::zl;

// Posts the months given (in order), then runs one step and checks its outcome.
struct Step {
    const char *name;
    const char *year;
    bool quarterly;
    // These marks are written straight through PostedMonths, so a step can start from a state
    // without passing the order checks.
    QList<int> postedBefore;
    bool post; // false: unpost
    int month;
    bool done;
    const char *message; // part of the refusal, "" when none
};

TEST(Posting, OrderRules)
{
    const Step steps[] = {
        {"January needs no previous month", "2026", false, {}, true, 1, true, ""},
        {"March with February open", "2026", false, {1}, true, 3, false,
         "Okres poprzedni nie jest zaksięowany. BRAK mozliwości księgowania"},
        {"March after February", "2026", false, {1, 2}, true, 3, true, ""},
        {"a posted month again", "2026", false, {1}, true, 1, false,
         "Miesiąc zaksięgowany. BRAK możliwości powtórnego księgowania"},
        {"unposting before a posted next month", "2026", false, {1, 2}, false, 1, false,
         "Miesiąc następny zaksięgowany. BRAK możliwości odksięgowania"},
        {"unposting the last posted month", "2026", false, {1, 2}, false, 2, true, ""},
        {"December checks no next month", "2026", false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, false, 12, true, ""},
        {"quarters before 2018: April after January", "2017", true, {1}, true, 4, true, ""},
        {"quarters before 2018: April with January open", "2017", true, {}, true, 4, false, "Okres poprzedni"},
        {"quarters before 2018: unposting January before April", "2017", true, {1, 4}, false, 1, false,
         "Miesiąc następny"},
        {"quarterly from 2018 goes by months", "2018", true, {1}, true, 4, false, "Okres poprzedni"},
    };
    // One company per year; each step starts from its own posted marks.
    std::map<QString, std::unique_ptr<test::VatTestCompany>> companies;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        const QString year = QLatin1String(s.year);
        // The reference points into the map, so the company made below stays there for the later
        // steps of the same year.
        auto &made = companies[year];
        if (!made) {
            made = std::make_unique<test::VatTestCompany>(QDate(year.toInt(), 6, 1), year);
            ASSERT_TRUE(made->start()) << qPrintable(made->error());
        }
        test::VatTestCompany &c = *made;
        c.dm->settings.first();
        // Steps of one year share a company, so the quarterly flag has to be written for each of
        // them, false included.
        ASSERT_TRUE(c.dm->settings.edit() && c.dm->settings.setValue(fld::B1, s.quarterly) && c.dm->settings.post());
        PostedMonths marks(c.dm->summary);
        // All twelve marks are written, the cleared ones too; otherwise a mark left by an earlier
        // step of the same year would change this one's outcome.
        for (int m = 1; m <= 12; ++m)
            ASSERT_TRUE(marks.setPosted(m, s.postedBefore.contains(m)));
        // Dropping what came before lets the check for no messages speak of this step alone.
        c.messages().clear();
        Posting posting(*c.dm);
        EXPECT_EQ(s.post ? posting.post(s.month) : posting.unpost(s.month), s.done);
        if (*s.message)
            EXPECT_TRUE(c.messages().contains(QString::fromUtf8(s.message))) << qPrintable(c.messages().texts().join(u'|'));
        else
            EXPECT_TRUE(c.messages().texts().isEmpty()) << qPrintable(c.messages().texts().join(u'|'));
        // After success the mark equals the direction asked for; after a refusal it must still be
        // what the step started with. March refused with only January posted is expected to stay
        // false.
        const bool markAfter = s.done ? s.post : s.postedBefore.contains(s.month);
        EXPECT_EQ(marks.isPosted(s.month), std::optional<bool>(markAfter));
    }
}

TEST(Posting, PostingSumsTheOpenMonthsAndAPostedMonthKeepsItsSums)
{
    test::VatTestCompany c;
    ASSERT_TRUE(c.start()) << qPrintable(c.error());
    Table &w = c.dm->workingEntries;
    // Adds a sales entry whose tax is 23% of the net, so 100 gives 23, and returns whether it was
    // stored.
    auto entry = [&](const char *month, double net22) {
        w.insert();
        w.setValue(fld::RD, QStringLiteral("AFV"));
        w.setValue(fld::MC, QLatin1String(month));
        w.setMoney(fld::NETTO22, zl(net22));
        w.setMoney(fld::VAT22, zl(net22 * 0.23));
        return w.post();
    };
    ASSERT_TRUE(entry("01", 100) && entry("01", 200) && entry("02", 50));
    Posting posting(*c.dm);
    ASSERT_TRUE(posting.post(1));
    // Reads the net sum of a month from the summary row with the given KOD.
    auto sum = [&](int month, int row) {
        return Money::fromUnits(
            c.dm->summary.firstValue(VatTables::netColumn(month), Condition().equal(fld::KOD, row))->toLongLong());
    };
    // January's two entries give 100 + 200 = 300 in row 8. February shows 50 although only January
    // was posted, because the sums of open months are recomputed as well.
    EXPECT_EQ(sum(1, 8), zl(300));
    EXPECT_EQ(sum(2, 8), zl(50));
    EXPECT_EQ(sum(1, 18), zl(300));
    // A late entry of the posted January changes nothing in its sums.
    ASSERT_TRUE(entry("01", 1000) && entry("02", 1));
    // Posting February recomputes with January already marked: January keeps 300 despite the late
    // 1000, while February grows from 50 to 51.
    ASSERT_TRUE(posting.post(2));
    EXPECT_EQ(sum(1, 8), zl(300));
    EXPECT_EQ(sum(2, 8), zl(51));
}

TEST(Posting, WithoutTheMarkRowNothingIsPosted)
{
    test::VatTestCompany c;
    ASSERT_TRUE(c.start()) << qPrintable(c.error());
    // The marks live in the row with KOD 0. Without it the marks are not available, and post()
    // stops at its first check.
    ASSERT_TRUE(c.dm->summary.removeWhere(Condition().equal(fld::KOD, 0)));
    EXPECT_FALSE(Posting(*c.dm).post(1));
    EXPECT_TRUE(c.messages().contains(QStringLiteral("Błąd struktury bazy proszę o kontakt z producentem oprogramowania.")));
}

} // namespace
} // namespace qx
