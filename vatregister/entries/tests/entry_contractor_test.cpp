/*
 * Tests how an entry and the contractor catalog exchange data, and the day arithmetic behind the
 * editor's date arrows. The fixture starts a test company and opens a new entry in register CFZ
 * for March, so the contractor tests begin with an entry in insert state. Data goes from entry to
 * catalog with saveToCatalog and back with takeOver, which reads the current contractor record; a
 * successful search therefore has to come first.
 */
#include "vatregister/data/tests/VatTestCompany.h"

#include "vatregister/entries/EntryContractor.h"
#include "vatregister/entries/RegisterWork.h"

#include "foundation/contractors/ContractorCatalog.h"
#include "foundation/core/Dates.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

class EntryContractorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The register and the month are selected before newEntry, which takes both from the data
        // module and refuses to work without them.
        ASSERT_TRUE(c.start()) << qPrintable(c.error());
        c.dm->selectRegister(QStringLiteral("CFZ"));
        c.dm->selectMonth(QStringLiteral("03"));
        ASSERT_TRUE(RegisterWork(*c.dm).newEntry());
    }
    test::VatTestCompany c;
};

TEST_F(EntryContractorTest, ANewContractorInAnEmptyCatalogGetsNumberOneAndTheEntryCarriesIt)
{
    // Emptied first, so that the number given is 00001 whatever the test company brought along.
    ASSERT_TRUE(c.dm->contractors.removeWhere(Condition()).has_value());
    c.dm->contractors.refresh();
    Table &e = c.dm->entries;
    e.setValue(fld::NAZ1, QStringLiteral("Hurtownia Łódź"));
    e.setValue(fld::NIP, QStringLiteral("7251801126"));
    e.setValue(fld::MIEJSC, QStringLiteral("Łódź"));
    ContractorCatalog catalog(c.dm->contractors, c.dm->contractorNotes);
    EXPECT_EQ(EntryContractor::saveToCatalog(catalog, e), QStringLiteral("00001"));
    EXPECT_EQ(e.string(fld::NR), QStringLiteral("00001"));
    // The number is stored padded to five digits, yet the short form "1" finds it.
    ASSERT_TRUE(catalog.findByNumber(QStringLiteral("1")));
    EXPECT_EQ(c.dm->contractors.string(fld::NAZWA1), QStringLiteral("Hurtownia Łódź"));
    EXPECT_EQ(c.dm->contractors.string(fld::NIP), QStringLiteral("7251801126"));

    // Found again by its tax number, it fills another entry.
    e.cancel();
    // The first entry was cancelled, so the name and number checked below can only come from
    // takeOver.
    ASSERT_TRUE(RegisterWork(*c.dm).newEntry());
    // Dashes do not matter in the search: the catalog holds 7251801126.
    ASSERT_TRUE(catalog.findByNip(QStringLiteral("725-180-11-26")));
    ASSERT_TRUE(EntryContractor::takeOver(c.dm->contractors, e));
    EXPECT_EQ(e.string(fld::NAZ1), QStringLiteral("Hurtownia Łódź"));
    EXPECT_EQ(e.string(fld::NR), QStringLiteral("00001"));
}

TEST_F(EntryContractorTest, AnUnknownNumberLeavesTheEntryAsItWas)
{
    Table &e = c.dm->entries;
    e.setValue(fld::NAZ1, QStringLiteral("Jak było"));
    ContractorCatalog catalog(c.dm->contractors, c.dm->contractorNotes);
    EXPECT_FALSE(catalog.findByNumber(QStringLiteral("99998")));
    EXPECT_EQ(e.string(fld::NAZ1), QStringLiteral("Jak było"));
}

TEST(EntryDates, OneDayUpAndDown)
{
    // The three readable dates cross a year end, a leap-year February (2020) and an ordinary one
    // (2019).
    EXPECT_EQ(Dates::addDays(QStringLiteral("2019.12.31"), 1), QStringLiteral("2020.01.01"));
    EXPECT_EQ(Dates::addDays(QStringLiteral("2020.03.01"), -1), QStringLiteral("2020.02.29"));
    EXPECT_EQ(Dates::addDays(QStringLiteral("2019.03.01"), -1), QStringLiteral("2019.02.28"));
    EXPECT_EQ(Dates::addDays(QStringLiteral("2019.13.01"), 1), QString()); // unreadable: unchanged by the editor
}

} // namespace
} // namespace qx
