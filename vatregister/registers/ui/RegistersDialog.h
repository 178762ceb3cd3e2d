#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qx {

class TableGrid;
class TableModel;
class VatDataModule;

// "Dodanie nowego dokumentu": a register of the VAT program's own, with its corrections.
class NewRegisterDialog : public QDialog {
    Q_OBJECT
public:
    NewRegisterDialog(VatDataModule &dm, QWidget *parent = nullptr);
    QLineEdit *symbol() const { return symbol_; }
    QLineEdit *description() const { return description_; }
    QComboBox *kind() const { return kind_; }
    // "Załóż zbiór dokumentów": closes when the registers were made.
    bool create();

private:
    VatDataModule &dm_;
    QLineEdit *symbol_ = nullptr;
    QLineEdit *description_ = nullptr;
    QComboBox *kind_ = nullptr;
};

// "Rejestry": every register, with "Nowy" and "Kasuj" for the program's own.
class RegistersDialog : public QDialog {
    Q_OBJECT
public:
    RegistersDialog(VatDataModule &dm, QWidget *parent = nullptr);
    TableGrid *grid() const { return grid_; }
    void addNew();
    void removeCurrent();

private:
    VatDataModule &dm_;
    TableModel *model_ = nullptr;
    TableGrid *grid_ = nullptr;
};

} // namespace qx
