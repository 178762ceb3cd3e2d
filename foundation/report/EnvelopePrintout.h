#pragma once

#include "foundation/report/Report.h"

namespace qx {

// The envelope of the contractor catalog ("Adresowanie kopert"): the contractor's name and
// address on a landscape envelope of the sizes Polish offices use, placed by the margins kept
// in Margines.dan.
class EnvelopePrintout {
public:
    enum class Size { DL, C5, C6 };

    struct Address {
        QString NAZWA1, NAZWA2, UL, KOD, MIEJSC;
    };

    // "DL" 220 × 110 mm, "C5" 229 × 162 mm, "C6" 162 × 114 mm.
    static QString nameOf(Size size);
    static std::optional<Size> sizeNamed(const QString &name);
    static QPageSize pageSize(Size size);
    // The envelope a printer's paper stands for: DL unless the paper is C5 or C6.
    static Size sizeFor(const QPageSize &paper);

    // The envelope with the top and left margins of Margines.dan in the working directory, or
    // 10 mm each when that file cannot be read.
    static report::Report report(const Address &address, const QString &workingDirectory, Size size);
};

} // namespace qx
