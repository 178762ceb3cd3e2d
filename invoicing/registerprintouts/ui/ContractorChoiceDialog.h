#pragma once

#include <QDialog>

namespace qx {

class InvoicingDataModule;
class TableGrid;

// "Wybór kontrahenta": the contractor catalog in a grid; a double click (or Enter) on a
// contractor chooses it.
class ContractorChoiceDialog : public QDialog {
    Q_OBJECT
public:
    explicit ContractorChoiceDialog(InvoicingDataModule &dm, QWidget *parent = nullptr);

    TableGrid *grid() const { return grid_; }
    // The number (NR) of the contractor chosen; -1 before a choice.
    qint64 chosen() const { return chosen_; }

private:
    void choose();

    InvoicingDataModule &dm_;
    TableGrid *grid_;
    qint64 chosen_ = -1;
};

} // namespace qx
