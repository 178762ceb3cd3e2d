#pragma once

#include <QByteArray>
#include <QString>

namespace qx {

// Text files read by the programs (a document for `add`, the clipboard's text): UTF-8 unless
// Windows-1250 is asked for. A file that is neither is refused with the reason, naming the
// problem and where it is, rather than stored altered.
class TextEncoding {
public:
    enum class Kind { Utf8, Windows1250 };

    struct Decoded {
        QString text;
        QString error; // "" when the bytes were read whole
    };

    // firstLine numbers the first line of bytes in the messages (a file read a row at a time).
    static Decoded decode(const QByteArray &bytes, Kind kind, int firstLine = 1);

    // The Windows-1250 code of each of the eighteen Polish letters; other bytes above 0x7F are
    // not letters of a document's text.
    static QChar windows1250Letter(uchar byte);
};

} // namespace qx
