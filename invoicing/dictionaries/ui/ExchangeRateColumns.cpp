/*
 * Turns the currency dictionary into the list of rate columns to show. fromCurrencies() reads KOD
 * and WALUTA from the table in pages and hands the pairs to fromPairs(), which filters them, drops
 * repeated codes and sorts by code.
 */
#include "invoicing/dictionaries/ui/ExchangeRateColumns.h"

#include "foundation/store/Table.h"

#include <algorithm>

namespace qx {

QList<ExchangeRateColumns::Column>
ExchangeRateColumns::fromPairs(const QList<std::pair<QString, QString>> &codes)
{
    QList<Column> columns;
    for (const auto &[kod, waluta] : codes) {
        const QString code = kod.trimmed();
        const QString name = waluta.trimmed();
        if (code.size() != 1 || code[0] < QLatin1Char('1') || code[0] > QLatin1Char('9'))
            continue;
        // This comes before the code is claimed, so the złoty doesn't use one up: (1, pln)
        // followed by (1, USD) gives W1 to USD.
        if (name.compare(QLatin1String("PLN"), Qt::CaseInsensitive) == 0)
            continue;
        const int n = code[0].unicode() - '0';
        if (std::any_of(columns.begin(), columns.end(), [n](const Column &c) { return c.code == n; }))
            continue;
        columns.append({n, name});
    }
    std::sort(columns.begin(), columns.end(),
              [](const Column &a, const Column &b) { return a.code < b.code; });
    return columns;
}

QList<ExchangeRateColumns::Column> ExchangeRateColumns::fromCurrencies(const Table &currencies)
{
    QList<std::pair<QString, QString>> codes;
    if (!currencies.isOpen())
        return {};
    int kod = -1;
    int waluta = -1;
    // readRows() gives values by position, so the two positions are found by name first.
    for (int i = 0; i < currencies.fields().size(); ++i) {
        const QString &name = currencies.fields()[i].name;
        if (name.compare(QLatin1String("KOD"), Qt::CaseInsensitive) == 0)
            kod = i;
        else if (name.compare(QLatin1String("WALUTA"), Qt::CaseInsensitive) == 0)
            waluta = i;
    }
    if (kod < 0 || waluta < 0)
        return {};
    constexpr int Batch = 256;
    for (qint64 offset = 0;; offset += Batch) {
        const Table::Page page = currencies.readRows(offset, Batch);
        for (const QVector<QVariant> &row : page.values)
            codes.append({row.value(kod).toString(), row.value(waluta).toString()});
        // A page shorter than 256 is the last one. With exactly 256 currencies a second, empty
        // page ends the loop.
        if (page.values.size() < Batch)
            break;
    }
    return fromPairs(codes);
}

} // namespace qx
