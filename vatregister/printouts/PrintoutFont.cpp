/*
 * Converts the printout font between its fixed-size file record and the fonts the report engine
 * uses. Reading takes record 1 and passes it through decode(), which turns down records that make
 * no usable font. Writing pads a short file up to record 1 and overwrites just that record,
 * leaving the rest of the file alone. encode() and decode() share the offsets below, so a change
 * to one needs the other.
 */
#include "vatregister/printouts/PrintoutFont.h"

#include "foundation/core/ConfigFolder.h"
#include "foundation/core/PolishEncoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace qx {

namespace {

// The length byte and 255 name bytes fill offsets 0 to 255, which puts the size at 256, the colour
// at 260 and the style at 264.
constexpr int NameSize = 255;
constexpr int PointsAt = 256;
constexpr int ColourAt = 260;
constexpr int StyleAt = 264;

enum StyleBit : quint8 { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };

// A Windows colour value keeps red in its lowest byte.
quint32 windowsColour(const QColor &c) { return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16; }
// The lowest byte is red, so 0x0000FF comes back as pure red and 0xFF0000 as pure blue.
QColor fromWindowsColour(quint32 v) { return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)); }

} // namespace

PrintoutFont PrintoutFont::design()
{
    PrintoutFont f;
    f.family = report::Font::sans(8).family;
    return f;
}

report::Font PrintoutFont::reportFont() const
{
    // The colour is not carried over; whoever draws the text has to take it from the PrintoutFont.
    report::Font f{family, double(points), bold};
    f.italic = italic;
    f.underline = underline;
    f.strikeOut = strikeOut;
    return f;
}

report::Font PrintoutFont::emphasised(int by) const
{
    report::Font f = reportFont();
    f.points += by;
    f.bold = true;
    return f;
}

QString PrintoutFontFile::defaultPath() { return userConfigFolder() + QStringLiteral("VAT.ft"); }

QByteArray PrintoutFontFile::encode(const PrintoutFont &font)
{
    QByteArray record(RecordSize, '\0');
    // Cut before encoding: Windows-1250 takes one byte per character, so the name fits its field
    // and its length fits the single byte in front.
    const QByteArray name = PolishEncoding::encode(font.family.left(NameSize), PolishEncoding::Encoding::Windows1250);
    record[0] = char(quint8(name.size()));
    std::copy(name.begin(), name.end(), record.begin() + 1);
    qToLittleEndian<qint32>(font.points, record.data() + PointsAt);
    qToLittleEndian<quint32>(windowsColour(font.colour), record.data() + ColourAt);
    quint8 style = 0;
    style |= font.bold ? Bold : 0;
    style |= font.italic ? Italic : 0;
    style |= font.underline ? Underline : 0;
    style |= font.strikeOut ? StrikeOut : 0;
    record[StyleAt] = char(style);
    return record;
}

std::optional<PrintoutFont> PrintoutFontFile::decode(const QByteArray &record)
{
    // The fixed offsets below need a whole record, so a shorter one is refused first.
    if (record.size() < RecordSize)
        return std::nullopt;
    // The cast matters where char is signed: a length of 200 would otherwise read as -56.
    const int length = quint8(record[0]);
    PrintoutFont f;
    f.family = PolishEncoding::decodeWindows1250(record.mid(1, length));
    f.points = qFromLittleEndian<qint32>(record.constData() + PointsAt);
    f.colour = fromWindowsColour(qFromLittleEndian<quint32>(record.constData() + ColourAt));
    const quint8 style = quint8(record[StyleAt]);
    f.bold = style & Bold;
    f.italic = style & Italic;
    f.underline = style & Underline;
    f.strikeOut = style & StrikeOut;
    // A record that names no font or a size no printer can use is not a font.
    if (f.family.trimmed().isEmpty() || f.points <= 0 || f.points > 200)
        return std::nullopt;
    return f;
}

std::optional<PrintoutFont> PrintoutFontFile::read(const QString &path)
{
    QFile file(path);
    // Record 1 starts at byte 268. If the file ends early the read comes back short and decode()
    // refuses it.
    if (!file.open(QIODevice::ReadOnly) || !file.seek(RecordSize))
        return std::nullopt;
    return decode(file.read(RecordSize));
}

bool PrintoutFontFile::write(const QString &path, const PrintoutFont &font, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("Nie można zapisać czcionki wydruku w pliku %1: %2").arg(QDir::toNativeSeparators(path), why);
        return false;
    };
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // ReadWrite creates a missing file but does not truncate an existing one, which keeps the
    // other records.
    if (!file.open(QIODevice::ReadWrite))
        return fail(file.errorString());
    // A new or short file gets an empty record 0 first, so the font stands at its place.
    if (file.size() < RecordSize) {
        // Zeros are added from the present end, so a file of 100 bytes keeps them and gains 168.
        if (!file.seek(file.size()) || file.write(QByteArray(RecordSize - int(file.size()), '\0')) < 0)
            return fail(file.errorString());
    }
    const QByteArray record = encode(font);
    // The flush brings out errors of buffered data, such as a full disk, while they can still be
    // reported.
    if (!file.seek(RecordSize) || file.write(record) != record.size() || !file.flush())
        return fail(file.errorString());
    file.close();
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    return true;
}

} // namespace qx
