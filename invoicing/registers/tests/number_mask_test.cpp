#include "foundation/core/Money.h"
#include "qx/FieldNames.h"
#include "foundation/store/Table.h"
#include "invoicing/data/InvoicingTables.h"
#include "foundation/registers/NumberMask.h"
#include "tests/support/TestSupport.h"

#include <QVariantMap>
#include <gtest/gtest.h>

using namespace qx;

namespace {

// A header as the mask sees it: only the fields listed exist.
NumberMask::FieldLookup headerOf(const QVariantMap &fields)
{
    return [fields](const QString &name) -> std::optional<QVariant> {
        for (auto it = fields.begin(); it != fields.end(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                return it.value();
        return std::nullopt;
    };
}

const QVariantMap kDocument12 = {
    {QStringLiteral("RD"), QStringLiteral("AFV")},   {QStringLiteral("ROK"), QStringLiteral("2019")},
    {QStringLiteral("MC"), QStringLiteral("04")},    {QStringLiteral("NRD"), qint64(12)},
    {QStringLiteral("DATA"), QStringLiteral("2019.04.03")},
};

} // namespace

TEST(NumberMaskTest, DecodesTokensAgainstTheHeader)
{
    const struct {
        const char *mask;
        const char *expected;
    } cases[] = {
        {"FV/[mc]/[(9999)NRD]", "FV/04/0012"},
        {"FV/[MC]/[(9999)NRD]", "FV/IV/0012"},
        {"[NRD]/[ROK]", "12/2019"},
        {"[RD]-[NRD]", "AFV-12"},
        {"[nrd]", "12"},                    // field names in any case
        {"[NRD{100}]", "112"},
        {"[NRD{-2}]", "10"},
        {"[ROK{1}]", "2020"},               // a text field read as an integer
        {"[(999)NRD]", "012"},
        {"[(###)NRD]", " 12"},
        {"[(#99)NRD]", " 12"},
        {"[(99)NRD]", "12"},
        {"[(9)NRD]", "12"},                 // a number longer than its mask is never cut
        {"[KONTO]/[NRD]", "/12"},           // a token naming no field gives nothing
        {"[(999)BRAK]x", "x"},
        {"[NRD{x}]", ""},                   // an addend that is not a number
        {"FV/[NRD", "FV/[NRD"},             // an unclosed bracket is shown as typed
        {"[]", ""},
        {"bez znaczników", "bez znaczników"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NumberMask::decode(QString::fromUtf8(c.mask), headerOf(kDocument12)), QString::fromUtf8(c.expected))
            << c.mask;
}

TEST(NumberMaskTest, MonthTokensFollowTheIssueDateNotTheNumberingMonth)
{
    const struct {
        const char *date;
        const char *roman;
        const char *digits;
    } cases[] = {
        {"2019.01.31", "I", "01"},   {"2019.09.01", "IX", "09"}, {"2019.12.15", "XII", "12"},
        {"", "", ""},                {"2019.13.01", "", ""},     {"bez daty", "", ""},
    };
    for (const auto &c : cases) {
        QVariantMap header = kDocument12;
        header[QStringLiteral("DATA")] = QString::fromUtf8(c.date);
        header[QStringLiteral("MC")] = QStringLiteral("04"); // a yearly register would leave it blank
        EXPECT_EQ(NumberMask::decode(QStringLiteral("[MC]"), headerOf(header)), QString::fromUtf8(c.roman)) << c.date;
        EXPECT_EQ(NumberMask::decode(QStringLiteral("[mc]"), headerOf(header)), QString::fromUtf8(c.digits)) << c.date;
    }
}

TEST(NumberMaskTest, DigitMaskPositions)
{
    const struct {
        const char *mask;
        qint64 value;
        const char *expected;
    } cases[] = {
        {"999", 4, "004"},  {"###", 4, "  4"},   {"###", 0, "  0"},  {"999", 0, "000"},
        {"9-99", 7, "0-07"}, {"###", 1234, "1234"}, {"#99", 4, " 04"}, {"999", -4, "-004"}, {"###", -4, "  -4"},
        {"", 5, "5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NumberMask::formatNumber(QString::fromUtf8(c.mask), c.value), QString::fromUtf8(c.expected)) << c.mask;
}

TEST(NumberMaskTest, DecodesAgainstAHeaderRecordOfTheTable)
{
    test::TempDir dir;
    const QString file = dir.file(QStringLiteral("NAGFAKS.DB"));
    ASSERT_TRUE(Table::create(file, InvoicingTables::headers()));
    Table headers;
    ASSERT_TRUE(headers.open(file));
    headers.insert();
    headers.setValue(fld::RD, QStringLiteral("AFV"));
    headers.setValue(fld::ROK, QStringLiteral("2019"));
    headers.setValue(fld::MC, QStringLiteral("04"));
    headers.setValue(fld::NRD, 4);
    headers.setValue(fld::DATA, QStringLiteral("2019.04.03"));
    headers.setMoney(fld::KWOTA, Money::fromUnits(12345000));
    ASSERT_TRUE(headers.post()) << qPrintable(headers.lastError());

    EXPECT_EQ(NumberMask::decode(QStringLiteral("[RD]/[MC]/[(###)NRD]/[ROK]"), headers), QStringLiteral("AFV/IV/  4/2019"));
    // A blank field gives an empty text, an unknown one nothing; money reads as the user sees it.
    EXPECT_EQ(NumberMask::decode(QStringLiteral("<[ZNR]><[NIEMA]>"), headers), QStringLiteral("<><>"));
    EXPECT_EQ(NumberMask::decode(QStringLiteral("[KWOTA]"), headers), Money::fromUnits(12345000).format());
    EXPECT_EQ(NumberMask::decode(QStringLiteral("[NRD]-[mc]"), headers.record(), headers.fields()), QStringLiteral("4-04"));
}

// What a mask reads, so that a pass reading a few fields of many documents reads those too.
TEST(NumberMaskTest, NamesTheFieldsItReads)
{
    const struct {
        const char *mask;
        QStringList fields;
    } cases[] = {
        {"FV/[mc]/[(9999)NRD]", {"DATA", "NRD"}},
        {"[NRD]/[ROK]/[nrd]", {"NRD", "ROK"}},
        {"[NRD{100}] [ONAZ1]", {"NRD", "ONAZ1"}},
        {"bez pól", {}},
        {"[NRD", {}}, // an unclosed bracket is text
    };
    for (const auto &c : cases)
        EXPECT_EQ(NumberMask::fields(QString::fromUtf8(c.mask)), c.fields) << c.mask;
}
