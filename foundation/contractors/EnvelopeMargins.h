#pragma once

#include <QString>

namespace qx {

// The envelope printout's margins, kept in Margines.dan in the program's working directory:
// one 16-byte record of two little-endian IEEE doubles, the top margin then the left one, in
// millimetres.
struct EnvelopeMargins {
    double top = 0;
    double left = 0;

    static QString fileName() { return QStringLiteral("Margines.dan"); }
    static QString filePath(const QString &workingDirectory);

    // A missing, short or unreadable file (or a value that is not a finite number) gives 0.
    static EnvelopeMargins read(const QString &workingDirectory);
    // Writes the file through a new copy swapped in, so a failure keeps the old margins.
    static bool write(const QString &workingDirectory, const EnvelopeMargins &margins,
                      QString *error = nullptr);

    // A margin typed in millimetres ("12,5" or "12.5"); a Polish message for anything that is
    // not a number of millimetres from 0 up, empty when the text is acceptable.
    static QString parseMillimetres(const QString &typed, double *value);
    // The margin as the window shows it: "12,5", "0".
    static QString formatMillimetres(double value);

    bool operator==(const EnvelopeMargins &) const = default;
};

} // namespace qx
