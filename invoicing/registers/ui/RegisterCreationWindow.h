#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace qx {

class Table;

// "Dodanie nowego dokumentu": the kind, symbol and description of a new register, its
// numbering and its way of computing VAT. "Załóż zbiór dokumentów" creates the register (and
// its companion) and closes the window; a refused creation leaves the window open.
class RegisterCreationWindow : public QDialog {
    Q_OBJECT
public:
    explicit RegisterCreationWindow(Table &registers, QWidget *parent = nullptr);

    // The codes the window created; empty until a register is created.
    const QStringList &created() const { return created_; }

private:
    void create();

    Table &registers_;
    QComboBox *kind_;
    QLineEdit *symbol_;
    QLineEdit *description_;
    QRadioButton *yearly_;
    QRadioButton *monthly_;
    QRadioButton *vatPerLine_;
    QRadioButton *vatPerDocument_;
    QStringList created_;
};

} // namespace qx
