#pragma once

#include <QDialog>

class QPushButton;
class QTableView;

namespace qx {

class TableModel;
class VatDataModule;

// "Zestawienie danych do VAT": the summary table read-only, month by month (by quarters with
// quarterly settlement); the months not posted are red in the row of the posted marks, the
// totals of sales and purchases silver and the tax to pay teal.
class SummaryWindow : public QDialog {
    Q_OBJECT
public:
    SummaryWindow(VatDataModule &dm, QWidget *parent = nullptr);
    QTableView *view() const { return view_; }
    // The print button (hint "Wydru zestawienia zbiorczego"): the summary printout.
    QPushButton *printButton() const { return print_; }
    // The background the view paints a cell with (for tests).
    QColor cellBackground(int row, int column) const;

private:
    VatDataModule &dm_;
    TableModel *model_ = nullptr;
    QTableView *view_ = nullptr;
    QPushButton *print_ = nullptr;
};

} // namespace qx
