#pragma once

#include "foundation/store/Table.h"

#include <QPointer>
#include <QTableView>

namespace qx {

class TableModel;

// The grid every list window uses: whole rows are selected, several rows can be marked with
// Ctrl and Shift, and the table cursor stays on the current row both ways: choosing a row
// moves the cursor there, and moving the cursor elsewhere (a navigator, a search) selects
// its row. Leaving a row ends its pending change (TableModel::savePending).
//
// At the keyboard: Tab and Shift+Tab leave the grid (inside a cell editor Tab still moves to
// the next cell), Enter on a row outside a cell editor says rowEntered (a window chooses or
// opens that row), and Down on the last saved row says pastLastRow (a window with a new-record
// command appends one).
class TableGrid : public QTableView {
    Q_OBJECT
public:
    explicit TableGrid(QWidget *parent = nullptr);
    ~TableGrid() override;

    // Shows the model with its columns' widths and editors. The grid does not own it.
    void setTableModel(TableModel *model);
    TableModel *tableModel() const { return model_.data(); }

    // Writes what is typed in an open cell editor and closes it (before a button acts on the
    // record or the window closes).
    void commitEditor();
    // Closes an open cell editor, forgetting what was typed.
    void dropEditor();
    // Selects the row of the table cursor's record.
    void followCursor();
    // The marked rows and their records, in row order.
    QList<int> markedRows() const;
    QList<Bookmark> markedBookmarks() const;

Q_SIGNALS:
    void rowEntered(const QModelIndex &index);
    void pastLastRow();

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void detach();
    void finishEditor(bool commit);
    void selectRow(int row);

    QPointer<TableModel> model_;
    QPointer<QAbstractItemDelegate> delegate_;
    Table *table_ = nullptr;
    int listenerId_ = -1;
    bool syncing_ = false;
};

} // namespace qx
