#include "foundation/core/PolishEncoding.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace qx;
using Encoding = PolishEncoding::Encoding;

namespace {

QByteArray bytes(std::initializer_list<int> codes)
{
    QByteArray out;
    for (int c : codes)
        out.append(char(c));
    return out;
}

TEST(PolishEncoding, EveryLetterInEveryEncoding)
{
    const QString letters = QStringLiteral("ąĄćĆęĘłŁóÓźŹżŻńŃśŚ");
    const struct {
        Encoding encoding;
        QByteArray expected;
    } cases[] = {
        {Encoding::None, QByteArrayLiteral("aAcCeElLoOzZzZnNsS")},
        {Encoding::Mazovia, bytes({0x86, 0x8F, 0x8D, 0x95, 0x91, 0x90, 0x92, 0x9C, 0xA2, 0xA3, 0xA6, 0xA0, 0xA7, 0xA1,
                                   0xA4, 0xA5, 0x9E, 0x98})},
        {Encoding::Latin852, bytes({0xA5, 0xA4, 0x86, 0x8F, 0xA9, 0xA8, 0x88, 0x9D, 0xA2, 0xE0, 0xAB, 0x8D, 0xBE, 0xBD,
                                    0xE4, 0xE3, 0x98, 0x97})},
        {Encoding::Windows1250, bytes({0xB9, 0xA5, 0xE6, 0xC6, 0xEA, 0xCA, 0xB3, 0xA3, 0xF3, 0xD3, 0x9F, 0x8F, 0xBF, 0xAF,
                                       0xF1, 0xD1, 0x9C, 0x8C})},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PolishEncoding::encode(letters, c.encoding), c.expected) << int(c.encoding);
}

TEST(PolishEncoding, OtherCharacters)
{
    // A word with ż, ó, ł and ć on a Mazovia printer.
    EXPECT_EQ(PolishEncoding::encode(QStringLiteral("żółć"), Encoding::Mazovia), bytes({0xA7, 0xA2, 0x92, 0x8D}));
    // ASCII passes, other Windows-1250 characters keep their byte, the rest become "?".
    EXPECT_EQ(PolishEncoding::encode(QStringLiteral("A-1 §€"), Encoding::Mazovia), bytes({'A', '-', '1', ' ', 0xA7, 0x80}));
    EXPECT_EQ(PolishEncoding::encode(QStringLiteral("日x"), Encoding::None), QByteArrayLiteral("?x"));
    EXPECT_TRUE(PolishEncoding::fitsWindows1250(QStringLiteral("Zażółć gęślą jaźń §")));
    EXPECT_FALSE(PolishEncoding::fitsWindows1250(QStringLiteral("€ ✓")));
}

TEST(PolishEncoding, Windows1250RoundTrip)
{
    const QString text = QStringLiteral("Zażółć gęślą jaźń – „cytat” € §");
    const QByteArray encoded = PolishEncoding::encode(text, Encoding::Windows1250);
    EXPECT_EQ(encoded.size(), text.size());
    EXPECT_EQ(PolishEncoding::decodeWindows1250(encoded), text);
    EXPECT_EQ(PolishEncoding::decodeWindows1250(bytes({'a', 0x81, 'b'})), QStringLiteral("a\uFFFDb"))
        << "a byte the code page does not define";
}

} // namespace
