/*
 * Builds the main window and turns its clicks into calls on the data module, so the register, the
 * period and the current entry are held in `dm_`, which the editor and the report windows also
 * work on. Choosing a register or a period follows one path: the choice goes to `dm_`, columns or
 * buttons are restyled, then refreshView reloads the model, moves the grid to the table's cursor
 * and shows the remarks. Commands run a rule class first and repaint after it. The constructor has
 * to create the widgets before the first register and period are chosen, since both calls write to
 * them.
 */
#include "vatregister/entries/ui/RegisterWindow.h"
#include "qx/VatFieldNames.h"

#include "vatregister/data/PostedMonths.h"
#include "vatregister/data/RegisterClasses.h"
#include "vatregister/data/SummaryTable.h"
#include "vatregister/data/VatDataModule.h"
#include "vatregister/data/ui/ParametersWindow.h"
#include "vatregister/entries/RegisterWork.h"
#include "vatregister/entries/ui/EntryEditor.h"
#include "vatregister/import/InvoiceImport.h"
#include "vatregister/posting/Posting.h"
#include "vatregister/declarations/ui/Vat7Window.h"
#include "vatregister/euvat/ui/EuVatWindow.h"
#include "vatregister/jpkvat/JpkVatWriter.h"
#include "vatregister/jpkv7/ui/JpkV7Window.h"
#include "vatregister/posting/ui/SummaryWindow.h"
#include "vatregister/printouts/ui/RegisterPrintouts.h"
#include "vatregister/registers/ui/RegistersDialog.h"

#include "foundation/core/Messages.h"
#include "foundation/core/TextHelpers.h"
#include "foundation/ui/ContractorCatalogWindow.h"
#include "foundation/ui/GroupedHeaderView.h"
#include "foundation/ui/ProgramLauncher.h"
#include "foundation/ui/ProgressWindow.h"
#include "foundation/ui/TableGrid.h"
#include "foundation/ui/TableModel.h"
#include "foundation/ui/YearChangeWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace qx {

namespace {

// Indexed by month minus one. The names hold Polish letters, so they are read with fromUtf8, as
// are the quarter names below.
const char *const kMonthNames[] = {"Styczeń", "Luty",     "Marzec",   "Kwiecień", "Maj",       "Czerwiec",
                                   "Lipiec",  "Sierpień", "Wrzesień", "Październik", "Listopad", "Grudzień"};
const char *const kQuarterNames[] = {"I kwartał", "II kwartał", "III kwartał", "IV kwartał"};

// The amount columns' titles: the header naming the column and the caption under it.
struct AmountTitle {
    const char *field, *group, *caption;
};
// The order is fixed from two sides. Entry i becomes grid column 11 + i, after the 11 fixed
// columns, so these 34 entries fill columns 11 to 44 and must match RegisterClasses::gridFields(),
// which applyColumns reads by the same number. Entries sharing a group must also stand next to
// each other, because the header joins neighbours only.
const AmountTitle kAmountTitles[] = {
    {"NETTOZW", "Zwolnione", "NETTO"},         {"NETTOP", "Poza krajem", "NETTO"},
    {"NETTO100", "Poza krajem art.100", "NETTO"}, {"NETTO0", "0 %", "NETTO"},
    {"NETTO129", "0 % art.129", "NETTO"},      {"NETTO3", "3 % lub 5 %", "NETTO"},
    {"VAT3", "3 % lub 5 %", "VAT"},            {"NETTO7", "7 % lub 8 %", "NETTO"},
    {"VAT7", "7 % lub 8 %", "VAT"},            {"NETTO22", "22 % lub 23 %", "NETTO"},
    {"VAT22", "22 % lub 23 %", "VAT"},         {"NETTOEX", "Eksport", "NETTO"},
    {"NETTOWDT", "WDT", "NETTO"},              {"NETTOWNT", "WNT", "NETTO"},
    {"VATWNT", "WNT", "VAT"},                  {"NETTO33", "Import art.33a", "NETTO"},
    {"VAT33", "Import art.33a", "VAT"},        {"NETTOU", "Import usług", "NETTO"},
    {"VATU", "Import usług", "VAT"},           {"NETTO28", "Import usług art.28b", "NETTO"},
    {"VAT28", "Import usług art.28b", "VAT"},  {"NETTOD", "Dostawa opodatkowana", "NETTO"},
    {"VATD", "Dostawa opodatkowana", "VAT"},   {"NETTOZ", "Zakupy pozostałe", "NETTO"},
    {"VATZ", "Zakupy pozostałe", "VAT"},       {"NETTOST", "Środki trwałe", "NETTO"},
    {"VATST", "Środki trwałe", "VAT"},         {"VATB", "Paliwo", "VAT"},
    {"VATS", "Samochód", "VAT"},               {"BRUTTOBEZ", "Bez rachunku", "BRUTTO"},
    {"NETTONR", "Nie podlega odliczeniu", "NETTO"}, {"VATNR", "Nie podlega odliczeniu", "VAT"},
    {"NETTORP", "Proporcjonalnie", "NETTO"},   {"VATRP", "Proporcjonalnie", "VAT"},
};

// Eleven fixed columns, numbered 0 to 10, then one for each amount title. Other code refers to
// these columns by number (sortIndexes, the header groups, applyColumns), so inserting or moving
// one means changing those places and ColumnCount too.
QList<GridColumn> gridColumns()
{
    QList<GridColumn> columns = {
        {fld::LP, QStringLiteral("Lp."), 45},
        {fld::NUMER, QStringLiteral("Numer"), 130},
        {fld::DATA, QStringLiteral("Data Wystawienia"), 135},
        {fld::DATAW, QStringLiteral("Data Sprzedaży"), 120},
        {fld::DATAZ, QStringLiteral("Data Zapłaty"), 100},
        {fld::NUMERK, QStringLiteral("Numer"), 110},
        {fld::DATAK, QStringLiteral("Data"), 95},
        {fld::NIP, QStringLiteral("NIP"), 105},
        {fld::NAZ1, QStringLiteral("Nazwa osoby lub firmy"), 200},
        {fld::MIEJSC, QStringLiteral("Adres"), 120},
        {fld::BRUTTO, QStringLiteral("BRUTTO"), 95},
    };
    // The captions are plain ASCII, which is why QLatin1String is enough here. A caption with
    // Polish letters would need fromUtf8, as the group names do.
    for (const AmountTitle &t : kAmountTitles)
        columns.append({QLatin1String(t.field), QLatin1String(t.caption), 90});
    for (GridColumn &c : columns)
        c.readOnly = true;
    return columns;
}

// The searches: hint and the index of the view they move along.
const struct {
    const char *hint, *index;
} kSearches[] = {
    {"Szukaj według LP", ""},          {"Szukaj według numeru faktury", "NRinx"},
    {"Szukaj według daty", "Dinx"},    {"Szukaj według NIP-u", "NIPinx"},
    {"Szukaj według Kontrahenta", "Ninx"},
};

// Sorting by a column title: column and index.
const QHash<int, QString> &sortIndexes()
{
    static const QHash<int, QString> indexes = {{0, QString()},
                                                {1, QStringLiteral("NRinx")},
                                                {2, QStringLiteral("Dinx")},
                                                {7, QStringLiteral("NIPinx")},
                                                {8, QStringLiteral("Ninx")}};
    return indexes;
}

// Weight shows the selection and colour shows the posting: selected is bold, red when posted and
// fuchsia when not; unselected is normal weight, maroon when not posted and in the default colour
// when posted.
QString styleOf(bool selected, bool posted)
{
    if (selected)
        return QStringLiteral("QPushButton { font-weight: bold; color: %1; }").arg(posted ? QStringLiteral("red")
                                                                                          : QStringLiteral("fuchsia"));
    return posted ? QStringLiteral("QPushButton { font-weight: normal; }")
                  : QStringLiteral("QPushButton { font-weight: normal; color: maroon; }");
}

} // namespace

// `dm` is kept by reference and must outlive the window, whose destructor still calls it.
RegisterWindow::RegisterWindow(VatDataModule &dm, QWidget *parent) : QMainWindow(parent), dm_(dm)
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Wybierz rejestr :"), central));
    registerList_ = new QComboBox(central);
    registerList_->setMinimumWidth(280);
    top->addWidget(registerList_);
    postedLabel_ = new QLabel(QStringLiteral("ZAKSIĘGOWANY"), central);
    postedLabel_->setStyleSheet(QStringLiteral("QLabel { color: red; font-weight: bold; }"));
    top->addWidget(postedLabel_);
    top->addStretch();
    layout->addLayout(top);

    auto *periods = new QWidget(central);
    buildPeriodButtons(periods);
    layout->addWidget(periods);

    // The model reads the same `dm_.entries` cursor that the searches and the editor move, so
    // after such a move the grid has to be told to follow it.
    model_ = new TableModel(dm_.entries, gridColumns(), this);
    model_->setReadOnly(true);
    grid_ = new TableGrid(central);
    header_ = new GroupedHeaderView(grid_);
    grid_->setHorizontalHeader(header_);
    grid_->setTableModel(model_);
    header_->addGroup(QStringLiteral("DOKUMENT"), 1, 4);
    header_->addGroup(QStringLiteral("DOTYCZY FAKTURY"), 5, 6);
    header_->addGroup(QStringLiteral("KONTRAHENT"), 7, 9);
    // Joins each run of equal group names into one header over its columns. For "3 % lub 5 %", i
    // is 5 and last becomes 6, giving columns 16 to 17; a group with a single entry gets a header
    // one column wide.
    for (int i = 0; i < int(std::size(kAmountTitles));) {
        int last = i;
        while (last + 1 < int(std::size(kAmountTitles)) && qstrcmp(kAmountTitles[last + 1].group, kAmountTitles[i].group) == 0)
            ++last;
        header_->addGroup(QString::fromUtf8(kAmountTitles[i].group), 11 + i, 11 + last);
        i = last + 1;
    }
    // A header view created by hand is not clickable by default, and without this sectionClicked
    // would not be emitted and sorting by title would not work.
    header_->setSectionsClickable(true);
    connect(header_, &QHeaderView::sectionClicked, this, &RegisterWindow::sortByColumn);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    gridMenu_ = new QMenu(this);
    // The lambda is needed: triggered() carries a bool, and a direct connection would pass its
    // false as `modal` and open the editor modeless.
    gridNew_ = gridMenu_->addAction(QStringLiteral("Nowy Zapis"), this, [this] { newEntry(); });
    gridEdit_ = gridMenu_->addAction(QStringLiteral("Podgląd / Edycja Zapisu"), this, [this] { editEntry(); });
    gridCancel_ = gridMenu_->addAction(QStringLiteral("Anulowanie zapisu"), this, &RegisterWindow::cancelEntry);
    gridRenumber_ = gridMenu_->addAction(QStringLiteral("Przenumerowanie"), this, &RegisterWindow::renumber);
    // The enabled states are worked out at the moment of opening, because the period and its
    // protection may have changed since the last time. The position comes in viewport coordinates,
    // hence the mapping through the viewport.
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        prepareGridMenu();
        gridMenu_->popup(grid_->viewport()->mapToGlobal(at));
    });
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this] { editEntry(); });
    connect(grid_, &TableGrid::rowEntered, this, [this] { editEntry(); });
    layout->addWidget(grid_, 1);

    auto *bottom = new QHBoxLayout;
    auto *searchBox = new QVBoxLayout;
    for (int i = 0; i < int(std::size(kSearches)); ++i) {
        auto *field = new QLineEdit(central);
        field->setPlaceholderText(QString::fromUtf8(kSearches[i].hint));
        field->setToolTip(field->placeholderText());
        searches_.insert(i, field);
        searchBox->addWidget(field);
        // textEdited fires for typing but not for setText, so a search starts from the user's keys
        // alone, once per change of the text.
        connect(field, &QLineEdit::textEdited, this, [this, i](const QString &text) { search(i, text); });
    }
    bottom->addLayout(searchBox, 1);
    remarks_ = new QPlainTextEdit(central);
    remarks_->setReadOnly(true);
    remarks_->setMaximumHeight(150);
    bottom->addWidget(remarks_, 2);
    layout->addLayout(bottom);
    setCentralWidget(central);

    yearLabel_ = new QLabel(this);
    statusBar()->addPermanentWidget(yearLabel_);
    progress_ = new ProgressWindow(this);
    buildMenus();

    // The row is -1 when the list has no current item, and then there is no register to choose.
    connect(registerList_, &QComboBox::currentIndexChanged, this, [this](int row) {
        if (row >= 0)
            chooseRegister(registerList_->itemData(row).toString());
    });
    // Keeps the remarks in step with the table's cursor. The callback holds `this`, so the
    // returned number is stored for removal in the destructor.
    scrollListener_ = dm_.entries.addScrollListener([this] { updateRemarks(); });
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setInterval(10000);
    // Every ten seconds the view is refreshed, unless a row is being inserted or edited or the
    // editor is on screen; a reload then would run underneath unfinished work.
    connect(refreshTimer_, &QTimer::timeout, this, [this] {
        if (dm_.entries.state() != TableState::Browse || (editor_ && editor_->isVisible()))
            return;
        dm_.refreshIdle();
        model_->reload();
        grid_->followCursor();
    });
    refreshTimer_->start();

    // The register comes first, then the period. Both end in refreshView, so the model, grid,
    // remarks, buttons and posted label must exist by now.
    rebuildRegisterList();
    // toInt() gives 0 for text that is not a number, so an empty or odd current month falls back
    // to January.
    const int month = dm_.context().currentMonth.toInt();
    choosePeriod(dm_.period().selectable(month >= 1 && month <= 12 ? month : 1));
    updateTitle();
    resize(1200, 720);
}

RegisterWindow::~RegisterWindow()
{
    // The table belongs to the data module and can outlive this window; a listener left behind
    // would call into a destroyed object.
    if (scrollListener_ >= 0)
        dm_.entries.removeScrollListener(scrollListener_);
}

void RegisterWindow::buildMenus()
{
    // Adds the action and also records it in `actions_`, which is where action() looks captions
    // up. The slot is `auto` so that different member functions can be passed.
    auto add = [this](QMenu *menu, const QString &caption, auto slot) {
        QAction *a = menu->addAction(caption, this, slot);
        actions_.append(a);
        return a;
    };
    QMenu *tasks = menuBar()->addMenu(QStringLiteral("Zadania"));
    add(tasks, QStringLiteral("Import danych z programu FAKTURA"), &RegisterWindow::importInvoices);
    add(tasks, QStringLiteral("Księgowanie"), &RegisterWindow::post);
    add(tasks, QStringLiteral("Odksiegowanie"), &RegisterWindow::unpost);
    add(tasks, QStringLiteral("Zestawienie danych do deklaracji VAT"), &RegisterWindow::showSummary);
    add(tasks, QStringLiteral("Przenumerowanie według daty"), &RegisterWindow::renumber);
    add(tasks, QStringLiteral("Przeliczenie vat rozliczanego proporcjonalnie"), &RegisterWindow::recomputeProportional);
    QMenu *dictionaries = menuBar()->addMenu(QStringLiteral("Słowniki"));
    add(dictionaries, QStringLiteral("Katalog Kontrahentów"), &RegisterWindow::showCatalog);
    add(dictionaries, QStringLiteral("Rejestry"), &RegisterWindow::showRegisters);
    actions_.append(menuBar()->addAction(QStringLiteral("Deklaracja VAT"), this, &RegisterWindow::showDeclaration));
    actions_.append(menuBar()->addAction(QStringLiteral("Deklaracja VAT UE"), this, &RegisterWindow::showEuDeclaration));
    actions_.append(menuBar()->addAction(QStringLiteral("JPK"), this, &RegisterWindow::exportJpk));
    actions_.append(menuBar()->addAction(QStringLiteral("JPK_V7"), this, &RegisterWindow::showJpkV7));
    QMenu *printouts = menuBar()->addMenu(QStringLiteral("Wydruki"));
    add(printouts, QStringLiteral("Wydruk ewidencji VAT"), &RegisterWindow::printRegister);
    add(printouts, QStringLiteral("Wydruk zestawienia zbiorczego"), &RegisterWindow::printSummary);
    QMenu *tools = menuBar()->addMenu(QStringLiteral("Narzędzia"));
    add(tools, QStringLiteral("Parametry"), &RegisterWindow::showParameters);
    add(tools, QStringLiteral("Kasowanie danych za bieżący okres"), &RegisterWindow::deletePeriod);
    add(tools, QStringLiteral("Zmiana roku"), &RegisterWindow::changeYear);

    QToolBar *bar = addToolBar(QStringLiteral("Narzędzia"));
    bar->setMovable(false);
    // Wrapped in lambdas for the same reason as in the grid's menu: the bool of triggered() must
    // not land in `modal`.
    actions_.append(bar->addAction(QStringLiteral("Nowy wpis do ewidencji"), this, [this] { newEntry(); }));
    actions_.append(bar->addAction(QStringLiteral("Edycja wpisu do ewidencji"), this, [this] { editEntry(); }));
    actions_.append(bar->addAction(QStringLiteral("Zestawienie zbiorcze danych"), this, &RegisterWindow::showSummary));
    actions_.append(bar->addAction(QStringLiteral("Zmiana roku"), this, &RegisterWindow::changeYear));
    bar->addAction(QStringLiteral("Wydruk ewidencji VAT"), this, &RegisterWindow::printRegister);
}

EntryEditor *RegisterWindow::editor() const { return editor_.data(); }

QAction *RegisterWindow::action(const QString &caption) const
{
    // The first match wins. "Zmiana roku" is recorded twice, from the menu and from the toolbar,
    // and the menu's action is returned because it was added earlier.
    for (QAction *a : actions_)
        if (a->text() == caption)
            return a;
    return nullptr;
}

// Creates both the month and the quarter buttons; restylePeriodButtons later shows one set and
// hides the other, according to how the company settles.
void RegisterWindow::buildPeriodButtons(QWidget *host)
{
    auto *row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (int m = 1; m <= 12; ++m) {
        auto *b = new QPushButton(QString::fromUtf8(kMonthNames[m - 1]), host);
        monthButtons_.insert(m, b);
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, m] { choosePeriod(m); });
    }
    for (int q = 1; q <= 4; ++q) {
        auto *b = new QPushButton(QString::fromUtf8(kQuarterNames[q - 1]), host);
        quarterButtons_.insert(q, b);
        row->addWidget(b);
        // A quarter is selected through its first month: quarters 1, 2, 3 and 4 give months 1, 4,
        // 7 and 10.
        connect(b, &QPushButton::clicked, this, [this, q] { choosePeriod(q * 3 - 2); });
    }
    auto *all = new QPushButton(QStringLiteral("Wszystkie"), host);
    // Stored under 13, outside the 1 to 12 loop that hides the months, so this button stays
    // visible with quarterly settlement too.
    monthButtons_.insert(13, all);
    row->addWidget(all);
    connect(all, &QPushButton::clicked, this, [this] { choosePeriod(13); });
}

void RegisterWindow::updateTitle()
{
    // The short name is read only while the company table is open; otherwise the title ends after
    // the program's name.
    const QString shortName = dm_.company.isOpen() ? dm_.company.string(fld::SKROT).trimmed() : QString();
    setWindowTitle(QCoreApplication::applicationName() + QLatin1Char(' ') + shortName);
    yearLabel_->setText(dm_.context().workingYear);
}

// Refills the list and keeps the selected register if it is still listed, else takes the first
// one. The final chooseRegister is called by hand because the list's signals are blocked.
void RegisterWindow::rebuildRegisterList()
{
    const QString current = dm_.selectedRegister();
    // Clearing and filling a combo box changes its current index; unblocked, each such change
    // would select a register and reload the grid halfway through.
    const QSignalBlocker block(registerList_);
    registerList_->clear();
    for (const auto &r : dm_.listedRegisters())
        registerList_->addItem(r.first.leftJustified(4, QLatin1Char(' ')) + QStringLiteral(" - ") + r.second, r.first);
    int row = registerList_->findData(current);
    if (row < 0)
        row = 0;
    registerList_->setCurrentIndex(row);
    // With no registers listed nothing is chosen, and `dm_` keeps the selection it had.
    if (registerList_->count() > 0)
        chooseRegister(registerList_->itemData(row).toString());
}

// Reached from the combo box and from code. In the second case the box still shows the old row and
// is moved with its signals blocked, so that the move does not call this method again.
void RegisterWindow::chooseRegister(const QString &registerCode)
{
    dm_.selectRegister(registerCode);
    const int row = registerList_->findData(registerCode);
    if (row >= 0 && registerList_->currentIndex() != row) {
        const QSignalBlocker block(registerList_);
        registerList_->setCurrentIndex(row);
    }
    applyColumns();
    refreshView();
}

bool RegisterWindow::isColumnShown(const QString &field) const
{
    const int column = model_->columnOf(field);
    return column >= 0 && !grid_->isColumnHidden(column);
}

// Shows the columns that the register's class uses. Columns 0 to 10 are shown for every class
// except 5 and 6, the corrected invoice's number and date, which need a class with corrections;
// from 11 on the class's own field list decides.
void RegisterWindow::applyColumns()
{
    const QString rd = dm_.selectedRegister();
    const RegisterClass &cls = RegisterClasses::of(rd, dm_.registerIntraCommunity(rd));
    const QStringList &fields = RegisterClasses::gridFields();
    for (int c = 0; c < ColumnCount; ++c) {
        bool shown = c <= 10 ? true : cls.columns.contains(fields[c]);
        if (c == 5 || c == 6)
            shown = cls.correction;
        grid_->setColumnHidden(c, !shown);
    }
    // The same two date fields carry different captions for purchases and for sales, so they are
    // set again on each change of register.
    model_->setColumnCaption(2, cls.purchase ? QStringLiteral("Data Otrzymania") : QStringLiteral("Data Wystawienia"));
    model_->setColumnCaption(3, cls.purchase ? QStringLiteral("Data Faktury") : QStringLiteral("Data Sprzedaży"));
}

// Any number outside 1 to 12 selects the whole year, stored as "13". A month goes through
// selectable() first, so the one selected may differ from the one asked for.
void RegisterWindow::choosePeriod(int month)
{
    const QString before = dm_.selectedMonth();
    const QString selected = month >= 1 && month <= 12 ? VatPeriod::monthText(dm_.period().selectable(month))
                                                       : QStringLiteral("13");
    // The bookmark is taken before selectMonth and used only if the period stays the same, as when
    // the parameters window closes; the user then keeps the current entry. After a real change it
    // would point into another period's view.
    const Bookmark at = dm_.entries.bookmark();
    dm_.selectMonth(selected);
    if (selected == before)
        dm_.entries.gotoBookmark(at);
    restylePeriodButtons();
    refreshView();
}

// Reads the posted marks afresh, so it has to run after anything that may change them: posting,
// unposting, saving in the editor or new parameters.
void RegisterWindow::restylePeriodButtons()
{
    const VatPeriod period = dm_.period();
    const bool quarters = period.byQuarters();
    PostedMonths marks(dm_.summary);
    // monthOf gives 0 for the whole year, and the tests against 0 below rely on that.
    const int selected = VatPeriod::monthOf(dm_.selectedMonth());
    for (int m = 1; m <= 12; ++m) {
        QPushButton *b = monthButtons_.value(m);
        b->setVisible(!quarters);
        // A month without a readable mark counts as not posted.
        b->setStyleSheet(styleOf(m == selected, marks.isPosted(m).value_or(false)));
    }
    for (int q = 1; q <= 4; ++q) {
        QPushButton *b = quarterButtons_.value(q);
        // A quarter's colour comes from the mark of its first month alone. With May selected,
        // firstMonthOfQuarter gives 4, which equals `first` for q = 2, so the second quarter is
        // bold.
        const int first = q * 3 - 2;
        b->setVisible(quarters);
        b->setStyleSheet(styleOf(selected != 0 && VatPeriod::firstMonthOfQuarter(selected) == first,
                                 marks.isPosted(first).value_or(false)));
    }
    monthButtons_.value(13)->setStyleSheet(styleOf(selected == 0, false));
    // The label follows isProtected, not the isPosted used for the buttons, and is hidden for the
    // whole year.
    postedLabel_->setVisible(selected != 0 && marks.isProtected(selected));
}

void RegisterWindow::refreshView()
{
    model_->reload();
    grid_->followCursor();
    updateRemarks();
}

void RegisterWindow::updateRemarks()
{
    remarks_->setPlainText(dm_.entries.isOpen() && !dm_.entries.isEmpty() ? dm_.entries.string(fld::UWAGI) : QString());
}

// Moves the cursor to the nearest entry within the selected register. The index is switched first
// because findNearest takes its key in that index's order; the grid therefore also changes its
// sorting while the user types.
void RegisterWindow::search(int which, const QString &text)
{
    Table &e = dm_.entries;
    const QString rd = dm_.selectedRegister();
    if (rd.isEmpty() || !e.isOpen())
        return;
    e.setIndex(QLatin1String(kSearches[which].index));
    QVariantList key{rd};
    // The number search needs a numeric key: "3" gives the register and 3, while empty text or
    // letters give 0. The other searches pass the text as typed.
    if (which == 0)
        key << text.trimmed().toLongLong();
    else
        key << text;
    e.findNearest(key);
    model_->reload();
    grid_->followCursor();
}

// Titles without an index are ignored. A new order starts from its first entry instead of staying
// on the current one.
void RegisterWindow::sortByColumn(int column)
{
    const auto it = sortIndexes().constFind(column);
    if (it == sortIndexes().cend())
        return;
    dm_.entries.setIndex(*it);
    dm_.entries.first();
    refreshView();
}

// Adding, cancelling and renumbering need one unprotected month. Opening needs just an entry,
// since an entry of a closed month can still be viewed.
void RegisterWindow::prepareGridMenu()
{
    const QString month = dm_.selectedMonth();
    const bool open = VatPeriod::monthOf(month) != 0 && !RegisterWork(dm_).isProtected(month);
    gridNew_->setEnabled(open);
    gridCancel_->setEnabled(open);
    gridRenumber_->setEnabled(open);
    gridEdit_->setEnabled(!dm_.entries.isEmpty());
}

// Shared end of newEntry and editEntry: opens an editor suited to the register's class on the
// current row of `dm_.entries`, which is either a freshly inserted row or an existing one.
void RegisterWindow::openEditor(bool modal)
{
    const QString rd = dm_.selectedRegister();
    const RegisterClass &cls = RegisterClasses::of(rd, dm_.registerIntraCommunity(rd));
    // A class without an editor cannot finish a new row, so the row begun by newEntry is
    // cancelled; left in Insert state, it would also stop the timed refresh and the printout.
    if (cls.editor == EntryEditorKind::None) {
        if (dm_.entries.state() == TableState::Insert)
            dm_.entries.cancel();
        return;
    }
    // The previous editor is kept until now so that editor() can return it after closing.
    // deleteLater leaves its destruction to the event loop, in case one of its own events is still
    // running.
    if (editor_)
        editor_->deleteLater();
    editor_ = new EntryEditor(dm_, cls, this);
    // Runs however the dialog ends, since either way the cursor, the rows or the marks may differ
    // from what the window shows.
    connect(editor_, &QDialog::finished, this, [this] {
        restylePeriodButtons();
        refreshView();
    });
    model_->reload();
    editor_->load();
    if (modal)
        editor_->exec();
    else
        editor_->show();
}

// RegisterWork decides whether an entry may be added; when it refuses, as for a posted month, no
// editor opens and the previous one remains the result of editor().
void RegisterWindow::newEntry(bool modal)
{
    if (!RegisterWork(dm_).newEntry())
        return;
    openEditor(modal);
}

void RegisterWindow::editEntry(bool modal)
{
    if (dm_.entries.isEmpty())
        return;
    openEditor(modal);
}

void RegisterWindow::cancelEntry()
{
    RegisterWork(dm_).cancelEntry();
    refreshView();
}

// The numbers are put in order before the message, so the user returns to a finished register.
// Without a result both steps are skipped, but the view is still refreshed.
void RegisterWindow::importInvoices()
{
    const auto result = InvoiceImport(dm_).run(dm_.selectedMonth(), *progress_);
    if (result) {
        RegisterWork(dm_).renumberAsking(VatPeriod::monthOf(dm_.selectedMonth()));
        showInformation(QStringLiteral("Import zakończony.\nDodane: %1\nZaktualizowane: %2 (zmienione: %3)\nUsunięte: %4")
                            .arg(result->made)
                            .arg(result->updated)
                            .arg(result->changed)
                            .arg(result->removed));
    }
    refreshView();
}

// The button colours and the label are updated whatever the result, as they are read back from the
// marks. The grid is not reloaded.
void RegisterWindow::post()
{
    Posting(dm_).post(VatPeriod::monthOf(dm_.selectedMonth()));
    restylePeriodButtons();
}

void RegisterWindow::unpost()
{
    Posting(dm_).unpost(VatPeriod::monthOf(dm_.selectedMonth()));
    restylePeriodButtons();
}

// A protected month is left alone here as well, because the menu bar reaches this method without
// the check made by the grid's menu. With the whole year selected this check is skipped.
void RegisterWindow::renumber()
{
    if (VatPeriod::monthOf(dm_.selectedMonth()) != 0 && RegisterWork(dm_).isProtected(dm_.selectedMonth()))
        return;
    RegisterWork(dm_).renumberAsking();
    refreshView();
}

void RegisterWindow::recomputeProportional()
{
    RegisterWork(dm_).recomputeProportional();
    refreshView();
}

void RegisterWindow::deletePeriod()
{
    RegisterWork(dm_).deletePeriod();
    refreshView();
}

// Printing waits until no row is being inserted or edited.
void RegisterWindow::printRegister()
{
    if (dm_.entries.state() != TableState::Browse)
        return;
    RegisterPrintouts::printRegister(dm_, this);
}

void RegisterWindow::printSummary() { RegisterPrintouts::printSummary(dm_, this); }

// The summary is recomputed from the entries before it is shown. If that fails the window does not
// open, so old figures are not shown as current.
void RegisterWindow::showSummary()
{
    QString why;
    QList<SummaryTable::Unplaced> unplaced;
    if (!SummaryTable::recompute(dm_.workingEntries, dm_.summary, dm_.quarterly(), &why, &unplaced)) {
        showError(QStringLiteral("Nie można obliczyć zestawienia: ") + why);
        return;
    }
    // Amounts that found no place in the summary are reported, yet the window opens all the same.
    if (!unplaced.isEmpty())
        showWarning(SummaryTable::unplacedWarning(unplaced));
    SummaryWindow window(dm_, this);
    window.exec();
}

void RegisterWindow::showDeclaration()
{
    Vat7Window window(dm_, this);
    window.exec();
}

void RegisterWindow::showEuDeclaration()
{
    EuVatWindow window(dm_, this);
    window.exec();
}

// This window needs a definite month, so with the whole year selected it gets the context's
// current month.
void RegisterWindow::showJpkV7()
{
    const int month = VatPeriod::monthOf(dm_.selectedMonth());
    JpkV7Window window(dm_, month == 0 ? dm_.context().currentMonth.toInt() : month, this);
    window.exec();
}

void RegisterWindow::exportJpk()
{
    const int month = VatPeriod::monthOf(dm_.selectedMonth());
    if (month == 0) {
        showWarning(QStringLiteral("Plik JPK_VAT tworzy się za jeden miesiąc: wybierz miesiąc."));
        return;
    }
    // Twelve choices whose leading number is the purpose itself: 0 and 1 with a description, then
    // 2 to 10 as bare numbers.
    QStringList purposes{QStringLiteral("0 - zlożenie zeznania"), QStringLiteral("1 - pierwsza korekta")};
    for (int n = 2; n <= 10; ++n)
        purposes << QString::number(n);
    bool chosen = false;
    const QString purpose = QInputDialog::getItem(this, QStringLiteral("Generowanie JPK"), QStringLiteral("Cel złozenia :"),
                                                  purposes, 0, false, &chosen);
    if (!chosen)
        return;
    const QString file = QFileDialog::getSaveFileName(
        this, QStringLiteral("Generowanie JPK"), JpkVatWriter::proposedFileName(month, dm_.context().workingYear),
        QStringLiteral("xml (*.xml)"));
    if (file.isEmpty())
        return;
    // Two characters are enough for the number: "0 - zlożenie zeznania" gives "0 " and then 0,
    // while "10" stays 10. The list is not editable, so other text cannot arrive.
    writeJpk(text::removeSpaces(purpose.left(2)).toInt(), file);
}

// Takes the month from the current selection; exportJpk has already turned away the whole year,
// and a direct caller must have a month selected. Returns whether the file was written.
bool RegisterWindow::writeJpk(int purpose, const QString &fileName)
{
    JpkVatWriter::Options options;
    options.month = VatPeriod::monthOf(dm_.selectedMonth());
    options.purpose = purpose;
    QString why;
    progress_->start(QStringLiteral("Analiza danych do raportu"), 0);
    const bool written = JpkVatWriter::writeFile(dm_, options, fileName, &why).has_value();
    // Stopped before either message, so that the progress window does not stay up behind it on
    // success or failure.
    progress_->stop();
    if (!written) {
        showError(why, QStringLiteral("Eksport JPK_VAT"));
        return false;
    }
    showInformation(QStringLiteral("Koniec"));
    return true;
}

// The dialog may have changed the registers, so the list is rebuilt, which also reapplies the
// columns of the selected one.
void RegisterWindow::showRegisters()
{
    RegistersDialog dialog(dm_, this);
    dialog.exec();
    rebuildRegisterList();
}

// The period is chosen again because the parameters can change which months are selectable and
// whether months or quarters are shown.
void RegisterWindow::showParameters()
{
    ParametersWindow window(dm_, this);
    window.exec();
    choosePeriod(VatPeriod::monthOf(dm_.selectedMonth()) ? VatPeriod::monthOf(dm_.selectedMonth()) : 13);
}

void RegisterWindow::showCatalog()
{
    ContractorCatalogWindow window(dm_.contractors, dm_.contractorNotes, dm_.context().workingDirectory, this);
    window.exec();
}

// Does nothing if the dialog is cancelled or the year is empty or the same. Otherwise the data is
// switched first, and then the list, the period and the title are rebuilt from the new year's
// tables.
void RegisterWindow::changeYear()
{
    YearChangeWindow window(dm_.context().yearList, dm_.context().workingYear, this);
    if (window.exec() != QDialog::Accepted || window.selectedYear().isEmpty()
        || window.selectedYear() == dm_.context().workingYear)
        return;
    dm_.changeYear(window.selectedYear());
    rebuildRegisterList();
    choosePeriod(VatPeriod::monthOf(dm_.selectedMonth()) ? VatPeriod::monthOf(dm_.selectedMonth()) : 13);
    updateTitle();
}

} // namespace qx
