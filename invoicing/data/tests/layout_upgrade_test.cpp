#include "foundation/startup/LayoutUpgrade.h"
#include "foundation/store/Table.h"
#include "invoicing/data/InvoicingTables.h"
#include "qx/FieldNames.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace qx {
namespace {

// NAGFAKS as the programs wrote it before the e-invoice fields, with one numbered document.
QString oldHeaders(const test::TempDir &dir)
{
    TableDef def = InvoicingTables::headers();
    def.fields.erase(std::remove_if(def.fields.begin(), def.fields.end(),
                                    [](const FieldDef &f) { return f.name.contains(QStringLiteral("KSEF")); }),
                     def.fields.end());
    const QString base = dir.file(QStringLiteral("NAGFAKS"));
    EXPECT_TRUE(Table::create(base + QStringLiteral(".DB"), def));
    Table t;
    EXPECT_TRUE(t.open(base + QStringLiteral(".DB")));
    t.insert();
    t.setValue(fld::RD, QStringLiteral("AFV"));
    t.setValue(fld::ROK, QStringLiteral("2026"));
    t.setValue(fld::MC, QStringLiteral("03"));
    t.setValue(fld::NRD, 7);
    t.setValue(fld::ONAZ1, QStringLiteral("Żółw & Syn"));
    t.setMoney(fld::KWOTA, Money::fromUnits(1234500));
    EXPECT_TRUE(t.post()) << t.lastError().toStdString();
    return base;
}

TEST(LayoutUpgrade, AddsTheMissingFieldsAndKeepsEveryRecordAndRule)
{
    test::TempDir dir;
    const QString base = oldHeaders(dir);
    EXPECT_EQ(LayoutUpgrade::missingFields(base, InvoicingTables::headers()),
              (QStringList{"KSEF", "DATAKSEF", "STANKSEF", "SKROTKSEF"}));
    QString error;
    ASSERT_TRUE(LayoutUpgrade().run(base, InvoicingTables::headers(), &error)) << error.toStdString();
    EXPECT_TRUE(LayoutUpgrade::missingFields(base, InvoicingTables::headers()).isEmpty());
    EXPECT_FALSE(QFile::exists(LayoutUpgrade::newFilePath(base)));
    Table t;
    ASSERT_TRUE(t.open(base + QStringLiteral(".DB")));
    ASSERT_EQ(t.recordCount(), 1);
    t.first();
    EXPECT_EQ(t.string(fld::ONAZ1), QStringLiteral("Żółw & Syn"));
    EXPECT_EQ(t.money(fld::KWOTA), Money::fromUnits(1234500));
    EXPECT_EQ(t.string(fld::KSEF), QString());
    // The document number is still given once.
    t.insert();
    t.setValue(fld::RD, QStringLiteral("AFV"));
    t.setValue(fld::ROK, QStringLiteral("2026"));
    t.setValue(fld::MC, QStringLiteral("03"));
    t.setValue(fld::NRD, 7);
    EXPECT_FALSE(t.post());
    t.cancel();
    // A second run has nothing to do.
    EXPECT_TRUE(LayoutUpgrade().run(base, InvoicingTables::headers(), &error));
}

TEST(LayoutUpgrade, AFailedSwapLeavesTheOldFileWhole)
{
    QX_SKIP_ON_SERVER("an old table file rebuilt beside itself and swapped in");
    test::TempDir dir;
    const QString base = oldHeaders(dir);
    int renames = 0;
    // The old file is put aside, the new one cannot take its place: the old one comes back.
    LayoutUpgrade failing([&](const QString &from, const QString &to) { return ++renames != 2 && QFile::rename(from, to); });
    QString error;
    EXPECT_FALSE(failing.run(base, InvoicingTables::headers(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Dane pozostały bez zmian"))) << error.toStdString();
    EXPECT_EQ(LayoutUpgrade::missingFields(base, InvoicingTables::headers()).size(), 4);
    Table t;
    ASSERT_TRUE(t.open(base + QStringLiteral(".DB")));
    EXPECT_EQ(t.recordCount(), 1);
}

// On a server the upgrade is one transaction: whatever stops it, the table stays as it was.
TEST(LayoutUpgrade, OnAServerAFailedUpgradeLeavesTheTableWhole)
{
    if (!test::onServer())
        GTEST_SKIP() << "a table on a server";
    test::TempDir dir;
    const QString base = oldHeaders(dir);
    const QString file = base + QStringLiteral(".DB");
    const auto unchanged = [&] {
        EXPECT_EQ(LayoutUpgrade::missingFields(base, InvoicingTables::headers()).size(), 4);
        Table t;
        ASSERT_TRUE(t.open(file)) << t.lastError().toStdString();
        ASSERT_EQ(t.recordCount(), 1);
        t.first();
        EXPECT_EQ(t.string(fld::ONAZ1), QStringLiteral("Żółw & Syn"));
        EXPECT_EQ(t.money(fld::KWOTA), Money::fromUnits(1234500));
    };
    QString error;
    {
        // Another program has the table open: refused, nothing done.
        Table open;
        ASSERT_TRUE(open.open(file));
        EXPECT_FALSE(LayoutUpgrade().run(base, InvoicingTables::headers(), &error));
        EXPECT_TRUE(error.contains(QStringLiteral("Dane pozostały bez zmian"))) << error.toStdString();
    }
    unchanged();
    // A kept field whose values the new layout cannot take stops the copy after the old table
    // was taken away within the transaction: it comes back whole.
    TableDef wrong = InvoicingTables::headers();
    wrong.fields[wrong.fieldIndex(fld::ONAZ1)].type = FieldType::Integer;
    wrong.fields[wrong.fieldIndex(fld::ONAZ1)].size = 0;
    EXPECT_FALSE(LayoutUpgrade().run(base, wrong, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Dane pozostały bez zmian"))) << error.toStdString();
    unchanged();
    // And the right layout then goes through.
    EXPECT_TRUE(LayoutUpgrade().run(base, InvoicingTables::headers(), &error)) << error.toStdString();
    EXPECT_TRUE(LayoutUpgrade::missingFields(base, InvoicingTables::headers()).isEmpty());
}

} // namespace
} // namespace qx
