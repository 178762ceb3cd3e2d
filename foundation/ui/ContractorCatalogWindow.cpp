/*
 * Shows the contractor catalog as a modal dialog: a sortable grid with search fields on the left,
 * the current record's fields and command buttons on the right. Grid, form and commands work on
 * one table and its cursor. Typing in the form goes through the model into the record, and a
 * cursor move or model reset runs load(), which fills the form again. Menu entries, buttons and
 * keys trigger shared actions that end in run(). Saving, deleting, numbering and searching are
 * left to rules_, after which the handlers refresh or reload the rows. Closing by any result
 * passes through done(), which saves a pending record.
 */
#include "foundation/ui/ContractorCatalogWindow.h"
#include "qx/FieldNames.h"

#include "foundation/ui/HelpWindow.h"

#include "foundation/core/Messages.h"
#include "foundation/store/Table.h"
#include "foundation/ui/AccessKeys.h"
#include "foundation/ui/ContractorNotesWindow.h"
#include "foundation/ui/ContractorRenumberWindow.h"
#include "foundation/ui/EnvelopeMarginsWindow.h"
#include "foundation/report/EnvelopePrintout.h"
#include "foundation/ui/RecordForm.h"
#include "foundation/ui/TableGrid.h"
#include "foundation/ui/TableModel.h"
#include "foundation/ui/TableNavigator.h"

#include <QAction>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

namespace qx {

namespace {

using Order = ContractorCatalog::Order;
using Command = ContractorCatalogWindow::Command;

// The number is handled apart from the other fields: number_ takes this as its object name, and
// editor() and load() look for it by this name.
const QString kNr = QStringLiteral("NR");

// The grid's columns, each with the order its title and its search field stand for.
const struct {
    // A row's position here is also its section number in the grid. Header clicks and the sort
    // indicator both rely on that, so a new column must keep the grid and this array in the same
    // order.
    Order order;
    const char *field;
    const char *caption;
    const char *hint;
    int width;
} kColumns[] = {
    {Order::Number, "NR", "NUMER", "Podaj numer kontrahenta", 72},
    {Order::Nip, "NIP", "NIP", "Podaj NIP", 124},
    {Order::ShortName, "SKROT", "SKRÓT NAZWY", "Podaj skrót nazwy", 180},
    {Order::Town, "MIEJSC", "MIEJSCOWOŚĆ", "Podaj miejscowość", 150},
};

// Where each command is offered: its menu entry (none for a button only), its button (none for
// a menu entry only) and its key.
const struct {
    Command command;
    // Has to equal one of the two titles in the constructor's menu loop; with any other text the
    // action would exist but appear in no menu.
    const char *menu;     // "Zadania" or "Wydruk"
    // The action takes this text, or buttonText when this is null, so a row needs at least one of
    // the two.
    const char *menuText;
    const char *buttonText;
    // Qt::Key_unknown stands for no key: the action then gets no shortcut and the button no
    // tooltip.
    Qt::Key key;
} kCommands[] = {
    {Command::AddNew, "Zadania", "Nowy kontrahent", "Dodaj nowy", Qt::Key_F4},
    {Command::Save, "Zadania", "Zapisz", "Zapisz", Qt::Key_F5},
    {Command::Delete, "Zadania", "Usuń kontrahenta", "Usuń", Qt::Key_F8},
    {Command::Notes, "Zadania", "Opis kontrahenta", nullptr, Qt::Key_unknown},
    {Command::Close, "Zadania", "Zamknij", nullptr, Qt::Key_unknown},
    {Command::TakeOver, nullptr, nullptr, "Przenieś dane kontrahenta", Qt::Key_unknown},
    {Command::Envelope, "Wydruk", "Adresowanie kopert", nullptr, Qt::Key_unknown},
    {Command::Margins, "Wydruk", "Ustawienie marginesów", nullptr, Qt::Key_unknown},
};

QFrame *panel(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("panel"));
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

// The form becomes the widget's own layout, which is how buildRecordSide() finds it again through
// frame->layout() when it lines up the labels.
QFormLayout *formOn(QWidget *widget)
{
    auto *form = new QFormLayout(widget);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->setContentsMargins(12, 10, 12, 10);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(6);
    return form;
}

} // namespace

// The order of steps matters. The model must exist before the grid and navigator are built on it,
// the commands before the record side and menus that place them, and the count label before the
// first refreshCount(). The lambda for edited may name model_ early because it runs only when a
// field is edited.
ContractorCatalogWindow::ContractorCatalogWindow(Table &catalog, Table &notes,
                                                 const QString &workingDirectory, QWidget *parent)
    : QDialog(parent), rules_(catalog, notes), workingDirectory_(workingDirectory)
    , form_(new RecordForm([this]() -> const Table * { return &rules_.catalog(); }, this))
{
    // Every keystroke goes into the record, so the grid shows what is being typed.
    connect(form_, &RecordForm::edited, this,
            [this](const QString &field, const QString &text) { model_->setCurrentValue(field, text); });
    setWindowTitle(QStringLiteral("KATALOG KONTRAHENTÓW"));
    setObjectName(QStringLiteral("contractorCatalogWindow"));
    setModal(true);
    setSizeGripEnabled(true);

    QList<GridColumn> columns;
    for (const auto &c : kColumns) {
        GridColumn def{.field = QString::fromLatin1(c.field), .caption = QString::fromUtf8(c.caption),
                        .width = c.width};
        // A null number shows as an empty cell; without the test toLongLong() would turn it into 0
        // and format that as a number.
        if (c.order == Order::Number) {
            def.alignment = Qt::AlignCenter;
            def.formatter = [](const QVariant &v) {
                return v.isNull() ? QString() : ContractorCatalog::formatNumber(v.toLongLong());
            };
        }
        columns << def;
    }
    model_ = new TableModel(catalog, columns, this);
    // The grid is for choosing a record; typed text reaches the record from the form, through
    // setCurrentValue().
    model_->setReadOnly(true);

    // Fills actions_ and buttons_, which buildRecordSide() and the menu loop below read. Run
    // later, they would find null pointers there.
    createCommands();
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(buildCatalogSide());
    splitter->addWidget(buildRecordSide());
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    // The two widths add up to 1060: the window's 1080 less the 10 pixel margin on each side. The
    // stretch factors then share out later changes in width 3 to 2.
    splitter->setSizes({620, 440});

    statusBar_ = new QStatusBar(this);
    statusBar_->setSizeGripEnabled(false);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("count"));
    statusBar_->addWidget(count_);

    auto *menus = new QMenuBar(this);
    for (const char *title : {"Zadania", "Wydruk"}) {
        QMenu *menu = menus->addMenu(QString::fromUtf8(title));
        for (const auto &c : kCommands) {
            // Rows without a menu are button-only commands, such as TakeOver. The titles are
            // compared by content, since equal literals need not share an address.
            if (!c.menu || qstrcmp(c.menu, title) != 0)
                continue;
            // In "Zadania" this gives three groups: new, save and delete, then the notes, then
            // close.
            if (c.command == Command::Close || c.command == Command::Notes)
                menu->addSeparator();
            menu->addAction(actions_.value(c.command));
        }
    }
    // "Pomoc" (F1): the guide on the catalog.
    menus->addAction(HelpWindow::install(this, QStringLiteral("kontrahenci")));
    // Comes after the last entry has been added, so that the complete menu bar is handed over.
    AccessKeys::assign(menus);

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menus);
    layout->setContentsMargins(10, 6, 10, 0);
    layout->setSpacing(6);
    layout->addWidget(splitter, 1);
    layout->addWidget(statusBar_);
    resize(1080, 580);

    // Each move of the table's cursor refills the form. The id is kept because the destructor has
    // to remove this listener, which captures the window.
    listenerId_ = catalog.addScrollListener([this] { load(); });
    // Code that resets the model gets the count, the sort arrow and the form brought up to date
    // from here and need not do it itself.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        refreshCount();
        updateSortIndicator();
        load();
    });
    // The model was filled before the connection above existed, so the first display has to be
    // made by hand.
    refreshCount();
    updateSortIndicator();
    load();
}

ContractorCatalogWindow::~ContractorCatalogWindow()
{
    // The notes window was given rules_, model_ and grid_. Left to Qt's parent clean-up it would
    // be deleted only after the member rules_ is gone, so it goes first. Deleting null is harmless
    // when it was never opened.
    delete notesWindow_.data();
    rules_.catalog().removeScrollListener(listenerId_);
}

// Makes one action per command and lets the menu entry, the button and the key all trigger it, so
// each way in reaches the same run() call.
void ContractorCatalogWindow::createCommands()
{
    for (const auto &c : kCommands) {
        const QString text = QString::fromUtf8(c.menuText ? c.menuText : c.buttonText);
        auto *a = new QAction(text, this);
        if (c.key != Qt::Key_unknown)
            a->setShortcut(QKeySequence(c.key));
        const Command command = c.command;
        connect(a, &QAction::triggered, this, [this, command] { run(command); });
        // On the window itself too, so the keys work wherever the focus is.
        addAction(a);
        actions_.insert(c.command, a);
        if (c.buttonText) {
            auto *b = new QPushButton(QString::fromUtf8(c.buttonText), this);
            b->setObjectName(QString::fromUtf8(c.buttonText));
            // Enter in a search field must not press a button.
            b->setAutoDefault(false);
            // For AddNew this reads "Dodaj nowy (F4)".
            if (c.key != Qt::Key_unknown)
                b->setToolTip(QStringLiteral("%1 (%2)").arg(b->text(), QKeySequence(c.key).toString()));
            // Only the click is passed on. Enabling or disabling the action does not change the
            // button, so load() sets both.
            connect(b, &QPushButton::clicked, a, &QAction::trigger);
            buttons_.insert(c.command, b);
        }
    }
}

QWidget *ContractorCatalogWindow::buildCatalogSide()
{
    auto *side = new QWidget(this);
    auto *layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 4, 0);
    layout->setSpacing(4);

    grid_ = new TableGrid(side);
    grid_->setObjectName(QStringLiteral("catalogGrid"));
    grid_->setTableModel(model_);
    grid_->horizontalHeader()->setSectionsClickable(true);
    grid_->horizontalHeader()->setSortIndicatorShown(true);
    grid_->horizontalHeader()->setToolTip(QStringLiteral("Kliknięcie tytułu kolumny porządkuje katalog"));
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section >= 0 && section < int(std::size(kColumns)))
            orderBy(kColumns[section].order);
    });
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            run(Command::TakeOver);
    });
    // Enter on a row takes the contractor, as the double click does.
    connect(grid_, &TableGrid::rowEntered, this, [this] { run(Command::TakeOver); });
    layout->addWidget(grid_, 1);

    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(0, 0, 0, 0);
    searchRow->setSpacing(4);
    for (const auto &c : kColumns) {
        auto *edit = new QLineEdit(side);
        const QString hint = QString::fromUtf8(c.hint);
        edit->setObjectName(QStringLiteral("search") + QString::fromLatin1(c.field));
        edit->setPlaceholderText(hint);
        edit->setToolTip(hint);
        edit->setClearButtonEnabled(true);
        // Wide enough for the whole hint, with 40 pixels over for the frame and the clear button.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(hint) + 40);
        // Up to five digits, or nothing, so the field can be emptied: "12345" is accepted, while a
        // letter or a sixth digit is refused as it is typed.
        if (c.order == Order::Number)
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), edit));
        const Order order = c.order;
        // textEdited reports the user's changes and not setText(), so filling a search field from
        // code starts no search.
        connect(edit, &QLineEdit::textEdited, this,
                [this, order](const QString &text) { search(order, text); });
        searches_.insert(c.order, edit);
        searchRow->addWidget(edit, 1);
    }
    layout->addLayout(searchRow);

    // Only moves and refresh are offered here; inserting, saving and deleting go through the
    // commands and so through rules_.
    navigator_ = new TableNavigator(model_, grid_,
                                    {TableNavigator::First, TableNavigator::Prior, TableNavigator::Next,
                                     TableNavigator::Last, TableNavigator::Refresh},
                                    side);
    layout->addWidget(navigator_);
    return side;
}

// Binds a new editor to a field so that every change is reported through edited and lands in the
// model. The event filter is put on each editor, though eventFilter() reacts only to the one for
// NAZWA1. The editor starts as the window's child and passes to its panel when it is added to the
// layout there.
QLineEdit *ContractorCatalogWindow::fieldEditor(const QString &field)
{
    auto *edit = new QLineEdit(this);
    form_->bind(field, edit, {.report = RecordForm::Report::EveryChange});
    edit->installEventFilter(this);
    return edit;
}

// Needs createCommands() to have run: the buttons placed at the bottom are taken from buttons_.
QWidget *ContractorCatalogWindow::buildRecordSide()
{
    auto *side = new QWidget(this);
    auto *layout = new QVBoxLayout(side);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->setSpacing(8);

    QFrame *identity = panel(side);
    QFormLayout *form = formOn(identity);
    // Not bound to form_, because the number is not typed here: load() fills it and renumber()
    // changes it.
    number_ = new QLineEdit(identity);
    number_->setObjectName(kNr);
    number_->setReadOnly(true);
    // Leaves the number out of the Tab order but still lets a click reach it.
    number_->setFocusPolicy(Qt::ClickFocus);
    number_->setAlignment(Qt::AlignCenter);
    number_->setMaximumWidth(90);
    number_->setToolTip(QStringLiteral("Dwukrotne kliknięcie zmienia numer kontrahenta"));
    // Shown as read-only: the window's colour behind the text.
    QPalette readOnly = number_->palette();
    readOnly.setColor(QPalette::Base, readOnly.color(QPalette::Window));
    number_->setPalette(readOnly);
    QFont numberFont = number_->font();
    numberFont.setBold(true);
    number_->setFont(numberFont);
    number_->installEventFilter(this);
    form->addRow(QStringLiteral("Numer kontrahenta"), number_);
    form->addRow(QStringLiteral("Skrót nazwy"), fieldEditor(fld::SKROT));
    // The captions of these two rows read together as one label, "Pełna nazwa:", for the two lines
    // of the name.
    form->addRow(QStringLiteral("Pełna"), fieldEditor(fld::NAZWA1));
    form->addRow(QStringLiteral("nazwa:"), fieldEditor(fld::NAZWA2));
    form->addRow(QStringLiteral("NIP"), fieldEditor(fld::NIP));
    layout->addWidget(identity);

    QFrame *address = panel(side);
    form = formOn(address);
    form->addRow(QStringLiteral("Ulica"), fieldEditor(fld::UL));
    QLineEdit *code = fieldEditor(fld::KOD);
    code->setMaximumWidth(90);
    form->addRow(QStringLiteral("Kod pocztowy"), code);
    form->addRow(QStringLiteral("Poczta"), fieldEditor(fld::MIEJSC));
    layout->addWidget(address);

    QFrame *bank = panel(side);
    form = formOn(bank);
    form->addRow(QStringLiteral("Nazwa banku"), fieldEditor(fld::BANK));
    // The account in its three parts, side by side as it is written.
    auto *account = new QGridLayout;
    account->setHorizontalSpacing(6);
    account->setVerticalSpacing(2);
    const struct {
        const char *field;
        const char *label;
        int stretch;
    } parts[] = {{"NUM1", "L.k.", 0}, {"NUM2", "Numer banku", 0}, {"NUM3", "Numer rachunku", 1}};
    for (int i = 0; i < 3; ++i) {
        auto *label = new QLabel(QString::fromUtf8(parts[i].label), bank);
        QLineEdit *edit = fieldEditor(QString::fromLatin1(parts[i].field));
        // Width in digits for the first two parts. The third gets 0, so it has no fixed width and
        // its column, the only one with a stretch, takes the space left over.
        const int chars = i == 0 ? 3 : i == 1 ? 9 : 0;
        if (chars > 0)
            edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('0'))) + 16);
        label->setBuddy(edit);
        account->addWidget(label, 0, i);
        account->addWidget(edit, 1, i);
        account->setColumnStretch(i, parts[i].stretch);
    }
    // A layout added without a label spans both columns, so this row has no label item and the
    // loop below passes over it.
    form->addRow(account);
    layout->addWidget(bank);
    layout->addStretch(1);

    // One label column across the three panels.
    QList<QWidget *> formLabels;
    for (QFrame *frame : {identity, address, bank})
        if (auto *f = qobject_cast<QFormLayout *>(frame->layout()))
            for (int r = 0; r < f->rowCount(); ++r)
                if (QLayoutItem *item = f->itemAt(r, QFormLayout::LabelRole); item && item->widget())
                    formLabels << item->widget();
    // Each form sizes its label column on its own, so the widest label of all three sets the
    // minimum for every one: widths of 60, 110 and 85 would all become 110.
    int labelWidth = 0;
    for (QWidget *label : formLabels)
        labelWidth = std::max(labelWidth, label->sizeHint().width());
    for (QWidget *label : formLabels) {
        label->setMinimumWidth(labelWidth);
        if (auto *l = qobject_cast<QLabel *>(label))
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

    auto *commands = new QHBoxLayout;
    commands->setSpacing(6);
    for (Command c : {Command::AddNew, Command::Save, Command::Delete})
        commands->addWidget(buttons_.value(c));
    layout->addLayout(commands);
    QPushButton *take = buttons_.value(Command::TakeOver);
    take->setMinimumHeight(take->sizeHint().height() + 8);
    QFont bold = take->font();
    bold.setBold(true);
    take->setFont(bold);
    layout->addWidget(take);
    return side;
}

// The number is answered here because form_ does not know it. Its name is matched in any letter
// case.
QWidget *ContractorCatalogWindow::editor(const QString &field) const
{
    if (field.compare(kNr, Qt::CaseInsensitive) == 0)
        return number_;
    return form_->widget(field);
}

ContractorNotesWindow *ContractorCatalogWindow::notesWindow() const { return notesWindow_.data(); }

QString ContractorCatalogWindow::countText() const { return count_->text(); }

// A record still being inserted has a row in the model but is not counted: 13 rows with one
// pending show as 12. A closed table shows 0.
void ContractorCatalogWindow::refreshCount()
{
    const Table &catalog = rules_.catalog();
    const qint64 rows = catalog.isOpen() ? model_->rowCount() - (model_->hasPendingRow() ? 1 : 0) : 0;
    count_->setText(QStringLiteral("Ilość pozycji  ") + QString::number(rows));
}

void ContractorCatalogWindow::load()
{
    const Table &catalog = rules_.catalog();
    // An insert in progress counts as a record even while the table is still empty, so the first
    // contractor's number is shown as it is being entered.
    const bool any = catalog.isOpen() && (!catalog.isEmpty() || catalog.state() == TableState::Insert);
    auto show = [](QLineEdit *edit, const QString &text) {
        // Unchanged text is not set again: the caret of a field being typed in stays put.
        if (edit->text() != text)
            edit->setText(text);
    };
    show(number_, any ? ContractorCatalog::formatNumber(catalog.integer(kNr)) : QString());
    form_->load();
    // With no record there is nothing to delete or take over, so both the action and its button
    // are disabled.
    for (Command c : {Command::Delete, Command::TakeOver})
        actions_.value(c)->setEnabled(any);
    for (Command c : {Command::Delete, Command::TakeOver})
        buttons_.value(c)->setEnabled(any);
}

// The grid follows the cursor only after the model has read its rows again, since the record may
// by then stand in another row.
void ContractorCatalogWindow::reloadRows()
{
    model_->reload();
    grid_->followCursor();
}

// Reads the order from the table's current index rather than from the last click. Setting the
// indicator does not emit sectionClicked, so orderBy() is not called back.
void ContractorCatalogWindow::updateSortIndicator()
{
    const Order order = ContractorCatalog::orderOfIndex(rules_.catalog().indexName());
    for (int i = 0; i < int(std::size(kColumns)); ++i)
        if (kColumns[i].order == order)
            grid_->horizontalHeader()->setSortIndicator(i, Qt::AscendingOrder);
}

// Also called directly by a double click or Enter in the grid. Those calls pass by the action's
// enabled state, so a command has to check for itself that there is a record to work on.
void ContractorCatalogWindow::run(Command command)
{
    switch (command) {
    case Command::AddNew:
        addNew();
        break;
    case Command::Save:
        save();
        break;
    case Command::Delete:
        removeCurrent();
        break;
    case Command::TakeOver:
        takeOver();
        break;
    case Command::Close:
        // Closing this way does not discard typing: reject() ends in done(), which saves a pending
        // record.
        reject();
        break;
    case Command::Notes:
        openNotes();
        break;
    case Command::Envelope:
        printEnvelope();
        break;
    case Command::Margins:
        editMargins();
        break;
    }
}

void ContractorCatalogWindow::addNew()
{
    const qint64 number = rules_.addNew();
    reloadRows();
    // The rows are reloaded in either case, but the focus moves to the short name only when a
    // positive number came back.
    if (number > 0) {
        form_->widget(fld::SKROT)->setFocus(Qt::OtherFocusReason);
    }
}

void ContractorCatalogWindow::save()
{
    // Read before saving, because the save can end the insert state.
    const bool inserting = rules_.catalog().state() == TableState::Insert;
    rules_.save();
    // A new record changes the set of rows, so they are read again; an edited one only needs its
    // cells refreshed.
    if (inserting)
        reloadRows();
    else
        model_->refreshRows();
    load();
}

void ContractorCatalogWindow::removeCurrent()
{
    Table &catalog = rules_.catalog();
    // An insert into an empty catalog passes this test, so a first contractor not yet saved can be
    // removed too.
    if (!catalog.isOpen() || (catalog.isEmpty() && catalog.state() != TableState::Insert))
        return;
    if (!askOkCancel(QStringLiteral("Usuń rekord"), MessageIcon::Warning))
        return;
    rules_.removeCurrent();
    reloadRows();
}

// The record is saved before the window closes. If the save returns false, the rows are reloaded
// and the window stays open; otherwise accept() gives the caller a result different from that of
// Close.
void ContractorCatalogWindow::takeOver()
{
    Table &catalog = rules_.catalog();
    if (!catalog.isOpen() || catalog.isEmpty())
        return;
    if (!rules_.save()) {
        reloadRows();
        return;
    }
    accept();
}

void ContractorCatalogWindow::openNotes()
{
    if (!rules_.hasNotes())
        return;
    // Created on first use and then shown again, sharing this window's rules, model and grid.
    if (!notesWindow_)
        notesWindow_ = new ContractorNotesWindow(rules_, model_, grid_, this);
    notesWindow_->show();
    notesWindow_->raise();
    notesWindow_->activateWindow();
}

void ContractorCatalogWindow::editMargins()
{
    // Works with the same directory that printEnvelope() hands to the printout.
    EnvelopeMarginsWindow window(workingDirectory_, this);
    window.exec();
}

// Printed at once on the default printer, on the envelope its paper is set to (DL unless it is
// set to C5 or C6).
void ContractorCatalogWindow::printEnvelope()
{
    Table &catalog = rules_.catalog();
    if (!catalog.isOpen() || catalog.isEmpty())
        return;
    // Tested before a QPrinter is made, so without a default printer the user gets a message and
    // nothing is rendered.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        showError(QStringLiteral("Brak drukarki: nie wybrano drukarki domyślnej."));
        return;
    }
    // Read from the table's current record. Nothing is saved first, as each keystroke is already
    // in the record.
    const EnvelopePrintout::Address address{catalog.string(QStringLiteral("NAZWA1")), catalog.string(QStringLiteral("NAZWA2")),
                                            catalog.string(QStringLiteral("UL")), catalog.string(QStringLiteral("KOD")),
                                            catalog.string(QStringLiteral("MIEJSC"))};
    QPrinter printer(QPrinter::HighResolution);
    const report::Report envelope = EnvelopePrintout::report(address, workingDirectory_, EnvelopePrintout::sizeFor(printer.pageLayout().pageSize()));
    // Makes positions count from the corner of the paper instead of the printable area. It has to
    // be set before rendering.
    printer.setFullPage(true);
    printer.setDocName(envelope.title);
    if (!envelope.render(printer))
        showError(QStringLiteral("Nie można wydrukować koperty na drukarce ") + printer.printerName());
}

// Reached by a double click on the number, not through run(). Pending changes are saved first, and
// a failed save stops the renumbering. The rows are reloaded however the dialog ends.
void ContractorCatalogWindow::renumber()
{
    Table &catalog = rules_.catalog();
    if (!catalog.isOpen() || catalog.isEmpty())
        return;
    if (!rules_.save()) {
        reloadRows();
        return;
    }
    ContractorRenumberWindow window(rules_, this);
    window.exec();
    reloadRows();
}

void ContractorCatalogWindow::orderBy(Order order)
{
    // The pending record is saved while the old index is still set, before the rows change their
    // order.
    rules_.save();
    rules_.catalog().setIndex(ContractorCatalog::indexName(order));
    reloadRows();
}

void ContractorCatalogWindow::search(Order order, const QString &typed)
{
    // Runs at each keystroke; when the search returns false the grid is left as it is.
    if (rules_.search(order, typed))
        reloadRows();
}

void ContractorCatalogWindow::showEvent(QShowEvent *event)
{
    // Checked at each showing, as is the list of rows, so changes made while the window was hidden
    // are picked up.
    actions_.value(Command::Notes)->setVisible(rules_.hasNotes());
    reloadRows();
    QDialog::showEvent(event);
    // Arrow keys and Enter then work on the grid at once.
    grid_->setFocus();
}

bool ContractorCatalogWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == number_ && event->type() == QEvent::MouseButtonDblClick) {
        renumber();
        // Stops the double click here; passed on, it would select text in the number field.
        return true;
    }
    // Leaving the first name line may complete the short name. Opening a context menu also takes
    // the focus, but with the popup reason, and does not count as leaving. The event is not
    // consumed, so the editor still handles its own loss of focus.
    if (event->type() == QEvent::FocusOut && watched == form_->widget(fld::NAZWA1)
        && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
        // True calls for showing the completed name in both places: the grid's cells and the form.
        if (rules_.completeShortName()) {
            model_->refreshRows();
            load();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// accept(), reject(), Esc and the title bar's close button all arrive here, so this is the one
// place that saves on closing, whatever the result. In the Browse state nothing is pending and the
// save is skipped, as it is when the table is closed.
void ContractorCatalogWindow::done(int result)
{
    if (notesWindow_)
        notesWindow_->hide();
    if (rules_.catalog().isOpen() && rules_.catalog().state() != TableState::Browse)
        rules_.save();
    QDialog::done(result);
}

} // namespace qx
