/*
 * Builds a toolbar from one static table of buttons and turns every press, shortcut or end-of-grid
 * signal into a call of run. There the text in the grid's open cell is first taken or dropped,
 * then a pending change is settled, and only then is the table cursor moved or the record changed.
 * The model is told to reload or refresh afterwards, because it caches rows and does not follow
 * these steps by itself. Each run that gets past its first check ends in updateActions, which also
 * answers the table's scroll listener and the model's signals, so the enabled buttons follow the
 * table's state.
 */
#include "foundation/ui/TableNavigator.h"

#include "foundation/core/Messages.h"
#include "foundation/startup/Session.h"
#include "foundation/store/Table.h"
#include "foundation/ui/TableGrid.h"
#include "foundation/ui/TableModel.h"

#include <QAction>
#include <QStyle>

namespace qx {

namespace {

// Every button has its keys, so a record is added, saved or dropped without the mouse. Keys a
// text field uses itself (Ctrl+Del, Ctrl+Z) reach the button only outside such a field.
const struct {
    TableNavigator::Button button;
    const char16_t *caption;
    QStyle::StandardPixmap icon;
    // A button with one shortcut leaves the second slot default-made, which is Key_unknown; the
    // constructor skips such slots.
    QKeyCombination keys[2];
} Buttons[] = {
    {TableNavigator::First, u"Pierwszy", QStyle::SP_MediaSkipBackward, {Qt::CTRL | Qt::Key_Home}},
    {TableNavigator::Prior, u"Poprzedni", QStyle::SP_MediaSeekBackward, {Qt::CTRL | Qt::Key_PageUp}},
    {TableNavigator::Next, u"Następny", QStyle::SP_MediaSeekForward, {Qt::CTRL | Qt::Key_PageDown}},
    {TableNavigator::Last, u"Ostatni", QStyle::SP_MediaSkipForward, {Qt::CTRL | Qt::Key_End}},
    {TableNavigator::Insert, u"Nowy", QStyle::SP_FileDialogNewFolder,
     {QKeyCombination(Qt::Key_Insert), Qt::CTRL | Qt::Key_N}},
    {TableNavigator::Delete, u"Kasuj", QStyle::SP_TrashIcon, {Qt::CTRL | Qt::Key_Delete}},
    {TableNavigator::Edit, u"Edytuj", QStyle::SP_FileDialogDetailedView, {Qt::CTRL | Qt::Key_E}},
    {TableNavigator::Post, u"Zapisz", QStyle::SP_DialogApplyButton, {Qt::CTRL | Qt::Key_S}},
    {TableNavigator::Cancel, u"Przerwij", QStyle::SP_DialogCancelButton, {Qt::CTRL | Qt::Key_Z}},
    {TableNavigator::Refresh, u"Odśwież", QStyle::SP_BrowserReload, {Qt::CTRL | Qt::Key_R}},
};

} // namespace

QString TableNavigator::caption(Button button)
{
    for (const auto &b : Buttons)
        if (b.button == button)
            return QString::fromUtf16(b.caption);
    return {};
}

TableNavigator::TableNavigator(TableModel *model, TableGrid *grid, const QList<Button> &shown,
                               QWidget *parent)
    : QToolBar(parent), model_(model), grid_(grid), table_(&model->table())
{
    setObjectName(QStringLiteral("navigator"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(18, 18));
    // The order on screen is that of the Buttons table; the order of the list passed in has no
    // effect.
    for (const auto &b : Buttons) {
        if (!shown.contains(b.button))
            continue;
        QAction *a = addAction(style()->standardIcon(b.icon), QString::fromUtf16(b.caption));
        QList<QKeySequence> keys;
        for (const QKeyCombination &k : b.keys)
            if (k.key() != Qt::Key_unknown)
                keys << QKeySequence(k);
        a->setShortcuts(keys);
        a->setToolTip(QStringLiteral("%1 (%2)").arg(QString::fromUtf16(b.caption),
                                                    keys.first().toString(QKeySequence::NativeText)));
        const Button button = b.button;
        connect(a, &QAction::triggered, this, [this, button] { run(button); });
        actions_.insert(button, a);
        // Tab reaches the buttons too; Space presses the one with the focus.
        if (QWidget *w = widgetForAction(a))
            w->setFocusPolicy(Qt::TabFocus);
    }
    // Down on the last row adds a record where the window can add one.
    if (grid_ && actions_.contains(Insert))
        connect(grid_, &TableGrid::pastLastRow, this, [this] {
            // trigger() checks only the action's own state, so a toolbar disabled as a whole has
            // to be tested here as well.
            if (QAction *a = actions_.value(Insert); a && a->isEnabled() && isEnabled())
                a->trigger();
        });
    // The listener captures this, so the destructor must remove it, and the table has to outlive
    // the toolbar.
    listenerId_ = table_->addScrollListener([this] { updateActions(); });
    connect(model, &QAbstractItemModel::modelReset, this, &TableNavigator::updateActions);
    connect(model, &QAbstractItemModel::dataChanged, this, &TableNavigator::updateActions);
    updateActions();
}

TableNavigator::~TableNavigator()
{
    table_->removeScrollListener(listenerId_);
}

bool TableNavigator::leaveRecord()
{
    // Both states are read before savePending, which can return the table to browsing. An insert
    // changes the number of rows and needs a full reload, while an edit only needs the rows read
    // again. This happens after a refused save too, so the grid shows what the table really holds.
    const bool inserting = table_->state() == TableState::Insert;
    const bool changing = table_->state() != TableState::Browse;
    const bool saved = model_->savePending();
    if (inserting)
        model_->reload();
    else if (changing)
        model_->refreshRows();
    return saved;
}

void TableNavigator::run(Button button)
{
    Table &t = *table_;
    if (!model_ || !t.isOpen())
        return;
    // A toolbar button does not take the focus: what is typed in the cell counts first.
    if (grid_ && (button == Cancel || button == Delete))
        grid_->dropEditor();
    else if (grid_)
        grid_->commitEditor();
    switch (button) {
    case First:
    case Prior:
    case Next:
    case Last: {
        // After a refused save the cursor stays on the record, so the typed values are not left
        // behind.
        if (!leaveRecord())
            break;
        if (button == First)
            t.first();
        else if (button == Prior)
            t.prior();
        else if (button == Next)
            t.next();
        else
            t.last();
        break;
    }
    case Insert:
        if (!leaveRecord())
            break;
        // The order matters: the handler fills the defaults into the started record, and reload
        // then makes the model show it as its extra last row. With 40 stored records rowCount
        // becomes 41, and the editor opens in row 40, column 0.
        t.insert();
        if (onNew_)
            onNew_(t);
        model_->reload();
        if (grid_) {
            grid_->setFocus();
            grid_->edit(model_->index(model_->rowCount() - 1, 0));
        }
        break;
    case Delete:
        // A record still being inserted is not stored yet, so it is cancelled without a question
        // and nothing is removed.
        if (t.state() == TableState::Insert) {
            t.cancel();
            model_->reload();
            break;
        }
        if (t.isEmpty() || !askYesNo(QStringLiteral("Usunąć rekord?")))
            break;
        // An edit under way is dropped first, so that remove acts on a record in browse state.
        if (t.state() == TableState::Edit)
            t.cancel();
        if (!t.remove())
            showError(QStringLiteral("Nie można usunąć rekordu.\n") + t.lastError());
        t.flush();
        model_->reload();
        break;
    case Edit:
        // An empty table has nothing to edit, unless a record is just being inserted into it.
        if (t.isEmpty() && t.state() == TableState::Browse)
            break;
        ensureEditing(t);
        if (grid_ && grid_->currentIndex().isValid()) {
            grid_->setFocus();
            grid_->edit(grid_->currentIndex());
        }
        break;
    case Post: {
        // Read before the save, which may end the insert state and with it the reason for a full
        // reload.
        const bool inserting = t.state() == TableState::Insert;
        saveTable(t);
        if (inserting)
            model_->reload();
        else
            model_->refreshRows();
        break;
    }
    case Cancel:
        t.cancel();
        model_->reload();
        break;
    case Refresh:
        // A pending change is saved before the table is read again; if the save is refused,
        // nothing is refreshed.
        if (!leaveRecord())
            break;
        t.refresh();
        model_->reload();
        break;
    }
    updateActions();
}

void TableNavigator::updateActions()
{
    const bool open = table_->isOpen();
    const bool changing = open && table_->state() != TableState::Browse;
    // A record being inserted counts even in an empty table. There Delete, Post and Cancel are
    // enabled, while Edit stays off because a change is already under way.
    const bool hasRecord = open && (!table_->isEmpty() || changing);
    const struct {
        Button button;
        bool enabled;
    } states[] = {
        {First, open},        {Prior, open},       {Next, open},  {Last, open},
        {Insert, open},       {Delete, hasRecord}, {Edit, hasRecord && !changing},
        {Post, changing},     {Cancel, changing},  {Refresh, open},
    };
    // Buttons left out of the toolbar have no action and are passed over. Disabling an action also
    // stops its shortcuts.
    for (const auto &s : states)
        if (QAction *a = actions_.value(s.button))
            a->setEnabled(s.enabled);
}

} // namespace qx
