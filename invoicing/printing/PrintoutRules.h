#pragma once

#include "foundation/core/Money.h"

#include <QChar>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>

namespace qx {
class InvoicingDataModule;
class Table;
}

namespace qx::printout {

// Rules every invoice printout shares, whatever its form (text lines or a page).

// The document kind (first letter of the register code) is one of the letters given.
bool kindIn(QChar kind, const char *kinds);

// A document in a foreign currency: WALUTA without spaces is not empty and is not "PLN". Its
// amounts are held in złoty; with its rate they are also said in the currency.
bool foreignCurrency(const QString &waluta);

// An amount in złoty said in the currency at the rate (the rate is złoty for one unit): the
// amount divided by the rate, to the grosz, halves away from zero. Zero without a rate.
Money inCurrency(Money zloty, Money rate);

// A quantity at its shortest decimal form with a decimal comma: 2,5 and 10.
QString quantityText(double quantity);

// The words that name the corrected document of a correction, by the corrected document's
// kind: "DO FAKTURY VAT ", "DO KOREKTY FAKTURY VAT " or "DO RACHUNKU ".
QString correctedDocumentWords(QChar correctedKind);

// The document a correction corrects, as every printout and file names it: its kind, its
// number as printed (its register's mask) and its issue date. NRDZ1 of the correction holds the
// year, month and number; the register is the correction's own with B, D, S turned into A, C, R
// unless the header's B1 says it corrects a correction. The corrected document may be of
// another year: each year's files are opened once per finder and kept for the next look-up.
class CorrectedDocuments {
public:
    struct Found {
        QChar kind;
        QString number; // as printed
        QString date;   // "RRRR.MM.DD"
        QString ksef;   // its KSeF number, "" when it has none
    };

    explicit CorrectedDocuments(InvoicingDataModule &dm);
    ~CorrectedDocuments();
    // The corrected document of the correction under header; nothing when it is not found.
    std::optional<Found> find(const Table &header);

private:
    struct YearFiles;
    InvoicingDataModule &dm_;
    QHash<QString, std::shared_ptr<YearFiles>> years_;
};

} // namespace qx::printout
