/*
 * Checks how register entries become the lines of a VAT-UE period, how those lines keep their
 * marks and numbers, and how they spread over form and annex pages. The fixture starts a test
 * company, and its helpers write settings and entries into the tables that EuVatLines reads
 * through the same c.dm. The tests therefore choose monthly or quarterly periods before summing,
 * add entries, sum, and only then read the lines back. Numbering is a separate step, done once the
 * lines exist and before the form is gathered. The page and period tests at the end are plain
 * arithmetic and need no company.
 */
#include "vatregister/data/tests/VatTestCompany.h"

#include "vatregister/euvat/EuVatLines.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

// The factor is widened before the multiplication, so the product is computed in 64 bits.
Money whole(int zloty) { return Money::fromUnits(qint64(zloty) * Money::UnitsPerZloty); }

// An entry: its month, VAT number and the intra-community values (empty for none).
struct Entry {
    // A null pointer leaves the field of the entry unset, which is not the same as writing an
    // amount of "0".
    const char *month, *nip, *supply, *acquisition, *service;
};
// A line as expected: part, country, number, amount in złoty.
struct Expected {
    EuVatPart part;
    const char *country, *number;
    int amount;
};

class EuVatLinesTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a company
    // that did not start.
    void SetUp() override { ASSERT_TRUE(c.start()) << qPrintable(c.error()); }

    void setMonthly(bool monthly)
    {
        Table &s = c.dm->settings;
        s.first();
        // The chain stops at the first step that fails, so lastError() is read right after that
        // step.
        ASSERT_TRUE(s.edit() && s.setValue(fld::B3, monthly) && s.post()) << qPrintable(s.lastError());
    }
    // Writes one entry straight into the working entries table, without summing; lines appear only
    // when sum() is called. An ASSERT failing in here leaves add() alone, and the calling test
    // goes on.
    void add(const Entry &e)
    {
        Table &w = c.dm->workingEntries;
        w.insert();
        w.setValue(fld::RD, QStringLiteral("WDT"));
        w.setValue(fld::MC, QLatin1String(e.month));
        // The counter is raised here and used again as it stands for the next field, so both carry
        // the same number.
        w.setValue(fld::NUMER, QStringLiteral("FV/%1").arg(++number_));
        w.setValue(fld::LP, number_);
        w.setValue(fld::NIP, QLatin1String(e.nip));
        const QList<QPair<QString, const char *>> values{
            {fld::NETTOWDT, e.supply}, {fld::NETTOWNT, e.acquisition}, {fld::NETTO100, e.service}};
        // The text has to be an amount Money::parse accepts, as its result is dereferenced at
        // once.
        for (const auto &v : values)
            if (v.second)
                w.setMoney(v.first, *Money::parse(QLatin1String(v.second)));
        ASSERT_TRUE(w.post()) << qPrintable(w.lastError());
    }
    EuVatSumReport sum(int period, bool replace = false)
    {
        EuVatLines lines(*c.dm);
        const auto r = lines.sum(period, replace);
        // EXPECT instead of ASSERT, because ASSERT macros return without a value and compile only
        // in functions returning void. After a failure the caller gets an empty report.
        EXPECT_TRUE(r) << qPrintable(lines.lastError());
        return r.value_or(EuVatSumReport{});
    }
    // Reads through a new EuVatLines each time, so what a test sees comes from the tables and not
    // from the object that made the change.
    QList<EuVatLine> lines(int period)
    {
        EuVatLines l(*c.dm);
        const auto all = l.lines(period);
        EXPECT_TRUE(all) << qPrintable(l.lastError());
        return all.value_or(QList<EuVatLine>{});
    }
    static QStringList shown(const QList<EuVatLine> &lines)
    {
        QStringList out;
        for (const auto &l : lines)
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(QLatin1String(euVatPart(l.part).letter), l.country, l.vatNumber, l.amount.formatPlain());
        // Sorting both sides makes the comparison independent of table order. Tests where order
        // matters build their own list of numbers or index the lines directly.
        out.sort();
        return out;
    }
    // Has to give exactly the format of the overload above, since the two lists are compared as
    // text.
    static QStringList shown(const QList<Expected> &lines)
    {
        QStringList out;
        for (const auto &l : lines)
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(QLatin1String(euVatPart(l.part).letter), QLatin1String(l.country), QLatin1String(l.number),
                            whole(l.amount).formatPlain());
        out.sort();
        return out;
    }

    test::VatTestCompany c;
    // GoogleTest builds a new fixture for each test, so the first entry of a test is FV/1. Between
    // the cases of one test the count runs on, even though the rows are removed.
    int number_ = 0;
};

// Sums of a quarter: the totals per part and VAT number in whole złoty, rounded halves away
// from zero; an entry counts in every part it has a value for.
struct SumCase {
    const char *name;
    QList<Entry> entries;
    QList<Expected> expected;
};

TEST_F(EuVatLinesTest, SumGivesOneLinePerPartAndNumberInRoundedZloty)
{
    // The first case shows that the total is rounded, not the entries: 1000.60 + 500.70 = 1501.30
    // gives 1501, while rounding each entry first would give 1001 + 501 = 1502. "AT U12345678"
    // also shows that a space after the country code does not reach the line's number.
    const SumCase cases[] = {
        {"two supplies to one number", {{"01", "DE123456789", "1000.60", nullptr, nullptr}, {"02", "DE123456789", "500.70", nullptr, nullptr}},
         {{EuVatPart::A, "DE", "123456789", 1501}}},
        {"a total of .30 rounds down", {{"01", "DE123456789", "1501.30", nullptr, nullptr}}, {{EuVatPart::A, "DE", "123456789", 1501}}},
        {"a half rounds up", {{"01", "DE123456789", "1000.80", nullptr, nullptr}, {"03", "DE123456789", "500.70", nullptr, nullptr}},
         {{EuVatPart::A, "DE", "123456789", 1502}}},
        {"a negative half rounds away from zero", {{"01", "FR11222333444", "-1501.50", nullptr, nullptr}},
         {{EuVatPart::A, "FR", "11222333444", -1502}}},
        {"supply and service of one entry count in both parts", {{"02", "CZ12345678", "1000", nullptr, "250.50"}},
         {{EuVatPart::A, "CZ", "12345678", 1000}, {EuVatPart::C, "CZ", "12345678", 251}}},
        {"acquisitions in part B, numbers apart", {{"01", "DE123456789", nullptr, "99.49", nullptr}, {"01", "AT U12345678", nullptr, "10", nullptr}},
         {{EuVatPart::B, "DE", "123456789", 99}, {EuVatPart::B, "AT", "U12345678", 10}}},
        {"months of another quarter and entries without values are left out",
         {{"04", "DE123456789", "700", nullptr, nullptr}, {"01", "DE999999999", nullptr, nullptr, nullptr}},
         {}},
        {"a lower-case country code is written in capitals", {{"03", "de123456789", "5", nullptr, nullptr}}, {{EuVatPart::A, "DE", "123456789", 5}}},
    };
    setMonthly(false);
    for (const SumCase &k : cases) {
        SCOPED_TRACE(k.name);
        // Both tables are cleared, because lines left from the previous case would show up in this
        // one: all cases use the same quarter.
        ASSERT_TRUE(c.dm->workingEntries.removeWhere(Condition()).has_value() && c.dm->euLines.removeWhere(Condition()).has_value());
        c.dm->euLines.refresh();
        for (const Entry &e : k.entries)
            add(e);
        const auto r = sum(1);
        EXPECT_TRUE(r.problems.isEmpty()) << qPrintable(r.problems.join(u'\n'));
        EXPECT_EQ(shown(lines(1)), shown(k.expected));
        // Entries of months 01, 02 and 03 all end up in lines of period 1, the quarter and not the
        // month.
        for (const auto &l : lines(1))
            EXPECT_EQ(l.period, 1);
    }
}

TEST_F(EuVatLinesTest, ANumberWithoutACountryCodeIsReportedAndNotWritten)
{
    setMonthly(true);
    add({"05", "5260250274", "100", nullptr, nullptr});
    add({"05", "", nullptr, "100", nullptr});
    add({"05", "SK2020123456", nullptr, nullptr, "40"});
    const auto r = sum(5);
    // Both the number without letters and the empty one are reported. The size is asserted, not
    // expected, because problems[0] is read next.
    ASSERT_EQ(r.problems.size(), 2) << qPrintable(r.problems.join(u'\n'));
    EXPECT_TRUE(r.problems[0].contains(QStringLiteral("\"5260250274\" nie zaczyna się od dwuliterowego kodu kraju")))
        << qPrintable(r.problems[0]);
    EXPECT_TRUE(r.problems[0].contains(QStringLiteral("FV/1")));
    // The two bad entries do not stop the sum: the third one still gets its line.
    EXPECT_EQ(shown(lines(5)), shown(QList<Expected>{{EuVatPart::C, "SK", "2020123456", 40}}));
}

TEST_F(EuVatLinesTest, MonthlyPeriodsTakeTheirMonthOnly)
{
    setMonthly(true);
    add({"05", "DE123456789", "100", nullptr, nullptr});
    add({"06", "DE123456789", "300", nullptr, nullptr});
    sum(5);
    EXPECT_EQ(shown(lines(5)), shown(QList<Expected>{{EuVatPart::A, "DE", "123456789", 100}}));
    // The June entry exists but only period 5 was summed, so no line of June has been written.
    EXPECT_TRUE(lines(6).isEmpty());
    // "Wszystkie" sums nothing.
    const auto r = sum(EuVatPeriod::All);
    EXPECT_EQ(r.added, 0);
    // Reading with All does return lines, whatever their period: here the single one written for
    // May.
    EXPECT_EQ(lines(EuVatPeriod::All).size(), 1);
}

TEST_F(EuVatLinesTest, SummingAgainKeepsMarksAndAsksBeforeDroppingLinesWithoutTotals)
{
    setMonthly(false);
    add({"01", "DE123456789", "1000", nullptr, nullptr});
    ASSERT_EQ(sum(1).added, 1);
    EuVatLines el(*c.dm);
    // The line is read back from the table before it is changed, so that save() updates it and
    // does not add a second one; the count of two lines below depends on this.
    auto first = lines(1).value(0);
    first.triangular = true;
    first.kCountry = QStringLiteral("DE");
    first.kVatNumber = QStringLiteral("123456780");
    first.kAmount = whole(900);
    ASSERT_TRUE(el.save(first)) << qPrintable(el.lastError());
    // A line typed by hand, for a number the register does not have.
    EuVatLine typed;
    typed.period = 1;
    typed.country = QStringLiteral("IT");
    typed.vatNumber = QStringLiteral("01234567890");
    typed.amount = whole(75);
    ASSERT_TRUE(el.save(typed)) << qPrintable(el.lastError());

    add({"02", "DE123456789", "200.50", nullptr, nullptr});
    // Only lists the lines that have no total in the register and leaves them in place, so a
    // caller can ask before summing with replacement.
    const auto withoutTotals = el.withoutTotals(1);
    ASSERT_TRUE(withoutTotals);
    ASSERT_EQ(withoutTotals->size(), 1);
    EXPECT_EQ(withoutTotals->first().vatNumber, QStringLiteral("01234567890"));

    auto r = sum(1);
    EXPECT_EQ(r.updated, 1);
    EXPECT_EQ(r.removed, 0);
    // Without replacement the typed line is reported as kept and stays in the table.
    ASSERT_EQ(r.kept.size(), 1);
    auto now = lines(1);
    ASSERT_EQ(now.size(), 2);
    // 1000 + 200.50 = 1200.50, rounded up to 1201. Only the amount follows the register; the mark
    // and the values before correction, checked next, stay as saved.
    EXPECT_EQ(now[0].amount, whole(1201));
    EXPECT_TRUE(now[0].triangular);
    EXPECT_EQ(now[0].kAmount, std::optional<Money>(whole(900)));
    EXPECT_EQ(now[0].kVatNumber, QStringLiteral("123456780"));
    EXPECT_EQ(now[1], typed);

    // Replacing drops the typed line and, once its supply is gone, the contractor's line.
    ASSERT_TRUE(c.dm->workingEntries.removeWhere(Condition().equal(fld::NIP, QStringLiteral("DE123456789"))).has_value());
    // With its entries gone the contractor's line has no total either, so it is dropped together
    // with the typed one, marks included.
    r = sum(1, true);
    EXPECT_EQ(r.removed, 2);
    EXPECT_TRUE(lines(1).isEmpty());
}

TEST_F(EuVatLinesTest, LinesAreNumberedPerPartInTableOrder)
{
    setMonthly(true);
    EuVatLines el(*c.dm);
    // The parts are mixed and one line belongs to period 4, to show that each part counts on its
    // own and other periods are passed over. All lines share one VAT number, which does not merge
    // them.
    const QList<QPair<EuVatPart, int>> made{{EuVatPart::A, 3}, {EuVatPart::C, 3}, {EuVatPart::A, 3},
                                            {EuVatPart::B, 3}, {EuVatPart::A, 4}, {EuVatPart::C, 3}};
    for (const auto &m : made) {
        EuVatLine l;
        l.part = m.first;
        l.period = m.second;
        l.country = QStringLiteral("DE");
        l.vatNumber = QStringLiteral("1");
        ASSERT_TRUE(el.save(l)) << qPrintable(el.lastError());
    }
    const auto counts = el.number(3);
    ASSERT_TRUE(counts) << qPrintable(el.lastError());
    // The counts come in the order A, B, C.
    EXPECT_EQ(*counts, (QList<int>{2, 1, 2}));
    QStringList numbers;
    for (const auto &l : lines(3))
        numbers << QStringLiteral("%1%2").arg(QLatin1String(euVatPart(l.part).letter)).arg(l.number);
    // The lines stay in the order they were saved; only the numbers run per part, so the third
    // line saved is A2.
    EXPECT_EQ(numbers, (QStringList{"A1", "C1", "A2", "B1", "C2"}));
    EXPECT_EQ(lines(4).value(0).number, 0); // another period is not numbered
}

TEST_F(EuVatLinesTest, TheFormGathersTheCompanyTheSigningPersonAndThePeriodsNumberedLines)
{
    setMonthly(false);
    ASSERT_TRUE(c.setCompany({{fld::NIP, QStringLiteral("5260250274")},
                              {fld::Urzad, QStringLiteral("Urząd Skarbowy Warszawa-Mokotów")},
                              {fld::ULICA, QStringLiteral("Puławska")},
                              {fld::KOD, QStringLiteral("02-512")},
                              {fld::MIEJSCOWOSC, QStringLiteral("Warszawa")}}));
    Table &s = c.dm->settings;
    s.first();
    // One settings text holds first name, surname and phone separated by "|"; the form gives them
    // back as three fields.
    ASSERT_TRUE(s.edit() && s.setValue(fld::P1, QStringLiteral("Anna|Nowak|221234567")) && s.post());
    EuVatLines el(*c.dm);
    for (const auto &[part, period] : QList<QPair<EuVatPart, int>>{{EuVatPart::B, 2}, {EuVatPart::A, 2}, {EuVatPart::A, 3}, {EuVatPart::A, 2}}) {
        EuVatLine l;
        l.part = part;
        l.period = period;
        l.country = QStringLiteral("DE");
        l.vatNumber = QStringLiteral("1");
        ASSERT_TRUE(el.save(l)) << qPrintable(el.lastError());
    }
    // The form takes the numbers as they are stored, so numbering has to come first; a line not
    // yet numbered has 0.
    ASSERT_TRUE(el.number(2));
    const auto form = el.form(2, QStringLiteral("20-06-2026"));
    ASSERT_TRUE(form) << qPrintable(el.lastError());
    EXPECT_FALSE(form->monthly);
    EXPECT_EQ(form->period, 2);
    EXPECT_EQ(form->year, QStringLiteral("2026"));
    EXPECT_EQ(form->filledOn, QStringLiteral("20-06-2026"));
    EXPECT_EQ(form->taxpayer.nip, QStringLiteral("5260250274"));
    EXPECT_EQ(form->taxpayer.taxOffice, QStringLiteral("Urząd Skarbowy Warszawa-Mokotów"));
    EXPECT_EQ(QStringList({form->taxpayer.street, form->taxpayer.postCode, form->taxpayer.town}),
              QStringList({"Puławska", "02-512", "Warszawa"}));
    EXPECT_EQ(QStringList({form->firstName, form->surname, form->phone}), QStringList({"Anna", "Nowak", "221234567"}));
    QStringList numbers;
    for (const EuVatLine &l : form->lines)
        numbers << QStringLiteral("%1%2").arg(QLatin1String(euVatPart(l.part).letter)).arg(l.number);
    // The line of period 3 is left out, and the rest keep table order with B before A.
    EXPECT_EQ(numbers, (QStringList{"B1", "A1", "A2"}));
    EXPECT_EQ(form->linesOf(EuVatPart::A).size(), 2);
}

TEST(EuVatPagesTest, LinesBeyondTheNinthAnnexSheetAreReported)
{
    // Nine annex sheets of 53 rows hold 477 lines. Part A has 6 more on the form itself, which
    // makes 483, and part C has 5, which makes 482.
    EXPECT_EQ(EuVatPages::capacity(EuVatPart::A), 483);
    EXPECT_EQ(EuVatPages::capacity(EuVatPart::C), 482);
    // A part filled exactly to its capacity is no overflow, and the text stays empty.
    EXPECT_EQ(EuVatPages::overflow({483, 0, 482}), QString());
    const QString over = EuVatPages::overflow({484, 10, 500});
    EXPECT_TRUE(over.contains(QStringLiteral("część A: 484 pozycji, mieści się 483"))) << qPrintable(over);
    EXPECT_TRUE(over.contains(QStringLiteral("część C: 500 pozycji, mieści się 482"))) << qPrintable(over);
    EXPECT_FALSE(over.contains(QStringLiteral("część B")));
}

// The cases sit on both sides of each sheet boundary. For part A, 59 = 6 + 53 lines fill one sheet
// and the 60th needs a second; for part C the same step comes at 58 and 59. The count stops at 9
// even for 5000 lines, so the excess is told only by overflow().
TEST(EuVatPagesTest, AnnexPagesFollowTheLineCounts)
{
    const struct {
        EuVatPart part;
        int lines, pages;
    } cases[] = {
        {EuVatPart::A, 0, 0},   {EuVatPart::A, 6, 0},   {EuVatPart::A, 7, 1},   {EuVatPart::A, 59, 1},
        {EuVatPart::A, 60, 2},  {EuVatPart::A, 112, 2}, {EuVatPart::A, 113, 3}, {EuVatPart::B, 165, 3},
        {EuVatPart::B, 166, 4}, {EuVatPart::B, 271, 5}, {EuVatPart::B, 272, 6}, {EuVatPart::A, 431, 9},
        {EuVatPart::A, 5000, 9}, {EuVatPart::C, 5, 0},  {EuVatPart::C, 6, 1},   {EuVatPart::C, 58, 1},
        {EuVatPart::C, 59, 2},  {EuVatPart::C, 111, 2}, {EuVatPart::C, 112, 3}, {EuVatPart::C, 429, 8},
        {EuVatPart::C, 430, 9},
    };
    for (const auto &k : cases)
        EXPECT_EQ(EuVatPages::annexPages(k.part, k.lines), k.pages) << euVatPart(k.part).letter << " " << k.lines;
    // Row ranges are zero-based with the end excluded, and page 0 is the form. Sheet 1 of part A
    // takes 6 to 59. Sheet 2 of part C starts at 5 + 53 = 58 and ends at 70, where the lines run
    // out.
    EXPECT_EQ(EuVatPages::rowsOf(EuVatPart::A, 0, 10), (QPair<int, int>{0, 6}));
    EXPECT_EQ(EuVatPages::rowsOf(EuVatPart::A, 1, 70), (QPair<int, int>{6, 59}));
    EXPECT_EQ(EuVatPages::rowsOf(EuVatPart::C, 2, 70), (QPair<int, int>{58, 70}));
}

TEST(EuVatPeriodTest, PeriodsAreMonthsOrQuarters)
{
    const EuVatPeriod monthly{true}, quarterly{false};
    EXPECT_EQ(monthly.months(5), QList<int>{5});
    EXPECT_EQ(quarterly.months(2), (QList<int>{4, 5, 6}));
    // There is no fifth quarter, and an invalid period gives an empty list, just as All does.
    EXPECT_TRUE(quarterly.months(5).isEmpty());
    EXPECT_TRUE(monthly.months(EuVatPeriod::All).isEmpty());
    // The reverse of months(): May lies in quarter 2, whose months are 4, 5 and 6, while with
    // monthly periods it is its own period.
    EXPECT_EQ(quarterly.ofMonth(5), 2);
    EXPECT_EQ(monthly.ofMonth(5), 5);
    EXPECT_EQ(monthly.caption(5), QStringLiteral("Maj"));
    EXPECT_EQ(quarterly.caption(4), QStringLiteral("IV kwartał"));
}

} // namespace
} // namespace qx
