#pragma once

#include <QByteArray>
#include <QString>

namespace qx {

// Polish letters in the byte encodings of printers and text files. A text goes to Windows-1250
// first; then each of the eighteen Polish letters takes its code in the chosen encoding and
// every other byte stays as it is. A character Windows-1250 has no code for becomes "?".
class PolishEncoding {
public:
    enum class Encoding {
        None,        // the letter without its diacritic: "zolw" for "żółw"
        Mazovia,
        Latin852,    // code page 852
        Windows1250, // unchanged
    };

    static QByteArray encode(const QString &text, Encoding encoding);
    // Windows-1250 bytes as text; a byte without a character in the code page becomes U+FFFD.
    static QString decodeWindows1250(const QByteArray &bytes);
    // The Polish letter whose Windows-1250 code the byte is; a null character for any other byte.
    static QChar polishLetter(unsigned char windows1250);
    // Whether every character has a Windows-1250 code.
    static bool fitsWindows1250(const QString &text);
};

} // namespace qx
