#include "invoicing/materials/ui/MaterialIndexWindow.h"
#include "qx/FieldNames.h"

#include "foundation/ui/HelpWindow.h"

#include "foundation/store/Table.h"
#include "foundation/ui/MemoWindow.h"
#include "foundation/ui/TableGrid.h"
#include "foundation/ui/TableModel.h"
#include "foundation/ui/TableNavigator.h"
#include "invoicing/data/InvoicingDataModule.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx {

namespace {

using Order = MaterialIndex::Order;

// The grid's columns; the first two titles order the grid and have a search box each.
const struct {
    const char *field;
    const char *caption; // empty: the field's name
    int width;
    bool price;
} kColumns[] = {
    {"NR", "INDEKS", 130, false},    {"NAZWA", "", 290, false}, {"JM", "", 50, false},
    {"KWIU", "PKWIU", 110, false},   {"SVAT", "S_VAT", 56, false}, {"CENA", "", 96, true},
    {"CENAE", "CENA\nWALUTA ", 96, true},
};

const struct {
    Order order;
    int column;
    const char *label;
    const char *field;
} kSearches[] = {
    {Order::Number, 0, "Indeks :", "NR"},
    {Order::Name, 1, "Nazwa :", "NAZWA"},
};

} // namespace

MaterialIndexWindow::MaterialIndexWindow(InvoicingDataModule &dm, QWidget *parent)
    : QDialog(parent), dm_(dm), rules_(dm)
{
    setObjectName(QStringLiteral("materialIndexWindow"));
    const bool net = dm_.settings.isOpen() && dm_.settings.logical(fld::NETTO);
    setWindowTitle(net ? QStringLiteral("Indeks Materiałów - CENY NETTO")
                       : QStringLiteral("Indeks Materiałów - CENY BRUTTO"));
    setSizeGripEnabled(true);
    HelpWindow::install(this, QStringLiteral("slowniki"));

    const int priceDecimals = rules_.fourDecimalPrices() ? 4 : 2;
    QList<GridColumn> columns;
    for (const auto &c : kColumns) {
        GridColumn column{.field = QString::fromLatin1(c.field), .caption = QString::fromUtf8(c.caption),
                          .width = c.width};
        if (c.price)
            column.moneyDecimals = priceDecimals;
        columns << column;
    }
    // A number another item holds is refused as it is typed, before anything is written.
    columns[0].check = [this](const QString &typed) { return rules_.checkNumber(typed); };
    model_ = new TableModel(rules_.items(), columns, this);

    grid_ = new TableGrid(this);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setTableModel(model_);
    grid_->horizontalHeader()->setSectionsClickable(true);
    grid_->horizontalHeader()->setSortIndicatorShown(true);
    // Enter on a row (outside a cell being typed) takes the marked items, as "Przenieś dane".
    connect(grid_, &TableGrid::rowEntered, this, &MaterialIndexWindow::transfer);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        for (const auto &s : kSearches)
            if (s.column == section)
                orderBy(s.order);
        // A click on another title orders nothing: the indicator stays where the order is.
        updateSortIndicator();
    });

    navigator_ = new TableNavigator(model_, grid_, TableNavigator::dictionaryButtons(), this);
    navigator_->setNewRecordHandler([this](Table &) { rules_.fillNewItem(); });
    // Saving and deleting go through the item rules (duplicate numbers, bills of materials), not
    // through the navigator's plain save routine.
    const std::pair<TableNavigator::Button, void (MaterialIndexWindow::*)()> ruled[] = {
        {TableNavigator::Post, &MaterialIndexWindow::post},
        {TableNavigator::Delete, &MaterialIndexWindow::removeCurrent},
    };
    for (const auto &[button, slot] : ruled) {
        QAction *action = navigator_->action(button);
        action->disconnect(navigator_);
        connect(action, &QAction::triggered, this, slot);
    }

    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    for (const auto &s : kSearches) {
        auto *label = new QLabel(QString::fromUtf8(s.label), this);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("search") + QLatin1String(s.field));
        edit->setClearButtonEnabled(true);
        edit->setMinimumWidth(s.order == Order::Number ? 140 : 220);
        label->setBuddy(edit);
        const Order order = s.order;
        connect(edit, &QLineEdit::textEdited, this, [this, order](const QString &text) { search(order, text); });
        searches_.insert(s.order, edit);
        top->addWidget(label);
        top->addWidget(edit);
        top->addSpacing(8);
    }
    top->addStretch(1);
    top->addWidget(navigator_);

    describe_ = new QPushButton(QStringLiteral("Opis pozycji"), this);
    describe_->setObjectName(QStringLiteral("describeButton"));
    connect(describe_, &QPushButton::clicked, this, &MaterialIndexWindow::describe);
    transfer_ = new QPushButton(QStringLiteral("Przenieś dane"), this);
    transfer_->setObjectName(QStringLiteral("transferButton"));
    QFont bold = transfer_->font();
    bold.setBold(true);
    transfer_->setFont(bold);
    connect(transfer_, &QPushButton::clicked, this, &MaterialIndexWindow::transfer);
    // Enter in a search box or a cell must not press a button.
    for (QPushButton *b : {describe_, transfer_})
        b->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(describe_);
    bottom->addStretch(1);
    bottom->addWidget(transfer_);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 10);
    layout->setSpacing(6);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addLayout(bottom);
    resize(940, 520);

    connect(model_, &QAbstractItemModel::modelReset, this, &MaterialIndexWindow::updateSortIndicator);
    updateSortIndicator();
}

MaterialIndexWindow::~MaterialIndexWindow() = default;

void MaterialIndexWindow::reloadRows()
{
    model_->reload();
    grid_->followCursor();
    updateSortIndicator();
}

void MaterialIndexWindow::updateSortIndicator()
{
    const Order order = MaterialIndex::orderOfIndex(rules_.items().indexName());
    for (const auto &s : kSearches)
        if (s.order == order)
            grid_->horizontalHeader()->setSortIndicator(s.column, Qt::AscendingOrder);
}

bool MaterialIndexWindow::settle()
{
    grid_->commitEditor();
    Table &items = rules_.items();
    const bool inserting = items.state() == TableState::Insert;
    if (inserting && !model_->isCurrentModified()) {
        // Only the defaults are in it: the grid writes every typed cell at once.
        items.cancel();
        reloadRows();
        return true;
    }
    const bool saved = rules_.save();
    if (inserting)
        reloadRows();
    else
        model_->refreshRows();
    navigator_->updateActions();
    return saved;
}

void MaterialIndexWindow::post()
{
    grid_->commitEditor();
    const bool inserting = rules_.items().state() == TableState::Insert;
    rules_.save();
    if (inserting)
        reloadRows();
    else
        model_->refreshRows();
    navigator_->updateActions();
}

void MaterialIndexWindow::removeCurrent()
{
    grid_->dropEditor();
    Table &items = rules_.items();
    // Whatever was being typed goes with the deletion; the stored number decides.
    if (items.state() == TableState::Edit) {
        items.cancel();
        model_->refreshRows();
    }
    if (items.state() == TableState::Browse && !rules_.checkDeletion())
        return;
    navigator_->run(TableNavigator::Delete);
}

void MaterialIndexWindow::orderBy(Order order)
{
    if (!settle())
        return;
    rules_.orderBy(order);
    reloadRows();
}

void MaterialIndexWindow::search(Order order, const QString &typed)
{
    if (!settle())
        return;
    rules_.search(order, typed);
    reloadRows();
}

void MaterialIndexWindow::describe()
{
    grid_->commitEditor();
    Table &items = rules_.items();
    if (!items.isOpen() || (items.isEmpty() && items.state() != TableState::Insert))
        return;
    const bool inserting = items.state() == TableState::Insert;
    MemoWindow memo(items, QStringLiteral("FF"), QStringLiteral("Komentarz do pozycji na fakturze"), QString(),
                    false, this);
    memo.exec();
    if (inserting)
        reloadRows();
    else
        model_->refreshRows();
    navigator_->updateActions();
}

void MaterialIndexWindow::transfer()
{
    grid_->commitEditor();
    // Read before the save: saving a new row reloads the grid and its marks.
    QList<Bookmark> rows = grid_->markedBookmarks();
    if (!settle())
        return;
    Table &items = rules_.items();
    if (rows.isEmpty() && items.isOpen() && !items.isEmpty())
        rows << items.bookmark();
    chosen_ = rules_.numbersOf(rows);
    accept();
}

void MaterialIndexWindow::done(int result)
{
    // A refused save keeps the window open with the record as typed.
    if (rules_.items().isOpen() && !settle())
        return;
    QDialog::done(result);
}

void MaterialIndexWindow::showEvent(QShowEvent *event)
{
    // Another copy of the program may have changed the index since it was last shown.
    Table &items = rules_.items();
    if (items.isOpen() && items.state() == TableState::Browse)
        items.refresh();
    rules_.setConfirmingEdits(true);
    reloadRows();
    QDialog::showEvent(event);
    grid_->setFocus();
}

void MaterialIndexWindow::hideEvent(QHideEvent *event)
{
    rules_.setConfirmingEdits(false);
    QDialog::hideEvent(event);
}

} // namespace qx
