#pragma once

#include "foundation/ui/MenuEntries.h"

#include <QDate>
#include <QDialog>
#include <functional>

class QCalendarWidget;
class QComboBox;
class QLineEdit;

namespace qx {

class InvoicingDataModule;

// "Kalendarz": a month calendar with week numbers, a number of days after "+" and, after "=",
// the calendar's date plus those days; closing it writes that date into the calling field.
class CalendarWindow : public QDialog {
public:
    CalendarWindow(QLineEdit *field, QWidget *parent = nullptr);
    QDate shownDate() const;
    QCalendarWidget *calendar() const { return calendar_; }
    QLineEdit *days() const { return days_; }

protected:
    void done(int result) override;

private:
    void recompute();
    QLineEdit *field_;
    QCalendarWidget *calendar_;
    QLineEdit *days_;
    QLineEdit *result_;
};

// "Okres": the period of the audit file ("Data od :", "data do :", each with its calendar) and
// the version of the file, which follows "Data od" (JPK_FA (4) from April 2022) unless chosen.
class PeriodDialog : public QDialog {
public:
    explicit PeriodDialog(const QDate &today, QWidget *parent = nullptr);
    std::optional<QDate> from() const;
    std::optional<QDate> to() const;
    int version() const;
    QLineEdit *fromField() const { return from_; }
    QLineEdit *toField() const { return to_; }
    QComboBox *versionBox() const { return version_; }

private:
    QLineEdit *from_;
    QLineEdit *to_;
    QComboBox *version_;
    bool versionChosen_ = false;
};

// The commands of the exchange files in the main window's "Zadania": "JPK_FA" (the period,
// the file name, the progress and "Koniec"), the e-invoice of the current document and the
// import of suppliers' e-invoices into the chosen register.
struct ExchangeWindowHooks {
    std::function<QString(const QString &proposed)> askSaveFile;  // "" = cancelled
    std::function<QStringList()> askOpenFiles;                    // empty = cancelled
    std::function<bool(PeriodDialog &)> askPeriod;                // true = "Tak"
    std::function<void()> afterImport;
};
MenuEntries exchangeMenuEntries(InvoicingDataModule &dm, QWidget *parent, ExchangeWindowHooks hooks = {});

// The action "JPK_FA" itself (the menu entry runs it).
void runJpkFa(InvoicingDataModule &dm, QWidget *parent, const ExchangeWindowHooks &hooks);

} // namespace qx
