/*
 * Lays out the dictionary dialog and governs its life: the constructor refreshes the table and
 * wires model, grid and navigator, choose() turns a double click or Enter into an accepted choice,
 * and done() saves on the way out. accept() itself leads to done(), so a choice is followed by the
 * same saving; chosen_ is a copy made before that, which later moves of the table's cursor don't
 * change.
 */
#include "invoicing/dictionaries/ui/DictionaryWindow.h"

#include "foundation/ui/HelpWindow.h"

#include "foundation/startup/Session.h"
#include "foundation/ui/TableGrid.h"
#include "foundation/ui/TableNavigator.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qx {

DictionaryWindow::DictionaryWindow(Table &table, QList<GridColumn> columns, const QString &caption,
                                   QWidget *parent)
    : QDialog(parent), table_(table)
{
    setWindowTitle(caption);
    HelpWindow::install(this, QStringLiteral("slowniki"));
    // Another copy of the program may have changed the dictionary since it was last shown.
    table_.refresh();

    model_ = new TableModel(table_, std::move(columns), this);
    grid_ = new TableGrid(this);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setTableModel(model_);
    navigator_ = new TableNavigator(model_, grid_, TableNavigator::dictionaryButtons(), this);
    connect(grid_, &QAbstractItemView::doubleClicked, this, &DictionaryWindow::choose);
    // Enter on a row chooses it too, when the window is opened to choose.
    connect(grid_, &TableGrid::rowEntered, this, &DictionaryWindow::choose);

    toolRow_ = new QHBoxLayout;
    toolRow_->setContentsMargins(0, 0, 0, 0);
    toolRow_->setSpacing(8);
    toolRow_->addWidget(navigator_);
    toolRow_->addStretch(1);

    mainLayout_ = new QVBoxLayout(this);
    mainLayout_->setContentsMargins(10, 8, 10, 10);
    mainLayout_->setSpacing(6);
    mainLayout_->addLayout(toolRow_);
    mainLayout_->addWidget(grid_, 1);
}

void DictionaryWindow::setGridWidth(int width, int height)
{
    const QMargins m = mainLayout_->contentsMargins();
    // With a navigator 200 wide, a requested 150 becomes 260, and the margins of 10 on either side
    // make the window 280 wide.
    const int navigatorWidth = navigator_->sizeHint().width() + 60;
    resize(std::max(width, navigatorWidth) + m.left() + m.right(), height);
}

void DictionaryWindow::setChoosing(bool choosing)
{
    choosing_ = choosing;
    // A double click chooses; typing still edits.
    grid_->setEditTriggers(choosing ? QAbstractItemView::EditKeyPressed
                                          | QAbstractItemView::AnyKeyPressed
                                    : QAbstractItemView::DoubleClicked
                                          | QAbstractItemView::EditKeyPressed
                                          | QAbstractItemView::AnyKeyPressed);
}

QVariant DictionaryWindow::chosenValue(const QString &field) const
{
    return chosen_.value(field.toUpper());
}

void DictionaryWindow::choose(const QModelIndex &index)
{
    if (!choosing_ || !index.isValid() || model_->isPendingRow(index.row()))
        return;
    // The bookmark is taken before savePending(), since writing a pending row may shift the row
    // numbers; the record is then found again by bookmark and not by index.
    const Bookmark chosen = model_->bookmarkAt(index.row());
    model_->savePending();
    if (!chosen.isValid() || !table_.gotoBookmark(chosen))
        return;
    chosen_.clear();
    // Names are stored in upper case and chosenValue() upper-cases its argument, so the lookup
    // ignores case.
    for (const FieldDef &f : table_.fields())
        chosen_.insert(f.name.toUpper(), table_.value(f.name));
    accept();
}

void DictionaryWindow::done(int result)
{
    // The open cell editor is committed first, so that its text is in the record before the table
    // is saved. The state is read before savePending(), which may end the insert.
    grid_->commitEditor();
    const bool inserting = table_.state() == TableState::Insert;
    model_->savePending();
    saveTable(table_);
    if (inserting)
        model_->reload();
    QDialog::done(result);
}

} // namespace qx
