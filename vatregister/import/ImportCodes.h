#pragma once

#include "foundation/core/Money.h"

#include <QChar>
#include <QMap>
#include <QString>

namespace qx {

// A document's amounts by register column, as the import adds its lines up.
using ColumnTotals = QMap<QString, Money>;

// How a document line's declaration code splits its amounts into register columns.
class ImportCodes {
public:
    struct Line {
        QString code;  // DEK
        QString rate;  // SVAT
        Money net;     // WNETTO
        Money gross;   // WBRUTTO
        Money tax;     // VAT
    };
    // Adds one line into the totals of a document of a register (its class letter). Sales codes
    // first; a line they do not classify in a purchase register (C, and its corrections D) is
    // read as a purchase code. The gross always goes into BRUTTO.
    static void addLine(QChar registerClass, const Line &line, ColumnTotals &totals);
    // Whether a code is one of the sales codes (a classified line).
    static bool isSalesCode(const QString &code);
};

} // namespace qx
