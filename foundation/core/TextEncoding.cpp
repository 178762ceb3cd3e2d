/*
 * Reads the bytes of a text file as UTF-8 or Windows-1250 and refuses them at the first thing that
 * does not fit. decode first rules out UTF-16 and zero bytes for both encodings, then checks the
 * bytes one character at a time. A refusal carries an empty text and a message in which placeOf
 * and hex name the position and the byte, so callers must look at error before using text.
 */
#include "foundation/core/TextEncoding.h"

#include "foundation/core/PolishEncoding.h"

#include <QStringDecoder>

namespace qx {

namespace {

// Line and column (both from 1) of a byte, for the messages.
QString placeOf(const QByteArray &bytes, qsizetype at, int firstLine)
{
    const qsizetype lineStart = at > 0 ? bytes.lastIndexOf('\n', at - 1) + 1 : 0;
    return QStringLiteral("w wierszu %1, kolumnie %2").arg(bytes.left(at).count('\n') + firstLine).arg(at - lineStart + 1);
}

// toUpper also raises the x of the prefix, so it is put back: 0xb3 becomes "0xB3".
QString hex(uchar byte) { return QStringLiteral("0x%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("0X"), QLatin1String("0x")); }

// Length of the UTF-8 sequence at i, 0 when it is not a valid one (overlong forms, surrogates
// and values past U+10FFFF included).
int utf8Sequence(const QByteArray &b, qsizetype i)
{
    // Past the end this reads as 0, which is not a continuation byte, so a sequence cut off by the
    // end of the data counts as invalid.
    const auto at = [&](qsizetype k) { return k < b.size() ? uchar(b[k]) : 0; };
    const uchar c = at(i);
    const auto cont = [&](qsizetype k) { return (at(k) & 0xC0) == 0x80; };
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        return cont(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const uchar d = at(i + 1);
        // After E0 a low second byte would be an overlong form, and after ED a high one would be a
        // surrogate: ED A0 80 stands for U+D800.
        if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d > 0x9F))
            return 0;
        return cont(i + 1) && cont(i + 2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const uchar d = at(i + 1);
        if ((c == 0xF0 && d < 0x90) || (c == 0xF4 && d > 0x8F))
            return 0;
        return cont(i + 1) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    }
    return 0;
}

} // namespace

QChar TextEncoding::windows1250Letter(uchar byte)
{
    return PolishEncoding::polishLetter(byte);
}

TextEncoding::Decoded TextEncoding::decode(const QByteArray &bytes, Kind kind, int firstLine)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return {{}, QStringLiteral("Plik jest zapisany w kodowaniu UTF-16. Zapisz go w UTF-8 albo w Windows-1250 "
                                   "(--encoding 1250).")};
    // A zero byte is valid in both encodings, so it has to be looked for separately. Latin text in
    // UTF-16 has one in every pair: "a" and "b" give zeros at 1 and 3, or at 0 and 2 in the other
    // byte order, and either pattern adds the hint.
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0)
        return {{}, QStringLiteral("Plik zawiera bajt zerowy (NUL) %1: to nie jest plik tekstowy%2.")
                        .arg(placeOf(bytes, nul, firstLine),
                             nul % 2 == 1 || bytes.indexOf('\0', nul + 1) == nul + 2
                                 ? QStringLiteral(" (może to UTF-16 bez znacznika kolejności bajtów)")
                                 : QString())};
    if (kind == Kind::Windows1250) {
        QString text;
        text.reserve(bytes.size());
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const uchar c = uchar(bytes[i]);
            if (c < 0x80) {
                text += QLatin1Char(char(c));
                continue;
            }
            const QChar letter = windows1250Letter(c);
            if (letter.isNull())
                return {{}, QStringLiteral("Bajt %1 %2 nie jest polską literą w kodowaniu Windows-1250.")
                                .arg(hex(c), placeOf(bytes, i, firstLine))};
            text += letter;
        }
        return {text, {}};
    }
    const qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    // The whole input is checked before decoding, because the decoder would put U+FFFD in place of
    // a bad byte and its position would be lost.
    for (qsizetype i = start; i < bytes.size();) {
        const int n = utf8Sequence(bytes, i);
        if (n == 0)
            return {{}, QStringLiteral("Plik nie jest zapisany w UTF-8: niepoprawny bajt %1 %2. Plik w kodowaniu "
                                       "Windows-1250 wczytaj z opcją --encoding 1250.")
                            .arg(hex(uchar(bytes[i])), placeOf(bytes, i, firstLine))};
        i += n;
    }
    // Only the one mark at the start is left out: a second one is a character of the text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return {decoder(QByteArrayView(bytes.constData() + start, bytes.size() - start)), {}};
}

} // namespace qx
