/*
 * Shows the documents of one register in a grid and turns the user's choices, searches and
 * commands into calls on DocumentIndex and on the editor, payment and printing windows. They all
 * share one cursor and view, dm_.headers: DocumentIndex filters and moves it, the model reads its
 * rows, and the grid is then told to follow it. So a change of view runs in a fixed order: change
 * the index, clear the marks, reload the model, follow the cursor, recount the totals. The flag
 * applying_ is set while code, not the user, changes the register list, so that its signal does
 * not choose a register again.
 */
#include "invoicing/corrections/ui/DocumentCopyMenu.h"
#include "invoicing/documentindex/ui/DocumentIndexWindow.h"
#include "qx/FieldNames.h"

#include "foundation/core/Messages.h"
#include "foundation/core/TextHelpers.h"
#include "foundation/printing/ui/PrintModuleWindow.h"
#include "foundation/settings/SettingsTable.h"
#include "foundation/store/IndexRepair.h"
#include "foundation/startup/Session.h"
#include "foundation/ui/AccessKeys.h"
#include "foundation/printing/ui/GridSnapshotOfView.h"
#include "foundation/report/ui/ReportPreviewWindow.h"
#include "foundation/ui/ColumnChooser.h"
#include "foundation/ui/CompanyWindow.h"
#include "foundation/ui/ContractorCatalogWindow.h"
#include "foundation/ui/GridLayoutStore.h"
#include "foundation/ui/HelpWindow.h"
#include "foundation/ui/IndexRepairWindow.h"
#include "foundation/ui/ScreenFit.h"
#include "foundation/ui/SettingsWindow.h"
#include "foundation/ui/TableGrid.h"
#include "foundation/ui/YearChangeWindow.h"
#include "foundation/ui/MenuEntries.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/dictionaries/ui/DictionaryMenu.h"
#include "invoicing/documents/ClipboardDocument.h"
#include "invoicing/documents/DocumentSession.h"
#include "invoicing/documents/KsefState.h"
#include "invoicing/documents/NewDocument.h"
#include "invoicing/documents/ui/InvoiceEditorWindow.h"
#include "invoicing/materials/ui/MaterialMenu.h"
#include "invoicing/payments/ui/PaymentsWindow.h"
#include "invoicing/printing/ui/DocumentPrintDialog.h"
#include "invoicing/registerprintouts/IndexReport.h"
#include "invoicing/registerprintouts/ui/RegisterPrintoutMenu.h"
#include "invoicing/registers/ui/RegistersMenu.h"
#include "invoicing/verification/ui/VerificationMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace qx {

namespace {

struct Column {
    const char *field;
    const char *caption; // "" = the field's name
    int width;
};

// The grid's columns in their fixed order (0-4 give the orders).
const Column kColumns[] = {
    {"NRD", "NR", 60},          {"DATA", "", 90},           {"ONIP", "NIP", 110},
    {"ONAZ1", "ODBIORCA", 260}, {"KWOTA", "", 100},          {"WALUTA", "", 70},
    {"DOZAP", "DO ZAPŁATY", 100}, {"TERMINZ", "TERMIN ZAP.", 100}, {"DATAZ", "DATA ZAPŁATY", 110},
    {"NETTO", "", 100},         {"ZNAZ1", "DOSTAWA", 200},   {"NRDZ2", "Numer faktury", 110},
    {"ZBANK", "NR ZAKUPU/NR RACH.", 170}, {"KSEF", "NR KSeF", 270}, {"STANKSEF", "STAN KSeF", 90},
};
// Positions in kColumns counted from zero. Inserting or moving a column means changing these too,
// as well as the bare 0, 1 and 3 used for the number, date and counterparty columns.
constexpr int kDozapColumn = 6;
constexpr int kDeliveryColumn = 10;
constexpr int kInvoiceNumberColumn = 11;
constexpr int kKsefStageColumn = 14;

// The same green also marks the date of a cash-method document, not only an amount that is due.
const QColor kDue(0xC0, 0xDC, 0xC0);
const QColor kOverdue(0xFF, 0x97, 0x2F);

// Turns the table above into the model's column definitions. Captions are read as UTF-8 because
// they hold Polish letters; an empty caption falls back to the field name.
QList<GridColumn> gridColumns()
{
    QList<GridColumn> columns;
    for (const Column &c : kColumns) {
        GridColumn def;
        def.field = QLatin1String(c.field);
        def.caption = *c.caption ? QString::fromUtf8(c.caption) : QLatin1String(c.field);
        def.width = c.width;
        def.readOnly = true;
        columns << def;
    }
    return columns;
}

const char *kMonths[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};

} // namespace

// --- model -------------------------------------------------------------------------------------

DocumentIndexModel::DocumentIndexModel(InvoicingDataModule &dm, QObject *parent)
    : TableModel(dm.headers, gridColumns(), parent), dm_(dm)
{
    // The grid only displays documents; changes to them go through the editor and payment windows.
    setReadOnly(true);
}

// The field names in column order. The layout store gets this same list when it loads and when it
// saves the header.
QStringList DocumentIndexModel::fieldsOfColumns()
{
    QStringList fields;
    for (const Column &c : kColumns)
        fields << QLatin1String(c.field);
    return fields;
}

// Handles the cells that need more than a stored value and leaves the rest to TableModel. The
// amount to pay is answered completely here, while the number, date and KSeF columns are caught
// only for the one role they change.
QVariant DocumentIndexModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    // Stored amounts are read as whole Money units; a value that is missing or not a number counts
    // as zero, as toLongLong() gives 0 for it.
    auto money = [&](const char *field) { return Money::fromUnits(storedValue(row, QLatin1String(field)).toLongLong()); };
    if (index.column() == kDozapColumn) {
        // The amount to pay is worked out for each cell, not read: an amount of 50.00 with 10.00
        // paid shows 40.00. It is negative when more was paid than the document's amount.
        const Money toPay = money("KWOTA") - money("KWOTAZ");
        if (role == Qt::DisplayRole)
            return toPay.format();
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role == Qt::BackgroundRole) {
            const auto tone = DocumentIndex::toPayTone(toPay, storedValue(row, QStringLiteral("TERMINZ")).toString(),
                                                       dm_.context().today);
            if (tone == DocumentIndex::Tone::Overdue)
                return kOverdue;
            if (tone == DocumentIndex::Tone::Due)
                return kDue;
        }
        // The bare number of units, for callers that need the value and not the formatted text.
        if (role == ValueRole)
            return qint64(toPay.units());
        return {};
    }
    // The stage of the e-invoice's sending in words ("wysłana", "przyjęta", "odrzucona").
    if (index.column() == kKsefStageColumn && role == Qt::DisplayRole)
        return KsefState::caption(KsefState::stageOf(storedValue(row, QStringLiteral("STANKSEF")).toString()));
    // A document of a convertible kind with no invoice number yet gets the tooltip colour in its
    // number cell. NRDZ2 is read from the row, so this works even while its column is hidden.
    if (role == Qt::BackgroundRole && index.column() == 0) {
        if (DocumentIndex::numberTone(storedValue(row, QStringLiteral("RD")).toString(),
                                      storedValue(row, QStringLiteral("NRDZ2")).toString())
            == DocumentIndex::Tone::NotConverted)
            return QApplication::palette().color(QPalette::ToolTipBase);
    }
    if (role == Qt::BackgroundRole && index.column() == 1) {
        // With the settings table closed the firm counts as not using the cash method, so the
        // document's own B2 mark decides the colour.
        const bool firmCash = dm_.settings.isOpen() && dm_.settings.logical(fld::B2);
        if (DocumentIndex::dateTone(firmCash, storedValue(row, QStringLiteral("B2")).toLongLong() != 0)
            == DocumentIndex::Tone::CashMethod)
            return kDue;
    }
    return TableModel::data(index, role);
}

// --- window ------------------------------------------------------------------------------------

DocumentIndexWindow::DocumentIndexWindow(InvoicingDataModule &dm, QWidget *parent)
    : QMainWindow(parent), dm_(dm), index_(dm)
{
    // The order matters: refillRegisters() below chooses the first register, which already updates
    // the month buttons, grid, captions and totals made in buildCentral(), and updateStatus()
    // needs the three status labels.
    buildCentral();
    buildMenus();
    statusDate_ = new QLabel(this);
    statusToday_ = new QLabel(this);
    statusUser_ = new QLabel(this);
    statusBar()->addWidget(statusDate_);
    statusBar()->addWidget(statusToday_);
    statusBar()->addPermanentWidget(statusUser_);
    fitToScreen(this, QSize(1180, 690));

    refillRegisters();
    GridLayoutStore::load(grid_->horizontalHeader(), QLatin1String(LayoutFile),
                          DocumentIndexModel::fieldsOfColumns());
    updateStatus();

    // The firm's VAT settlement method must be known before documents are written.
    if (dm_.settings.isOpen() && dm_.settings.isNull(fld::B2)) {
        // Reached only when B2 holds no value at all; a stored "no" is an answer and does not
        // bring up the question.
        showWarning(QStringLiteral("Brak określonej metody rozliczenia podatku VAT."));
        editSettings();
    }
}

DocumentIndexWindow::~DocumentIndexWindow()
{
    // The listener captures this window, while the header table belongs to the data module and can
    // outlive it. Without this line the next scroll would call into a destroyed window.
    dm_.headers.removeScrollListener(paidListener_);
}

void DocumentIndexWindow::buildCentral()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(10, 8, 10, 6);
    layout->setSpacing(6);

    auto *top = new QHBoxLayout;
    auto *registerLabel = new QLabel(QStringLiteral("Wybierz rejestr :"), central);
    registers_ = new QComboBox(central);
    registers_->setMinimumWidth(320);
    QFont bold = registers_->font();
    bold.setBold(true);
    registers_->setFont(bold);
    registerLabel->setBuddy(registers_);
    unsettled_ = new QCheckBox(QStringLiteral("Dokumenty nierozliczone"), central);
    top->addWidget(registerLabel);
    top->addWidget(registers_);
    top->addSpacing(16);
    top->addWidget(unsettled_);
    top->addStretch();
    layout->addLayout(top);

    monthBar_ = new QWidget(central);
    auto *monthLayout = new QHBoxLayout(monthBar_);
    monthLayout->setContentsMargins(0, 0, 0, 0);
    monthLayout->setSpacing(2);
    months_ = new QButtonGroup(this);
    months_->setExclusive(true);
    // The button's id is the month itself, 1 to 12, and 13 stands for all months, the same number
    // DocumentIndex uses as text.
    for (int m = 1; m <= 13; ++m) {
        auto *button = new QPushButton(m <= 12 ? QLatin1String(kMonths[m - 1]) : QStringLiteral("Wszytskie"), monthBar_);
        button->setCheckable(true);
        button->setMinimumWidth(m <= 12 ? 44 : 90);
        months_->addButton(button, m);
        monthLayout->addWidget(button);
    }
    monthLayout->addStretch();
    layout->addWidget(monthBar_);

    headerTotals_ = new QLabel(central);
    layout->addWidget(headerTotals_);

    // The model must be set on the grid before the selection signal is connected further down,
    // because a Qt view gets a new selection model together with its model.
    model_ = new DocumentIndexModel(dm_, this);
    grid_ = new TableGrid(central);
    grid_->setTableModel(model_);
    grid_->setColumnHidden(kDeliveryColumn, true);
    grid_->horizontalHeader()->setSectionsClickable(true);
    // The order shown, and which way: a second click on the same title turns it round.
    grid_->horizontalHeader()->setSortIndicatorShown(true);
    layout->addWidget(grid_, 1);

    footerTotals_ = new QLabel(central);
    layout->addWidget(footerTotals_);

    auto *searchBox = new QGroupBox(QStringLiteral("Szukaj : "), central);
    auto *searchLayout = new QHBoxLayout(searchBox);
    const char *hints[] = {"numer dokumentu", "data RRRR.MM.DD", "NIP", "nabywca"};
    // The fields stand in the order number, date, tax number, buyer. The array of search methods
    // below uses the same positions, so both must change together. The buyer's field gets three
    // times the stretch of the others.
    for (int i = 0; i < 4; ++i) {
        searches_[i] = new QLineEdit(searchBox);
        searches_[i]->setPlaceholderText(QString::fromUtf8(hints[i]));
        searchLayout->addWidget(searches_[i], i == 3 ? 3 : 1);
    }
    // Ten characters are exactly a full date such as 2026.04.15.
    searches_[1]->setMaxLength(10);
    auto *paidCaption = new QLabel(QStringLiteral("Zapłata"), searchBox);
    paidLabel_ = new QLabel(searchBox);
    paidLabel_->setMinimumWidth(100);
    paidLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    searchLayout->addSpacing(12);
    searchLayout->addWidget(paidCaption);
    searchLayout->addWidget(paidLabel_);
    auto *payments = new QPushButton(QStringLiteral("..."), searchBox);
    payments->setToolTip(QStringLiteral("Słownik - sposób zapłaty"));
    payments->setObjectName(QStringLiteral("paymentsButton"));
    payments->setMaximumWidth(32);
    searchLayout->addWidget(payments);
    connect(payments, &QPushButton::clicked, this, &DocumentIndexWindow::openPayments);
    layout->addWidget(searchBox);
    setCentralWidget(central);

    // Rows below zero come from an emptied list. The register code is taken from the item's data,
    // since the visible text also holds the name.
    connect(registers_, &QComboBox::currentIndexChanged, this, [this](int row) {
        if (!applying_ && row >= 0)
            chooseRegister(registers_->itemData(row).toString());
    });
    connect(unsettled_, &QCheckBox::toggled, this, [this](bool on) {
        index_.setUnsettledOnly(on);
        afterViewChange();
    });
    // Month ids become two-digit text, so 4 gives "04". Only a real click emits idClicked;
    // setMonthButtons() can check a button without starting another change of month.
    connect(months_, &QButtonGroup::idClicked, this, [this](int id) {
        chooseMonth(id == 13 ? QStringLiteral("13") : text::zeroPadded(id, 2));
    });
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &DocumentIndexWindow::sortByColumn);
    grid_->horizontalHeader()->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *columns = new QAction(QStringLiteral("Wybór kolumn"), grid_->horizontalHeader());
    connect(columns, &QAction::triggered, this, &DocumentIndexWindow::chooseColumns);
    grid_->horizontalHeader()->addAction(columns);
    // showDocument() takes no row: it opens the document the header cursor stands on, so the
    // cursor has to be on the wanted row by then.
    connect(grid_, &QAbstractItemView::doubleClicked, this, &DocumentIndexWindow::showDocument);
    connect(grid_, &TableGrid::rowEntered, this, &DocumentIndexWindow::showDocument);
    using Search = bool (DocumentIndex::*)(const QString &);
    const Search searches[] = {&DocumentIndex::searchNumber, &DocumentIndex::searchDate,
                               &DocumentIndex::searchNip, &DocumentIndex::searchCounterparty};
    for (int i = 0; i < 4; ++i) {
        const Search search = searches[i];
        // textEdited fires for typing only, not when a program sets the text. Each keystroke
        // searches again and the grid follows the cursor to the nearest document.
        connect(searches_[i], &QLineEdit::textEdited, this, [this, search](const QString &typed) {
            grid_->clearSelection();
            (index_.*search)(typed);
            model_->reload();
            grid_->followCursor();
            updateTotals();
            updateSortIndicator(); // a search orders the view by what it searches
        });
    }
    connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateTotals(); });
    grid_->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *markGroup = new QAction(QStringLiteral("Oznacz wg Kontrahentów"), grid_);
    connect(markGroup, &QAction::triggered, this, &DocumentIndexWindow::askContractorGroup);
    grid_->addAction(markGroup);
    // Keeps the paid amount in step with the current document each time the header table scrolls.
    // With no documents the label is emptied, as there is no row to read. The returned handle is
    // kept for the destructor.
    paidListener_ = dm_.headers.addScrollListener([this] {
        if (paidLabel_)
            paidLabel_->setText(dm_.headers.isEmpty() ? QString() : dm_.headers.money(fld::KWOTAZ).format());
    });
}

// The qx:: is needed: inside the class this method hides the free function of the same name, and
// an unqualified call would look for the method.
void DocumentIndexWindow::addMenuEntries(const MenuEntries &entries)
{
    qx::addMenuEntries(menuBar(), this, entries);
}

// Collects all commands into one list first and adds them to the menu bar in one call. The list's
// order is the order shown, and a caption also serves as the key by which the toolbar finds its
// command.
void DocumentIndexWindow::buildMenus()
{
    // The main window's own commands, then what each feature offers, in the order shown.
    const QString tasks = QStringLiteral("&Zadania");
    const QString dictionaries = QStringLiteral("&Słowniki");
    const QString tools = QStringLiteral("&Narzędzia");
    MenuEntries entries = {
        {.menu = tasks, .caption = QStringLiteral("Nowy dokument"), .run = [this] { newDocument(); }, .shortcut = Qt::Key_F4},
        {.menu = tasks, .caption = QStringLiteral("Podgląd dokumentu"), .run = [this] { showDocument(); }, .shortcut = Qt::Key_F3},
        {.menu = tasks, .caption = QStringLiteral("Usuń dokument"), .run = [this] { deleteDocument(); }, .shortcut = Qt::Key_F8},
        {.menu = tasks, .caption = QStringLiteral("Drukuj"),
         .run = [this] {
             DocumentPrintDialog::printDocuments(dm_, grid_->markedBookmarks(), this);
             model_->reload();
         },
         .shortcut = Qt::Key_F9},
        {.menu = tasks, .caption = QStringLiteral("Wydruk indeksu"), .run = [this] { printIndex(); }},
        // A slip of Esc must not end the program: it asks first.
        {.menu = tasks, .caption = QStringLiteral("Zamknij"), .run = [this] { askToClose(); }, .shortcut = Qt::Key_Escape,
         .separatorBefore = true},
    };
    // Documents made from the current or the marked ones, above "Zamknij".
    for (const MenuEntry &e : documentCopyMenuEntries(
             dm_, this,
             {.marked = [this] { return grid_->markedBookmarks(); },
              .show =
                  [this](const QString &code, const QString &month) {
                      // The register goes first, because choosing one sets the month to today's or
                      // to all; the month of the new document is applied on top of that.
                      chooseRegister(code);
                      chooseMonth(month);
                      afterViewChange();
                  },
              .yearChanged =
                  [this] {
                      updateStatus();
                      refillRegisters();
                  }}))
        entries.insert(entries.size() - 1, e);
    // The entries get functions, not values, because the register, the order and the marks must be
    // read when the command runs, long after this menu is built.
    entries += registerPrintoutMenuEntries(dm_, this,
                                           {.registerCode = [this] { return index_.currentRegister(); },
                                            .order = [this] { return index_.order(); },
                                            .marked = [this] { return grid_->markedBookmarks(); }});
    entries += materialMenuEntries(dm_, this);
    entries.append({.menu = dictionaries, .caption = QStringLiteral("Katalog kontrahentów"), .run = [this] { openCatalog(); }});
    entries += dictionaryMenuEntries(dm_, this);
    // The list of registers is read again when this callback runs, so that changes to them show in
    // the combo box.
    entries += registerMenuEntries(dm_, this, [this] { refillRegisters(); });
    entries += MenuEntries{
        {.menu = tools, .submenu = QStringLiteral("Parametry"), .caption = QStringLiteral("Programu / Wydruku"),
         .run = [this] { editSettings(); }},
        {.menu = tools, .submenu = QStringLiteral("Parametry"), .caption = QStringLiteral("Moduł wydruku"),
         .run = [] { PrintModuleWindow::shared().showSettings(); }},
    };
    // Reports of the tools go through the print module, as every printout does.
    entries += verificationMenuEntries(dm_, this, &PrintModuleWindow::printReport);
    entries += MenuEntries{
        {.menu = tools, .caption = QStringLiteral("Naprawa indeksów"), .run = [this] { repairIndexes(); }},
        {.menu = tools, .caption = QStringLiteral("Dane o firmie"), .run = [this] { companyData(); }},
        {.menu = tools, .caption = QStringLiteral("Zmiana roku"), .run = [this] { changeYear(); }},
        {.menu = tools, .caption = QStringLiteral("Wybór kolumn"), .run = [this] { chooseColumns(); }},
    };
    // The returned actions run parallel to entries: the action at a position belongs to the entry
    // at the same position, and the lookup below depends on that.
    const QList<QAction *> actions = qx::addMenuEntries(menuBar(), this, entries);
    // Finds a command by its exact caption and returns nullptr when there is none. A caption
    // changed in an entry therefore has to be changed in the toolbar groups too; "Kopiuj" comes
    // from the entries of the copy menu.
    auto action = [&](const QString &caption) {
        for (int i = 0; i < entries.size(); ++i)
            if (entries[i].caption == caption)
                return actions[i];
        return static_cast<QAction *>(nullptr);
    };

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Pomoc"));
    // F1 opens the guide on the window the user is in; here, its contents.
    QAction *guide = HelpWindow::install(this, QLatin1String(HelpWindow::ContentsTopic));
    help->addAction(guide);
    help->addAction(QStringLiteral("O programie"), this, [this] {
        QMessageBox::about(this, QStringLiteral("O programie"),
                           QApplication::applicationDisplayName()
                               + QStringLiteral("\nFakturowanie i ewidencja dokumentów sprzedaży i zakupu."));
    });

    QToolBar *toolbar = addToolBar(QStringLiteral("Narzędzia"));
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The toolbar's commands in their fixed order, each apart from the next.
    const QList<QList<QAction *>> groups = {
        {action(QStringLiteral("Drukuj"))},           {action(QStringLiteral("Nowy dokument"))},
        {action(QStringLiteral("Podgląd dokumentu"))}, {action(QStringLiteral("Usuń dokument"))},
        {action(QStringLiteral("Kopiuj"))},           {action(QStringLiteral("Katalog kontrahentów"))},
        {action(QStringLiteral("Zmiana roku"))},      {guide},
    };
    // A separator goes before each group except the first, so the bar never begins with one.
    for (const QList<QAction *> &group : groups) {
        if (!toolbar->actions().isEmpty())
            toolbar->addSeparator();
        toolbar->addActions(group);
    }
    // Last, when all menus and their entries exist.
    AccessKeys::assign(menuBar());
}

// Reads the registers again, keeps the one shown if it is still there and applies it anew.
// Clearing and filling a combo box emits index changes by itself, so applying_ is set around both
// and around the selection.
void DocumentIndexWindow::refillRegisters()
{
    applying_ = true;
    const QString previous = index_.currentRegister();
    registers_->clear();
    for (const DocumentIndex::RegisterEntry &e : index_.registerEntries())
        registers_->addItem(e.text(), e.code);
    applying_ = false;
    // findData() gives -1 for a register that is no longer listed; the first one is taken then, as
    // it is when nothing was chosen before.
    int row = previous.isEmpty() ? 0 : registers_->findData(previous);
    if (row < 0)
        row = 0;
    if (registers_->count() == 0)
        return;
    applying_ = true;
    registers_->setCurrentIndex(row);
    applying_ = false;
    // Called even when the register stays the same, because the tables may have been reopened, as
    // after a year change or an index repair. It also sets the month back to the register's
    // default.
    chooseRegister(registers_->itemData(row).toString());
}

// The one way for the window to change its register, used by the list, the menus and the command
// line. If the index refuses the code, the list and the grid stay as they were.
void DocumentIndexWindow::chooseRegister(const QString &code)
{
    if (!index_.chooseRegister(code))
        return;
    // Looks up the code the index settled on, not the argument, and moves the list only if it
    // shows another row.
    const int row = registers_->findData(index_.currentRegister());
    if (row >= 0 && row != registers_->currentIndex()) {
        applying_ = true;
        registers_->setCurrentIndex(row);
        applying_ = false;
    }
    afterViewChange();
}

void DocumentIndexWindow::chooseMonth(const QString &month)
{
    index_.setMonth(month);
    afterViewChange();
}

void DocumentIndexWindow::setMonthButtons()
{
    monthBar_->setVisible(index_.isMonthly());
    // Month "04" becomes button 4. A text that gives no valid id finds no button, and the checked
    // one then stays.
    const int id = index_.month() == QStringLiteral("13") ? 13 : index_.month().toInt();
    if (QAbstractButton *b = months_->button(id))
        b->setChecked(true);
}

// Brings the whole window in line with the index after its register, month or filter changed. It
// changes nothing in the index itself, so calling it twice in a row does no harm beyond the
// repeated reading.
void DocumentIndexWindow::afterViewChange()
{
    setMonthButtons();
    updateSortIndicator();
    // Column 3 is the other party, and its title depends on the kind of register; for CFZ, for
    // example, it is "DOSTAWCA".
    model_->setColumnCaption(3, index_.counterpartyCaption());
    grid_->setColumnHidden(kInvoiceNumberColumn, !index_.showsInvoiceNumber());
    // Marks belong to grid rows, and after the reload the same rows hold other documents, so they
    // are dropped first.
    grid_->clearSelection();
    model_->reload();
    // Has to come after the reload: choosing a register puts the cursor on its last document, and
    // the grid can show it only once it has the new rows.
    grid_->followCursor();
    updateTotals();
}

// A click on another column changes the order; a click on the column already in use turns the view
// round. Columns without an order leave the rows and the marks alone.
void DocumentIndexWindow::sortByColumn(int column)
{
    if (index_.clickColumn(column)) {
        grid_->clearSelection();
        // The table itself keeps its order; a descending view is the same rows read backwards by
        // the model, so the model must know the direction before it reloads.
        model_->setReversed(index_.descending());
        model_->reload();
        grid_->followCursor();
        updateTotals();
    }
    // The header moves its arrow on every click; it shows the order the view really has.
    updateSortIndicator();
}

void DocumentIndexWindow::updateSortIndicator()
{
    // Goes through all columns to find the one that gives the current order, so the arrow is also
    // right after a search, which changes the order without a click.
    for (int column = 0; column < model_->columnCount(); ++column)
        if (DocumentIndex::orderOfColumn(column) == index_.order())
            grid_->horizontalHeader()->setSortIndicator(column, index_.descending() ? Qt::DescendingOrder
                                                                                 : Qt::AscendingOrder);
}

// Belongs to the menu command and its Esc key. Closing the window in another way goes straight to
// closeEvent(), which does not ask.
void DocumentIndexWindow::askToClose()
{
    if (askYesNo(QStringLiteral("Czy zakończyć pracę z programem?")))
        close();
}

void DocumentIndexWindow::newDocument()
{
    // When no header could be inserted the editor is not opened, and the view stays untouched.
    if (!NewDocument::insertHeader(dm_, index_.currentRegister()))
        return;
    runEditor();
}

void DocumentIndexWindow::showDocument()
{
    if (dm_.headers.isEmpty())
        return;
    runEditor();
}

// Runs the editor on the current header and then repairs the view around whatever the user did
// there. New, shown, found and clipboard documents all come through here.
void DocumentIndexWindow::runEditor()
{
    {
        // The inner block destroys the editor before the header table is read again below.
        InvoiceEditorWindow editor(dm_, this);
        editor.exec();
    }
    // The document may be new, renumbered, moved to another month or gone: the view is read
    // again around it, in its month.
    const Bookmark document = dm_.headers.bookmark();
    // Changing the month applies the view anew and may move the cursor, so the bookmark is taken
    // first and gone back to after the reload. A document moved from April to May, for example,
    // switches an April view to May.
    if (document.isValid() && index_.followDocumentMonth(dm_.headers.string(fld::MC)))
        setMonthButtons();
    model_->reload();
    if (document.isValid())
        dm_.headers.gotoBookmark(document);
    grid_->followCursor();
    updateTotals();
    updateStatus(); // the editor may have changed the working date
}

// Only a real deletion changes the rows. After a closed month, a "no" or remaining lines the grid
// is left alone, and the header stays current.
void DocumentIndexWindow::deleteDocument()
{
    if (index_.deleteCurrent() == DocumentIndex::DeleteResult::Deleted) {
        model_->reload();
        grid_->followCursor();
    }
    updateTotals();
}

namespace {

// The text is HTML, which QLabel recognises by its tags. The caption and the count fill %1 and %2
// in turn, and the last call fills %3 to %5 in one go.
QString totalsText(const QString &caption, const DocumentIndex::Totals &t)
{
    return QStringLiteral("%1: <b>%2</b> &nbsp;&nbsp; KWOTA: <b>%3</b> &nbsp;&nbsp; DO ZAPŁATY: <b>%4</b> "
                          "&nbsp;&nbsp; NETTO: <b>%5</b>")
        .arg(caption)
        .arg(t.count)
        .arg(t.amount.format(), t.toPay.format(), t.net.format());
}

} // namespace

// Both return the label's text as it was set, so the HTML tags are part of it.
QString DocumentIndexWindow::headerTotalsText() const { return headerTotals_->text(); }
QString DocumentIndexWindow::footerTotalsText() const { return footerTotals_->text(); }

// Counts the marked documents above the grid and the whole view below it. It has to be called
// after each change of marks, rows or amounts, because the labels do not follow the tables by
// themselves.
void DocumentIndexWindow::updateTotals()
{
    headerTotals_->setText(totalsText(QStringLiteral("oznaczonych"), index_.totalsOf(grid_->markedBookmarks())));
    footerTotals_->setText(totalsText(QStringLiteral("rekordów"), index_.viewTotals()));
}

// Refreshes everything that names the company, year, day or user: the title, the status bar and
// the print module's page header. It is called again after the editor, the company window and a
// change of year, since each can alter one of them.
void DocumentIndexWindow::updateStatus()
{
    const AppContext &ctx = dm_.context();
    const QString company = dm_.company.isOpen() ? dm_.company.string(fld::SKROT) : QString();
    setWindowTitle(QApplication::applicationDisplayName() + QLatin1Char(' ') + company);
    statusDate_->setText(QStringLiteral("Data: ") + ctx.workingDate);
    statusToday_->setText(QStringLiteral("Dziś: ") + ctx.today + QStringLiteral("   Rok: ") + ctx.workingYear);
    statusUser_->setText(ctx.userName);
    // The page header of the text printouts names the company, the program, the day and the user.
    PrintContext &printing = PrintModuleWindow::shared().module().context;
    // The print module is shared by the whole program and is written to through a reference, so
    // these values apply to every later text printout.
    printing.companyShortName = company.trimmed();
    printing.programTitle = QApplication::applicationDisplayName();
    printing.today = ctx.today;
    printing.userName = ctx.userName;
    printing.makerName = QApplication::applicationDisplayName();
}

// Carries out the command word the program was started with: New, Clipboard or Search. Any other
// word does nothing. Each successful branch ends in the editor.
void DocumentIndexWindow::handleCommandLine()
{
    const CommandLine &commandLine = dm_.context().commandLine;
    if (commandLine.command() == CommandLine::CommandWord::New) {
        const QString code = commandLine.value(fld::RD).trimmed();
        chooseRegister(code);
        // An unknown code leaves the earlier register in place, so comparing afterwards shows
        // whether the wanted one was really chosen. Without this check the new document would land
        // in the wrong register.
        if (index_.currentRegister() != code)
            return;
        // Further FIELD=value arguments fill the header as a clipboard document's first line
        // does, checked the same way; the document is then saved and numbered.
        ClipboardDocument document;
        document.registerCode = code;
        // RD is left out because it already went into registerCode; the other pairs become header
        // fields.
        for (auto it = commandLine.values().cbegin(); it != commandLine.values().cend(); ++it)
            if (it.key() != QLatin1String("RD"))
                document.header.append({it.key(), it.value()});
        // With nothing but a register given, this is the same as the menu's "Nowy dokument".
        if (document.header.isEmpty()) {
            newDocument();
            return;
        }
        QString error;
        // A document that fails its checks gives only the error text; the editor does not open.
        if (!document.create(dm_, &error)) {
            showError(error);
            return;
        }
        runEditor();
        return;
    }
    if (commandLine.command() == CommandLine::CommandWord::Clipboard) {
        QString error;
        const auto document = ClipboardDocument::parse(QGuiApplication::clipboard()->text(), &error);
        if (!document) {
            showError(error);
            return;
        }
        // The register is switched before the document is created, so that the window shows the
        // register the document goes to.
        chooseRegister(document->registerCode);
        if (!document->create(dm_, &error)) {
            showError(error);
            return;
        }
        runEditor();
        return;
    }
    if (commandLine.command() != CommandLine::CommandWord::Search)
        return;
    // The index changes register, month and order by itself here, past the window's own methods,
    // so the list, the buttons, the arrow and the grid are brought in line one by one below.
    const bool found = index_.showFromCommandLine(commandLine);
    const int row = registers_->findData(index_.currentRegister());
    if (row >= 0) {
        // Without the flag, moving the list would choose the register again, which sets the month
        // back to its default and goes to the last document, losing the one just found.
        applying_ = true;
        registers_->setCurrentIndex(row);
        applying_ = false;
    }
    setMonthButtons();
    updateSortIndicator();
    model_->setReversed(index_.descending());
    model_->reload();
    grid_->followCursor();
    updateTotals();
    // The document asked for opens in its editor, as "Podgląd dokumentu" does.
    if (found)
        runEditor();
}

void DocumentIndexWindow::askContractorGroup()
{
    // The dialog lives on the stack and owns its widgets, so the symbol can still be read after
    // exec() returns. Enter works as "Oznacz", the default button.
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Oznaczenie wg Kontrahentów"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *row = new QHBoxLayout;
    auto *symbol = new QLineEdit(&dialog);
    row->addWidget(new QLabel(QStringLiteral("Symbol grupowania :"), &dialog));
    row->addWidget(symbol);
    layout->addLayout(row);
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("&Przerwij"), &dialog);
    auto *mark = new QPushButton(QStringLiteral("&Oznacz"), &dialog);
    mark->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(mark);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    connect(mark, &QPushButton::clicked, &dialog, &QDialog::accept);
    if (dialog.exec() == QDialog::Accepted)
        markByContractorGroup(symbol->text());
}

// Turns the bookmarks found by the index into marked rows of the grid, replacing the marks made
// before.
void DocumentIndexWindow::markByContractorGroup(const QString &symbol)
{
    const QList<Bookmark> marked = index_.markByContractorGroup(symbol);
    grid_->clearSelection();
    // The rows are gathered into one selection and applied at once, so the selection signal, which
    // recounts the totals, does not fire for each document.
    QItemSelection selection;
    for (const Bookmark &b : marked) {
        // A bookmark that can no longer be reached is skipped and the others are still marked.
        if (!dm_.headers.gotoBookmark(b))
            continue;
        const qint64 row = dm_.headers.currentPosition();
        if (row >= 0)
            selection.select(model_->index(int(row), 0), model_->index(int(row), model_->columnCount() - 1));
    }
    grid_->selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    updateTotals();
}

void DocumentIndexWindow::openCatalog()
{
    ContractorCatalogWindow window(dm_.contractors, dm_.contractorNotes, dm_.context().workingDirectory, this);
    window.exec();
}

void DocumentIndexWindow::changeYear()
{
    YearChangeWindow window(dm_.context().yearList, dm_.context().workingYear, this);
    // Cancelling or accepting without a year leaves the current year open.
    if (window.exec() != QDialog::Accepted || window.selectedYear().isEmpty())
        return;
    // If the module cannot switch to the year, the window closes instead of going on.
    if (!dm_.changeYear(window.selectedYear())) {
        close();
        return;
    }
    updateStatus();
    refillRegisters();
}

// Edits two sources as one set of values: the program's settings table and the left margin, which
// is kept in the company record. They are merged before the window opens and split again when it
// closes.
void DocumentIndexWindow::editSettings()
{
    SettingsWindow window(this);
    window.setIssuerWidth(NewDocument::issuerWidth(dm_.headers));
    ProgramSettingsValues values = SettingsTable::read(dm_.settings);
    values.leftMarginChars = dm_.company.isOpen() ? dm_.company.integer(fld::DRLEWY) : 0;
    window.load(values);
    window.setOnClose([this](const ProgramSettingsValues &edited) {
        // The margin can be stored only when a company record exists; the program settings below
        // are written in either case.
        if (dm_.company.isOpen() && !dm_.company.isEmpty()) {
            ensureEditing(dm_.company);
            dm_.company.setValue(fld::DRLEWY, edited.leftMarginChars);
            saveTable(dm_.company);
        }
        SettingsTable::write(dm_.settings, edited);
        // Read back from the table after writing, so the running program uses what was actually
        // stored.
        dm_.context().netPricing = SettingsTable::read(dm_.settings).netPricing;
        // The text printouts take their margins from the company record.
        PrintSettings &printing = PrintModuleWindow::shared().module().settings;
        printing.marL = int(dm_.company.integer(fld::DRLEWY));
        printing.marG = int(dm_.company.integer(fld::DRGORA));
    });
    window.exec();
    // Date cells are coloured by the firm's B2 setting, so the visible rows are drawn again after
    // the settings window closes.
    model_->refreshRows();
}

void DocumentIndexWindow::repairIndexes()
{
    // The repair itself is passed as a function that the window runs, with two writers through
    // which its progress is shown, one to append a line and one to replace it.
    IndexRepairWindow window(
        [this](IndexRepairWindow::LineWriter append, IndexRepairWindow::LineWriter replace) {
            // The list must be taken before closeAll(), since afterwards there are no open tables
            // to name. The repair then works on closed files, and start() opens them again.
            const QStringList tables = dm_.session().openedTables();
            dm_.closeAll();
            // The program's descriptions hold what the structure files do not (triggers).
            IndexRepair::run(tables, append, replace,
                             [this](const QString &basePath) { return dm_.descriptionOf(basePath); });
            dm_.start();
        },
        this);
    window.exec();
    // When the stop flag is set the window closes and does not touch the tables any further.
    if (dm_.context().stopFlag) {
        close();
        return;
    }
    refillRegisters();
}

void DocumentIndexWindow::companyData()
{
    {
        // The inner block ends the company window before updateStatus() reads the company's short
        // name again.
        CompanyWindow window(dm_.company, dm_.parameters, dm_.context().companyDirectory, this);
        window.setDocumentCopies(NewDocument::companyCopies(dm_.headers));
        window.exec();
    }
    updateStatus();
}

void DocumentIndexWindow::chooseColumns()
{
    ColumnChooser chooser(grid_->horizontalHeader(), this);
    // The layout is stored at once when the choice is accepted; a cancelled choice writes nothing
    // here.
    if (chooser.exec() == QDialog::Accepted)
        GridLayoutStore::save(grid_->horizontalHeader(), QLatin1String(LayoutFile), DocumentIndexModel::fieldsOfColumns());
}

// Built from a snapshot of the grid, with the register's text and today's date. KWOTA, DOZAP and
// NETTO are the same three amounts that the totals line shows.
report::Report DocumentIndexWindow::indexReport() const
{
    return IndexReport::build(snapshotOf(*grid_), registers_->currentText(), dm_.context().today,
                              {fld::KWOTA, QStringLiteral("DOZAP"), fld::NETTO}, fld::ONIP);
}

void DocumentIndexWindow::printIndex()
{
    if (!dm_.headers.isOpen())
        return;
    // The preview gets a function, not a finished report, so it can have the report built from the
    // grid whenever it asks.
    ReportPreviewWindow preview([this] { return indexReport(); }, this);
    preview.setFileName(report::pdfFileName(QString::fromUtf8(IndexReport::Title)));
    preview.exec();
}

void DocumentIndexWindow::closeEvent(QCloseEvent *event)
{
    // Saves the column layout on every close, with the file and field list that the constructor
    // uses to load it.
    GridLayoutStore::save(grid_->horizontalHeader(), QLatin1String(LayoutFile), DocumentIndexModel::fieldsOfColumns());
    event->accept();
}

void DocumentIndexWindow::openPayments()
{
    if (dm_.headers.isEmpty())
        return;
    // The payment window works on the same header table and may move its cursor, so the document
    // is remembered here and returned to after the reload.
    const Bookmark document = dm_.headers.bookmark();
    {
        // The session is declared before the window that uses it and so is destroyed after it;
        // both are gone before the model is read again.
        DocumentSession session(dm_);
        PaymentsWindow window(dm_, session, this);
        window.exec();
    }
    model_->reload();
    dm_.headers.gotoBookmark(document);
    grid_->followCursor();
    updateTotals();
}

} // namespace qx
