/*
 * Checks how FieldInput turns typed text into a stored value or a message for the user. parse()
 * works from a FieldDef and an optional caption, while date() and period() take the text and a
 * caption directly. Each returns a FieldInput whose ok() tells whether the text was taken; the
 * tests then read value, or compare error with the exact Polish wording.
 */
#include "foundation/store/FieldInput.h"

#include <gtest/gtest.h>

using namespace qx;

namespace {

// The 4 is the longest text the field takes: "szt." just fits, and "sztuki" with 6 characters is
// refused.
const FieldDef kName{QStringLiteral("JM"), FieldType::Alpha, 4};
const FieldDef kCount{QStringLiteral("NRD"), FieldType::Integer};
const FieldDef kQuantity{QStringLiteral("ILOSC"), FieldType::Number};
// Money is expected as a qint64 count of ten-thousandths, not as a double: 1 234,56 becomes
// 12345600 and -5,5 becomes -55000.
const FieldDef kAmount{QStringLiteral("CENA"), FieldType::Money};
const FieldDef kFlag{QStringLiteral("B2"), FieldType::Logical};

} // namespace

// What every window and file takes from typed text, and the one message for each refusal.
TEST(FieldInput, TakesWhatTheFieldHoldsAndNamesTheFieldWhenNot)
{
    // The typed text and messages are UTF-16 literals because they hold Polish letters. The
    // refused amount 1O.00 contains a capital letter O, not a zero.
    const struct {
        const FieldDef &field;
        const char16_t *typed;
        QVariant value;       // when taken
        const char16_t *error; // when refused
    } cases[] = {
        {kName, u"szt.", QStringLiteral("szt."), u""},
        {kName, u"sztuki", {}, u"Wartość pola Jednostka jest za długa: 6 znaków, najwyżej 4."},
        {kCount, u" 1 234 ", qint64(1234), u""},
        {kCount, u"12a", {}, u"Niepoprawna liczba w polu Jednostka: 12a"},
        {kQuantity, u"1 234,5", 1234.5, u""},
        {kQuantity, u"0.125", 0.125, u""},
        {kQuantity, u"trzy", {}, u"Niepoprawna liczba w polu Jednostka: trzy"},
        {kAmount, u"1 234,56", qint64(12345600), u""},
        {kAmount, u"-5,5", qint64(-55000), u""},
        {kAmount, u"1O.00", {}, u"Pole Jednostka: Niepoprawna kwota: 1O.00"},
        {kFlag, u"tak", true, u""},
        {kFlag, u"N", false, u""},
        {kFlag, u"może", {}, u"Niepoprawna wartość logiczna w polu Jednostka: może (T lub N)"},
        // Blank is an empty value for every kind of field but text.
        {kAmount, u"  ", QVariant(), u""},
        {kFlag, u"", QVariant(), u""},
    };
    for (const auto &c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        SCOPED_TRACE(qPrintable(c.field.name + QLatin1Char('=') + typed));
        const FieldInput in = FieldInput::parse(c.field, typed, QStringLiteral("Jednostka"));
        // Compared for taken rows too, where the error must be empty. This catches a row that is
        // wrongly refused, since the value check below is then skipped.
        EXPECT_EQ(in.error, QString::fromUtf16(c.error));
        if (in.ok())
            EXPECT_EQ(in.value, c.value);
    }
    // Without a caption the message names the field.
    EXPECT_EQ(FieldInput::parse(kQuantity, QStringLiteral("3x")).error, QStringLiteral("Niepoprawna liczba w polu ILOSC: 3x"));
}

TEST(FieldInput, DatesAndPeriodsAreCalendarOnes)
{
    // A date must exist in the calendar: 2028.02.29 is taken and 2026.02.29 is not. Surrounding
    // blanks are trimmed from the value. An empty text passes only with blankAllowed; otherwise
    // the message quotes it as nothing, which leaves two spaces before the bracket.
    const struct {
        const char *typed;
        bool blankAllowed;
        const char16_t *error;
    } dates[] = {
        {"2026.02.28", false, u""},
        {" 2028.02.29 ", false, u""},
        {"2026.02.29", false, u"Niepoprawna data w polu Data: 2026.02.29 (RRRR.MM.DD)"},
        {"15.06.2026", false, u"Niepoprawna data w polu Data: 15.06.2026 (RRRR.MM.DD)"},
        {"", false, u"Niepoprawna data w polu Data:  (RRRR.MM.DD)"},
        {"", true, u""},
    };
    for (const auto &d : dates) {
        SCOPED_TRACE(d.typed);
        const FieldInput in = FieldInput::date(QLatin1String(d.typed), QStringLiteral("Data"), d.blankAllowed);
        EXPECT_EQ(in.error, QString::fromUtf16(d.error));
        if (in.ok())
            EXPECT_EQ(in.value.toString(), QLatin1String(d.typed).trimmed());
    }
    // period() has no such flag, and an empty text is taken. The year comes first and the month
    // needs two digits, so 2026.7 is refused just as month 13 is.
    const struct {
        const char *typed;
        bool ok;
    } periods[] = {{"2026.07", true}, {"", true}, {"2026.13", false}, {"2026.7", false}, {"07.2026", false}};
    for (const auto &p : periods)
        EXPECT_EQ(FieldInput::period(QLatin1String(p.typed), QStringLiteral("VAT")).ok(), p.ok) << p.typed;
    EXPECT_EQ(FieldInput::period(QStringLiteral("2026.13"), QStringLiteral("VAT")).error,
              QStringLiteral("Niepoprawny okres w polu VAT: 2026.13 (RRRR.MM)"));
}
