/*
 * Checks the small text functions used for fixed-width and printed output: filtering characters,
 * padding, grouping digits, month numerals, picking a line and shortening to a width. Inputs with
 * Polish letters go through QString::fromUtf8, so widths are counted in characters and not in
 * bytes. Input out of range gives an empty text instead of a failure.
 */
#include "foundation/core/TextHelpers.h"

#include <gtest/gtest.h>

namespace text = qx::text;

namespace {

TEST(TextHelpers, DigitsOnlyAndRemoveSpaces)
{
    EXPECT_EQ(text::digitsOnly(QStringLiteral("PL 123-456-32-18")), "1234563218");
    EXPECT_EQ(text::digitsOnly(QStringLiteral("brak")), "");
    EXPECT_EQ(text::removeSpaces(QStringLiteral(" 2 3 ")), "23");
    // The no-break space goes as well, so an amount grouped with it becomes a plain number text.
    EXPECT_EQ(text::removeSpaces(QStringLiteral("1\u00a0234,50")), "1234,50");
    EXPECT_EQ(text::removeSpaces(QStringLiteral("a\tb")), "a\tb"); // only spaces go
}

// The result has exactly n characters, whether that means cutting or padding. "żółw" cut to 3
// gives "żół", though those three letters take six bytes in UTF-8.
TEST(TextHelpers, LeftPaddedCutsOrPadsToExactWidth)
{
    const struct {
        const char *text;
        int n;
        const char *expected;
    } cases[] = {
        {"abc", 5, "abc  "}, {"abcdef", 3, "abc"}, {"abc", 3, "abc"}, {"", 2, "  "}, {"abc", 0, ""},
        {"żółw", 3, "żół"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text::leftPadded(QString::fromUtf8(c.text), c.n), QString::fromUtf8(c.expected)) << c.text;
}

// The width is a minimum here, unlike in leftPadded: "1 234,50" has 8 characters and stays whole
// in a width of 5, because a cut number would read as another amount.
TEST(TextHelpers, RightAlignedNeverCutsANumber)
{
    EXPECT_EQ(text::rightAligned(QStringLiteral("12,50"), 8), "   12,50");
    EXPECT_EQ(text::rightAligned(QStringLiteral("12,50"), 5), "12,50");
    EXPECT_EQ(text::rightAligned(QStringLiteral("1 234,50"), 5), "1 234,50");
}

TEST(TextHelpers, ZeroPadded)
{
    EXPECT_EQ(text::zeroPadded(7, 3), "007");
    EXPECT_EQ(text::zeroPadded(3, 2), "03");
    EXPECT_EQ(text::zeroPadded(12345, 3), "12345");
    EXPECT_EQ(text::zeroPadded(0, 2), "00");
    // The minus sign counts towards the width, so one zero is added and not two.
    EXPECT_EQ(text::zeroPadded(-7, 3), "-07");
}

// Groups are counted from the right within the whole part; the decimals after the comma stay as
// they are. The sign is not a digit, so "-999" gets no separator after the minus.
TEST(TextHelpers, GroupThousands)
{
    const struct {
        const char *input;
        const char *expected;
    } cases[] = {
        {"1234567", "1 234 567"}, {"123", "123"}, {"1234", "1 234"}, {"123456", "123 456"},
        {"", ""}, {"-1234", "-1 234"}, {"1234567,89", "1 234 567,89"}, {"-999", "-999"},
        {"abc", "abc"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text::groupThousands(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
    EXPECT_EQ(text::groupThousands(QStringLiteral("1234567"), QStringLiteral(".")), "1.234.567");
}

TEST(TextHelpers, RomanMonth)
{
    const char *expected[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};
    for (int month = 1; month <= 12; ++month)
        EXPECT_EQ(text::romanMonth(month), QString::fromLatin1(expected[month - 1]));
    EXPECT_EQ(text::romanMonth(0), "");
    EXPECT_EQ(text::romanMonth(13), "");
}

// Lines count from 1 and may end in CR LF or LF, with no CR left in the result. The empty third
// line keeps its number, so an empty result can mean either an empty line or one that does not
// exist.
TEST(TextHelpers, LineOf)
{
    const QString lines = QStringLiteral("pierwsza\r\ndruga\n\nczwarta");
    EXPECT_EQ(text::lineOf(lines, 1), "pierwsza");
    EXPECT_EQ(text::lineOf(lines, 2), "druga");
    EXPECT_EQ(text::lineOf(lines, 3), "");
    EXPECT_EQ(text::lineOf(lines, 4), "czwarta");
    EXPECT_EQ(text::lineOf(lines, 5), "");
    EXPECT_EQ(text::lineOf(lines, 0), "");
    EXPECT_EQ(text::lineOf(QString(), 1), "");
}

} // namespace

// The cut goes back to the end of the last whole word. The bank's name reaches 28 characters after
// "Oszczędności" and 33 after "Bank": a width of 35 falls inside "Polski" and gives 33, exactly 33
// keeps "Bank", and 32 falls inside it and gives 28. A single word longer than the width has no
// boundary to go back to, so it is cut hard.
TEST(TextHelpers, ShortenedToAFieldAtAWordBoundary)
{
    const struct {
        const char *text;
        int width;
        const char *fitted;
    } cases[] = {
        {"Powszechna Kasa Oszczędności Bank Polski SA", 35, "Powszechna Kasa Oszczędności Bank"},
        {"Powszechna Kasa Oszczędności Bank Polski SA", 33, "Powszechna Kasa Oszczędności Bank"},
        {"Powszechna Kasa Oszczędności Bank Polski SA", 32, "Powszechna Kasa Oszczędności"},
        {"Bank Spółdzielczy", 40, "Bank Spółdzielczy"},        // fits: kept
        {"ul. Długa 5 ", 11, "ul. Długa 5"},                 // only trailing spaces too many
        {"Jan Kowalski", 12, "Jan Kowalski"},                  // exactly the width
        {"Konstantynopolitańczykowianeczka", 10, "Konstantyn"}, // one long word is cut
        {"Ab  Cd", 3, "Ab"},                                   // the spaces before the cut go
        {"", 10, ""},
    };
    for (const auto &c : cases) {
        const QString fitted = text::shortened(QString::fromUtf8(c.text), c.width);
        EXPECT_EQ(fitted, QString::fromUtf8(c.fitted)) << c.text << " in " << c.width;
        // Holds for all cases, so a wrong expected text in the table cannot hide a result too long
        // for its field.
        EXPECT_LE(fitted.size(), c.width) << c.text;
    }
}
