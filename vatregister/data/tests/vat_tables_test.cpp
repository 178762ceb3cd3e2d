#include "vatregister/data/tests/VatTestCompany.h"

#include "vatregister/data/EntryAmounts.h"
#include "vatregister/data/PostedMonths.h"
#include "vatregister/data/SummaryTable.h"
#include "vatregister/data/VatPeriod.h"
#include "vatregister/data/VatTables.h"

#include "foundation/startup/LayoutUpgrade.h"

#include <QFile>
#include <gtest/gtest.h>

namespace qx {
namespace {

using test::zl;

TEST(VatTables, AStartMakesTheTablesAndTheTwentyFiveSummaryRows)
{
    test::VatTestCompany c;
    ASSERT_TRUE(c.start()) << qPrintable(c.error());
    VatDataModule &dm = *c.dm;
    for (Table *t : {&dm.entries, &dm.workingEntries, &dm.summary, &dm.declarations, &dm.euLines, &dm.registers})
        EXPECT_TRUE(t->isOpen()) << qPrintable(t->displayName());
    EXPECT_EQ(dm.summary.count().value_or(-1), 25);
    EXPECT_EQ(dm.summary.firstValue(fld::NAZWA, Condition().equal(fld::KOD, 13))->toString(), QStringLiteral("Import usług "));
    EXPECT_EQ(dm.summary.firstValue(fld::NAZWA, Condition().equal(fld::KOD, 9))->toString(),
              QStringLiteral("Wewnątrzwpólnotowa Dostawa Towarów"));
    EXPECT_TRUE(PostedMonths(dm.summary).available());
    EXPECT_EQ(PostedMonths(dm.summary).isPosted(1), std::optional<bool>(false));
}

TEST(VatTables, ASecondDeclarationOfAPeriodIsRefused)
{
    test::VatTestCompany c;
    ASSERT_TRUE(c.start()) << qPrintable(c.error());
    Table &d = c.dm->declarations;
    d.insert();
    d.setValue(fld::MC, QStringLiteral("03"));
    d.setValue(fld::P7, true);
    ASSERT_TRUE(d.post()) << qPrintable(d.lastError());
    d.insert();
    d.setValue(fld::MC, QStringLiteral("03"));
    EXPECT_FALSE(d.post());
    d.cancel();
    d.insert();
    d.setValue(fld::MC, QStringLiteral("04"));
    EXPECT_TRUE(d.post()) << qPrintable(d.lastError());
    EXPECT_EQ(d.count().value_or(-1), 2);
}

TEST(VatTables, ANetAmountGivesItsTaxRoundedToGroszeAndTheTaxStaysEditable)
{
    test::VatTestCompany c;
    ASSERT_TRUE(c.start()) << qPrintable(c.error());
    VatDataModule &dm = *c.dm;
    dm.selectRegister(QStringLiteral("AFV"));
    const struct {
        const char *net, *tax;
        double amount, expected;
    } cases[] = {
        {"NETTO22", "VAT22", 100.00, 23.00},
        {"NETTO3", "VAT3", 0.10, 0.01}, // 0.005 rounds away from zero
        {"NETTO3", "VAT3", -0.10, -0.01},
        {"NETTO7", "VAT7", 12.50, 1.00},
        {"NETTOWNT", "VATWNT", 10.01, 2.30},
        {"NETTOU", "VATU", 0.02, 0.00},
        {"NETTOD", "VATD", 1.00, 0.23},
    };
    for (const auto &k : cases) {
        Table &e = dm.entries;
        e.insert();
        e.setValue(fld::RD, QStringLiteral("AFV"));
        e.setMoney(QLatin1String(k.net), zl(k.amount));
        EXPECT_EQ(e.money(QLatin1String(k.tax)), zl(k.expected)) << k.net << " " << k.amount;
        e.setMoney(QLatin1String(k.tax), zl(7.77));
        EXPECT_EQ(e.money(QLatin1String(k.tax)), zl(7.77));
        e.cancel();
    }
}

TEST(VatTables, TheGrossValueIsWrittenFromItsColumnsOnSave)
{
    test::VatTestCompany c;
    ASSERT_TRUE(c.start()) << qPrintable(c.error());
    Table &e = c.dm->entries;
    c.dm->selectRegister(QStringLiteral("AFV"));
    e.insert();
    e.setValue(fld::RD, QStringLiteral("AFV"));
    e.setValue(fld::MC, QStringLiteral("03"));
    e.setMoney(fld::NETTO22, zl(100));  // VAT22 23
    e.setMoney(fld::NETTOZW, zl(50));
    e.setMoney(fld::NETTOP, zl(1000));  // not in the gross
    e.setMoney(fld::VAT49, zl(9));      // not in the gross
    e.setMoney(fld::VATRPVAT, zl(5));   // not in the gross
    e.setMoney(fld::NETTO17a5, zl(10)); // in the gross
    ASSERT_TRUE(e.post()) << qPrintable(e.lastError());
    EXPECT_EQ(e.money(fld::BRUTTO), zl(183));
}

TEST(VatTables, ASummaryTableOfTheWrongSizeKeepsItsSumsAndPostedMarks)
{
    test::VatTestCompany c;
    ASSERT_TRUE(c.start()) << qPrintable(c.error());
    Table &s = c.dm->summary;
    ASSERT_TRUE(s.removeWhere(Condition().oneOf(fld::KOD, {26, 6})).has_value());
    ASSERT_TRUE(s.updateWhere(Condition().equal(fld::KOD, 8), {VatTables::netColumn(2), QStringLiteral("NAZWA")},
                              {qint64(zl(1234.5).units()), QStringLiteral("stara nazwa")}));
    ASSERT_TRUE(PostedMonths(s).setPosted(1, true));
    ASSERT_EQ(s.count().value_or(-1), 23);

    ASSERT_TRUE(c.start());
    Table &again = c.dm->summary;
    EXPECT_EQ(again.count().value_or(-1), 25);
    EXPECT_EQ(again.firstValue(VatTables::netColumn(2), Condition().equal(fld::KOD, 8))->toLongLong(), zl(1234.5).units());
    EXPECT_EQ(again.firstValue(fld::NAZWA, Condition().equal(fld::KOD, 8))->toString(),
              QStringLiteral("Dostawa krajowa opodatkowana 22 lub 23%"));
    EXPECT_EQ(PostedMonths(again).isPosted(1), std::optional<bool>(true));
}

// The company's entries table replaced, the data module closed, by one of an older layout: the
// current one up to its field `last`. Gives the table's base path.
QString olderEntriesTable(test::VatTestCompany &c, const QString &last, int *fieldsLeftOut = nullptr)
{
    const QString base = c.dm->yearPath(VatTables::entriesPath());
    c.dm->closeAll();
    c.dm.reset();
    TableDef old = VatTables::entries();
    while (old.fields.last().name != last)
        old.fields.removeLast();
    if (fieldsLeftOut)
        *fieldsLeftOut = int(VatTables::entries().fields.size() - old.fields.size());
    EXPECT_TRUE(Table::dropTable(base + QStringLiteral(".DB")));
    QFile::remove(base + QStringLiteral(".STR"));
    EXPECT_TRUE(Table::create(base + QStringLiteral(".DB"), old));
    return base;
}

TEST(VatTables, AnEntriesTableWithoutTheLastFieldsIsRebuiltWithEveryRow)
{
    QX_SKIP_ON_SERVER("the upgrade swaps table files");
    test::VatTestCompany c;
    ASSERT_TRUE(c.start()) << qPrintable(c.error());
    // An older layout: the entries table before VAT49, VAT50 and the proportional columns.
    const QString base = olderEntriesTable(c, QStringLiteral("BRUTTOBEZ"));
    {
        Table t;
        ASSERT_TRUE(t.open(base + QStringLiteral(".DB")));
        for (int i = 1; i <= 3; ++i) {
            t.insert();
            t.setValue(fld::RD, QStringLiteral("AFV"));
            t.setValue(fld::LP, i);
            t.setValue(fld::MC, QStringLiteral("02"));
            t.setMoney(fld::NETTO22, zl(100 * i));
            t.setMoney(fld::BRUTTOBEZ, zl(i));
            ASSERT_TRUE(t.post()) << qPrintable(t.lastError());
        }
    }
    ASSERT_TRUE(c.start());
    Table &w = c.dm->workingEntries;
    EXPECT_TRUE(w.hasField(fld::VAT50));
    const auto totals = w.totals({fld::NETTO22, fld::BRUTTOBEZ, fld::VAT50});
    ASSERT_TRUE(totals);
    EXPECT_EQ(totals->count, 3);
    EXPECT_EQ(totals->sums[0].toLongLong(), zl(600).units());
    EXPECT_EQ(totals->sums[1].toLongLong(), zl(6).units());
    EXPECT_EQ(totals->sums[2].toLongLong(), 0);
    EXPECT_TRUE(LayoutUpgrade::missingFields(base, VatTables::entries()).isEmpty());
}

// The row codes of the audit file (and the bad-debt correction) came after the proportional columns: an entries table of the
// layout before them gets them, empty, keeps every entry, and takes codes afterwards.
TEST(VatTables, AnEntriesTableBeforeTheRowCodesGetsThemEmptyAndKeepsEveryEntry)
{
    test::VatTestCompany c;
    ASSERT_TRUE(c.start()) << qPrintable(c.error());
    int leftOut = 0;
    const QString base = olderEntriesTable(c, QStringLiteral("VATRPVAT"), &leftOut);
    ASSERT_EQ(leftOut, 7);
    {
        Table t;
        ASSERT_TRUE(t.open(base + QStringLiteral(".DB")));
        for (int i = 1; i <= 2; ++i) {
            t.insert();
            t.setValue(fld::RD, QStringLiteral("CZ"));
            t.setValue(fld::LP, i);
            t.setValue(fld::MC, QStringLiteral("03"));
            t.setValue(fld::NUMER, QStringLiteral("Z/%1").arg(i));
            t.setMoney(fld::VATRPVAT, zl(7 * i));
            ASSERT_TRUE(t.post()) << qPrintable(t.lastError());
        }
    }
    ASSERT_TRUE(c.start());
    EXPECT_TRUE(LayoutUpgrade::missingFields(base, VatTables::entries()).isEmpty());
    Table &w = c.dm->workingEntries;
    const QStringList codes = {fld::GTU, fld::OZNACZ, fld::TYPDOK, fld::KSEF, fld::KSEFOZN, fld::KOR89A, fld::TERMPL};
    auto rows = w.readValues(QStringList{fld::NUMER, fld::VATRPVAT} + codes, Condition(), {fld::LP});
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(rows->at(i).at(0).toString(), QStringLiteral("Z/%1").arg(i + 1));
        EXPECT_EQ(rows->at(i).at(1).toLongLong(), zl(7 * (i + 1)).units());
        for (int f = 2; f < rows->at(i).size(); ++f)
            EXPECT_EQ(rows->at(i).at(f).toString(), QString());
    }
    ASSERT_TRUE(w.locate({fld::NUMER}, {QStringLiteral("Z/2")}));
    ASSERT_TRUE(w.edit());
    const QStringList values = {QStringLiteral("01 12"), QStringLiteral("MPP TP"), QStringLiteral("VAT_RR"),
                                QStringLiteral("5260250274-20260310-0A1B2C3D4E5F-7A"), QString(), QStringLiteral("1"),
                                QStringLiteral("2026.01.31")};
    for (int f = 0; f < codes.size(); ++f)
        ASSERT_TRUE(w.setValue(codes[f], values[f])) << qPrintable(codes[f]);
    ASSERT_TRUE(w.post()) << qPrintable(w.lastError());
    rows = w.readValues(codes, Condition().equal(fld::NUMER, QStringLiteral("Z/2")));
    ASSERT_TRUE(rows && rows->size() == 1);
    for (int f = 0; f < codes.size(); ++f)
        EXPECT_EQ(rows->at(0).at(f).toString(), values[f]) << qPrintable(codes[f]);
}

// The declarations table of the form's previous edition, as that program wrote it.
TableDef olderDeclarations()
{
    TableDef t(QStringLiteral("DVAT7"));
    t.alpha(QStringLiteral("MC"), 2).autoIncrement(QStringLiteral("NR")).logical(QStringLiteral("P7"));
    for (int p = 10; p <= 48; ++p)
        t.money(QStringLiteral("P%1").arg(p));
    t.money(QStringLiteral("P48a"));
    for (int p = 49; p <= 59; ++p)
        t.money(QStringLiteral("P%1").arg(p));
    for (int p = 60; p <= 68; ++p)
        t.logical(QStringLiteral("P%1").arg(p));
    t.alpha(QStringLiteral("P69"), 30).alpha(QStringLiteral("P70"), 30).alpha(QStringLiteral("P71"), 30);
    t.alpha(QStringLiteral("P72"), 20).alpha(QStringLiteral("P73"), 10);
    t.primary(QStringLiteral("MC"));
    return t;
}

TEST(VatTables, ADeclarationOfThePreviousEditionMovesEachPositionToItsNewPlace)
{
    test::VatTestCompany c;
    ASSERT_TRUE(c.start()) << qPrintable(c.error());
    const QString base = c.dm->yearPath(VatTables::declarationsPath());
    c.dm->closeAll();
    c.dm.reset();
    ASSERT_TRUE(Table::dropTable(base + QStringLiteral(".DB")));
    QFile::remove(base + QStringLiteral(".STR"));
    ASSERT_TRUE(Table::create(base + QStringLiteral(".DB"), olderDeclarations()));

    struct Moved {
        const char *from;
        QVariant value; // written to the old field
        const char *to;
    };
    const Moved cases[] = {
        {"MC", QStringLiteral("03"), "MC"},        {"P7", true, "P7"},
        {"P10", qint64(10000), "P10"},             {"P38", qint64(380000), "P38"},
        {"P39", qint64(390000), "P40"},            {"P48", qint64(480000), "P49"},
        {"P48a", qint64(485000), "P50"},           {"P49", qint64(490000), "P51"},
        {"P55", qint64(550000), "P57"},            {"P56", qint64(560000), "P59"},
        {"P59", qint64(590000), "P62"},            {"P60", true, "P63"},
        {"P63", true, "P66"},                      {"P65", true, "P69"},
        {"P67", true, "P71"},                      {"P69", QStringLiteral("Jan"), "P72"},
        {"P70", QStringLiteral("Kowalski"), "P73"}, {"P72", QStringLiteral("600100200"), "P75"},
        {"P73", QStringLiteral("2026-04-20"), "P76"},
    };
    {
        Table old;
        ASSERT_TRUE(old.open(base + QStringLiteral(".DB")));
        old.insert();
        for (const Moved &m : cases)
            old.setValue(QLatin1String(m.from), m.value);
        // Positions the new edition has no place for.
        old.setValue(QStringLiteral("P64"), true);
        old.setValue(QStringLiteral("P71"), QStringLiteral("bez miejsca"));
        ASSERT_TRUE(old.post()) << qPrintable(old.lastError());
    }

    ASSERT_TRUE(c.start()) << qPrintable(c.error());
    Table &d = c.dm->declarations;
    ASSERT_TRUE(d.isOpen());
    ASSERT_EQ(d.count().value_or(-1), 1);
    d.first();
    for (const Moved &m : cases) {
        const QVariant got = d.value(QLatin1String(m.to));
        if (m.value.typeId() == QMetaType::LongLong)
            EXPECT_EQ(got.toLongLong(), m.value.toLongLong()) << m.from << " -> " << m.to;
        else if (m.value.typeId() == QMetaType::Bool)
            EXPECT_EQ(got.toBool(), true) << m.from << " -> " << m.to;
        else
            EXPECT_EQ(got.toString(), m.value.toString()) << m.from << " -> " << m.to;
    }
    // New positions, and those whose old field moved on, start empty.
    for (const char *empty : {"P39", "P48", "P58", "P60", "P61", "P67", "P68", "P70"})
        EXPECT_TRUE(d.value(QLatin1String(empty)).isNull() || d.value(QLatin1String(empty)).toLongLong() == 0)
            << empty;
    for (const char *empty : {"P64", "P65"})
        EXPECT_FALSE(d.value(QLatin1String(empty)).toBool()) << empty;
    EXPECT_TRUE(d.value(QStringLiteral("P74")).toString().isEmpty());
    EXPECT_TRUE(LayoutUpgrade::missingFields(base, VatTables::declarations()).isEmpty());
}

TEST(VatTables, ADeclarationsTableLackingFieldsWithoutThePreviousEditionsMarkKeepsItsPositions)
{
    test::VatTestCompany c;
    ASSERT_TRUE(c.start()) << qPrintable(c.error());
    const QString base = c.dm->yearPath(VatTables::declarationsPath());
    c.dm->closeAll();
    c.dm.reset();
    TableDef shorter = VatTables::declarations();
    shorter.fields.removeLast(); // P76
    ASSERT_TRUE(Table::dropTable(base + QStringLiteral(".DB")));
    QFile::remove(base + QStringLiteral(".STR"));
    ASSERT_TRUE(Table::create(base + QStringLiteral(".DB"), shorter));
    {
        Table t;
        ASSERT_TRUE(t.open(base + QStringLiteral(".DB")));
        t.insert();
        t.setValue(fld::MC, QStringLiteral("05"));
        t.setValue(QStringLiteral("P40"), qint64(123400));
        ASSERT_TRUE(t.post()) << qPrintable(t.lastError());
    }
    ASSERT_TRUE(c.start()) << qPrintable(c.error());
    Table &d = c.dm->declarations;
    d.first();
    EXPECT_EQ(d.value(QStringLiteral("P40")).toLongLong(), 123400);
    EXPECT_TRUE(d.hasField(QStringLiteral("P76")));
}

TEST(VatPeriod, QuartersBefore2018AndMonthsAfter)
{
    const struct {
        const char *year;
        bool quarterly;
        const char *selected, *entry;
        bool listed;
    } cases[] = {
        {"2017", true, "04", "04", true},  {"2017", true, "04", "05", true},  {"2017", true, "04", "06", true},
        {"2017", true, "04", "07", false}, {"2017", true, "04", "03", false}, {"2018", true, "04", "05", false},
        {"2018", true, "04", "04", true},  {"2017", false, "04", "05", false}, {"2017", true, "13", "11", true},
        {"2019", false, "13", "01", true},
    };
    for (const auto &k : cases)
        EXPECT_EQ((VatPeriod{QLatin1String(k.year), k.quarterly}.accepts(QLatin1String(k.selected), QLatin1String(k.entry))),
                  k.listed)
            << k.year << " " << k.quarterly << " " << k.selected << " " << k.entry;
    const VatPeriod old{QStringLiteral("2017"), true};
    EXPECT_EQ(old.previous(4), 1);
    EXPECT_EQ(old.next(10), 0);
    EXPECT_EQ(old.selectable(5), 4);
    const VatPeriod now{QStringLiteral("2019"), true};
    EXPECT_EQ(now.previous(4), 3);
    EXPECT_EQ(now.selectable(5), 5);
}

TEST(SummaryTable, RowsAndTotalsFromTheEntriesOfEachMonth)
{
    std::array<std::function<Money(const QString &)>, 12> months;
    const QMap<QString, Money> march = {{QStringLiteral("NETTO22"), zl(100)}, {QStringLiteral("VAT22"), zl(23)},
                                        {QStringLiteral("NETTOZW"), zl(50)},  {QStringLiteral("NETTOZ"), zl(10)},
                                        {QStringLiteral("VATZ"), zl(2.3)},    {QStringLiteral("NETTORP"), zl(20)},
                                        {QStringLiteral("VATRP"), zl(4.6)},   {QStringLiteral("VATRPVAT"), zl(1.15)},
                                        {QStringLiteral("VAT49"), zl(-3)}};
    months[2] = [&](const QString &f) { return march.value(f); };
    const SummaryTable::Sums sums = SummaryTable::compute(months);
    EXPECT_EQ(sums[8][2].net, zl(100));
    EXPECT_EQ(sums[8][2].tax, zl(23));
    EXPECT_EQ(sums[18][2].net, zl(150));
    EXPECT_EQ(sums[20][2].net, zl(30));
    EXPECT_EQ(sums[20][2].tax, zl(3.45)); // the deductible part of the proportional tax only
    EXPECT_EQ(sums[22][2].tax, zl(19.55));
    EXPECT_EQ(sums[25][2].net, zl(-3));
    EXPECT_EQ(sums[8][1].net, Money());
}

TEST(EntryAmounts, ProportionalTaxIsRoundedToGrosze)
{
    EXPECT_EQ(EntryAmounts::proportionalTax(zl(10.00), 0.333), zl(3.33));
    EXPECT_EQ(EntryAmounts::proportionalTax(zl(0.05), 0.5), zl(0.03));
    EXPECT_EQ(EntryAmounts::proportionalTax(zl(23.00), 1.0), zl(23.00));
}

} // namespace
} // namespace qx
