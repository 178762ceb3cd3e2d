/*
 * Puts questions, changes, bookmarks, number rules and bulk loads to a real table file and
 * compares the answers with figures worked out from five known records. The fixture creates the
 * table and posts the records through the same cursor that the test then uses, so expected counts,
 * sums and bookmarks depend on kDocs and its order. Selections go in as Condition objects, and a
 * failed call is told from an empty answer by its result and by lastError. The last test stands
 * apart from the fixture: it fills its own table and reads it both through the cursor and through
 * a Qt query, comparing field by field.
 */
#include "foundation/store/BulkInsert.h"
#include "foundation/store/StoreInternals.h"
#include "foundation/store/Table.h"
#include "tests/support/TestSupport.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace qx;

namespace {

// Documents keyed by register, month and number, as the invoicing tables are: the questions
// the business code asks go through Condition, never through SQL.
TableDef documentsDef()
{
    // AUTO is part of the primary key so that two records with the same register, month and number
    // still have different keys. A refusal of such a pair therefore comes from the uniqueNumber
    // rule, not from the key. That rule counts NRD within one RD and MC, and a number of 0 may
    // repeat.
    return TableDef(QStringLiteral("DOK"))
        .alpha(QStringLiteral("RD"), 4)
        .alpha(QStringLiteral("MC"), 2)
        .integer(QStringLiteral("NRD"))
        .integer(QStringLiteral("AUTO"))
        .money(QStringLiteral("KWOTA"))
        .money(QStringLiteral("KWOTAZ"))
        .alpha(QStringLiteral("WALUTA"), 3)
        .integer(QStringLiteral("ID"))
        .primary(QStringLiteral("RD;MC;NRD;AUTO"))
        .uniqueNumber(QStringLiteral("dok_number"), {QStringLiteral("RD"), QStringLiteral("MC")}, QStringLiteral("NRD"),
                      QStringLiteral("AUTO"), QStringLiteral("numer dokumentu jest zajęty"));
}

// One record to post. Amounts are whole hundredths, so 40000 stands for 400,00. A nullptr month or
// currency leaves the field unset, which is not the same step as setting an empty text.
struct Doc {
    const char *rd;
    const char *mc; // nullptr: never given
    qint64 nrd;
    qint64 amount;
    qint64 paid;
    const char *currency;
};

// The expected figures below are worked out from these rows, so a changed or added row means
// recounting them. KWOTA adds up to 150000 and KWOTAZ to 30000. The fourth row has neither month
// nor currency, and the CFZ row must stay last because a test expects it to be the last insert.
const Doc kDocs[] = {
    {"AFV", "01", 1, 10000, 10000, "PLN"},
    {"AFV", "01", 2, 25000, 0, "EUR"},
    {"AFV", "02", 1, 40000, 15000, "PLN"},
    {"AFV", nullptr, 3, 5000, 5000, nullptr},
    {"CFZ", "01", 1, 70000, 0, "USD"},
};

class StoreQueryTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so no test works on a half-filled
    // table. AUTO runs from 1 to 5 in the order of kDocs, which lets a test name a record by its
    // place in the list.
    void SetUp() override
    {
        path = dir.file(QStringLiteral("DOK.DB"));
        ASSERT_TRUE(Table::create(path, documentsDef()));
        ASSERT_TRUE(table.open(path));
        qint64 autoNumber = 0;
        for (const Doc &d : kDocs)
            ASSERT_TRUE(add(d, ++autoNumber)) << qPrintable(table.lastError());
    }
    // Returns what post() returns. After a refusal the caller has to cancel() before going on,
    // since the record was appended but not stored.
    bool add(const Doc &d, qint64 autoNumber)
    {
        table.append();
        table.setValue(QStringLiteral("RD"), QLatin1String(d.rd));
        if (d.mc)
            table.setValue(QStringLiteral("MC"), QLatin1String(d.mc));
        table.setValue(QStringLiteral("NRD"), d.nrd);
        table.setValue(QStringLiteral("AUTO"), autoNumber);
        table.setValue(QStringLiteral("KWOTA"), d.amount);
        table.setValue(QStringLiteral("KWOTAZ"), d.paid);
        if (d.currency)
            table.setValue(QStringLiteral("WALUTA"), QLatin1String(d.currency));
        return table.post();
    }
    // Matches both fields at once. A null mc asks for the empty month; it does not mean any month.
    static Condition month(const char *rd, const QString &mc)
    {
        return Condition::key({QStringLiteral("RD"), QStringLiteral("MC")}, {QLatin1String(rd), mc});
    }

    // Members are destroyed in reverse order, so table goes before the directory that holds its
    // file. Keep dir declared first.
    test::TempDir dir;
    QString path;
    Table table;
};

TEST_F(StoreQueryTest, QuestionsOverAConditionTakeAnEmptyFieldAsEmpty)
{
    // Where nothing matches, highestNumber and amount are 0, because a null QVariant turns into 0
    // in toLongLong().
    struct Case {
        const char *what;
        Condition where;
        qint64 count;
        qint64 highestNumber;
        qint64 amount;
    };
    const Case cases[] = {
        {"register and month", month("AFV", QStringLiteral("01")), 2, 2, 35000},
        // A month never given is the empty month, and a null text asks for it too.
        {"empty month", month("AFV", QString()), 1, 3, 5000},
        {"empty month as text", month("AFV", QStringLiteral("")), 1, 3, 5000},
        {"unsettled", Condition().differ(QStringLiteral("KWOTA"), QStringLiteral("KWOTAZ")), 3, 2, 135000},
        {"not in złoty", Condition().notEqual(QStringLiteral("WALUTA"), QStringLiteral("PLN")), 3, 3, 100000},
        {"currency never given", Condition().equal(QStringLiteral("WALUTA"), QString()), 1, 3, 5000},
        {"currency given", Condition().notEmpty(QStringLiteral("WALUTA")), 4, 2, 145000},
        {"null currency", Condition().isNull(QStringLiteral("WALUTA")), 1, 3, 5000},
        {"registers", Condition().oneOf(QStringLiteral("RD"), {QStringLiteral("CFZ"), QStringLiteral("XYZ")}), 1, 1, 70000},
        {"none of no registers", Condition().oneOf(QStringLiteral("RD"), {}), 0, 0, 0},
        {"amounts from 250 to 400", Condition().atLeast(QStringLiteral("KWOTA"), 25000).atMost(QStringLiteral("KWOTA"), 40000),
         2, 2, 65000},
        {"amounts below 100", Condition().less(QStringLiteral("KWOTA"), 10000), 1, 3, 5000},
        {"no condition", Condition(), 5, 3, 150000},
        {"nothing matches", month("ZZZ", QStringLiteral("01")), 0, 0, 0},
    };
    // The row "not in złoty" shows the rule for empty fields: EUR, USD and the currency never
    // given all differ from PLN, so 25000 + 70000 + 5000 = 100000. A bare SQL <> would drop the
    // null one and give 95000. An empty oneOf list matches no record, while an empty Condition
    // matches all five.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(table.count(c.where), c.count);
        // exists() has to agree with count() on the same condition, so it needs no expected column
        // of its own.
        EXPECT_EQ(table.exists(c.where), c.count > 0);
        EXPECT_EQ(table.highest(QStringLiteral("NRD"), c.where)->toLongLong(), c.highestNumber);
        EXPECT_EQ(table.sum(QStringLiteral("KWOTA"), c.where)->toLongLong(), c.amount);
    }
    // The loop cannot tell a null from a real 0, since both become 0 there. This line asks for the
    // null itself.
    EXPECT_TRUE(table.highest(QStringLiteral("NRD"), month("ZZZ", QStringLiteral("01")))->isNull())
        << "no record: no highest value";
    // One call gives the count and several sums, in the order the fields were named: 10000 + 25000
    // = 35000 for KWOTA and 10000 + 0 = 10000 for KWOTAZ.
    const auto totals = table.totals({QStringLiteral("KWOTA"), QStringLiteral("KWOTAZ")}, month("AFV", QStringLiteral("01")));
    ASSERT_TRUE(totals);
    EXPECT_EQ(totals->count, 2);
    EXPECT_EQ(totals->sums, (QVariantList{35000, 10000}));
}

TEST_F(StoreQueryTest, ValuesByKeyInTheOrderAsked)
{
    // Of the four AFV amounts, 40000 is the highest, so the descending order puts the February
    // document first. The values come back in the order of the field list, not of the table.
    const auto first = table.firstValues({QStringLiteral("NRD"), QStringLiteral("WALUTA")}, Condition().equal(QStringLiteral("RD"), QStringLiteral("AFV")),
                                         {QStringLiteral("KWOTA")}, Table::Order::Descending);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, (QVariantList{1, QStringLiteral("PLN")})); // 400,00 of February
    EXPECT_EQ(table.firstValues({QStringLiteral("NRD")}, month("ZZZ", {}))->size(), 0) << "none matches: an empty list";
    EXPECT_TRUE(table.firstValue(QStringLiteral("NRD"), month("ZZZ", {}))->isNull());
    // Sorting by month and then number gives the empty month (AUTO 4), 01/1 (AUTO 1), 01/2 (AUTO
    // 2) and 02/1 (AUTO 3).
    const auto all = table.readValues({QStringLiteral("AUTO")}, Condition().equal(QStringLiteral("RD"), QStringLiteral("AFV")),
                                      {QStringLiteral("MC"), QStringLiteral("NRD")});
    ASSERT_TRUE(all);
    EXPECT_EQ(*all, (QList<QVariantList>{{4}, {1}, {2}, {3}})) << "the empty month first";
}

// A misspelt field must give a failure and a message naming it, not an answer that looks like "no
// records". The names differ from call to call, so the check for NOPE2 cannot pass on the message
// left by NOPE.
TEST_F(StoreQueryTest, AnUnknownFieldIsReportedNotAnswered)
{
    EXPECT_FALSE(table.exists(Condition().equal(QStringLiteral("NOPE"), 1)));
    EXPECT_TRUE(table.lastError().contains(QStringLiteral("NOPE"))) << qPrintable(table.lastError());
    EXPECT_FALSE(table.count(Condition().differ(QStringLiteral("KWOTA"), QStringLiteral("NOPE2"))));
    EXPECT_TRUE(table.lastError().contains(QStringLiteral("NOPE2")));
    EXPECT_FALSE(table.firstValues({QStringLiteral("NRD")}, {}, {QStringLiteral("NOPE3")}));
    // The empty condition would reach all the records if the unknown field were let through.
    EXPECT_FALSE(table.updateWhere({}, {QStringLiteral("NOPE4")}, {1}));
    EXPECT_FALSE(table.setCondition(Condition().equal(QStringLiteral("NOPE5"), 1)));
    EXPECT_EQ(table.count(), 5) << "nothing changed";
}

TEST_F(StoreQueryTest, RemovesAndChangesTheMatchingRecordsOnly)
{
    // Both January documents get KWOTAZ 0 and ID 7. Only the first had a paid amount, so the sum
    // falls from 30000 to 30000 - 10000 = 20000.
    EXPECT_EQ(table.updateWhere(month("AFV", QStringLiteral("01")), {QStringLiteral("KWOTAZ"), QStringLiteral("ID")}, {0, 7}), 2);
    EXPECT_EQ(table.sum(QStringLiteral("KWOTAZ"))->toLongLong(), 20000);
    EXPECT_EQ(table.count(Condition().equal(QStringLiteral("ID"), 7)), 2);
    EXPECT_EQ(table.removeWhere(Condition().equal(QStringLiteral("RD"), QStringLiteral("AFV"))), 4);
    // The records went through a condition, not through the cursor, so the view is read again
    // before its count and current record are checked. The CFZ record is the one left.
    table.refresh();
    EXPECT_EQ(table.recordCount(), 1);
    EXPECT_EQ(table.string(QStringLiteral("RD")), QStringLiteral("CFZ"));
    // Matching nothing is a success with 0 records, not a failure.
    EXPECT_EQ(table.removeWhere(Condition().equal(QStringLiteral("RD"), QStringLiteral("AFV"))), 0);
}

TEST_F(StoreQueryTest, BookmarksSelectAndExcludeRecords)
{
    // Keys may be given by their leading fields: three of the four here, and the register alone
    // below. Each finds a single record in this data.
    ASSERT_TRUE(table.findKey({QStringLiteral("AFV"), QStringLiteral("02"), 1}));
    const Bookmark february = table.bookmark();
    ASSERT_TRUE(table.findKey({QStringLiteral("CFZ")}));
    const Bookmark purchase = table.bookmark();
    // The two bookmarks stand for 40000 and 70000, hence the sum of 110000. An empty bookmark list
    // selects nothing, just as an empty oneOf list does.
    EXPECT_EQ(table.count(Condition().records({february, purchase})), 2);
    EXPECT_EQ(table.sum(QStringLiteral("KWOTA"), Condition().records({february, purchase}))->toLongLong(), 110000);
    EXPECT_EQ(table.count(Condition().records({})), 0);
    EXPECT_EQ(table.count(Condition().notRecord(february)), 4);
    EXPECT_EQ(table.count(Condition().notRecord(Bookmark())), 5) << "an invalid bookmark excludes nothing";
}

TEST_F(StoreQueryTest, TheViewKeepsItsConditionWithTheRange)
{
    // The condition and the range narrow the view together and are lifted separately. Three
    // records are unsettled, two of them in AFV; clearing the condition leaves the range in force,
    // so all four AFV records show.
    ASSERT_TRUE(table.setCondition(Condition().differ(QStringLiteral("KWOTA"), QStringLiteral("KWOTAZ"))));
    EXPECT_EQ(table.recordCount(), 3);
    table.setRange({QStringLiteral("AFV")}, {QStringLiteral("AFV")});
    EXPECT_EQ(table.recordCount(), 2);
    table.clearCondition();
    EXPECT_EQ(table.recordCount(), 4);
}

TEST_F(StoreQueryTest, TheLastInsertIsKnownByItsBookmark)
{
    // A second cursor on the same file. It has inserted nothing yet, so its last insert is invalid
    // although the file already holds five records.
    Table other;
    ASSERT_TRUE(other.open(path));
    EXPECT_FALSE(other.lastInserted().isValid());
    const Bookmark mine = table.lastInserted();
    ASSERT_TRUE(mine.isValid());
    ASSERT_TRUE(table.gotoBookmark(mine));
    EXPECT_EQ(table.string(QStringLiteral("RD")), QStringLiteral("CFZ"));
    other.append();
    other.setValue(QStringLiteral("RD"), QStringLiteral("XYZ"));
    other.setValue(QStringLiteral("AUTO"), 99);
    ASSERT_TRUE(other.post());
    EXPECT_TRUE(table.lastInserted() == mine) << "another cursor's insert is not this one's";
    EXPECT_FALSE(other.lastInserted() == mine);
}

// The same number may return in another month or register, and 0 means not numbered yet, so it may
// repeat. The empty month counts as a month of its own: number 3 is taken there by the fourth of
// kDocs.
TEST_F(StoreQueryTest, ANumberIsGivenOnceInItsRegisterAndMonth)
{
    struct Case {
        const char *what;
        Doc doc;
        bool accepted;
    };
    const Case cases[] = {
        {"taken in the month", {"AFV", "01", 2, 1, 0, "PLN"}, false},
        {"taken in the empty month", {"AFV", nullptr, 3, 1, 0, "PLN"}, false},
        {"free in another month", {"AFV", "03", 2, 1, 0, "PLN"}, true},
        {"free in another register", {"BFV", "01", 2, 1, 0, "PLN"}, true},
        {"not numbered yet", {"AFV", "01", 0, 1, 0, "PLN"}, true},
        {"a second one not numbered", {"AFV", "01", 0, 1, 0, "PLN"}, true},
    };
    // Starts above the fixture's 1 to 5, so the primary key never clashes and a refusal can only
    // come from the number rule.
    qint64 autoNumber = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(add(c.doc, ++autoNumber), c.accepted) << qPrintable(table.lastError());
        // Drops the refused record, so that the next add() starts without it.
        if (!c.accepted)
            table.cancel();
    }
    // A change of number is checked the same way; a record keeps its own number.
    ASSERT_TRUE(table.findKey({QStringLiteral("AFV"), QStringLiteral("01"), 1}));
    ASSERT_TRUE(table.edit());
    table.setValue(QStringLiteral("KWOTA"), 1);
    EXPECT_TRUE(table.post()) << qPrintable(table.lastError());
    ASSERT_TRUE(table.edit());
    // Number 2 of this month belongs to the second of kDocs, so the edit is refused and then
    // cancelled.
    table.setValue(QStringLiteral("NRD"), 2);
    EXPECT_FALSE(table.post());
    table.cancel();
    // The three are the fixture's AFV 01 and the two accepted above, AFV 03 and BFV 01. The
    // refused records left no trace.
    EXPECT_EQ(table.count(Condition().equal(QStringLiteral("NRD"), 2)), 3);
}

TEST_F(StoreQueryTest, ABulkLoadChecksTheNumbersOnceAndPutsTheRuleBack)
{
    const QStringList fields{QStringLiteral("RD"), QStringLiteral("MC"), QStringLiteral("NRD"), QStringLiteral("AUTO")};
    // Loads three records numbered 1, 2 and the given number, so 1 makes a duplicate and 3 makes a
    // clean load. The transaction is rolled back unless commit is set, so one load does not
    // disturb the next.
    auto load = [&](BulkInsert::Rules rules, qint64 number, bool commit = false) {
        BulkInsert insert;
        EXPECT_TRUE(table.beginTransaction());
        EXPECT_TRUE(insert.prepare(table, fields, rules)) << qPrintable(insert.lastError());
        bool ok = true;
        for (int i = 0; i < 3 && ok; ++i) {
            insert[0] = QStringLiteral("DFV");
            insert[1] = QStringLiteral("05");
            insert[2] = i == 2 ? number : qint64(i + 1);
            insert[3] = qint64(1000 + i);
            ok = insert.add();
        }
        // Has three states: no value when a record was refused and the question was not asked, or
        // when it failed; an empty list when no number repeats; otherwise the values of the
        // repeated key.
        std::optional<QVariantList> duplicate;
        if (ok)
            duplicate = table.firstDuplicate({QStringLiteral("RD"), QStringLiteral("MC"), QStringLiteral("NRD")},
                                             Condition().greater(QStringLiteral("NRD"), 0));
        // Runs after a refused record too, and before the transaction ends, so that both paths
        // close the load in the same way.
        EXPECT_TRUE(insert.finish()) << qPrintable(insert.lastError());
        if (commit)
            EXPECT_TRUE(table.commitTransaction());
        else
            table.rollbackTransaction();
        return std::make_pair(ok, duplicate);
    };
    // Rules kept: the second number 1 is refused as it goes in.
    EXPECT_FALSE(load(BulkInsert::Rules::Kept, 1).first);
    // Rules suspended: all go in, and the one question at the end finds the number given twice.
    const auto [loaded, duplicate] = load(BulkInsert::Rules::Suspended, 1);
    EXPECT_TRUE(loaded);
    ASSERT_TRUE(duplicate);
    EXPECT_EQ(*duplicate, (QVariantList{QStringLiteral("DFV"), QStringLiteral("05"), 1}));
    EXPECT_EQ(table.count(Condition().equal(QStringLiteral("RD"), QStringLiteral("DFV"))), 0) << "rolled back";
    const auto clean = load(BulkInsert::Rules::Suspended, 3, true);
    ASSERT_TRUE(clean.second);
    EXPECT_TRUE(clean.second->isEmpty());
    EXPECT_EQ(table.count(Condition().equal(QStringLiteral("RD"), QStringLiteral("DFV"))), 3);
    // The rule is back after the committed load.
    EXPECT_FALSE(add({"DFV", "05", 2, 1, 0, "PLN"}, 500));
    table.cancel();
    EXPECT_TRUE(add({"DFV", "05", 4, 1, 0, "PLN"}, 501)) << qPrintable(table.lastError());
}

// The cursor reads rows through the database's own interface, not the Qt driver: every value
// must come as the driver gives it (types and empty fields included), or the rules above the
// store would see other values than before.
TEST(StoreFastRead, ValuesComeAsTheQtDriverGivesThem)
{
    QX_SKIP_ON_SERVER("SQLite's C interface against its Qt driver");
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("T.DB"));
    const TableDef def = TableDef(QStringLiteral("T"))
                             .integer(QStringLiteral("NR"))
                             .alpha(QStringLiteral("NAZWA"), 20)
                             .money(QStringLiteral("KWOTA"))
                             .number(QStringLiteral("ILOSC"))
                             .logical(QStringLiteral("L"))
                             .memo(QStringLiteral("OPIS"))
                             .primary(QStringLiteral("NR"));
    ASSERT_TRUE(Table::create(path, def));
    Table t;
    ASSERT_TRUE(t.open(path));
    // The records cover full values, fields never given, and values that are empty, zero or false
    // but still given. The last two kinds are easily confused when reading, and the check of
    // isNull() keeps them apart.
    const QList<QVariantList> records = {
        {1, QStringLiteral("Łódź – „zażółć”"), qint64(12345678), 2.5, true, QStringLiteral("a\nb")},
        {2, QString(), QVariant(), QVariant(), QVariant(), QVariant()}, // nothing given
        {3, QStringLiteral(""), qint64(-1), 0.0, false, QStringLiteral("")},
    };
    for (const QVariantList &r : records) {
        t.append();
        for (int f = 0; f < r.size(); ++f)
            t.setValue(def.fields[f].name, r[f]);
        ASSERT_TRUE(t.post()) << qPrintable(t.lastError());
    }
    // Columns are listed in the order of def.fields, because the loop uses one index for both.
    // ORDER BY NR follows the primary key, so that the query and the cursor advance record by
    // record together.
    QSqlQuery q(StoreInternals::database(t));
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT NR, NAZWA, KWOTA, ILOSC, L, OPIS FROM T ORDER BY NR")));
    int n = 0;
    for (t.first(); !t.eof(); t.next(), ++n) {
        ASSERT_TRUE(q.next());
        for (int f = 0; f < def.fields.size(); ++f) {
            SCOPED_TRACE(qPrintable(QStringLiteral("record %1 field %2").arg(n + 1).arg(def.fields[f].name)));
            const QVariant fast = t.value(def.fields[f].name);
            const QVariant driver = q.value(f);
            EXPECT_EQ(fast.metaType(), driver.metaType());
            EXPECT_EQ(fast.isNull(), driver.isNull());
            EXPECT_EQ(fast, driver);
        }
    }
    // Without this count a cursor that stopped early, or gave no rows at all, would pass the loop
    // unnoticed.
    EXPECT_EQ(n, records.size());
    // Pages for grids come the same way.
    const Table::Page page = t.readRows(1, 1);
    ASSERT_EQ(page.values.size(), 1);
    EXPECT_TRUE(page.values[0][1].isNull());
    // A null text must still carry the type QString; an untyped QVariant() would also be null but
    // would fail here.
    EXPECT_EQ(page.values[0][1].metaType(), QMetaType::fromType<QString>());
}

} // namespace
