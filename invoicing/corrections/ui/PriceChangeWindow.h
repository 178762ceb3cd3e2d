#pragma once

#include "invoicing/corrections/DocumentCopy.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qx {

// "Automatyczna zmiana cen": what "Kopiuj" and "Kopiuj dane do nowego roku " ask before they
// copy: a price change for lines without an index, and the dates of the copies. "&Kopiuj" with
// a percentage that is not a number says so and keeps the window open.
class PriceChangeWindow : public QDialog {
    Q_OBJECT
public:
    explicit PriceChangeWindow(const QString &workingDate, QWidget *parent = nullptr);

    DocumentCopy::Options options() const;
    // Shows the window; the options when "&Kopiuj" closed it, nothing for "&Przerwij".
    static std::optional<DocumentCopy::Options> ask(const QString &workingDate, QWidget *parent);

    QCheckBox *changePrices() const { return changePrices_; }
    QLineEdit *percent() const { return percent_; }
    QLineEdit *issueDate() const { return issueDate_; }
    QLineEdit *saleDate() const { return saleDate_; }
    QPushButton *copyButton() const { return copy_; }
    QPushButton *stopButton() const { return stop_; }

private:
    void copyChosen();

    QCheckBox *changePrices_ = nullptr;
    QLineEdit *percent_ = nullptr;
    QLineEdit *issueDate_ = nullptr;
    QLineEdit *saleDate_ = nullptr;
    QPushButton *copy_ = nullptr;
    QPushButton *stop_ = nullptr;
};

} // namespace qx
