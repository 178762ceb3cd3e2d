/*
 * Adds up document lines in one pass, into a row for their trimmed rate code and into the grand
 * total.
 */
#include "invoicing/documents/VatSummary.h"

#include <algorithm>

namespace qx {

VatSummary::Result VatSummary::of(const QList<DocumentTotals::Line> &lines)
{
    Result r;
    r.total.rateCode = QStringLiteral("RAZEM");
    for (const DocumentTotals::Line &line : lines) {
        const QString code = line.rateCode.trimmed();
        auto row = std::find_if(r.rates.begin(), r.rates.end(), [&code](const Row &x) { return x.rateCode == code; });
        if (row == r.rates.end()) {
            r.rates.append(Row{code, {}, {}, {}});
            // Appending may move the list's storage, so the iterator is taken afresh.
            row = r.rates.end() - 1;
        }
        // A line without a VAT amount counts as zero VAT; its net and gross are still added.
        const Money vat = line.vat.value_or(Money());
        for (Row *target : {&*row, &r.total}) {
            target->net += line.net;
            target->vat += vat;
            target->gross += line.gross;
        }
    }
    return r;
}

} // namespace qx
