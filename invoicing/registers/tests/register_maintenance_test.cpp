/*
 * Checks the register rules that need no data files: which fields may be edited, which counters
 * are shown and used, and how ledger columns turn into stored codes and back. The functions are
 * static and depend on their arguments alone, so each test is a table of inputs and expected
 * answers.
 */
#include "invoicing/registers/RegisterMaintenance.h"

#include <gtest/gtest.h>

using namespace qx;

// RD is locked even without documents, and L2 locks once documents exist. L3 and L4 depend on the
// register code, each in its own way: NWE may change L4 but not L3, EPRO the reverse. Case does
// not matter, as l2 and afv show.
TEST(RegisterMaintenanceTest, WhichRegisterFieldsMayBeEdited)
{
    const struct {
        const char *field;
        const char *code;
        bool documents;
        bool editable;
    } cases[] = {
        {"RD", "AFV", false, false},    {"NAZWA", "AFV", true, true},  {"WZOR", "CFZ", true, true},
        {"L2", "AFV", false, true},     {"L2", "AFV", true, false},    {"l2", "EPRO", true, false},
        {"L3", "AFV", true, true},      {"L3", "BFV", false, true},    {"L3", "EPRO", false, true},
        {"L3", "ISP", false, true},     {"L3", "CFZ", false, false},   {"L3", "NWE", false, false},
        {"L3", "XMA", false, false},    {"L3", "afv", false, true},    {"L3", "", false, false},
        {"L4", "AFV", false, true},     {"L4", "BFV", false, true},    {"L4", "NWE", false, true},
        {"L4", "OWE", false, true},     {"L4", "EPRO", false, false},  {"L4", "CFZ", false, false},
        {"L1", "JVA", true, true},      {"KKONTO", "CFZ", true, true}, {"POWIAZANIE", "BFV", true, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RegisterMaintenance::isEditable(QLatin1String(c.field), QLatin1String(c.code), c.documents), c.editable)
            << c.field << ' ' << c.code << ' ' << c.documents;
}

TEST(RegisterMaintenanceTest, CountersShownAndUsed)
{
    const auto yearly = RegisterMaintenance::counterFields(false);
    ASSERT_EQ(yearly.size(), 1);
    EXPECT_EQ(yearly[0], (std::pair{QStringLiteral("NR"), QStringLiteral("Roczny")}));
    const auto monthly = RegisterMaintenance::counterFields(true);
    ASSERT_EQ(monthly.size(), 12);
    EXPECT_EQ(monthly[0], (std::pair{QStringLiteral("NR1"), QStringLiteral("I")}));
    EXPECT_EQ(monthly[3], (std::pair{QStringLiteral("NR4"), QStringLiteral("IV")}));
    EXPECT_EQ(monthly[11], (std::pair{QStringLiteral("NR12"), QStringLiteral("XII")}));

    // A month from 01 to 12 loses its leading zero, so 04 gives NR4; everything else, 13 and plain
    // text included, falls back to the yearly NR.
    const struct {
        const char *month;
        const char *field;
    } cases[] = {{"01", "NR1"}, {"04", "NR4"}, {"12", "NR12"}, {"", "NR"}, {"13", "NR"}, {"  ", "NR"}, {"x", "NR"}};
    for (const auto &c : cases)
        EXPECT_EQ(RegisterMaintenance::counterField(QLatin1String(c.month)), QLatin1String(c.field)) << c.month;
}

// Rows pick choices by position, so the order of the list matters. Codes can't be worked out from
// it: position 1 is KOL.8 but position 2 is KOL.10.
TEST(RegisterMaintenanceTest, LedgerColumnsAreKeptByTheirCode)
{
    const QStringList &choices = RegisterMaintenance::ledgerColumnChoices();
    ASSERT_EQ(choices.size(), 8);
    EXPECT_TRUE(choices.last().isEmpty());
    const struct {
        int choice;
        const char *code;
    } cases[] = {{0, "KOL.7"}, {1, "KOL.8"}, {2, "KOL.10"}, {6, "KOL.14"}, {7, ""}};
    for (const auto &c : cases) {
        // Goes from choice to code and back, the empty choice included, so a stored code finds the
        // entry it came from.
        const QString code = RegisterMaintenance::ledgerColumnCode(choices[c.choice]);
        EXPECT_EQ(code, QLatin1String(c.code));
        EXPECT_LE(code.size(), 12); // the register's KKONTO and the line's KKONTO are A12
        EXPECT_EQ(RegisterMaintenance::ledgerColumnChoice(code), choices[c.choice]);
    }
    // A code typed by hand or written by an older program is shown as it is.
    EXPECT_EQ(RegisterMaintenance::ledgerColumnChoice(QStringLiteral("KOL.9")), QStringLiteral("KOL.9"));
    // Letter case is ignored when a stored code is looked up.
    EXPECT_EQ(RegisterMaintenance::ledgerColumnChoice(QStringLiteral("kol.7")), choices[0]);
}
