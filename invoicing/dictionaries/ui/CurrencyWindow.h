#pragma once

#include "invoicing/dictionaries/ui/DictionaryWindow.h"

namespace qx {

// "Słownik rodzajów waluty": the currencies with their one-digit code (the exchange-rate
// column they use) and the unit words the amount in words is written with. A new currency
// gets L1 = 1: its rate is for one unit.
class CurrencyWindow : public DictionaryWindow {
    Q_OBJECT
public:
    explicit CurrencyWindow(Table &currencies, QWidget *parent = nullptr);

    static QList<GridColumn> columns();
};

} // namespace qx
