#pragma once

#include "foundation/core/Money.h"

#include <QString>
#include <QStringList>

namespace qx {

class Table;

// The amount to pay written out in Polish words, for the "Słownie" line of the printouts.
// A pure function: no state, no table.
class AmountInWords {
public:
    // The six unit words: main unit singular, plural after 2-4, plural genitive; then the
    // same three for the hundredth. Blank words (all six, spaces only) mean the złoty's.
    struct CurrencyWords {
        QStringList words;
        static CurrencyWords zloty();
        // The words of the document's currency: the first row of the currency table whose code
        // begins with the document's WALUTA, its Z1..Z3 and G1..G3; six blanks when no row is
        // found. The cursor is back where it was afterwards.
        static CurrencyWords forCurrency(Table &currencies, const QString &currencyCode);
    };

    struct Style {
        bool marked = false;          // "*JED*DWA*ZER*ZŁ*...": digit codes, as on a cheque
        bool fractionInWords = true;  // hundredths in words ("pięć groszy") or as "5/100"
    };

    // The amount (not negative, below 10^12 złoty; a negative amount is written as its
    // absolute value) rounded to the grosz, in words. The printouts use the default style:
    // "jeden tysiąc dwieście trzydzieści cztery złote  pięćdziesiąt sześć groszy ".
    static QString words(Money amount, const CurrencyWords &currency, Style style);
    static QString words(Money amount, const CurrencyWords &currency) { return words(amount, currency, Style{}); }
    static QString words(Money amount) { return words(amount, CurrencyWords::zloty(), Style{}); }

    // The words of a whole number below 10^12 ("dwa miliony ", "zero ") and the grammatical
    // form it takes (1 singular, 2 after 2-4, 3 otherwise).
    static QString numberWords(qint64 number, int *form = nullptr);
};

} // namespace qx
