#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace qx {

class ContractorCatalog;

// "Zmiana numeru kontrahenta :": gives the current contractor a new number. The window closes
// when the number is changed; a refused number leaves it open for another try.
class ContractorRenumberWindow : public QDialog {
    Q_OBJECT
public:
    explicit ContractorRenumberWindow(ContractorCatalog &rules, QWidget *parent = nullptr);

    QLineEdit *numberEdit() const { return number_; }
    QPushButton *changeButton() const { return change_; }
    QPushButton *abandonButton() const { return abandon_; }

    void change();

private:
    ContractorCatalog &rules_;
    QLineEdit *number_;
    QPushButton *change_;
    QPushButton *abandon_;
};

} // namespace qx
