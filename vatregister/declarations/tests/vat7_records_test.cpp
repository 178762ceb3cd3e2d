/*
 * Tests how declarations are made from register entries and stored, on a company set up anew for
 * each test. A test chooses monthly or quarterly settlement, posts entries with entry(), and calls
 * sum(), which builds the record of a period, stores it and returns it. Later steps change that
 * record through Vat7Calculator::enter() and save it together with the copy that was read, or post
 * and unpost the month, and then sum again. Settings come first, because they decide whether a
 * period number means a month or a quarter. The fixture's counter numbers the entries, and some
 * expected messages depend on it.
 */
#include "vatregister/data/tests/VatTestCompany.h"

#include "vatregister/data/PostedMonths.h"
#include "vatregister/data/VatTables.h"
#include "vatregister/declarations/Vat7Calculator.h"
#include "vatregister/declarations/Vat7Records.h"
#include "vatregister/posting/Posting.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

using test::zl;

Money whole(int zloty) { return Money::fromUnits(qint64(zloty) * Money::UnitsPerZloty); }

class Vat7RecordsTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running on a company that did not start.
    void SetUp() override { ASSERT_TRUE(c.start()) << qPrintable(c.error()); }

    // Also stores the signatory as first name, surname and phone divided by bars, which new
    // declarations are expected to take over.
    void setQuarterly(bool quarterly)
    {
        Table &s = c.dm->settings;
        s.first();
        // The steps are chained so that the first failing one stops the rest. A failed ASSERT in
        // this helper leaves only the helper, not the test that called it.
        ASSERT_TRUE(s.edit() && s.setValue(fld::B1, quarterly) && s.setValue(fld::P1, QStringLiteral("Jan|Nowak|600100200"))
                    && s.post());
    }
    // An entry of a month with its amounts (field, amount).
    void entry(const char *rd, const char *month, const QList<QPair<QString, const char *>> &amounts)
    {
        Table &w = c.dm->workingEntries;
        w.insert();
        w.setValue(fld::RD, QLatin1String(rd));
        w.setValue(fld::MC, QLatin1String(month));
        // The counter goes up here and the next line uses the same value, so the first entry of a
        // test is FV/1 with LP 1. Swapping the two lines would break that match.
        w.setValue(fld::NUMER, QStringLiteral("FV/%1").arg(++number_));
        w.setValue(fld::LP, number_);
        for (const auto &a : amounts)
            w.setMoney(a.first, *Money::parse(QLatin1String(a.second)));
        ASSERT_TRUE(w.post()) << qPrintable(w.lastError());
    }
    std::optional<Vat7Declaration> sum(int period, QStringList *warnings = nullptr)
    {
        // The date is fixed, so the filling date in the results does not depend on the day the
        // tests run. A failure is only recorded here and the empty result is returned, so callers
        // must assert it before reading from it.
        Vat7Records records(*c.dm);
        auto d = records.sum(period, QDate(2026, 6, 1), warnings);
        EXPECT_TRUE(d) << qPrintable(records.lastError());
        return d;
    }

    test::VatTestCompany c;
    int number_ = 0;
};

TEST_F(Vat7RecordsTest, SumMakesTheRecordFromTheEntriesInWholeZloty)
{
    setQuarterly(false);
    entry("AFV", "03", {{fld::NETTO22, "1000.20"}, {fld::VAT22, "230.05"}});
    entry("AFV", "03", {{fld::NETTO22, "234.30"}, {fld::VAT22, "53.89"}});
    entry("AFV", "04", {{fld::NETTO22, "999"}, {fld::VAT22, "229.77"}});
    entry("CZ", "03", {{fld::NETTOZ, "100"}, {fld::VATZ, "23"}});
    // Rounding comes after adding. The net amounts 1000.20 and 234.30 make 1234.50, which gives
    // 1235, while rounding each entry first would give 1234. The April entry must not count. P54
    // is 284 - 23 = 261.
    const auto d = sum(3);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->period, QStringLiteral("03"));
    EXPECT_EQ(d->amount(19), whole(1235)); // 1234.50
    EXPECT_EQ(d->amount(20), whole(284));  // 283.94
    EXPECT_EQ(d->amount(45), whole(100));
    EXPECT_EQ(d->amount(46), whole(23));
    EXPECT_EQ(d->amount(54), whole(261));
    // A new record: a first filing, boxes 63..68 "no", 69..71 unanswered, the signatory.
    EXPECT_TRUE(d->firstFiling);
    EXPECT_EQ(d->flag(63), std::optional<bool>(false));
    EXPECT_EQ(d->flag(68), std::optional<bool>(false));
    EXPECT_EQ(d->flag(69), std::nullopt);
    EXPECT_EQ(d->firstName, QStringLiteral("Jan"));
    EXPECT_EQ(d->surname, QStringLiteral("Nowak"));
    EXPECT_EQ(d->phone, QStringLiteral("600100200"));
    EXPECT_EQ(d->filledOn, QStringLiteral("01-06-2026"));
    // Stored as computed.
    EXPECT_EQ(Vat7Records(*c.dm).read(QStringLiteral("03")), d);
}

TEST_F(Vat7RecordsTest, SummingAgainKeepsTypedPositionsAndAPostedMonthsSums)
{
    setQuarterly(false);
    entry("AFV", "01", {{fld::NETTO22, "1000"}, {fld::VAT22, "230"}});
    auto d = sum(1);
    ASSERT_TRUE(d);
    Vat7Records records(*c.dm);
    // save() needs the record as it was read, so the copy is taken before enter() changes the
    // declaration.
    const Vat7Declaration asRead = *d;
    Vat7Calculator::enter(*d, 36, whole(70));
    d->contact = QStringLiteral("biuro@example.pl");
    ASSERT_TRUE(records.save(*d, asRead)) << qPrintable(records.lastError());
    ASSERT_TRUE(Posting(*c.dm).post(1));
    // A late entry of the posted month changes nothing in its declaration.
    entry("AFV", "01", {{fld::NETTO22, "500"}, {fld::VAT22, "115"}});
    // The month is posted, so its sums stay at 1000 and 230 despite the late entry. The typed P36
    // is kept, which makes P41 230 + 70 = 300.
    d = sum(1);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->amount(19), whole(1000));
    EXPECT_EQ(d->amount(36), whole(70));
    EXPECT_EQ(d->amount(41), whole(300));
    EXPECT_EQ(d->contact, QStringLiteral("biuro@example.pl"));
    // Once open again, the month's declaration follows its entries.
    ASSERT_TRUE(Posting(*c.dm).unpost(1));
    // Now the late entry counts: 1000 + 500 = 1500 net, and P41 is 230 + 115 + 70 = 415.
    d = sum(1);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->amount(19), whole(1500));
    EXPECT_EQ(d->amount(41), whole(415));
}

TEST_F(Vat7RecordsTest, TheSurplusFollowsThePreviousPeriodAlsoWhenItBecameZero)
{
    setQuarterly(false);
    entry("CZ", "01", {{fld::NETTOZ, "6521.74"}, {fld::VATZ, "1500"}});
    entry("AFV", "02", {{fld::NETTO22, "1000"}, {fld::VAT22, "230"}});
    entry("CZ", "02", {{fld::NETTOZ, "100"}, {fld::VATZ, "23"}});
    // January has 1500 to deduct and no tax due, so all of it is carried on. In February 1500 + 23
    // = 1523 stands against 230 due, which leaves a surplus of 1293.
    auto january = sum(1);
    ASSERT_TRUE(january);
    EXPECT_EQ(january->amount(62), whole(1500));
    auto february = sum(2);
    ASSERT_TRUE(february);
    EXPECT_EQ(february->amount(42), whole(1500));
    EXPECT_EQ(february->amount(51), whole(1523));
    EXPECT_EQ(february->amount(56), whole(1293));
    // January's surplus refunded in full: February carries nothing over any more.
    Vat7Records records(*c.dm);
    const Vat7Declaration asRead = *january;
    // Refunding the full 1500 brings P62 down to zero, and this has to be saved before February is
    // summed, since the carry-over is read from January's stored record.
    Vat7Calculator::enter(*january, 57, whole(1500));
    ASSERT_EQ(january->amount(62), Money());
    ASSERT_TRUE(records.save(*january, asRead));
    // The zero must replace the 1500 already stored in February's P42. A carry-over copied only
    // when it is not zero would leave the old amount. P54 is then 230 - 23 = 207.
    february = sum(2);
    ASSERT_TRUE(february);
    EXPECT_EQ(february->amount(42), Money());
    EXPECT_EQ(february->amount(51), whole(23));
    EXPECT_EQ(february->amount(54), whole(207));
    // Without a declaration before it P42 is left as it is.
    ASSERT_TRUE(records.remove(QStringLiteral("01")));
    Vat7Calculator::enter(*february, 42, whole(10));
    // Read again from the table, because the february object already holds the new P42 and can no
    // longer serve as the state before the change.
    const Vat7Declaration before = *records.read(QStringLiteral("02"));
    ASSERT_TRUE(records.save(*february, before));
    february = sum(2);
    ASSERT_TRUE(february);
    EXPECT_EQ(february->amount(42), whole(10));
}

TEST_F(Vat7RecordsTest, JanuaryTakesTheSurplusOfThePreviousYearsLastPeriod)
{
    for (bool quarterly : {false, true}) {
        SCOPED_TRACE(quarterly ? "quarterly" : "monthly");
        setQuarterly(quarterly);
        // The previous year has its own directory beside the current one, with a declarations
        // table of the same layout.
        const QString previous = c.dir() + QStringLiteral("2025/") + VatTables::declarationsPath() + QStringLiteral(".DB");
        ASSERT_TRUE(QDir().mkpath(c.dir() + QStringLiteral("2025/DRUKI")));
        // The second round of the loop finds the table of the first one and only refills it.
        if (!Table::tableExists(previous))
            ASSERT_TRUE(Table::create(previous, VatTables::declarations()));
        {
            Table t;
            ASSERT_TRUE(t.open(previous));
            // An empty condition matches all rows, so each round starts with just the two records
            // added below.
            ASSERT_TRUE(t.removeWhere(Condition()));
            // Both candidates are present in both rounds, with different amounts. Quarterly
            // settlement has to take the surplus of 04, the fourth quarter, and monthly settlement
            // that of 12, so picking the wrong last period shows up as 1200 instead of 400 or the
            // reverse.
            for (const auto &[mc, surplus] : {std::pair{"04", 400}, std::pair{"12", 1200}}) {
                t.insert();
                t.setValue(fld::MC, QLatin1String(mc));
                t.setMoney(fld::P62, whole(surplus));
                ASSERT_TRUE(t.post()) << qPrintable(t.lastError());
            }
        }
        // Removes the record stored by the round before, so the carry-over is tested on a new one.
        ASSERT_TRUE(Vat7Records(*c.dm).remove(QStringLiteral("01")));
        const auto first = sum(1);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->amount(42), whole(quarterly ? 400 : 1200));
    }
}

TEST_F(Vat7RecordsTest, AQuarterSumsItsThreeMonthsIntoItsRecord)
{
    setQuarterly(true);
    entry("AFV", "04", {{fld::NETTO22, "100"}, {fld::VAT22, "23"}});
    entry("AFV", "05", {{fld::NETTO22, "200"}, {fld::VAT22, "46"}});
    entry("AFV", "06", {{fld::NETTO7, "100"}, {fld::VAT7, "8"}});
    entry("AFV", "07", {{fld::NETTO22, "1000"}, {fld::VAT22, "230"}});
    entry("CZ", "03", {{fld::NETTOZ, "1000"}, {fld::VATZ, "230"}});
    // The March entry belongs to the first quarter. Its 230 to deduct, with no tax due, becomes
    // the surplus the second quarter starts with.
    const auto first = sum(1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->amount(62), whole(230));
    // April to June are summed and July is left out. The tax due is 23 + 46 + 8 = 77, and 230 - 77
    // leaves the surplus of 153.
    const auto second = sum(2);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->period, QStringLiteral("02"));
    EXPECT_EQ(second->amount(19), whole(300));
    EXPECT_EQ(second->amount(20), whole(69));
    EXPECT_EQ(second->amount(17), whole(100));
    EXPECT_EQ(second->amount(42), whole(230));
    EXPECT_EQ(second->amount(56), whole(153));
    Vat7Records records(*c.dm);
    // Calls the records object directly, since the helper sum() would count the expected refusal
    // as a failure. There is no fifth quarter, though 5 would be a proper month.
    EXPECT_FALSE(records.sum(5, QDate(2026, 6, 1)));
    EXPECT_TRUE(records.lastError().contains(QStringLiteral("Nieprawidłowy okres")));
}

TEST_F(Vat7RecordsTest, ArticleTwentyEightBServicesAreCountedOnce)
{
    setQuarterly(false);
    // Imported under art. 28b: both the services and the art. 28b columns.
    entry("NW", "03", {{fld::NETTOU, "1000"}, {fld::VATU, "230"}, {fld::NETTO28, "1000"}, {fld::VAT28, "230"}});
    // Other import of services.
    entry("NW", "03", {{fld::NETTOU, "500"}, {fld::VATU, "115"}});
    // Typed only into the art. 28b columns.
    entry("NW", "03", {{fld::NETTO28, "200"}, {fld::VAT28, "46"}});
    // The first entry fills both pairs of columns but belongs to art. 28b alone, so P27 holds just
    // the 500 of the second one. P29 is 1000 + 200 = 1200 and P30 is 230 + 46 = 276. Counting the
    // first entry twice would raise P40 from 1700 to 2700.
    const auto d = sum(3);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->amount(27), whole(500));
    EXPECT_EQ(d->amount(28), whole(115));
    EXPECT_EQ(d->amount(29), whole(1200));
    EXPECT_EQ(d->amount(30), whole(276));
    EXPECT_EQ(d->amount(40), whole(1700));
    EXPECT_EQ(d->amount(41), whole(391));
    // The summary's total tax counts them once too.
    const auto total = c.dm->summary.firstValue(VatTables::taxColumn(3), Condition().equal(fld::KOD, 22));
    // The cell is read as a raw integer of money units, so it goes through fromUnits() before it
    // is compared.
    EXPECT_EQ(Money::fromUnits(total->toLongLong()), zl(391));
}

TEST_F(Vat7RecordsTest, AnEntryWithAnUnreadableMonthIsReportedAndKept)
{
    setQuarterly(false);
    entry("AFV", "1x", {{fld::NETTO22, "100"}, {fld::VAT22, "23"}});
    entry("AFV", "", {{fld::NETTO22, "100"}, {fld::VAT22, "23"}});
    entry("AFV", "1", {{fld::NETTO22, "300"}, {fld::VAT22, "69"}});
    entry("AFV", "01", {{fld::NETTO22, "1000"}, {fld::VAT22, "230"}});
    QStringList warnings;
    const auto d = sum(1, &warnings);
    ASSERT_TRUE(d);
    // "1" and "01" both mean January, so 300 + 1000 are added, while the two entries without a
    // readable month add nothing.
    EXPECT_EQ(d->amount(19), whole(1300));
    // Both bad entries share a single warning, each named by its register, LP and number.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("AFV Lp. 1 FV/1: miesiąc \"1x\""))) << qPrintable(warnings[0]);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("AFV Lp. 2 FV/2: miesiąc \"\""))) << qPrintable(warnings[0]);
    EXPECT_EQ(c.dm->workingEntries.count(Condition().equal(fld::RD, QStringLiteral("AFV"))), std::optional<qint64>(4));
    // Posting reports them as well and posts.
    c.messages().clear();
    EXPECT_TRUE(Posting(*c.dm).post(1));
    EXPECT_TRUE(c.messages().contains(QStringLiteral("nieczytelnym miesiącem")));
    EXPECT_EQ(c.dm->workingEntries.count(Condition().equal(fld::RD, QStringLiteral("AFV"))), std::optional<qint64>(4));
}

TEST_F(Vat7RecordsTest, OneRecordPerPeriodAndNoSilentOverwrite)
{
    setQuarterly(false);
    Vat7Records records(*c.dm);
    // fresh() only builds the record; it enters the table with add(), which refuses a second one
    // for the same period.
    const Vat7Declaration d = records.fresh(QStringLiteral("05"), QDate(2026, 6, 1));
    ASSERT_TRUE(records.add(d)) << qPrintable(records.lastError());
    EXPECT_FALSE(records.add(d));
    EXPECT_EQ(records.lastError(), QStringLiteral("Deklaracja za dany okres istnieje."));
    EXPECT_EQ(records.periods(), QStringList{QStringLiteral("05")});

    // Two windows read the record; the second save of a stale copy is refused.
    Vat7Declaration first = d, second = d;
    Vat7Calculator::enter(first, 36, whole(10));
    Vat7Calculator::enter(second, 37, whole(20));
    // The stored record still equals d, so this save goes through. From then on d is out of date,
    // and the next save, based on the same d, must be refused without touching P36 or P37.
    ASSERT_TRUE(records.save(first, d));
    EXPECT_FALSE(records.save(second, d));
    EXPECT_TRUE(records.lastError().contains(QStringLiteral("zmieniona w innym programie")));
    EXPECT_EQ(records.read(QStringLiteral("05"))->amount(36), whole(10));
    EXPECT_EQ(records.read(QStringLiteral("05"))->amount(37), Money());

    ASSERT_TRUE(records.remove(QStringLiteral("05")));
    // A missing record gives an empty result with no error text, which lets a caller tell it from
    // a failed read.
    EXPECT_EQ(records.read(QStringLiteral("05")), std::nullopt);
    EXPECT_TRUE(records.lastError().isEmpty());
    // Saving never creates a record: once the period is removed, the save is refused.
    EXPECT_FALSE(records.save(first, d));
}

} // namespace
} // namespace qx
