#pragma once

#include "foundation/report/Band.h"

#include <QColor>
#include <QString>
#include <optional>

namespace qx {

// The font the register printouts print their data in, kept in the font file "VAT.ft" of the
// program's configuration folder: records of 268 bytes, record 1 holding the font (record 0 is
// not used). A record: the name's length (1 byte) and the name (255 bytes, Windows-1250), the
// size in points (signed 32-bit), the colour as a Windows colour value (0x00BBGGRR, 32-bit) and
// the style bits (1 bold, 2 italic, 4 underline, 8 strike-out), little-endian, 3 bytes padding.
struct PrintoutFont {
    QString family;
    int points = 8;
    QColor colour = Qt::black;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    // Arial 8 pt (its free stand-in): the font the printouts were designed with.
    static PrintoutFont design();
    report::Font reportFont() const;
    // The same font `by` points larger and bold (the NIP of the contractor cells).
    report::Font emphasised(int by) const;

    bool operator==(const PrintoutFont &) const = default;
};

class PrintoutFontFile {
public:
    static constexpr int RecordSize = 268;

    // The font file of the VAT program: "VAT.ft" in the user's configuration folder.
    static QString defaultPath();

    // Record 1 of the file; nothing when the file is missing, unreadable or shorter than two
    // records (the printouts then keep their design font).
    static std::optional<PrintoutFont> read(const QString &path);
    // Writes the font as record 1, creating the file (and its folder) when there is none; record
    // 0 and any later records stay as they are. The name is cut to 255 characters. False with
    // the reason in Polish when the file cannot be opened, created or written.
    static bool write(const QString &path, const PrintoutFont &font, QString *error = nullptr);

    // The record's bytes and back (for the file and its tests).
    static QByteArray encode(const PrintoutFont &font);
    static std::optional<PrintoutFont> decode(const QByteArray &record);
};

} // namespace qx
