#pragma once

#include "invoicing/dictionaries/ui/DictionaryWindow.h"
#include "invoicing/dictionaries/ui/ExchangeRateColumns.h"

#include <QUrl>

class QLabel;

namespace qx {

// "Tabela Kursów": the dated exchange-rate tables, one rate column for each currency that has
// a code 1..9 (titled with the currency), the other rate columns hidden. Opens on the last
// table; a new table is dated today. "WWW" opens the central bank's average-rate page.
class ExchangeRateWindow : public DictionaryWindow {
    Q_OBJECT
public:
    // today: the program's date as the tables keep it, "2026.03.05".
    ExchangeRateWindow(Table &rates, const Table &currencies, const QString &today,
                       QWidget *parent = nullptr);

    // The central bank's table of average rates.
    static QUrl defaultRatesPage()
    {
        return QUrl(QStringLiteral("https://nbp.pl/statystyka-i-sprawozdawczosc/kursy/tabela-a/"));
    }
    void setRatesPage(const QUrl &url) { ratesPage_ = url; }
    QUrl ratesPage() const { return ratesPage_; }
    void openRatesPage();

    const QList<ExchangeRateColumns::Column> &rateColumns() const { return rateColumns_; }
    static QList<GridColumn> columns(const QList<ExchangeRateColumns::Column> &rateColumns);

private:
    QList<ExchangeRateColumns::Column> rateColumns_;
    QUrl ratesPage_ = defaultRatesPage();
    QLabel *www_;
};

} // namespace qx
