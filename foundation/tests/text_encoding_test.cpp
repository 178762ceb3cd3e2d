/*
 * Decodes short byte sequences as UTF-8 or Windows-1250 and checks that each is either read
 * exactly or refused with a reason. The cases sit in one table, and a single loop passes them to
 * TextEncoding::decode. An accepted case must leave the error empty, and a refused one must leave
 * the text empty, so a caller never gets half a text along with a reason.
 */
#include "foundation/core/TextEncoding.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

// A null text marks a case to be refused, and reasonPart is looked at only then.
struct EncodingCase {
    const char *what;
    QByteArray bytes;
    TextEncoding::Kind kind;
    const char16_t *text;     // what is read; nullptr when refused
    const char *reasonPart;   // part of the reason when refused
};

TEST(TextEncoding, ReadsOrRefusesWithTheProblemNamed)
{
    using K = TextEncoding::Kind;
    // Positions count from 1, and the column starts again on a new line: NAZWA= fills columns 1 to
    // 6, so the bad byte is in column 7. For a broken sequence the byte named is its first one.
    // Bytes containing NUL need an explicit length, since QByteArray would otherwise stop at the
    // first NUL. In the last case the literal is split because the A would be read as part of the
    // hex escape.
    const EncodingCase cases[] = {
        {"plain UTF-8", QByteArray("NAZWA=\xC5\xBC\xC3\xB3\xC5\x82w"), K::Utf8, u"NAZWA=żółw", ""},
        {"UTF-8 with its mark", QByteArray("\xEF\xBB\xBFRD=AT"), K::Utf8, u"RD=AT", ""},
        // Only the first mark is the file's; a second one is a character of the text.
        {"UTF-8 with the mark twice", QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFSS"), K::Utf8, u"\uFEFFSS", ""},
        {"four-byte UTF-8", QByteArray("\xF0\x9F\x98\x80"), K::Utf8, u"\U0001F600", ""},
        {"Windows-1250 read as UTF-8", QByteArray("NAZWA=\xBF\xF3\xB3w"), K::Utf8, nullptr, "niepoprawny bajt 0xBF w wierszu 1, kolumnie 7"},
        {"Latin-2 on the second line", QByteArray("A=1\nB=\xB1"), K::Utf8, nullptr, "w wierszu 2, kolumnie 3"},
        {"cut-off sequence", QByteArray("A=\xC5"), K::Utf8, nullptr, "niepoprawny bajt 0xC5"},
        {"overlong slash", QByteArray("\xC0\xAF"), K::Utf8, nullptr, "niepoprawny bajt 0xC0"},
        {"surrogate half", QByteArray("\xED\xA0\x80"), K::Utf8, nullptr, "niepoprawny bajt 0xED"},
        {"past U+10FFFF", QByteArray("\xF4\x90\x80\x80"), K::Utf8, nullptr, "niepoprawny bajt 0xF4"},
        {"NUL byte", QByteArray("A=1\0B", 5), K::Utf8, nullptr, "bajt zerowy (NUL) w wierszu 1, kolumnie 4"},
        {"UTF-16 little-endian", QByteArray("\xFF\xFER\0D\0", 6), K::Utf8, nullptr, "UTF-16"},
        {"UTF-16 big-endian", QByteArray("\xFE\xFF\0R\0D", 6), K::Utf8, nullptr, "UTF-16"},
        {"UTF-16 without its mark", QByteArray("R\0D\0=\0", 6), K::Utf8, nullptr, "UTF-16"},
        {"all eighteen letters in Windows-1250",
         QByteArray("\xB9\xA5\xE6\xC6\xEA\xCA\xB3\xA3\xF3\xD3\x9F\x8F\xBF\xAF\xF1\xD1\x9C\x8C"), K::Windows1250,
         u"ąĄćĆęĘłŁóÓźŹżŻńŃśŚ", ""},
        {"Windows-1250 with CR LF", QByteArray("RD=AT\r\nNAZWA=\xBF\xF3\xB3w"), K::Windows1250, u"RD=AT\r\nNAZWA=żółw", ""},
        {"a byte that is no Polish letter", QByteArray("A=\x80"), K::Windows1250, nullptr, "Bajt 0x80 w wierszu 1, kolumnie 3"},
        {"NUL in Windows-1250", QByteArray("A\0", 2), K::Windows1250, nullptr, "NUL"},
        {"UTF-16 asked as Windows-1250", QByteArray("\xFF\xFE" "A\0", 4), K::Windows1250, nullptr, "UTF-16"},
    };
    for (const EncodingCase &c : cases) {
        SCOPED_TRACE(c.what);
        const TextEncoding::Decoded d = TextEncoding::decode(c.bytes, c.kind);
        if (c.text) {
            EXPECT_EQ(d.error, QString());
            // Taken character by character: fromUtf16 would drop a leading U+FEFF itself.
            EXPECT_EQ(d.text, QString(reinterpret_cast<const QChar *>(c.text)));
        } else {
            EXPECT_TRUE(d.text.isEmpty());
            // Only a part of the message is compared, so the wording around the byte and its
            // position may change freely.
            EXPECT_TRUE(d.error.contains(QString::fromUtf8(c.reasonPart))) << c.what << ": " << qPrintable(d.error);
        }
    }
}

} // namespace
} // namespace qx
