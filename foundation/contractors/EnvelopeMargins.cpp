/*
 * Stores the two envelope margins in a small binary file in the working directory and converts
 * them to and from the text a user types. The file is 16 bytes: top, then left, each a
 * little-endian double. Reading falls back to default margins, while writing reports its failure.
 */
#include "foundation/contractors/EnvelopeMargins.h"

#include "foundation/core/Decimal.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace qx {

namespace {

constexpr qint64 kRecordSize = 16;

double doubleAt(const QByteArray &bytes, int offset)
{
    const quint64 bits = qFromLittleEndian<quint64>(bytes.constData() + offset);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    // Bytes that decode to infinity or NaN become 0, so a margin read from the file is finite.
    return std::isfinite(value) ? value : 0.0;
}

void putDouble(char *target, double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian(bits, target);
}

} // namespace

QString EnvelopeMargins::filePath(const QString &workingDirectory)
{
    return QDir(workingDirectory).filePath(fileName());
}

EnvelopeMargins EnvelopeMargins::read(const QString &workingDirectory)
{
    QFile file(filePath(workingDirectory));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.read(kRecordSize);
    // A file shorter than both values gives the defaults, not one margin without the other.
    if (bytes.size() < kRecordSize)
        return {};
    return {doubleAt(bytes, 0), doubleAt(bytes, 8)};
}

bool EnvelopeMargins::write(const QString &workingDirectory, const EnvelopeMargins &margins,
                            QString *error)
{
    QByteArray bytes(kRecordSize, '\0');
    putDouble(bytes.data(), margins.top);
    putDouble(bytes.data() + 8, margins.left);
    // QSaveFile replaces the old file only at commit(), so a failed write leaves the previous
    // margins.
    QSaveFile file(filePath(workingDirectory));
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == kRecordSize && file.commit())
        return true;
    if (error)
        *error = QStringLiteral("Nie można zapisać pliku %1: %2")
                     .arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
    return false;
}

QString EnvelopeMargins::parseMillimetres(const QString &typed, double *value)
{
    // An empty result means success; on an error text the caller's value is untouched.
    const std::optional<Decimal> number = Decimal::fromString(typed.trimmed());
    if (!number || number->isNegative())
        return QStringLiteral("Margines „%1” nie jest liczbą milimetrów (0 lub więcej).")
            .arg(typed.trimmed());
    *value = number->toDouble();
    return {};
}

QString EnvelopeMargins::formatMillimetres(double value)
{
    // The decimal point is shown as a comma, so 12.5 reads "12,5".
    return Decimal::fromDouble(value).normalized().toString().replace(QLatin1Char('.'),
                                                                       QLatin1Char(','));
}

} // namespace qx
