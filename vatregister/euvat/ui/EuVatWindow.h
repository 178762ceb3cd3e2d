#pragma once

#include "vatregister/euvat/EuVatLines.h"
#include "vatregister/euvat/EuVatPrintout.h"

#include "foundation/report/Report.h"

#include <QDialog>
#include <QHash>
#include <functional>

class QCheckBox;
class QMenu;
class QPushButton;
class QRadioButton;

namespace qx {

class GroupedHeaderView;
class TableGrid;
class TableModel;
class TableNavigator;
class VatDataModule;

// "VAT-UE": the VAT-UE lines of one part and period in a grid with the declared values and,
// beside them, the values before a correction. "Sumuj" fills the period's lines from the
// register, "Parametry" opens the program's parameters, "Korekta" shows the corrected lines
// only. The window binds widgets only: the rules are EuVatLines'.
class EuVatWindow : public QDialog {
    Q_OBJECT
public:
    // The period is the register's selected month, or its quarter with quarterly VAT-UE.
    EuVatWindow(VatDataModule &dm, QWidget *parent = nullptr);
    ~EuVatWindow() override;

    TableGrid *grid() const { return grid_; }
    TableModel *model() const { return model_; }
    TableNavigator *navigator() const { return navigator_; }
    QCheckBox *correction() const { return correction_; }
    QPushButton *button(const QString &caption) const;
    QRadioButton *partButton(EuVatPart part) const { return partButtons_.value(int(part)); }
    // The period buttons by period (13: "Wszystkie").
    QPushButton *periodButton(int period) const { return periodButtons_.value(period); }
    int period() const { return period_; }
    EuVatPart part() const { return part_; }

    void choosePeriod(int period);
    void choosePart(EuVatPart part);
    // "Sumuj" for the chosen period: lines without a register total are replaced only when the
    // user agrees.
    bool sum();
    // "Drukuj": the date of filling asked first, then the menu of the printouts.
    void print();
    // The dialog "Data wypełnienia deklaracji ", preset to today; the date typed (DD-MM-YYYY) or
    // nothing when cancelled. A wrong date is refused with a message and the dialog stays.
    std::optional<QString> askFilledOn();
    // The menu of the printouts: the period's lines numbered per part, then "Wszystko", the two
    // pages of the form, the odd and even sides of the annex sheets each part's count needs and
    // the two pages of the correction. Nothing for every period together.
    QMenu *printMenu();
    bool printForm(int page, bool correction);
    bool printAnnex(EuVatPart part, int page, EuVatPrintout::Side side);
    // "Wszystko": the odd sides after the notice "Wydruk stron nieparzystych", then the even ones.
    bool printEverything();
    // The date of filling the printouts carry (DD-MM-YYYY).
    QString filledOn() const { return filledOn_; }
    void setFilledOn(const QString &date) { filledOn_ = date; }
    // Where a chosen page goes (the preview unless a test replaces it).
    std::function<void(const report::Report &page, const QString &fileName)> printPage;
    // Where a batch of "Wszystko" goes (the printer dialog unless a test replaces it).
    std::function<void(const report::Report &pages)> printBatch;

private:
    void buildPeriodButtons(QWidget *host);
    void showLines();
    void showParameters();
    std::optional<EuVatForm> form();
    Vat7Printout::Options printOptions();
    QString today() const;

    VatDataModule &dm_;
    EuVatLines lines_;
    EuVatPeriod periods_;
    int period_ = EuVatPeriod::All;
    QString filledOn_;
    EuVatPart part_ = EuVatPart::A;
    TableModel *model_ = nullptr;
    TableGrid *grid_ = nullptr;
    GroupedHeaderView *header_ = nullptr;
    TableNavigator *navigator_ = nullptr;
    QCheckBox *correction_ = nullptr;
    QWidget *periodHost_ = nullptr;
    QHash<int, QPushButton *> periodButtons_;
    QHash<int, QRadioButton *> partButtons_;
    QList<QPushButton *> buttons_;
};

} // namespace qx
