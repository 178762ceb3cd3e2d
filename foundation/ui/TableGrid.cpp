#include "foundation/ui/TableGrid.h"

#include "foundation/core/Messages.h"
#include "foundation/startup/Session.h"
#include "foundation/ui/TableModel.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTimer>

namespace qx {

namespace {

// Editors that keep to what the field can hold: a list for a column with fixed choices, and
// no more characters than a text field stores.
class FieldDelegate : public QStyledItemDelegate {
public:
    FieldDelegate(TableModel *model, QObject *parent) : QStyledItemDelegate(parent), model_(model)
    {}

    // The editor open now, if any (a grid edits one cell at a time).
    QWidget *openEditor() const { return editor_.data(); }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        const GridColumn &def = model_->column(index.column());
        if (!def.choices.isEmpty()) {
            auto *combo = new QComboBox(parent);
            // Shown without the blanks that align a code in its field (" 8" is "8"), so that
            // typing its first characters finds it; the stored value is kept as the item's data.
            for (const QString &choice : def.choices)
                combo->addItem(choice.trimmed(), choice);
            editor_ = combo;
            return combo;
        }
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            for (const FieldDef &f : model_->table().fields())
                if (f.type == FieldType::Alpha && f.size > 0
                    && f.name.compare(def.field, Qt::CaseInsensitive) == 0)
                    line->setMaxLength(f.size);
        }
        editor_ = editor;
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            const QString value = index.data(Qt::EditRole).toString();
            int i = combo->findData(value);
            if (i < 0)
                i = combo->findText(value.trimmed());
            combo->setCurrentIndex(std::max(i, 0));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            model->setData(index, combo->currentData(), Qt::EditRole);
            return;
        }
        // A value the field cannot take is refused before anything is written, and said once
        // the cell editor is closed: a message box taking the focus from a cell while it is
        // being saved would save it again and leave the grid half-way in editing.
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            if (const QString refusal = model_->refusalOf(index, line->text()); !refusal.isEmpty()) {
                QTimer::singleShot(0, model_, [refusal] { showError(refusal); });
                return;
            }
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    TableModel *model_;
    mutable QPointer<QWidget> editor_;
};

} // namespace

TableGrid::TableGrid(QWidget *parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAlternatingRowColors(true);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    // Tab goes on to the window's next field; a cell editor's Tab still moves to the next cell.
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setShowGrid(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    // Fixed row heights: the view never asks a row for its contents to size it, so only the
    // rows on screen are read.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Light rules and a quiet header keep a long list readable; the selected row stays
    // visible when the grid is not focused (a window beside it is being typed into).
    setStyleSheet(QStringLiteral(
        "QTableView { border: 1px solid #c9ced6; gridline-color: #e4e7ec;"
        " background: #ffffff; alternate-background-color: #f4f6f9;"
        " selection-background-color: #2d6fb7; selection-color: #ffffff; }"
        "QTableView::item { padding: 0px 6px; }"
        "QTableView::item:selected:!active { background: #d6e4f5; color: #1b2a3a; }"
        "QHeaderView::section { background: #eef1f5; color: #2b3440; border: none;"
        " border-right: 1px solid #dde1e7; border-bottom: 1px solid #c9ced6;"
        " padding: 4px 6px; font-weight: 600; }"));
}

TableGrid::~TableGrid()
{
    detach();
}

void TableGrid::detach()
{
    if (table_ && listenerId_ >= 0)
        table_->removeScrollListener(listenerId_);
    listenerId_ = -1;
    table_ = nullptr;
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
}

void TableGrid::setTableModel(TableModel *model)
{
    detach();
    model_ = model;
    setModel(model);
    if (!model)
        return;
    QAbstractItemDelegate *old = itemDelegate();
    delegate_ = new FieldDelegate(model, this);
    setItemDelegate(delegate_);
    if (old && old->parent() == this)
        old->deleteLater();
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->column(c).width > 0)
            horizontalHeader()->resizeSection(c, model->column(c).width);

    table_ = &model->table();
    listenerId_ = table_->addScrollListener([this] {
        if (model_ && !model_->isWriting())
            followCursor();
    });
    connect(model, &QAbstractItemModel::modelReset, this, &TableGrid::followCursor);
    connect(model, &QAbstractItemModel::dataChanged, this, &TableGrid::followCursor);
    followCursor();
}

void TableGrid::selectRow(int row)
{
    if (!model_ || row < 0 || row >= model_->rowCount())
        return;
    QScopedValueRollback<bool> guard(syncing_, true);
    const int column = std::max(0, currentIndex().column());
    const QModelIndex target = model_->index(row, column);
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect
                                                  | QItemSelectionModel::Rows);
    scrollTo(target);
}

void TableGrid::followCursor()
{
    if (!model_ || syncing_ || !table_ || !table_->isOpen())
        return;
    const int shown = currentIndex().row();
    if (table_->state() == TableState::Insert) {
        if (model_->hasPendingRow() && shown != model_->rowCount() - 1)
            selectRow(model_->rowCount() - 1);
        return;
    }
    const Bookmark cursor = table_->bookmark();
    if (!cursor.isValid())
        return;
    if (shown >= 0 && model_->bookmarkAt(shown) == cursor)
        return;
    selectRow(model_->currentRow());
}

void TableGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (!model_ || syncing_ || !current.isValid() || current.row() == previous.row())
        return;
    if (model_->isPendingRow(current.row()))
        return;
    const Bookmark target = model_->bookmarkAt(current.row());
    if (!target.isValid())
        return;
    Table &table = model_->table();
    QScopedValueRollback<bool> guard(syncing_, true);
    const bool inserting = table.state() == TableState::Insert;
    if (table.state() != TableState::Browse) {
        model_->savePending();
        // Not now: the view is in the middle of changing its current row.
        if (inserting)
            QTimer::singleShot(0, model_.data(), &TableModel::reload);
        else
            QTimer::singleShot(0, model_.data(), &TableModel::refreshRows);
    }
    if (!(table.bookmark() == target))
        table.gotoBookmark(target);
}

void TableGrid::keyPressEvent(QKeyEvent *event)
{
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && state() != QAbstractItemView::EditingState && model_) {
        const QModelIndex current = currentIndex();
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (current.isValid() && isSignalConnected(QMetaMethod::fromSignal(&TableGrid::rowEntered))) {
                event->accept();
                Q_EMIT rowEntered(current);
                return;
            }
            break;
        case Qt::Key_Down:
            // Only past a saved row: a new row nothing was typed into stays the one new row.
            if (((current.isValid() && current.row() == model_->rowCount() - 1
                  && !model_->isPendingRow(current.row()))
                 || model_->rowCount() == 0)
                && isSignalConnected(QMetaMethod::fromSignal(&TableGrid::pastLastRow))) {
                event->accept();
                Q_EMIT pastLastRow();
                return;
            }
            break;
        default:
            break;
        }
    }
    QTableView::keyPressEvent(event);
}

void TableGrid::commitEditor()
{
    finishEditor(true);
}

void TableGrid::dropEditor()
{
    finishEditor(false);
}

void TableGrid::finishEditor(bool commit)
{
    if (!delegate_ || state() != QAbstractItemView::EditingState)
        return;
    QWidget *editor = static_cast<FieldDelegate *>(delegate_.data())->openEditor();
    if (!editor)
        return;
    if (commit)
        commitData(editor);
    closeEditor(editor, commit ? QAbstractItemDelegate::NoHint
                               : QAbstractItemDelegate::RevertModelCache);
}

QList<int> TableGrid::markedRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<Bookmark> TableGrid::markedBookmarks() const
{
    QList<Bookmark> marks;
    for (int row : markedRows())
        if (const Bookmark b = model_->bookmarkAt(row); b.isValid())
            marks << b;
    return marks;
}

} // namespace qx
