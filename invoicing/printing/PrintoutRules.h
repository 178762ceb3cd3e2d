#pragma once

#include "foundation/core/Money.h"

#include <QChar>
#include <QString>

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

} // namespace qx::printout
