#pragma once

#include "foundation/ui/TableModel.h"

#include <QDialog>
#include <QVariantMap>

class QHBoxLayout;
class QVBoxLayout;

namespace qx {

class TableGrid;
class TableNavigator;

// What every dictionary window shares: a grid over the table with the dictionary navigator
// above it, the table refreshed when the window opens and saved (with flush) however it
// closes. Opened to choose (from a "..." beside a field), a double click on a row accepts the
// window with that record as the choice.
class DictionaryWindow : public QDialog {
    Q_OBJECT
public:
    DictionaryWindow(Table &table, QList<GridColumn> columns, const QString &caption,
                     QWidget *parent = nullptr);

    Table &table() const { return table_; }
    TableModel *model() const { return model_; }
    TableGrid *grid() const { return grid_; }
    TableNavigator *navigator() const { return navigator_; }

    void setChoosing(bool choosing);
    bool isChoosing() const { return choosing_; }
    // A field of the record chosen by the double click; empty before a choice.
    QVariant chosenValue(const QString &field) const;
    bool hasChoice() const { return !chosen_.isEmpty(); }

    void done(int result) override;

protected:
    // The row above the grid: the navigator, then whatever a window adds at its right.
    QHBoxLayout *toolRow() const { return toolRow_; }
    // The window's column: the tool row and the grid; a window adds fields below.
    QVBoxLayout *mainLayout() const { return mainLayout_; }
    // Sizes the window: the given width for the grid, never narrower than the navigator.
    void setGridWidth(int width, int height = 380);

private:
    void choose(const QModelIndex &index);

    Table &table_;
    TableModel *model_;
    TableGrid *grid_;
    TableNavigator *navigator_;
    QHBoxLayout *toolRow_;
    QVBoxLayout *mainLayout_;
    bool choosing_ = false;
    QVariantMap chosen_;
};

} // namespace qx
