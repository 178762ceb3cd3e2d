/*
 * Builds the entry dialog and carries what the user types into the current record of the register
 * view. The constructor only lays out and binds the fields; load() fills them and decides whether
 * the entry is read-only, so it has to run before the user works in the window. Typed text goes
 * through type(), which puts the record into editing, checks the text, stores the value and
 * reloads the form to show what the entry's rules made of it. Date arrows and the catalog write to
 * the entry directly but pass the same startEditing() gate. The window closes through save() or
 * reject(), which settle a pending edit first.
 */
#include "vatregister/entries/ui/EntryEditor.h"
#include "qx/VatFieldNames.h"

#include "vatregister/data/PostedMonths.h"
#include "vatregister/data/VatDataModule.h"
#include "vatregister/entries/EntryContractor.h"
#include "vatregister/entries/RegisterWork.h"

#include "foundation/contractors/ContractorCatalog.h"
#include "foundation/core/Dates.h"
#include "foundation/core/Messages.h"
#include "foundation/startup/Session.h"
#include "foundation/store/FieldInput.h"
#include "foundation/ui/ContractorCatalogWindow.h"
#include "foundation/ui/RecordForm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qx {

namespace {

// A row of the "Rozliczenie :" group: the caption over the fields and the fields.
struct AmountRow {
    // Both captions and field names are plain literals; a caption is read as UTF-8 and may hold
    // line breaks.
    const char *caption;
    const char *net;
    const char *tax; // "" when the row has one field
};
// The order here is the order on screen, filled downwards: eight rows to a column, so these
// sixteen make two columns. The second field is not always a tax; the 0 % row holds two net
// amounts.
const AmountRow kSalesRows[] = {
    {"STAWKA\n22 % albo 23 %", "NETTO22", "VAT22"},
    {"STAWKA\n7 % albo 8 %", "NETTO7", "VAT7"},
    {"STAWKA \n3 % albo 5 %", "NETTO3", "VAT3"},
    {"STAWKA 0 %\nkraj / kraj art.129", "NETTO0", "NETTO129"},
    {"ZWOLNIONE", "NETTOZW", ""},
    {"Dostawa tow. \ni usł. poza \nter. kraju", "NETTOP", ""},
    {"Świad. usług \npoza ter. kraju \nart.100", "NETTO100", ""},
    {"Eksport\ntowarów", "NETTOEX", ""},
    {"BEZRACH.", "BRUTTOBEZ", ""},
    {"WNT", "NETTOWNT", "VATWNT"},
    {"Import usług art.33a", "NETTO33", "VAT33"},
    {"Import usług art.28b", "NETTOU", "VATU"},
    {"Import usług art.28b", "NETTO28", "VAT28"},
    {"Art.17 pkt.7 dostawca", "NETTOZ17a7", ""},
    {"Art.17 pkt.5 nabywca", "NETTO17a5", "VAT17a5"},
    {"Art.17 pkt.7 nabywca", "NETTOZ17", "VATZ17"},
};
// Seven rows, which fill exactly one column of the purchase editor. Adding a row starts a second
// column unless the column height in the constructor is raised too.
const AmountRow kPurchaseRows[] = {
    {"ZAKUPY POZOSTAŁE\npodlegające odliczeniu", "NETTOZ", "VATZ"},
    {"ZAKUPY ŚRODKÓW TRWAŁYCH", "NETTOST", "VATST"},
    {"Zakupy rozliczane proporcjonalnie", "NETTORP", "VATRP"},
    {"VAT - zaliczony do ewidencji", "VATRPVAT", ""},
    {"Zakupy niepodlegające rozliczeniu", "NETTONR", "VATNR"},
    {"Korekta podatku\nart. 89 ust 1", "VAT49", ""},
    {"Korekta podatku\nart. 89 ust 4", "VAT50", ""},
};

// Fields whose text type() reads as a date. A date field missing here would go through the general
// parsing by field definition instead. TERMPL belongs here although it has no day arrows.
const QStringList &dateFields()
{
    static const QStringList fields = {QStringLiteral("DATA"), QStringLiteral("DATAW"), QStringLiteral("DATAZ"),
                                       QStringLiteral("DATAK"), QStringLiteral("TERMPL")};
    return fields;
}

// Finds a field's definition regardless of letter case; null when the table has no such field,
// which makes type() ignore the text.
const FieldDef *fieldOf(const Table &table, const QString &name)
{
    for (const FieldDef &f : table.fields())
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

} // namespace

// Creates the widgets for one register class; the class decides between the sales and the purchase
// layout and cannot be changed later. No entry is shown and read-only is not worked out until
// load() is called.
EntryEditor::EntryEditor(VatDataModule &dm, const RegisterClass &registerClass, QWidget *parent)
    : QDialog(parent), dm_(dm), class_(registerClass)
{
    setWindowTitle(QStringLiteral("Edycja wpisu"));
    const bool sales = class_.editor == EntryEditorKind::Sales;
    // The form gets the entry as const: it can show values, while changes come back through its
    // edited signal and are written by type().
    form_ = new RecordForm([this]() -> const Table * { return &dm_.entries; }, this);
    auto *layout = new QVBoxLayout(this);

    // Makes and binds a text field. The object name is the field name, so a widget can be found by
    // the field it shows. Width 0 leaves the width to the layout.
    auto line = [this](const QString &field, int width = 0, bool shownOnly = false) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(field);
        if (width > 0)
            edit->setMaximumWidth(width);
        RecordForm::Options options;
        options.shownOnly = shownOnly;
        form_->bind(field, edit, options);
        return edit;
    };
    // A date field with its two day arrows. The click handlers copy the field name, because they
    // run long after this constructor and its locals are gone.
    auto dated = [&](const QString &field) {
        auto *box = new QWidget(this);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(line(field, 110));
        auto *up = new QToolButton(box), *down = new QToolButton(box);
        up->setArrowType(Qt::UpArrow);
        down->setArrowType(Qt::DownArrow);
        upButtons_.insert(field, up);
        downButtons_.insert(field, down);
        row->addWidget(up);
        row->addWidget(down);
        row->addStretch();
        connect(up, &QToolButton::clicked, this, [this, field] { shiftDate(field, 1); });
        connect(down, &QToolButton::clicked, this, [this, field] { shiftDate(field, -1); });
        return box;
    };

    auto *position = new QGroupBox(QStringLiteral("Oznaczenie pozycji ksiegi :"), this);
    auto *pf = new QFormLayout(position);
    QLineEdit *lp = line(fld::LP, 80);
    lp->setFocusPolicy(Qt::ClickFocus); // skipped by the Tab key
    pf->addRow(QStringLiteral("Lp. :"), lp);
    monthList_ = new QComboBox(this);
    pf->addRow(QStringLiteral("Miesiąc :"), monthList_);
    pf->addRow(sales ? QStringLiteral("Data wystawienia faktury :") : QStringLiteral("Data otrzymania faktury :"), dated(fld::DATA));
    pf->addRow(sales ? QStringLiteral("Data sprzedaży :") : QStringLiteral("Data wystawienia faktury :"), dated(fld::DATAW));
    pf->addRow(QStringLiteral("Numer faktury :"), line(fld::NUMER));
    pf->addRow(QStringLiteral("Data zapłaty faktury :"), dated(fld::DATAZ));
    pf->addRow(QStringLiteral("Dokument zapłaty :"), line(fld::NUMERZ));
    correctionGroup_ = new QGroupBox(QStringLiteral("Korekta do dokumentu :"), this);
    auto *cf = new QFormLayout(correctionGroup_);
    cf->addRow(QStringLiteral("Data wystawienia faktury :"), dated(fld::DATAK));
    cf->addRow(QStringLiteral("Numer faktury :"), line(fld::NUMERK));
    // The correction fields are built and bound for every class and merely hidden where the class
    // has no corrections, so the rest of the editor needs no special case.
    correctionGroup_->setVisible(class_.correction);

    auto *contractor = new QGroupBox(QStringLiteral("Kontrahent :"), this);
    auto *kf = new QFormLayout(contractor);
    kf->addRow(QStringLiteral("Numer :"), line(fld::NR, 80));
    kf->addRow(QStringLiteral("NIP :"), line(fld::NIP, 160));
    kf->addRow(QStringLiteral("Nazwa :"), line(fld::NAZ1));
    kf->addRow(QString(), line(fld::NAZ2));
    kf->addRow(QStringLiteral("Ulica :"), line(fld::UL));
    kf->addRow(QStringLiteral("Kod :"), line(fld::KOD, 80));
    kf->addRow(QStringLiteral("Miejscowość :"), line(fld::MIEJSC));
    auto *buttons = new QHBoxLayout;
    auto *catalogButton = new QPushButton(QStringLiteral("Katalog kontrahentów"), this);
    catalogSaveButton_ = new QPushButton(QStringLiteral("Zapisz w Katalogu Kontrahentów"), this);
    buttons->addWidget(catalogButton);
    buttons->addWidget(catalogSaveButton_);
    kf->addRow(buttons);
    connect(catalogButton, &QPushButton::clicked, this, &EntryEditor::openCatalog);
    connect(catalogSaveButton_, &QPushButton::clicked, this, &EntryEditor::saveToCatalog);

    auto *top = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(position);
    left->addWidget(correctionGroup_);
    top->addLayout(left);
    auto *right = new QVBoxLayout;
    right->addWidget(contractor);
    top->addLayout(right);
    layout->addLayout(top);

    auto *settlement = new QGroupBox(QStringLiteral("Rozliczenie :"), this);
    auto *grid = new QGridLayout(settlement);
    auto amount = [&](const char *field) {
        QLineEdit *e = line(QLatin1String(field), 130);
        e->setToolTip(QStringLiteral("Wpisz kwotę w odpowiednim polu"));
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    int i = 0;
    // Each amount takes two grid rows (caption, fields) and two grid columns (first and second
    // field). The ninth sales row has i = 8, so row = (8 % 8) * 2 = 0 and col = (8 / 8) * 2 = 2:
    // the top of the second column.
    const int perColumn = sales ? 8 : 7;
    // The parameter is auto so that either table arrives as an array with its length known, which
    // the loop needs; a plain pointer would lose it.
    auto addRows = [&](const auto &rows) {
        for (const AmountRow &r : rows) {
            const int row = (i % perColumn) * 2, col = (i / perColumn) * 2;
            auto *caption = new QLabel(QString::fromUtf8(r.caption), settlement);
            grid->addWidget(caption, row, col, 1, 2);
            grid->addWidget(amount(r.net), row + 1, col);
            // An empty name means a row with one field; binding it would tie a widget to a field
            // without a name.
            if (*r.tax)
                grid->addWidget(amount(r.tax), row + 1, col + 1);
            ++i;
        }
    };
    if (sales)
        addRows(kSalesRows);
    else
        addRows(kPurchaseRows);
    layout->addWidget(settlement);

    // The row's codes in the audit file with the declaration.
    auto *codes = new QGroupBox(QStringLiteral("Oznaczenia JPK_V7 :"), this);
    auto *jf = new QFormLayout(codes);
    QLineEdit *gtu = line(fld::GTU);
    gtu->setToolTip(QStringLiteral("Grupy towarów i usług GTU 01..13, np. \"01 12\""));
    QLineEdit *marks = line(fld::OZNACZ);
    marks->setToolTip(sales ? QStringLiteral("Oznaczenia procedur: WSTO_EE IED TP TT_WNT TT_D MR_T MR_UZ I_42 I_63 B_SPV "
                                             "B_SPV_DOSTAWA B_MPV_PROWIZJA, podzielona płatność MPP")
                            : QStringLiteral("Oznaczenia: IMP (import towarów), MPP (podzielona płatność)"));
    auto list = [this](const QString &field, const QStringList &entries) {
        auto *box = new QComboBox(this);
        box->setObjectName(field);
        box->addItems(entries);
        RecordForm::Options options;
        // Only the text before the first space is the code: "RO - raport z kasy rejestrującej" is
        // stored as "RO". A code must therefore contain no space, and the empty first entry gives
        // an empty code, which clears the mark.
        options.codeOfEntry = [](const QString &entry) { return entry.section(QLatin1Char(' '), 0, 0); };
        form_->bind(field, box, options);
        return box;
    };
    QComboBox *documentKind = sales ? list(fld::TYPDOK, {QString(), QStringLiteral("RO - raport z kasy rejestrującej"),
                                                 QStringLiteral("WEW - dokument wewnętrzny"),
                                                 QStringLiteral("FP - faktura do paragonu")})
                            : list(fld::TYPDOK, {QString(), QStringLiteral("MK - metoda kasowa"),
                                                 QStringLiteral("VAT_RR - faktura VAT RR"),
                                                 QStringLiteral("WEW - dokument wewnętrzny")});
    QComboBox *ksefMark = list(fld::KSEFOZN, {QString(), QStringLiteral("OFF - faktura bez numeru KSeF (tryb awaryjny)"),
                                              QStringLiteral("BFK - faktura poza KSeF"),
                                              QStringLiteral("DI - dowód inny niż faktura")});
    jf->addRow(QStringLiteral("GTU :"), gtu);
    jf->addRow(QStringLiteral("Procedury :"), marks);
    jf->addRow(QStringLiteral("Rodzaj dowodu :"), documentKind);
    jf->addRow(QStringLiteral("Numer KSeF :"), line(fld::KSEF));
    jf->addRow(QStringLiteral("Bez numeru KSeF :"), ksefMark);
    // Only the sales editor offers these two fields, so a purchase entry's values in them are not
    // shown here.
    if (sales) {
        jf->addRow(QStringLiteral("Korekta art. 89a :"),
                   list(fld::KOR89A, {QString(), QStringLiteral("1 - obniżenie po terminie płatności (ust. 1)"),
                                      QStringLiteral("4 - zwiększenie po zapłacie (ust. 4)")}));
        jf->addRow(QStringLiteral("Termin płatności :"), line(fld::TERMPL, 110));
    }
    left->addWidget(codes);
    left->addStretch();

    auto *footer = new QFormLayout;
    // Both fields are for display only: the gross value is worked out when the entry is saved, not
    // typed.
    footer->addRow(QStringLiteral("Oznaczenie komputerowe :"), line(fld::NRKOMP, 200, true));
    footer->addRow(QStringLiteral("Wartość BRUTTO :"), line(fld::BRUTTO, 130, true));
    if (sales)
        footer->addRow(QStringLiteral("Wartość WDT :"), amount("NETTOWDT"));
    layout->addLayout(footer);

    auto *remarks = new QPlainTextEdit(this);
    remarks->setObjectName(fld::UWAGI);
    remarks->setToolTip(QStringLiteral("Uwagi do pozycji"));
    remarks->setMaximumHeight(70);
    form_->bind(fld::UWAGI, remarks);
    layout->addWidget(remarks);

    saveButton_ = new QPushButton(QStringLiteral("Zapisz"), this);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(saveButton_);
    layout->addLayout(bottom);
    connect(saveButton_, &QPushButton::clicked, this, [this] { save(); });

    // Enter takes the field typed into; it never presses a button of the window.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    // Connected once for the whole form, so a bound field needs no handler of its own. The button
    // loop above must stay after the last button is created, or a later one would react to Enter.
    connect(form_, &RecordForm::edited, this, &EntryEditor::type);
    // The month list is not bound to the form, so its choice is passed on by hand. The activated
    // signal comes only from a choice by the user, not from load() setting the row.
    connect(monthList_, &QComboBox::activated, this, [this](int row) {
        if (row >= 0)
            type(fld::MC, monthList_->itemText(row));
    });
}

EntryEditor::~EntryEditor() = default;

QWidget *EntryEditor::editor(const QString &field) const { return form_->widget(field); }

// Gives null for a field without day arrows, such as TERMPL.
QToolButton *EntryEditor::dayButton(const QString &field, bool up) const
{
    return (up ? upButtons_ : downButtons_).value(field);
}

// Has to be called again whenever the window should show another entry: it rebuilds the month
// list, works out read-only anew and fills the form.
void EntryEditor::load()
{
    Table &e = dm_.entries;
    RegisterWork work(dm_);
    // Months open for entries; a posted month is not offered.
    const QSignalBlocker block(monthList_);
    monthList_->clear();
    // A month whose mark cannot be read counts as posted and is left out.
    PostedMonths marks(dm_.summary);
    for (int m = 1; m <= 12; ++m)
        if (!marks.isPosted(m).value_or(true))
            monthList_->addItem(VatPeriod::monthText(m));
    // The entry's own month is added even when it is posted, so the list can show it. An entry of
    // a posted February sees the open months and then 02 at the end.
    const QString month = e.string(fld::MC);
    if (monthList_->findText(month) < 0)
        monthList_->addItem(month);
    monthList_->setCurrentIndex(monthList_->findText(month));
    // Posting marks that are not available lock the entry as well, since nothing then shows that
    // its month is open. startEditing() relies on this flag, so it is set before the form is
    // filled.
    readOnly_ = work.isProtected(month) || !marks.available();
    form_->load();
    form_->setReadOnly(readOnly_);
    monthList_->setEnabled(!readOnly_);
    for (QToolButton *b : upButtons_)
        b->setEnabled(!readOnly_);
    for (QToolButton *b : downButtons_)
        b->setEnabled(!readOnly_);
    catalogSaveButton_->setEnabled(!readOnly_);
    saveButton_->setEnabled(!readOnly_);
}

// The gate in front of a change to the entry: true means the record is in edit or insert state and
// may be written to. It does nothing more for a record already being edited, so the question about
// an imported entry comes at most once per edit.
bool EntryEditor::startEditing()
{
    Table &e = dm_.entries;
    if (readOnly_)
        return false;
    if (e.state() == TableState::Edit || e.state() == TableState::Insert)
        return true;
    if (!RegisterWork(dm_).mayEdit()) {
        // The field still shows what the user typed; reloading puts the entry's value back after
        // the refusal.
        form_->load();
        return false;
    }
    ensureEditing(e);
    // Success is judged by the state actually reached. Insert need not be tested, as a new entry
    // has already returned above.
    return e.state() == TableState::Edit;
}

// Takes one field's text into the entry. A contractor number or tax number also starts a search in
// the catalog; other fields are parsed by their kind. Unless editing is refused or the field is
// unknown, the form is reloaded at the end, so computed values appear at once.
void EntryEditor::type(const QString &field, const QString &text)
{
    if (!startEditing())
        return;
    Table &e = dm_.entries;
    // The typed number is stored before the search and stays if nobody is found. An emptied field
    // skips the search and is cleared below like an ordinary one.
    if (field == fld::NR && !text.trimmed().isEmpty()) {
        e.setValue(fld::NR, text.trimmed());
        takeContractor(false, text);
        return;
    }
    if (field == fld::NIP && !text.trimmed().isEmpty()) {
        e.setValue(fld::NIP, text.trimmed());
        takeContractor(true, text);
        return;
    }
    const FieldDef *def = fieldOf(e, field);
    if (!def)
        return;
    const FieldInput input = dateFields().contains(field)
        ? FieldInput::date(text, field, true)
        : FieldInput::parse(*def, text, field);
    // Text that cannot be read never reaches the entry; after the warning the field goes back to
    // its last value.
    if (!input.ok()) {
        showWarning(input.error);
        form_->load();
        return;
    }
    e.setValue(field, input.value);
    form_->load();
}

// Expects the entry to be in editing already, with the typed value stored. A contractor found
// becomes the current catalog record, and takeOver copies from it: typing 1 can end as 00001 with
// the name filled in.
void EntryEditor::takeContractor(bool byNip, const QString &text)
{
    ContractorCatalog catalog(dm_.contractors, dm_.contractorNotes);
    const bool found = byNip ? catalog.findByNip(text) : catalog.findByNumber(text);
    // A contractor not in the catalog leaves the entry as it was.
    if (found && !RegisterWork(dm_).isProtected(dm_.entries.string(fld::MC)))
        EntryContractor::takeOver(dm_.contractors, dm_.entries);
    form_->load();
}

void EntryEditor::shiftDate(const QString &field, int days)
{
    // The new date is worked out before editing starts, so an unreadable date such as 2019.13.01
    // gives an empty result and leaves the entry untouched. The result is already in stored form
    // and needs no parsing by type().
    const QString moved = Dates::addDays(dm_.entries.string(field), days);
    if (moved.isEmpty() || !startEditing())
        return;
    dm_.entries.setValue(field, moved);
    form_->load();
}

// The catalog window works on the same contractors table, so the record chosen there is the
// current one when it closes. Editing starts only after a choice is accepted; closing the window
// without one changes nothing.
void EntryEditor::openCatalog()
{
    ContractorCatalogWindow window(dm_.contractors, dm_.contractorNotes, dm_.context().workingDirectory, this);
    if (window.exec() != QDialog::Accepted || !startEditing())
        return;
    // Asked again here because startEditing() lets an entry already in editing through without
    // looking at its month.
    if (!RegisterWork(dm_).isProtected(dm_.entries.string(fld::MC)))
        EntryContractor::takeOver(dm_.contractors, dm_.entries);
    form_->load();
}

void EntryEditor::saveToCatalog()
{
    if (readOnly_)
        return;
    ContractorCatalog catalog(dm_.contractors, dm_.contractorNotes);
    // An empty number means the catalog did not take the contractor, and the entry is then not
    // saved. In browse state there is no pending edit to write. Otherwise the entry is saved at
    // once with its contractor number, but the window stays open, unlike after save().
    if (!EntryContractor::saveToCatalog(catalog, dm_.entries).isEmpty() && dm_.entries.state() != TableState::Browse)
        RegisterWork(dm_).saveEntry();
    form_->load();
}

// Writes the entry and closes the window only when that worked. After a refusal the form is
// reloaded and stays open, so the user can correct the entry.
bool EntryEditor::save()
{
    Table &e = dm_.entries;
    if (!RegisterWork(dm_).saveEntry()) {
        form_->load();
        return false;
    }
    // The window follows the entry into its month.
    const int month = VatPeriod::monthOf(e.string(fld::MC));
    // The view is moved only when a single month is selected; with all months selected the entry
    // is visible anyway.
    if (VatPeriod::monthOf(dm_.selectedMonth()) != 0 && month != 0) {
        // Selecting a month changes the records in view, so the entry's place is noted first and
        // found again afterwards. Without this the register window could end up on another entry.
        const Bookmark at = e.bookmark();
        dm_.selectMonth(VatPeriod::monthText(dm_.period().selectable(month)));
        e.gotoBookmark(at);
    }
    closing_ = true;
    accept();
    return true;
}

// Called for Esc and for closing the window by its frame. With no edit pending it just closes;
// otherwise the user decides between saving and dropping the changes.
void EntryEditor::reject()
{
    Table &e = dm_.entries;
    if (e.state() == TableState::Edit || e.state() == TableState::Insert) {
        if (askYesNo(QStringLiteral("Czy zapisać zmiany ?"))) {
            // A successful save has already closed the window with accept(), so the base reject
            // must not follow. After a failed one the window stays open with the question answered
            // but the entry unsaved.
            if (!save())
                return;
            return;
        }
        // Dropped before closing, so the shared table is not left in edit or insert state for the
        // register window.
        e.cancel();
    }
    QDialog::reject();
}

} // namespace qx
