/*
 * Checks the text helpers that build fixed-width print lines: number pictures, padding and
 * cutting, overwriting at a position, and picking one line out of a text. The functions are called
 * directly with literal input and share no state, so the tests do not depend on order. The
 * expected texts spell out their blanks because printed columns line up only when the widths are
 * exact.
 */
#include "foundation/printing/LineBuilder.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace qx;

namespace {

// The picture fixes the width of the result. Where no digit stands, "#" gives a blank and "9" a
// zero, so 7 is " 7" in "##" and "07" in "99". Other characters are copied, including the decimal
// sign, but a group's blank stays blank when no digit precedes it.
TEST(LineBuilder, NumberPictures)
{
    const struct {
        const char *number;
        const char *picture;
        const char *expected;
    } cases[] = {
        {"1234.5", "#######9,99", "    1234,50"},
        {"0.05", "#######9,99", "       0,05"},
        {"-5.5", "#######9,99", "      -5,50"},
        {"0", "#######9,99", "       0,00"},
        {"7", "99", "07"},
        {"7", "##", " 7"},
        {"1234567.891", "### ### ##9,99", "  1 234 567,89"},
        {"1234.5678", "##########9.9999", "       1234.5678"},
        {"2.675", "##9,99", "  2,68"},    // halves away from zero, on the decimal value
        {"-2.675", "##9,99", " -2,68"},
        {"0.004", "##9,99", "  0,00"},
        {"-0.004", "##9,99", "  0,00"},   // rounds to zero: no minus sign
        {"12345", "##9,99", "###,##"},    // too long: every digit place shows "#"
        {"999.995", "##9,99", "###,##"},  // rounding makes it too long
        {"-123", "##9,99", "###,##"},     // the minus sign takes a place too
        {"42", "Kwota: ##9 zł", "Kwota:  42 zł"},
        {"1500", "### ##9", "  1 500"},
        {"15", "### ##9", "     15"},
    };
    // Both texts are read as Latin-1, so the two UTF-8 bytes of the last letter in "zł" become the
    // same two characters on either side and still match. The numbers are parsed as decimals
    // because a double holds 2.675 slightly below the half and could round down.
    for (const auto &c : cases)
        EXPECT_EQ(line::picture(*Decimal::fromString(QString::fromLatin1(c.number)), QString::fromLatin1(c.picture)),
                  QLatin1String(c.expected))
            << c.number << " " << c.picture;

    // One unit is a ten-thousandth: 12345000 units make 1234.50.
    EXPECT_EQ(line::picture(Money::fromUnits(12345000), QStringLiteral("#######9,99")), QStringLiteral("    1234,50"));
    EXPECT_EQ(line::picture(0.7, QStringLiteral("9,99")), QStringLiteral("0,70")) << "a double at its decimal form";
}

TEST(LineBuilder, FixedColumns)
{
    EXPECT_EQ(line::repeat(u'=', 5), QStringLiteral("====="));
    EXPECT_EQ(line::repeat(u'=', 0), QString());
    // Widths count characters, not bytes: "Żółw" is four wide and gets two blanks. A text that is
    // too long keeps its beginning in both functions; right alignment changes just the side of the
    // padding.
    EXPECT_EQ(line::leftFixed(QStringLiteral("Żółw"), 6), QStringLiteral("Żółw  "));
    EXPECT_EQ(line::leftFixed(QStringLiteral("Przedsiębiorstwo"), 6), QStringLiteral("Przeds"));
    EXPECT_EQ(line::rightFixed(QStringLiteral("12,50"), 8), QStringLiteral("   12,50"));
    EXPECT_EQ(line::rightFixed(QStringLiteral("Przedsiębiorstwo"), 6), QStringLiteral("Przeds"));
    EXPECT_EQ(line::rightFixed(QStringLiteral("x"), 0), QString());
}

TEST(LineBuilder, OverwriteAtAPosition)
{
    // Positions count from 1, so 3 replaces the third to fifth characters. A position beyond the
    // end fills the gap with blanks: "X" at 5 in "ab" gives "ab  X".
    EXPECT_EQ(line::overwrite(QStringLiteral("|          |"), 3, QStringLiteral("ABC")), QStringLiteral("| ABC      |"));
    EXPECT_EQ(line::overwrite(QStringLiteral("abc"), 1, QStringLiteral("X")), QStringLiteral("Xbc"));
    EXPECT_EQ(line::overwrite(QStringLiteral("abc"), 3, QStringLiteral("XYZ")), QStringLiteral("abXYZ"))
        << "a text past the end lengthens the line";
    EXPECT_EQ(line::overwrite(QStringLiteral("ab"), 5, QStringLiteral("X")), QStringLiteral("ab  X"));
}

TEST(LineBuilder, NthLineOfAText)
{
    // CR LF is one line end, and so is a lone CR or LF; the two LFs therefore enclose an empty
    // fourth line. An existing empty line gives an empty text, a line that does not exist gives
    // nullopt, and so does number 0 because counting starts at 1.
    const QString text = QStringLiteral("pierwsza\r\ndruga\rtrzecia\n\npiąta");
    const struct {
        int n;
        std::optional<QString> expected;
    } cases[] = {
        {1, QStringLiteral("pierwsza")}, {2, QStringLiteral("druga")}, {3, QStringLiteral("trzecia")},
        {4, QString()},                  {5, QStringLiteral("piąta")}, {6, std::nullopt},
        {0, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(line::nthLine(text, c.n), c.expected) << c.n;
    EXPECT_EQ(line::nthLine(QStringLiteral("jedna\r\n"), 2), std::nullopt) << "no line after the last line end";
    EXPECT_EQ(line::nthLine(QString(), 1), std::nullopt);
}

} // namespace
