#pragma once

#include <QList>
#include <QString>

namespace qx {

class Table;

// Which rate columns of the exchange-rate table a currency dictionary gives: the currency
// with KOD n (1..9) owns column W<n>, titled with its code; the złoty has no rate, and a
// currency without a code 1..9 has no column. The first currency with a code wins it.
class ExchangeRateColumns {
public:
    struct Column {
        int code = 0;  // 1..9
        QString title; // the currency's code, "EUR"
        QString field() const { return QStringLiteral("W%1").arg(code); }
    };

    // Reads the currencies without moving their cursor.
    static QList<Column> fromCurrencies(const Table &currencies);
    // The same rule on (KOD, WALUTA) pairs in table order.
    static QList<Column> fromPairs(const QList<std::pair<QString, QString>> &codes);
};

} // namespace qx
