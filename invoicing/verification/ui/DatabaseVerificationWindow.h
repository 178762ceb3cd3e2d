#pragma once

#include "invoicing/verification/DatabaseVerification.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

namespace qx {

class InvoicingDataModule;

// "Weryfikacja błędów": "Weryfikuj" runs the checks and hands their report "Raport błędów" to
// be shown; the kinds found appear with their buttons, "USUŃ" for lines without a document and
// "NAPRAW" for wrong totals. Numbering errors are only shown.
class DatabaseVerificationWindow : public QDialog {
    Q_OBJECT
public:
    // Shows the report (the print module's preview in the program; tests keep the lines).
    using ReportViewer = std::function<void(const QString &title, const QStringList &lines)>;

    DatabaseVerificationWindow(InvoicingDataModule &dm, ReportViewer viewer, QWidget *parent = nullptr);

    QString stateText() const;
    QPushButton *verifyButton() const { return verify_; }
    QPushButton *removeButton() const { return remove_; }
    QPushButton *repairButton() const { return repair_; }
    QLabel *linesLabel() const { return linesLabel_; }
    QLabel *headersLabel() const { return headersLabel_; }
    QLabel *numberingLabel() const { return numberingLabel_; }

    void runVerification();
    void removeLines();
    void repairTotals();

private:
    void showFound();

    InvoicingDataModule &dm_;
    ReportViewer viewer_;
    DatabaseVerification::Result result_;
    QLabel *state_ = nullptr;
    QPushButton *verify_ = nullptr;
    QLabel *linesLabel_ = nullptr;
    QPushButton *remove_ = nullptr;
    QLabel *headersLabel_ = nullptr;
    QPushButton *repair_ = nullptr;
    QLabel *numberingLabel_ = nullptr;
};

} // namespace qx
