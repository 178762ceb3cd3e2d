/*
 * Tests the register window's work against a test company: renumbering, posted months, new
 * entries, deleting a period and the proportional tax. Rows are set up through workingEntries,
 * which reaches them whatever register and month are selected, while the work itself follows the
 * selection made on the data module. Questions are answered from a queue and warnings are read
 * back from the recorded messages, so no window is needed.
 */
#include "vatregister/data/tests/VatTestCompany.h"

#include "vatregister/data/PostedMonths.h"
#include "vatregister/entries/RegisterWork.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

using test::zl;

class RegisterWorkTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(c.start()) << qPrintable(c.error()); }

    // An entry typed by hand into a register: month, date, LP.
    void entry(const char *rd, const char *month, const char *date, qint64 lp = 0)
    {
        // NUMER gets the date as well, which lets numbers() name a row by its day after its LP has
        // changed. ASSERT_TRUE leaves only this helper on failure, not the test that called it.
        Table &w = c.dm->workingEntries;
        w.insert();
        w.setValue(fld::RD, QLatin1String(rd));
        w.setValue(fld::MC, QLatin1String(month));
        w.setValue(fld::DATA, QLatin1String(date));
        w.setValue(fld::LP, lp);
        w.setValue(fld::NUMER, QLatin1String(date));
        ASSERT_TRUE(w.post()) << qPrintable(w.lastError());
    }
    // "NUMER=LP" of the register's entries in date order.
    QStringList numbers(const char *rd)
    {
        // A row with NUMER "2026.02.10" and LP 7 becomes "02.10=7": mid(5) cuts off the year and
        // its dot. A failed read gives an empty list, so the comparison in the test fails.
        QStringList list;
        const auto rows = c.dm->workingEntries.readValues({fld::NUMER, fld::LP}, Condition().equal(fld::RD, QLatin1String(rd)),
                                                          {fld::DATA});
        for (const QVariantList &r : rows.value_or(QList<QVariantList>()))
            list << r[0].toString().mid(5) + QLatin1Char('=') + r[1].toString();
        return list;
    }
    test::VatTestCompany c;
};

TEST_F(RegisterWorkTest, RenumberingByDateMonthlyAndYearly)
{
    // The starting numbers go against the dates on purpose. Monthly numbering gives 02.03 the 1
    // although it had 9, and March starts at 1 again; the yearly run then works on that result and
    // lets March go on with 3 and 4.
    entry("AFV", "02", "2026.02.10", 7);
    entry("AFV", "02", "2026.02.03", 9);
    entry("AFV", "03", "2026.03.05", 1);
    entry("AFV", "03", "2026.03.01", 2);
    RegisterWork work(*c.dm);
    ASSERT_TRUE(work.renumber(false));
    EXPECT_EQ(numbers("AFV"), (QStringList{"02.03=1", "02.10=2", "03.01=1", "03.05=2"}));
    ASSERT_TRUE(work.renumber(true));
    EXPECT_EQ(numbers("AFV"), (QStringList{"02.03=1", "02.10=2", "03.01=3", "03.05=4"}));
}

TEST_F(RegisterWorkTest, APostedMonthKeepsItsNumbersAndTheYearGoesOnAfterIt)
{
    // In February the earlier day has the higher number. The posted month keeps 8 and 5 as they
    // are, and March gets 9: the sequence goes on after the highest number, not after the number
    // of the latest date.
    entry("AFV", "02", "2026.02.10", 5);
    entry("AFV", "02", "2026.02.03", 8);
    entry("AFV", "03", "2026.03.01", 1);
    ASSERT_TRUE(PostedMonths(c.dm->summary).setPosted(2, true));
    ASSERT_TRUE(RegisterWork(*c.dm).renumber(true));
    EXPECT_EQ(numbers("AFV"), (QStringList{"02.03=8", "02.10=5", "03.01=9"}));
}

TEST_F(RegisterWorkTest, APostedMonthTakesNoNewEntryAndNoDeletion)
{
    entry("AFV", "02", "2026.02.10", 1);
    ASSERT_TRUE(PostedMonths(c.dm->summary).setPosted(2, true));
    c.dm->selectRegister(QStringLiteral("AFV"));
    c.dm->selectMonth(QStringLiteral("02"));
    RegisterWork work(*c.dm);
    EXPECT_FALSE(work.newEntry());
    EXPECT_FALSE(work.cancelEntry());
    EXPECT_FALSE(work.deletePeriod());
    EXPECT_FALSE(work.mayEdit());
    EXPECT_TRUE(c.messages().contains(RegisterWork::protectedMonthText()));
    // One entry left shows that neither cancelEntry nor deletePeriod removed it. A count that
    // cannot be read becomes -1 and fails the test too.
    EXPECT_EQ(c.dm->workingEntries.count().value_or(-1), 1);
    // "All months" takes no new entry either, silently.
    c.dm->selectMonth(QStringLiteral("13"));
    EXPECT_FALSE(work.newEntry());
}

TEST_F(RegisterWorkTest, ANewEntryFollowsTheRegistersLastNumberAndIsSavedOnlyWithAValidMonth)
{
    // The only earlier entry is in January, so the 5 expected in March shows that LP follows the
    // whole register and not the month.
    entry("AFV", "01", "2026.01.10", 4);
    c.dm->selectRegister(QStringLiteral("AFV"));
    c.dm->selectMonth(QStringLiteral("03"));
    RegisterWork work(*c.dm);
    ASSERT_TRUE(work.newEntry());
    Table &e = c.dm->entries;
    EXPECT_EQ(e.integer(fld::LP), 5);
    EXPECT_EQ(e.string(fld::MC), QStringLiteral("03"));
    // The expected day is fixed, so this relies on the test company supplying it as today.
    EXPECT_EQ(e.string(fld::DATA), QStringLiteral("2026.03.15"));
    // A refused save leaves the entry in editing: the month can be put right and the same entry
    // saved below.
    e.setValue(fld::MC, QStringLiteral("13"));
    EXPECT_FALSE(work.saveEntry());
    EXPECT_TRUE(c.messages().contains(QStringLiteral("Uwaga! Miesiąc źle określony :13")));
    e.setValue(fld::MC, QStringLiteral("03"));
    e.setMoney(fld::NETTO22, zl(100));
    ASSERT_TRUE(work.saveEntry());
    // Net 100.00 at 23 % gives a tax of 23.00, and saving adds them up to 123.00.
    EXPECT_EQ(e.money(fld::BRUTTO), zl(123));
}

TEST_F(RegisterWorkTest, DeletingAPeriodRemovesEveryRegistersEntriesOfItsMonthOnly)
{
    entry("AFV", "03", "2026.03.10");
    entry("CFZ", "03", "2026.03.11");
    entry("CFZ", "04", "2026.04.11");
    c.dm->selectMonth(QStringLiteral("03"));
    // The answer has to be queued before the call, because deletePeriod asks before it deletes.
    c.messages().queueAnswer(MessageAnswer::Yes);
    ASSERT_TRUE(RegisterWork(*c.dm).deletePeriod());
    // Both March rows go although they are in different registers; the CFZ row of April stays.
    EXPECT_EQ(c.dm->workingEntries.count().value_or(-1), 1);
}

TEST_F(RegisterWorkTest, ProportionalTaxInPurchaseRegistersOfTheMonth)
{
    // The coefficient lives in the settings record, so the table is put on that record before it
    // is edited. With 0.333, a tax of 10.00 gives 3.33.
    c.dm->settings.first();
    ASSERT_TRUE(c.dm->settings.edit() && c.dm->settings.setValue(fld::P4, 0.333) && c.dm->settings.post());
    auto purchase = [&](const char *rd, const char *month, double tax) {
        Table &w = c.dm->workingEntries;
        w.insert();
        w.setValue(fld::RD, QLatin1String(rd));
        w.setValue(fld::MC, QLatin1String(month));
        w.setMoney(fld::VATRP, zl(tax));
        ASSERT_TRUE(w.post());
    };
    // One row meets both conditions, and each of the other two breaks just one: the wrong month,
    // then the wrong register.
    purchase("CFZ", "03", 10.00);
    purchase("CFZ", "04", 10.00);
    purchase("AFV", "03", 10.00);
    c.dm->selectMonth(QStringLiteral("03"));
    ASSERT_TRUE(RegisterWork(*c.dm).recomputeProportional());
    // Sorting by register and month fixes the row order as AFV 03, CFZ 03, CFZ 04, which the
    // indexes below depend on.
    const auto rows = c.dm->workingEntries.readValues({fld::RD, fld::MC, fld::VATRPVAT}, Condition(), {fld::RD, fld::MC});
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 3);
    EXPECT_EQ((*rows)[0][2].toLongLong(), 0);                // AFV is not a purchase register
    EXPECT_EQ((*rows)[1][2].toLongLong(), zl(3.33).units()); // 3.33, not 3.33 and a fraction
    EXPECT_EQ((*rows)[2][2].toLongLong(), 0);                // April is not the selected month
}

} // namespace
} // namespace qx
