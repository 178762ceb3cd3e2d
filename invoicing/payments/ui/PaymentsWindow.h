#pragma once

#include <QDialog>

namespace qx {

class DocumentSession;
class InvoicingDataModule;
class TableGrid;
class TableModel;

// "Rozliczenie zapłaty": the payment entries of the current document. Showing it turns an
// amount paid before entries were kept into the first entry; closing it is refused while the
// entries exceed the document, and otherwise sets the paid amount and date.
class PaymentsWindow : public QDialog {
    Q_OBJECT
public:
    PaymentsWindow(InvoicingDataModule &dm, DocumentSession &session, QWidget *parent = nullptr);

    TableGrid *grid() const { return grid_; }
    TableModel *model() const { return model_; }
    void addEntry();    // "Dodaj nowy"
    void saveEntry();   // "Zapisz"
    void deleteEntry(); // "Usuń"
    void done(int result) override;

private:
    InvoicingDataModule &dm_;
    DocumentSession &session_;
    TableModel *model_ = nullptr;
    TableGrid *grid_ = nullptr;
};

} // namespace qx
