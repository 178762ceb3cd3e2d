#pragma once

#include "vatregister/euvat/EuVatLines.h"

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
    // "Drukuj": the period's lines numbered per part, then a menu of the annex pages each
    // part's count needs ("VAT UE/A" ... "Strona 1" ...). Nothing for every period together.
    QMenu *printMenu();
    bool printAnnex(EuVatPart part, int page);
    // Where a chosen page goes (the preview unless a test replaces it).
    std::function<void(const report::Report &page, const QString &fileName)> printPage;

private:
    void buildPeriodButtons(QWidget *host);
    void showLines();
    void showParameters();

    VatDataModule &dm_;
    EuVatLines lines_;
    EuVatPeriod periods_;
    int period_ = EuVatPeriod::All;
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
