#pragma once

#include "invoicing/registerprintouts/RegisterReports.h"

#include <QDialog>
#include <optional>

class QLineEdit;

namespace qx {

// "Ustawienie parametrów wydruku.": the period of a register or summary, proposed as the
// first and the 31st day of today's month. "OK" takes only a period (two dates of one year,
// the first not after the second); otherwise it says what is wrong and waits.
class PeriodDialog : public QDialog {
    Q_OBJECT
public:
    explicit PeriodDialog(const QString &today, QWidget *parent = nullptr);

    QLineEdit *fromField() const { return from_; }
    QLineEdit *toField() const { return to_; }
    RegisterPeriod period() const;

    // The period, or nothing when the user closed the dialog.
    static std::optional<RegisterPeriod> ask(const QString &today, QWidget *parent);

private:
    QLineEdit *from_;
    QLineEdit *to_;
};

} // namespace qx
