#pragma once

#include "vatregister/euvat/EuVatLines.h"
#include "vatregister/declarations/Vat7Printout.h"

namespace qx {

// The annex pages VAT-UE/A, /B and /C drawn as our own form: the taxpayer's identification and
// 53 numbered rows of lines (number, country code, VAT number, amount and, for parts A and B,
// the triangular mark), through the VAT-7 printout's drawing of form items.
class EuVatPrintout {
public:
    struct Taxpayer {
        QString nip, name;
    };
    // The items of an annex page; its rows' fields are "POZ.1", "KRAJ.1", "NIP.1", "KWOTA.1",
    // "TROJ.1" ... "TROJ.53".
    static QList<Vat7FormItem> annexItems(EuVatPart part, int page);
    // Annex page 1..9 of a part with the part's numbered lines of the period (all of them: the
    // page takes its own rows).
    static report::Report annexPage(EuVatPart part, int page, const QList<EuVatLine> &lines, const Taxpayer &taxpayer,
                                    const Vat7Printout::Options &options);
};

} // namespace qx
