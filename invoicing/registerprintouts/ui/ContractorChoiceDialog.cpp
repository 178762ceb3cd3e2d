/*
 * Shows dm.contractors, read only, in a grid and hands back the number of the row picked. The
 * model works on the data module's own table, so choose() reads NR from that table's current
 * record and not from the clicked index.
 */
#include "invoicing/registerprintouts/ui/ContractorChoiceDialog.h"

#include "foundation/ui/ScreenFit.h"
#include "foundation/ui/TableGrid.h"
#include "foundation/ui/TableModel.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "qx/FieldNames.h"

#include <QVBoxLayout>

namespace qx {

ContractorChoiceDialog::ContractorChoiceDialog(InvoicingDataModule &dm, QWidget *parent) : QDialog(parent), dm_(dm)
{
    setWindowTitle(QStringLiteral("Wybór kontrahenta"));
    const QList<GridColumn> columns = {
        {.field = fld::NR, .caption = QStringLiteral("NR"), .width = 60, .readOnly = true},
        {.field = fld::SKROT, .caption = QStringLiteral("SKRÓT"), .width = 140, .readOnly = true},
        {.field = fld::NAZWA1, .caption = QStringLiteral("NAZWA"), .width = 300, .readOnly = true},
        {.field = fld::NIP, .caption = QStringLiteral("NIP"), .width = 120, .readOnly = true},
        {.field = fld::MIEJSC, .caption = QStringLiteral("MIEJSCOWOŚĆ"), .width = 150, .readOnly = true},
    };
    auto *model = new TableModel(dm.contractors, columns, this);
    model->setReadOnly(true);
    grid_ = new TableGrid(this);
    grid_->setTableModel(model);
    connect(grid_, &QAbstractItemView::doubleClicked, this, &ContractorChoiceDialog::choose);
    connect(grid_, &TableGrid::rowEntered, this, &ContractorChoiceDialog::choose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    fitToScreen(this, QSize(820, 480));
}

void ContractorChoiceDialog::choose()
{
    // With an empty catalog there is no record to read, so the dialog stays open and chosen()
    // remains -1.
    if (dm_.contractors.isEmpty())
        return;
    // Set before accept(), since the caller reads chosen() once exec() has returned.
    chosen_ = dm_.contractors.integer(fld::NR);
    accept();
}

} // namespace qx
