#pragma once

#include "invoicing/documents/VatSummary.h"

#include <QDialog>

class QTableWidget;

namespace qx {

// "Rozliczenie VAT": the document's net, VAT and gross per rate code and in total.
class VatSummaryWindow : public QDialog {
    Q_OBJECT
public:
    VatSummaryWindow(const VatSummary::Result &summary, QWidget *parent = nullptr);

    QTableWidget *table() const { return table_; }

private:
    QTableWidget *table_ = nullptr;
};

} // namespace qx
