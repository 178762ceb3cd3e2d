#pragma once

#include "invoicing/dictionaries/ui/DictionaryWindow.h"

namespace qx {

// The one-column dictionaries (payment and delivery methods, sales and purchase marks, VAT
// rates): a list of NAZWA. Opened to choose, chosenName() is the double-clicked NAZWA.
class DictionaryListWindow : public DictionaryWindow {
    Q_OBJECT
public:
    enum class Kind { PaymentMethods, DeliveryMethods, SalesMarks, PurchaseMarks, VatRates };

    DictionaryListWindow(Table &table, const QString &caption, int width,
                         QWidget *parent = nullptr);
    // The caption and width each dictionary is shown with.
    DictionaryListWindow(Table &table, Kind kind, QWidget *parent = nullptr);

    static QString captionOf(Kind kind);
    static int widthOf(Kind kind);

    QString chosenName() const { return chosenValue(QStringLiteral("NAZWA")).toString(); }
};

} // namespace qx
