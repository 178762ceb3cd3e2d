#pragma once

#include "foundation/core/Money.h"
#include "foundation/core/RuleOutcome.h"

#include <QString>
#include <optional>

namespace qx {

class InvoicingDataModule;
class Table;

// The exchange rate of a document: read from the exchange-rate tables by the document's date,
// and applied to every line when it changes.
class CurrencyRate {
public:
    struct Found {
        QString tableNumber; // TABELA
        QString tableDate;   // DATA of the table
        Money rate;          // złoty for one unit of the currency
    };

    // The rate of a currency on a date: the last table dated on or before the date, its column
    // W<KOD> of the currency, divided by the currency's units (WALUTA.L1 when above 0, else 1).
    // Nothing, with the reason in Polish, when the currency, the table or the rate is missing;
    // a rate of 0 is never taken, since every currency price would be divided by it.
    static std::optional<Found> find(Table &currencies, Table &exchangeRates, const QString &currency,
                                     const QString &date, QString *error);

    // After the header's WALUTA changed: a currency other than złoty takes the rate of the
    // document's date; a header with a different rate asks first. Sets TYT2 to the table's
    // number and L1 to the rate, which recalculates the lines. The question, or why no rate
    // was found, is the outcome; nothing else is said.
    static RuleOutcome currencyChanged(InvoicingDataModule &dm);

    // After the header's rate L1 changed: every line of the document is converted again (a line
    // with a currency price from it, else its currency price from its złoty price), calculated
    // and saved, then the totals are recomputed once. A rate not above 0 is refused (the
    // outcome) and the previous rate put back.
    static RuleOutcome rateChanged(InvoicingDataModule &dm);
    // Every line of the document converted at the header's rate and saved, then the totals;
    // false when a save was refused (the save routine has said why).
    static bool convertLines(InvoicingDataModule &dm);

    // A document in złoty: its WALUTA is "PLN" or blank.
    static bool isZloty(const QString &currency);
};

} // namespace qx
