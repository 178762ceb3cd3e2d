#pragma once

#include "invoicing/corrections/DocumentConversion.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "foundation/core/Money.h"

namespace qx {

class InvoicingDataModule;

// "Kopiuj" (F5) and "Kopiuj dane do nowego roku ": marked documents copied into new numbered
// documents of the same registers, with the working date (or, into a new year, the dates the
// user gave), optionally raising the prices of lines without a material index number.
class DocumentCopy {
public:
    // What the window "Automatyczna zmiana cen" gives.
    struct Options {
        bool changePrices = false; // "zmiana ceny dla pozycji bez indeksu o wskaźnik :"
        QString percent;           // as typed, "10" or "-5,5"
        QString issueDate;         // "Data wystawienia :" (the new year's copy only)
        QString saleDate;          // "Data sprzedaży :" (the new year's copy only)
    };
    // The window's check before it closes with "&Kopiuj": "" or the message
    // ("Błędny procent zmiany ceny.").
    static QString optionsRefusal(const Options &options);
    // The year a new year's copy goes into (the first four characters of the issue date), and
    // the message when it is not four digits or that year has no tree; "" when it can be used.
    static QString yearRefusal(InvoicingDataModule &dm, const Options &options);

    // A source's price raised by the percentage: rp(price × (1 + percent ÷ 100)), to the price
    // decimals of the settings.
    static Money raisedPrice(Money price, const Decimal &percent, bool fourDecimals);

    // "Kopiuj": asks for the options through choose (nothing: the user stopped) and copies each
    // source into its register of the working year, dated with the working date. The totals
    // computation stays off for the whole operation and is on again on every way out, a stop
    // included. The keys of the copies, in order; each copy is written whole or not at all, and
    // the first failure stops the rest (its reason has been shown).
    static QList<DocumentKey> copy(InvoicingDataModule &dm, const QList<DocumentKey> &sources,
                                   const std::function<std::optional<Options>()> &choose);

    // "Kopiuj dane do nowego roku ": as copy, into the year of the options' issue date, with
    // their dates. The working year then is that year (the data module is started on it again).
    // A year that is not four digits or has no tree is refused with a message and nothing
    // changes.
    static QList<DocumentKey> copyToNewYear(InvoicingDataModule &dm, const QList<DocumentKey> &sources,
                                            const std::function<std::optional<Options>()> &choose);
};

} // namespace qx
