/*
 * Runs register creation and deletion against the tables of a test company, which has to be
 * started before its data module is used. The first test feeds create() good and bad input and
 * reads the stored pairs back. The second tries remove() on a foreign register, on one with an
 * entry and on an unused one, and looks at the messages shown.
 */
#include "vatregister/data/tests/VatTestCompany.h"

#include "vatregister/registers/OwnRegisters.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

TEST(OwnRegisters, MadeInPairsOnlyWhenWhole)
{
    test::VatTestCompany c;
    ASSERT_TRUE(c.start()) << qPrintable(c.error());
    Table &rd = c.dm->registersSpare;
    // The cases share one table and run in order: the second fails because the first has already
    // made JSK.
    const struct {
        const char *kind, *symbol, *description;
        bool made;
    } cases[] = {
        {"J - Rejestr sprzedaży VAT", "SK", "Sprzedaż kasowa", true},
        {"J - Rejestr sprzedaży VAT", "SK", "Jeszcze raz", false}, // the code exists
        {"L - Rejestr zakupów", "KOS", "Koszty", true},
        {"L - Rejestr zakupów", " ", "Bez symbolu", false},
        {"L - Rejestr zakupów", "XY", "  ", false},
        {"A - Faktury", "XY", "Nie ten rodzaj", false},
    };
    for (const auto &k : cases)
        EXPECT_EQ(OwnRegisters::create(rd, QString::fromUtf8(k.kind), QLatin1String(k.symbol), QString::fromUtf8(k.description)),
                  k.made)
            << k.symbol << " " << k.description;
    // The indexes below count on the order by code: row 0 is JSK, row 1 its correction KSK.
    const auto rows = rd.readValues({fld::RD, fld::NAZWA, fld::WZOR}, Condition().oneOf(fld::RD, {"JSK", "KSK", "LKOS", "MKOS"}),
                                    {fld::RD});
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 4);
    EXPECT_EQ((*rows)[1][1].toString(), QStringLiteral("Korekta Sprzedaż kasowa"));
    EXPECT_EQ((*rows)[0][2].toString(), QStringLiteral("[NRD]/[ROK]"));
}

TEST(OwnRegisters, DeletionRefusedForTheInvoicingRegistersAndForRegistersWithEntries)
{
    test::VatTestCompany c;
    ASSERT_TRUE(c.start()) << qPrintable(c.error());
    Table &rd = c.dm->registersSpare;
    // The bare letter is enough as a kind, since create() looks at its first character.
    ASSERT_TRUE(OwnRegisters::create(rd, QStringLiteral("L"), QStringLiteral("KOS"), QStringLiteral("Koszty")));
    EXPECT_FALSE(OwnRegisters::remove(rd, c.dm->workingEntries, QStringLiteral("AFV")));
    EXPECT_TRUE(c.messages().contains(QStringLiteral("Kasowanie należy wykonać w programie FAKTURA")));
    Table &w = c.dm->workingEntries;
    w.insert();
    w.setValue(fld::RD, QStringLiteral("LKOS"));
    w.setValue(fld::MC, QStringLiteral("01"));
    ASSERT_TRUE(w.post());
    EXPECT_FALSE(OwnRegisters::remove(rd, w, QStringLiteral("LKOS")));
    EXPECT_TRUE(c.messages().contains(QStringLiteral("W rejestrze istnieją dokumenty !")));
    // The entry belongs to LKOS, so its correction register is still unused and can be deleted
    // alone.
    EXPECT_TRUE(OwnRegisters::remove(rd, w, QStringLiteral("MKOS")));
    // value_or(true) makes a failed lookup fail the test instead of passing for a deleted row.
    EXPECT_FALSE(rd.exists(Condition().equal(fld::RD, QStringLiteral("MKOS"))).value_or(true));
}

} // namespace
} // namespace qx
