/*
 * Copies the layout of a grid for printing, walking the header from left to right so that moved
 * columns keep their place on screen. Cell text is not copied: it is read from the model when
 * asked for, so the model must outlive the snapshot.
 */
#include "foundation/printing/ui/GridSnapshotOfView.h"

#include "foundation/ui/GroupedHeaderView.h"
#include "foundation/ui/TableGrid.h"
#include "foundation/ui/TableModel.h"

#include <QHeaderView>

namespace qx {

GridSnapshot snapshotOf(const TableGrid &grid)
{
    GridSnapshot s;
    const TableModel *model = grid.tableModel();
    // Without a model the result is a default snapshot with no columns.
    if (!model)
        return s;
    const QHeaderView *header = grid.horizontalHeader();
    const auto *grouped = qobject_cast<const GroupedHeaderView *>(header);
    // Model columns in screen order: with 2, 0, 1 here, text column 0 reads model column 2.
    QList<int> logical;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int c = header->logicalIndex(visual);
        logical << c;
        GridSnapshot::Column col;
        col.field = model->column(c).field;
        col.title = model->headerData(c, Qt::Horizontal).toString();
        col.group = grouped ? grouped->groupTitle(c) : QString();
        col.widthPixels = grid.columnWidth(c);
        col.visible = !grid.isColumnHidden(c);
        // The first row's cell decides for the whole column; no right or centre flag means left.
        const Qt::Alignment a = Qt::Alignment(model->data(model->index(0, c), Qt::TextAlignmentRole).toInt());
        col.alignment = a & Qt::AlignRight     ? GridSnapshot::Alignment::Right
                        : a & Qt::AlignHCenter ? GridSnapshot::Alignment::Centre
                                               : GridSnapshot::Alignment::Left;
        s.columns << col;
    }
    s.rowCount = model->rowCount();
    s.text = [model, logical](int row, int column) {
        return model->data(model->index(row, logical.value(column))).toString();
    };
    s.selectedRows = grid.markedRows();
    return s;
}

} // namespace qx
