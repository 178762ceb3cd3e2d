#pragma once

#include "invoicing/documents/DocumentTotals.h"

namespace qx {

// "Rozliczenie VAT": the document's lines summed per VAT-rate code in order of first
// appearance, and over all lines.
class VatSummary {
public:
    struct Row {
        QString rateCode; // SVAT as stored, trimmed
        Money net;
        Money vat;
        Money gross;
    };
    struct Result {
        QList<Row> rates;
        Row total; // rateCode "RAZEM"
    };

    static Result of(const QList<DocumentTotals::Line> &lines);
};

} // namespace qx
