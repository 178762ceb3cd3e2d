#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QToolBar>
#include <functional>

class QAction;

namespace qx {

class Table;
class TableGrid;
class TableModel;

// The row of buttons under a list window's grid: moves, new, delete, edit, save, cancel and
// refresh of the model's table. Each button is an action whose text is its caption.
class TableNavigator : public QToolBar {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
    // The buttons a dictionary window shows.
    static QList<Button> dictionaryButtons() { return {First, Last, Insert, Delete, Post, Cancel}; }

    TableNavigator(TableModel *model, TableGrid *grid, const QList<Button> &shown,
                   QWidget *parent = nullptr);
    ~TableNavigator() override;

    QAction *action(Button button) const { return actions_.value(button); }
    static QString caption(Button button);

    // Fills a new record's defaults right after it is started.
    void setNewRecordHandler(std::function<void(Table &)> handler) { onNew_ = std::move(handler); }

    void run(Button button);
    void updateActions();

private:
    // Ends the pending change before the cursor moves; false when the save was refused.
    bool leaveRecord();

    QPointer<TableModel> model_;
    QPointer<TableGrid> grid_;
    Table *table_;
    int listenerId_ = -1;
    QHash<Button, QAction *> actions_;
    std::function<void(Table &)> onNew_;
};

} // namespace qx
