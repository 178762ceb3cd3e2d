/*
 * Builds and runs the dialog in which one sales or purchase document is edited: header,
 * contractor, line grid, line details and totals. Two RecordForms tie widgets to the current
 * records of dm_.headers and dm_.lines and report user edits to fieldEdited and lineFieldEdited,
 * which parse the text, write it to the table and load the widgets again from there. Numbering,
 * line defaults, saving and closing are left to DocumentSession. The tables' cursors and states
 * are shared with the child windows, so most commands first finish the pending line, then save the
 * header, and reload the views afterwards.
 */
#include "invoicing/documents/ui/InvoiceEditorWindow.h"
#include "foundation/ui/RecordForm.h"

#include "foundation/store/FieldInput.h"
#include "invoicing/data/InvoicingTables.h"
#include "qx/FieldNames.h"

#include "foundation/contractors/ContractorCatalog.h"
#include "foundation/core/Dates.h"
#include "foundation/core/Messages.h"
#include "foundation/startup/Session.h"
#include "foundation/ui/AccessKeys.h"
#include "foundation/ui/ContractorCatalogWindow.h"
#include "foundation/ui/GroupedHeaderView.h"
#include "foundation/ui/HelpWindow.h"
#include "foundation/ui/ScreenFit.h"
#include "foundation/ui/MemoWindow.h"
#include "foundation/ui/TableGrid.h"
#include "foundation/ui/TableNavigator.h"
#include "invoicing/registers/DocumentNumbering.h"
#include "invoicing/registers/DocumentKinds.h"
#include "invoicing/documents/DocumentSession.h"
#include "invoicing/payments/ui/PaymentsWindow.h"
#include "invoicing/documents/InvoiceRules.h"
#include "invoicing/documents/KsefRecords.h"
#include "invoicing/documents/KsefState.h"
#include "invoicing/corrections/Correction.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/registers/RegisterMaintenance.h"
#include "invoicing/printing/ui/DocumentPrintDialog.h"
#include <algorithm>
#include "invoicing/dictionaries/ui/DictionaryListWindow.h"
#include "invoicing/dictionaries/ui/ExchangeRateWindow.h"
#include "invoicing/documents/ui/VatSummaryWindow.h"
#include "invoicing/documents/ui/WorkingDateWindow.h"
#include "invoicing/dictionaries/ui/AttachmentTextWindow.h"
#include "invoicing/materials/ui/MaterialIndexWindow.h"
#include "vatregister/PurchaseVatCode.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace qx {

namespace {

// Header captions that differ between the two editors; the rest are shared.
struct Captions {
    // One slot can caption different things over the same field. The bank slot labels ZBANK in
    // both editors, yet a purchase shows it as "Numer dokumentu :"; likewise the issueDate slot
    // stands over DATA and reads "Data wpływu :" in a purchase.
    const char16_t *number, *issueDate, *otherDate, *bank, *party;
};
constexpr Captions kSalesCaptions{u"Numer dokumentu :", u"Data wystawienia :", u"Data sprzedaży :",
                                  u"Nazwa banku :", u"NABYWCA :"};
constexpr Captions kPurchaseCaptions{u"Numer ewidencyjny :", u"Data wpływu :", u"Data dokumentu :",
                                     u"Numer dokumentu :", u"DOSTAWCA :"};

const Captions &captionsOf(InvoiceEditorWindow::Mode mode)
{
    return mode == InvoiceEditorWindow::Mode::Sales ? kSalesCaptions : kPurchaseCaptions;
}

QString text(const char16_t *s) { return QString::fromUtf16(s); }

// The choices of a line's ledger column and sales VAT code: the code before " - " is stored,
// "brak" stores nothing.
const char16_t *const kLedgerCodes[] = {u"brak", u"KOL.7       - Wartość sprzedanych towarów i usług",
                                        u"KOL.8       - Pozostałe przychody"};
const char16_t *const kSalesVatCodes[] = {
    u"brak",
    u"S.00 - Dostawa towarów na terytorium kraju",
    u"S.13 - Dostawa towarów na terytorium kraju 0% art.129",
    u"S.10 - Dostawa towarów poza terytorium kraju",
    u"S.14 - Dostawa towarów poza terytorium kraju art.100",
    u"S.11 - Wewnątrzwspólnotowa dostawa towarów",
    u"S.12 - Eksport towarów",
    u"S.21 - Wewnątrzwspólnotowe nabycie towarów",
    u"S.22 - Import towarów art. 33a",
    u"S.23 - Import usług",
    u"S.25 - Import usług art.28b",
    u"S.24 - Dostawa towarów - nabywca podatek",
};

// Cuts at the first hyphen and trims, so the padded "KOL.7       - Wartość..." gives "KOL.7" and
// "S.24 - Dostawa towarów - nabywca podatek" gives "S.24" despite its second hyphen. A code added
// to the lists must therefore contain no hyphen itself. Used as the codeOfEntry of the
// fixed-choice combo boxes in buildLineFields.
QString codeOfChoice(const QString &choice)
{
    const QString code = choice.section(QLatin1Char('-'), 0, 0).trimmed();
    return code == QLatin1String("brak") ? QString() : code;
}

// A letter without a registered kind counts as not a bill, so lineColumns then keeps the VAT
// columns visible.
bool isBill(QChar kind)
{
    const DocumentKind *k = DocumentKinds::byLetter(kind);
    return k && k->bill;
}

// Finds a column's definition by name without regard to case. Null means the table has no such
// field; fieldEdited then takes the typed text as it is instead of parsing it by type.
const FieldDef *fieldDef(const Table &table, const QString &name)
{
    for (const FieldDef &f : table.fields())
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

} // namespace

// Sales is the fallback: a register code that is not marked as a purchase, an empty one included,
// opens the sales editor.
InvoiceEditorWindow::Mode InvoiceEditorWindow::modeOf(const QString &registerCode)
{
    return DocumentKinds::is(registerCode, &DocumentKind::purchase) ? Mode::Purchase : Mode::Sales;
}

QString InvoiceEditorWindow::captionOf(Mode mode)
{
    return mode == Mode::Sales ? QStringLiteral("SPRZEDAŻ") : QStringLiteral("ZAKUPY");
}

// Works out the grid's columns from the document kind and the settings alone, without touching a
// table. The caption of the price, the read-only flags and the hidden columns all follow from the
// four arguments; buildLines adds the choices of the VAT rate afterwards.
InvoiceEditorWindow::LineColumns InvoiceEditorWindow::lineColumns(QChar kind, bool netPricing,
                                                                  bool fourDecimalPrices,
                                                                  bool valuesEditable)
{
    const DocumentKind *documentKind = DocumentKinds::byLetter(kind);
    const bool margin = documentKind && documentKind->margin;
    // Bill and margin are tested before the pricing mode, so a bill under net pricing is still
    // captioned plain "CENA"; net or gross is named for the other kinds.
    const QString price = isBill(kind) || margin ? QStringLiteral("CENA")
                          : netPricing           ? QStringLiteral("CENA NETTO")
                                                 : QStringLiteral("CENA BRUTTO");
    // The value the pricing derives is read-only, unless the settings let values be typed; the
    // purchase value of a margin invoice is always typed.
    const bool netReadOnly = !margin && !netPricing && !valuesEditable;
    // With net pricing and typed values switched off, NETTO can be typed and BRUTTO is read-only;
    // with gross pricing it is the other way round. With valuesEditable both are open, and so is
    // the VAT column.
    const bool grossReadOnly = netPricing && !valuesEditable;
    LineColumns c;
    c.columns = {
        // A correction's new line takes the number of the position it corrects.
        {.field = fld::POZ, .caption = QStringLiteral("POZ"), .width = 40,
         .readOnly = !(documentKind && documentKind->correction)},
        {.field = fld::INDEKS, .caption = QStringLiteral("INDEKS"), .width = 90},
        {.field = fld::NAZWA, .caption = QStringLiteral("NAZWA"), .width = 250},
        {.field = fld::JM, .caption = QStringLiteral("JM"), .width = 50},
        {.field = fld::ILOSC, .caption = QStringLiteral("ILOŚĆ"), .width = 70},
        {.field = fld::CENA, .caption = price, .width = 110,
         .moneyDecimals = fourDecimalPrices ? 4 : 2},
        {.field = fld::BON, .caption = QStringLiteral("UPUST [%]"), .width = 85},
        {.field = fld::SVAT, .caption = QStringLiteral("S_VAT [%]"), .width = 80,
         .alignment = Qt::AlignCenter},
        {.field = fld::WNETTO, .caption = margin ? QStringLiteral("ZAKUPU") : QStringLiteral("NETTO"),
         .width = 95, .readOnly = netReadOnly},
        {.field = fld::VAT, .caption = QStringLiteral("VAT"), .width = 80, .readOnly = !valuesEditable},
        {.field = fld::WBRUTTO, .caption = margin ? QStringLiteral("SPRZEDAŻY") : QStringLiteral("BRUTTO"),
         .width = 95, .readOnly = grossReadOnly},
    };
    // These columns are hidden in the view but stay in the model. buildLines still asks columnOf
    // for WNETTO as the left edge of the "WARTOŚĆ" group, so dropping them from the list would
    // leave that lookup without its column.
    if (isBill(kind))
        c.hidden = {QStringLiteral("SVAT"), QStringLiteral("WNETTO"), QStringLiteral("VAT")};
    return c;
}

// The layout is decided once, from the header record that is current now: mode, captions, month
// box, correction group and grid columns. moveTo later loads another record into these same
// widgets and rebuilds nothing.
InvoiceEditorWindow::InvoiceEditorWindow(InvoicingDataModule &dm, QWidget *parent)
    : QDialog(parent), dm_(dm), mode_(modeOf(dm.headers.string(fld::RD)))
{
    setObjectName(mode_ == Mode::Sales ? QStringLiteral("salesEditor") : QStringLiteral("purchaseEditor"));
    // The register's name, or the editor's own caption for a register without one.
    const auto shownRegister = RegisterMaintenance::find(dm_.registers, dm_.headers.string(fld::RD));
    setWindowTitle(shownRegister && !shownRegister->name.trimmed().isEmpty() ? shownRegister->name.trimmed()
                                                                             : captionOf(mode_));
    // A switch on the shared data module, not on this window; the destructor turns it back off, so
    // the two calls must stay paired.
    dm_.setCurrencyValueShown(true);
    // The header's and the current line's fields, each reported when the user has changed it.
    headerForm_ = new RecordForm([this]() -> const Table * { return &dm_.headers; }, this);
    // Edits of ONR and ONIP take a detour through contractorTyped, which comes back to fieldEdited
    // when the catalog holds no match. Other header fields go there directly.
    connect(headerForm_, &RecordForm::edited, this, [this](const QString &field, const QString &text) {
        // Typing a number or a tax number takes the contractor over from the catalog.
        if (field == QLatin1String("ONR") || field == QLatin1String("ONIP"))
            contractorTyped(field, text);
        else
            fieldEdited(field, text);
    });
    lineForm_ = new RecordForm([this]() -> const Table * { return &dm_.lines; }, this);
    connect(lineForm_, &RecordForm::edited, this, &InvoiceEditorWindow::lineFieldEdited);

    auto *layout = new QVBoxLayout(this);
    auto *menu = new QMenuBar(this);
    QMenu *tasks = menu->addMenu(QStringLiteral("&Dokument"));
    // Kept as a member because setReadOnly disables it. The other menu entries stay enabled in a
    // closed month, so their handlers must test readOnly_ themselves or pass it on to the window
    // they open.
    catalogAction_ = tasks->addAction(QStringLiteral("Katalog kontrahentów"), this, &InvoiceEditorWindow::chooseContractor);
    catalogAction_->setShortcut(Qt::Key_F6);
    QAction *goods = tasks->addAction(QStringLiteral("Indeks materiałowy"), this, &InvoiceEditorWindow::chooseGoods);
    goods->setShortcut(Qt::Key_F3);
    QAction *attachment = tasks->addAction(QStringLiteral("Edycja załącznika"), this, &InvoiceEditorWindow::editAttachment);
    attachment->setShortcut(Qt::Key_F4);
    tasks->addAction(QStringLiteral("Zmiana numeru dokumentu"), this, &InvoiceEditorWindow::changeNumber);
    tasks->addAction(QStringLiteral("Zapisz w Katalogu Kontrahentów"), this, &InvoiceEditorWindow::saveToCatalog);
    tasks->addAction(QStringLiteral("Wydruk dokumentu"), this, [this] {
        // What the user typed is saved first: the printout reads the files' values.
        if (!finishLine() || (dm_.headers.state() != TableState::Browse && !saveHeader()))
            return;
        if (mode_ == Mode::Purchase)
            DocumentPrintDialog::printCurrent(dm_, this);
        else
            DocumentPrintDialog::previewCurrent(dm_, this);
    });
    tasks->addAction(QStringLiteral("Przypisy do faktury"), this, [this] {
        MemoWindow notes(dm_.headers, QStringLiteral("UWAGI"), QStringLiteral("Przypisy do faktury"),
                         QStringLiteral("Linie należy oddzielać klawiszem ENTER"), readOnly_, this);
        notes.exec();
    });
    layout->setMenuBar(menu);
    layout->setContentsMargins(8, 4, 8, 6);
    layout->setSpacing(4);
    auto *top = new QHBoxLayout;
    top->addWidget(buildHeader(), 2);
    top->addWidget(buildParty(), 1);
    // The header takes the room its fields need; the lines take the rest.
    layout->addLayout(top, 0);
    // buildLines connects loadTotals before buildTotals has filled totals_. A signal arriving in
    // between does no harm, as loadTotals then loops over an empty map.
    layout->addWidget(buildLines(), 1);
    layout->addWidget(buildTotals());
    // Enter leaves a field; it must not press a button of the dialog.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    // Every command within reach of the keyboard: menu entries and buttons get access letters.
    const DocumentKind *kind = DocumentKinds::of(dm_.headers.string(fld::RD));
    QAction *help = HelpWindow::install(this, kind && kind->correction ? QStringLiteral("korekty")
                                                                        : QStringLiteral("pierwsza-faktura"));
    tasks->addSeparator();
    tasks->addAction(help);
    // The menu goes first: the letters it ended up with are handed to the second call, which
    // assigns those of the buttons.
    AccessKeys::assign(menu);
    AccessKeys::assign({saveButton_, previousButton_, nextButton_, vatButton_, goodsButton_},
                       AccessKeys::lettersOf(menu));
    // Comes after the building steps because it reaches into their results: the line model, the
    // navigator, the buttons, the margin field and the totals must exist by now.
    showCurrent();
    fitToScreen(this, QSize(1340, 690));
}

// The listener captured this window, while dm_ is only referenced here and lives on. Without the
// removal, the next scroll of dm_.lines would call into a destroyed object.
InvoiceEditorWindow::~InvoiceEditorWindow()
{
    dm_.lines.removeScrollListener(linesListener_);
    dm_.setCurrencyValueShown(false);
}

QWidget *InvoiceEditorWindow::editor(const QString &field) const { return headerForm_->widget(field); }

QWidget *InvoiceEditorWindow::lineEditor(const QString &field) const { return lineForm_->widget(field); }

// Locks or unlocks the whole editor from one flag. readOnly_ is stored first because handlers and
// load functions read it later: fieldEdited and lineFieldEdited refuse edits, loadHeader keeps the
// month box disabled, and the memo windows open for reading.
void InvoiceEditorWindow::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    headerForm_->setReadOnly(readOnly);
    lineForm_->setReadOnly(readOnly);
    // The two navigation buttons stay enabled, otherwise a document of a closed month would be a
    // dead end from which the user could not page on. The search covers buttons anywhere below the
    // dialog, so a newly added one is locked without further work.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setEnabled(!readOnly || button == previousButton_ || button == nextButton_);
    lineModel_->setReadOnly(readOnly);
    navigator_->setEnabled(!readOnly);
    catalogAction_->setEnabled(!readOnly);
}

// Shows the header record the table now stands on. The read-only state must be settled before the
// load functions run, since loadHeader, loadCorrection and loadLineFields enable or disable
// widgets by readOnly_. The line model is reloaded before loadLineFields shows the details of the
// current line.
void InvoiceEditorWindow::showCurrent()
{
    // A document still being inserted stays editable whatever month its date falls in, so the user
    // can correct the date before the first save.
    const bool closed = dm_.headers.state() != TableState::Insert
                        && dm_.context().isMonthClosed(dm_.headers.string(fld::DATA));
    setReadOnly(closed);
    lineModel_->reload();
    loadHeader();
    loadTotals();
    loadLineFields();
}

// Leaves the current document only when its pending work is stored: first the line, then the
// header if it is being inserted or edited. When either save fails, the cursor is not moved and
// the user remains on the document with the problem.
void InvoiceEditorWindow::moveTo(bool next)
{
    if (!finishLine())
        return;
    Table &h = dm_.headers;
    if (h.state() != TableState::Browse && !saveHeader())
        return;
    next ? h.next() : h.prior();
    showCurrent();
}

// Creates a header field's editor and binds it in one step, so a field added through here is
// loaded, reported and locked with the rest. The object name equals the field name. A maxWidth of
// 0 sets no limit and lets the layout stretch the field.
QLineEdit *InvoiceEditorWindow::lineEdit(const QString &field, int maxWidth)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(field);
    if (maxWidth > 0)
        edit->setMaximumWidth(maxWidth);
    // The number is shown as printed and the amount paid comes from the payments: shown only.
    // The exchange rate has four decimals.
    headerForm_->bind(field, edit,
                      {.moneyDecimals = field == QLatin1String("L1") ? 4 : 2,
                       .shownOnly = field == QLatin1String("NRD") || field == QLatin1String("KWOTAZ")
                           || field == QLatin1String("DATAKSEF")});
    return edit;
}

// Offers the dictionary's names but also accepts other text: the box is editable, and NoInsert
// keeps what was typed out of the list. Filling it runs the shared table to its end, so the
// dictionary's cursor is moved. A dictionary that is not open leaves the list empty, and typing
// still works.
QComboBox *InvoiceEditorWindow::comboBox(const QString &field, Table &dictionary, const QString &nameField)
{
    auto *combo = new QComboBox(this);
    combo->setObjectName(field);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    if (dictionary.isOpen())
        for (dictionary.first(); !dictionary.eof(); dictionary.next())
            combo->addItem(dictionary.string(nameField).trimmed());
    headerForm_->bind(field, combo);
    return combo;
}

// The "..." button beside a dictionary field. A kind other than PaymentMethods uses the delivery
// methods table. The lambda's reference to the table stays valid after this function returns
// because the table belongs to dm_.
QPushButton *InvoiceEditorWindow::dictionaryButton(const QString &field, int kind)
{
    auto *button = new QPushButton(QStringLiteral("..."), this);
    button->setObjectName(field + QStringLiteral("Button"));
    button->setFixedWidth(28);
    const auto k = DictionaryListWindow::Kind(kind);
    Table &table = k == DictionaryListWindow::Kind::PaymentMethods ? dm_.paymentMethods : dm_.deliveryMethods;
    connect(button, &QPushButton::clicked, this, [this, field, k, &table] {
        DictionaryListWindow window(table, k, this);
        window.setChoosing(true);
        // The chosen name goes through fieldEdited exactly as typed text would, so the field's
        // rules run and the combo box is refilled by loadHeader. Cancelling the window leaves the
        // field untouched.
        if (window.exec() == QDialog::Accepted && window.hasChoice())
            fieldEdited(field, window.chosenName().trimmed());
    });
    return button;
}

QWidget *InvoiceEditorWindow::buildHeader()
{
    // Two boxes side by side, the buyer's a third (buildParty): rows kept short, so the header
    // leaves the lines most of a laptop's screen.
    const Captions &c = captionsOf(mode_);
    auto *header = new QWidget(this);
    auto *columns = new QHBoxLayout(header);
    columns->setContentsMargins(0, 0, 0, 0);
    auto *box = new QGroupBox(header);
    QFormLayout *form = compactForm(box);
    auto *moneyBox = new QGroupBox(header);
    QFormLayout *money = compactForm(moneyBox);
    columns->addWidget(box, 1);
    columns->addWidget(moneyBox, 1);

    QLineEdit *number = lineEdit(fld::NRD, 170);
    number->setReadOnly(true);
    // ClickFocus takes the field out of the Tab order, yet a click still allows its text to be
    // selected and copied.
    number->setFocusPolicy(Qt::ClickFocus);
    auto *numberRow = new QWidget(this);
    auto *nh = new QHBoxLayout(numberRow);
    nh->setContentsMargins(0, 0, 0, 0);
    nh->addWidget(number);
    // A monthly register's document belongs to a month; it is chosen until the number is given.
    const auto reg = RegisterMaintenance::find(dm_.registers, dm_.headers.string(fld::RD));
    if (reg && reg->monthly) {
        auto *month = new QComboBox(this);
        month->setObjectName(QStringLiteral("MC"));
        // The entries are padded to two digits, "01" to "12", because the form matches and stores
        // the text of the box in MC. loadHeader disables the box once the document has a number.
        for (int m = 1; m <= 12; ++m)
            month->addItem(QString::number(m).rightJustified(2, QLatin1Char('0')));
        headerForm_->bind(fld::MC, month);
        nh->addWidget(month);
    }
    if (mode_ == Mode::Sales) {
        // The cash-accounting mark: shown while set, switched by a double click on its place.
        cashMark_ = new QLabel(this);
        cashMark_->setObjectName(QStringLiteral("cashMark"));
        // While the mark is unset the label's text is empty. The minimum width keeps a strip of 30
        // pixels there, without which there would be nothing to double-click to set it.
        cashMark_->setMinimumWidth(30);
        cashMark_->setToolTip(QStringLiteral("Metoda kasowa (MP) - dwukrotne kliknięcie zaznacza lub usuwa"));
        QFont bold = cashMark_->font();
        bold.setBold(true);
        cashMark_->setFont(bold);
        cashMark_->setStyleSheet(QStringLiteral("color: #b00000"));
        // A QLabel has no double-click signal, so the event is caught in eventFilter, which calls
        // toggleCashMark.
        cashMark_->installEventFilter(this);
        nh->addWidget(cashMark_);
    } else {
        auto *cash = new QCheckBox(QStringLiteral("Faktura typu MP"), this);
        cash->setObjectName(QStringLiteral("B2"));
        // The purchase editor edits the same field B2 with a plain check box; cashMark_ stays
        // unset there, and loadHeader tests for that.
        headerForm_->bind(fld::B2, cash);
        nh->addWidget(cash);
    }
    nh->addStretch();
    form->addRow(text(c.number), numberRow);
    // The correction group is added only for a correction register. Its absence is how
    // loadCorrection knows there is nothing to fill.
    if (const DocumentKind *k = DocumentKinds::of(dm_.headers.string(fld::RD)); k && k->correction)
        form->addRow(buildCorrection());
    // The document an advance or pro forma was turned into.
    if (mode_ == Mode::Sales && DocumentKinds::is(dm_.headers.string(fld::RD), &DocumentKind::showsInvoiceLink)) {
        QLineEdit *invoice = lineEdit(fld::NRDZ2, 160);
        form->addRow(QStringLiteral("Faktura :"), invoice);
    }
    auto *issueRow = new QWidget(this);
    auto *ih = new QHBoxLayout(issueRow);
    ih->setContentsMargins(0, 0, 0, 0);
    ih->addWidget(lineEdit(fld::DATA, 100));
    auto *dateButton = new QPushButton(QStringLiteral("..."), this);
    dateButton->setObjectName(QStringLiteral("workingDateButton"));
    dateButton->setToolTip(QStringLiteral("Zmiana daty wystawienia dokumentu"));
    dateButton->setFixedWidth(28);
    connect(dateButton, &QPushButton::clicked, this, [this] {
        WorkingDateWindow window(dm_.context(), dm_.headers.string(fld::DATA), this);
        window.exec();
    });
    ih->addWidget(dateButton);
    ih->addStretch();
    form->addRow(text(c.issueDate), issueRow);
    form->addRow(text(c.otherDate), lineEdit(fld::DATAS, 100));
    form->addRow(QStringLiteral("Termin zapłaty :"), lineEdit(fld::TERMINZ, 100));

    // Puts a field and its "..." button into one container widget, so the form layout sees a
    // single field cell. fieldCaption copes with this by accepting a container that is an ancestor
    // of the field.
    auto withButton = [this](QWidget *w, QPushButton *b) {
        auto *row = new QWidget(this);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(w, 1);
        h->addWidget(b);
        return row;
    };
    form->addRow(QStringLiteral("Sposób zapłaty :"),
                 withButton(comboBox(fld::SPZ, dm_.paymentMethods, QStringLiteral("NAZWA")),
                            dictionaryButton(QStringLiteral("SPZ"), int(DictionaryListWindow::Kind::PaymentMethods))));
    form->addRow(QStringLiteral("Sposób dostawy :"),
                 withButton(comboBox(fld::TYT1, dm_.deliveryMethods, QStringLiteral("NAZWA")),
                            dictionaryButton(QStringLiteral("TYT1"), int(DictionaryListWindow::Kind::DeliveryMethods))));
    form->addRow(QStringLiteral("Numer zamówienia :"), lineEdit(fld::NRZAM));
    form->addRow(QStringLiteral("Uwagi :"), lineEdit(fld::TYT2));
    // The e-invoice: the KSeF number (typed when the invoice was sent through the tax office's
    // application, or taken from a received file) and its date.
    auto *ksef = new QWidget(this);
    auto *ksefRow = new QHBoxLayout(ksef);
    ksefRow->setContentsMargins(0, 0, 0, 0);
    ksefRow->addWidget(lineEdit(fld::KSEF, 290));
    ksefRow->addWidget(new QLabel(QStringLiteral("z dnia :"), this));
    ksefRow->addWidget(lineEdit(fld::DATAKSEF, 90));
    // How far its sending went: "wysłana", "przyjęta", "odrzucona".
    ksefStage_ = new QLabel(this);
    ksefStage_->setObjectName(QStringLiteral("stanKsef"));
    ksefRow->addWidget(ksefStage_);
    form->addRow(QStringLiteral("Numer KSeF :"), ksef);
    ksefRefusal_ = new QLabel(this);
    ksefRefusal_->setObjectName(QStringLiteral("powodKsef"));
    ksefRefusal_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); // never widens the form
    ksefRefusal_->setStyleSheet(QStringLiteral("color: #a00000"));
    form->addRow(QStringLiteral("Powód odrzucenia :"), ksefRefusal_);
    form->setRowVisible(ksefRefusal_, false);
    // The layout is remembered because loadHeader shows and hides the refusal as a whole row;
    // hiding just the label would leave its caption standing.
    ksefForm_ = form;

    money->addRow(text(c.bank), lineEdit(fld::ZBANK));
    if (mode_ == Mode::Sales) {
        money->addRow(QStringLiteral("Adres banku :"), lineEdit(fld::ZBANK2));
        money->addRow(QStringLiteral("Nr konta :"), lineEdit(fld::A1));
    }
    auto *currency = new QWidget(this);
    auto *ch = new QHBoxLayout(currency);
    ch->setContentsMargins(0, 0, 0, 0);
    // The currency and its rate are two header fields, WALUTA and L1. The rate shares its name
    // with the L1 of a line, which is a different field bound to lineForm_.
    ch->addWidget(comboBox(fld::WALUTA, dm_.currencies, QStringLiteral("WALUTA")));
    QLineEdit *rate = lineEdit(fld::L1, 90);
    rate->setToolTip(QStringLiteral("Przelicznik"));
    ch->addWidget(rate);
    auto *rates = new QPushButton(QStringLiteral("..."), this);
    rates->setObjectName(QStringLiteral("exchangeRatesButton"));
    rates->setToolTip(QStringLiteral("Tabela kursów"));
    rates->setFixedWidth(28);
    connect(rates, &QPushButton::clicked, this, [this] {
        ExchangeRateWindow window(dm_.exchangeRates, dm_.currencies, dm_.context().today, this);
        window.exec();
    });
    ch->addWidget(rates);
    ch->addStretch();
    money->addRow(QStringLiteral("Waluta :"), currency);

    money->addRow(QStringLiteral("Wpłacona zaliczka :"), lineEdit(fld::Kwotazal, 110));
    // The paid amount is the sum of the payment entries, not typed here.
    auto *paid = new QWidget(this);
    auto *ph = new QHBoxLayout(paid);
    ph->setContentsMargins(0, 0, 0, 0);
    // Shown only: the amount changes through openPayments, which reloads the header when the
    // payments window closes. The date beside it, DATAZ, is an ordinary editable field.
    QLineEdit *paidAmount = lineEdit(fld::KWOTAZ, 110);
    paidAmount->setReadOnly(true);
    paidAmount->setFocusPolicy(Qt::ClickFocus);
    ph->addWidget(paidAmount);
    ph->addWidget(lineEdit(fld::DATAZ, 100));
    auto *payments = new QPushButton(QStringLiteral("..."), paid);
    payments->setToolTip(QStringLiteral("Rozliczenie wpłat"));
    payments->setObjectName(QStringLiteral("paymentsButton"));
    payments->setFixedWidth(28);
    connect(payments, &QPushButton::clicked, this, &InvoiceEditorWindow::openPayments);
    ph->addWidget(payments);
    ph->addStretch();
    money->addRow(QStringLiteral("Rozliczenie zapłaty :"), paid);

    // The second address, titled as the settings name it (delivery address).
    const QString title = dm_.settings.isOpen() ? dm_.settings.string(fld::P1).trimmed() : QString();
    auto *second = new QLabel(title, this);
    QFont bold = second->font();
    bold.setBold(true);
    second->setFont(bold);
    QLineEdit *deliveryName = lineEdit(fld::ZNAZ1);
    second->setBuddy(deliveryName);
    money->addRow(second, deliveryName);
    money->addRow(QString(), lineEdit(fld::ZNAZ2));
    money->addRow(QStringLiteral("Ulica :"), lineEdit(fld::ZUL));
    postalRow(money, QStringLiteral("ZKOD"), QStringLiteral("ZMIEJSC"));
    return header;
}

QFormLayout *InvoiceEditorWindow::compactForm(QWidget *box)
{
    auto *form = new QFormLayout(box);
    form->setLabelAlignment(Qt::AlignRight);
    form->setContentsMargins(8, 6, 8, 6);
    form->setVerticalSpacing(3);
    form->setHorizontalSpacing(6);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return form;
}

// QFormLayout would make the row widget the buddy of a caption given as text. Where the row is a
// container, the label is built by hand so that its access key leads to the input field inside.
void InvoiceEditorWindow::addLabelledRow(QFormLayout *form, const QString &label, QWidget *row, QWidget *field)
{
    auto *caption = new QLabel(label, this);
    caption->setBuddy(field);
    form->addRow(caption, row);
}

// Builds the postal code and town pair, once for the delivery address and once for the contractor.
// The two inputs share a row but are bound separately under the field names passed in, and each
// label has its own input as buddy.
QWidget *InvoiceEditorWindow::postalRow(QFormLayout *form, const QString &codeField, const QString &townField)
{
    auto *row = new QWidget(this);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    QLineEdit *code = lineEdit(codeField, 70);
    h->addWidget(code);
    auto *townLabel = new QLabel(QStringLiteral("Miejscowość :"), row);
    QLineEdit *town = lineEdit(townField);
    townLabel->setBuddy(town);
    h->addWidget(townLabel);
    h->addWidget(town, 1);
    addLabelledRow(form, QStringLiteral("Kod pocztowy :"), row, code);
    return row;
}

// Builds the box of the contractor, buyer or supplier by mode. Its fields are ordinary header
// fields: the document carries its own copy of name, address and account, which the catalog only
// fills in through takeOver.
QWidget *InvoiceEditorWindow::buildParty()
{
    auto *box = new QGroupBox(this);
    QFormLayout *form = compactForm(box);
    partyTitle_ = new QLabel(text(captionsOf(mode_).party), this);
    QFont bold = partyTitle_->font();
    bold.setBold(true);
    partyTitle_->setFont(bold);

    QLineEdit *number = lineEdit(fld::ONR, 90);
    number->setToolTip(QStringLiteral("Podaj numer kontrahenta"));
    auto *catalog = new QPushButton(QStringLiteral("..."), this);
    catalog->setObjectName(QStringLiteral("catalogButton"));
    catalog->setToolTip(QStringLiteral("Katalog kontrahentów (F6)"));
    catalog->setFixedWidth(28);
    connect(catalog, &QPushButton::clicked, this, &InvoiceEditorWindow::chooseContractor);
    // This row is a bare layout, not a widget as in the rows above. fieldCaption has a separate
    // branch for it that looks through the layout's items.
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(number);
    numberRow->addWidget(catalog);
    auto *toCatalog = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), QString(), this);
    toCatalog->setObjectName(QStringLiteral("saveToCatalogButton"));
    toCatalog->setToolTip(QStringLiteral("Zapisz w Katalogu Kontrahentów"));
    toCatalog->setFixedWidth(28);
    connect(toCatalog, &QPushButton::clicked, this, &InvoiceEditorWindow::saveToCatalog);
    numberRow->addWidget(toCatalog);
    numberRow->addStretch();
    form->addRow(partyTitle_, numberRow);

    form->addRow(QStringLiteral("Nazwa :"), lineEdit(fld::ONAZ1));
    form->addRow(QString(), lineEdit(fld::ONAZ2));
    form->addRow(QStringLiteral("Ulica :"), lineEdit(fld::OUL));
    postalRow(form, QStringLiteral("OKOD"), QStringLiteral("OMIEJSC"));
    auto *nipRow = new QWidget(this);
    auto *nh = new QHBoxLayout(nipRow);
    nh->setContentsMargins(0, 0, 0, 0);
    QLineEdit *nip = lineEdit(fld::ONIP, 130);
    nh->addWidget(nip);
    auto *bankLabel = new QLabel(QStringLiteral("Bank :"), nipRow);
    QLineEdit *bank = lineEdit(fld::OBANK);
    bankLabel->setBuddy(bank);
    nh->addWidget(bankLabel);
    nh->addWidget(bank, 1);
    addLabelledRow(form, QStringLiteral("NIP :"), nipRow, nip);
    // The customer's bank account: check digits, bank number and number.
    auto *numbers = new QHBoxLayout;
    const struct {
        const char *field;
        const char16_t *label;
        int width;
    } numberFields[] = {{"ONUM1", u"", 36}, {"ONUM2", u"Nr bank :", 90}, {"ONUM3", u"nr :", 0}};
    // A width of 0 means the rest of the row: ONUM3 gets no maximum width and a stretch of 1,
    // while the 36 and 90 pixel fields get stretch 0. An empty label text adds no label.
    for (const auto &n : numberFields) {
        if (*n.label)
            numbers->addWidget(new QLabel(text(n.label), this));
        numbers->addWidget(lineEdit(QLatin1String(n.field), n.width), n.width ? 0 : 1);
    }
    form->addRow(QStringLiteral("L.k. :"), numbers);
    form->addRow(QStringLiteral("Odbiera :"), lineEdit(fld::ODBIERA));
    form->addRow(QStringLiteral("Wystawił :"), comboBox(fld::WYSTAWIA, dm_.issuers, QStringLiteral("NAZWA")));
    return box;
}

// Builds the grid, its navigator, the command row and the line fields below. The columns must be
// complete, choices and checks included, before the model is constructed from them, and the
// navigator needs both model and grid.
QWidget *InvoiceEditorWindow::buildLines()
{
    const bool net = dm_.settings.isOpen() && dm_.settings.logical(fld::NETTO);
    const LineSettings settings = InvoiceRules::settingsFor(dm_);
    const bool valuesEditable = dm_.settings.isOpen() && dm_.settings.logical(fld::B3);
    const QString rd = dm_.headers.string(fld::RD);
    // The column layout depends on the first letter of the register code, upper-cased. An empty
    // code passes a null character, for which lineColumns falls back to the plain layout unless a
    // kind answers to it.
    LineColumns columns = lineColumns(rd.isEmpty() ? QChar() : rd.at(0).toUpper(), net,
                                      settings.fourDecimalPrices, valuesEditable);
    // The rate is chosen from the VAT rate dictionary; a rate it does not hold is refused.
    for (GridColumn &column : columns.columns)
        if (column.field == QLatin1String("SVAT")) {
            // The empty entry in front lets a line go without a rate; the others come from the
            // dictionary when the window is built.
            column.choices = QStringList{QString()} + InvoiceRules::rateCodes(dm_.vatRates);
            column.check = [this](const QString &typed) { return InvoiceRules::rateRefusal(dm_.vatRates, typed); };
        }

    auto *box = new QWidget(this);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    lineModel_ = new TableModel(dm_.lines, columns.columns, this);
    grid_ = new TableGrid(box);
    grid_->setObjectName(QStringLiteral("lines"));
    grid_->setMinimumHeight(150);
    // "WARTOŚĆ" stands over the value columns.
    auto *header = new GroupedHeaderView(grid_);
    header->setStretchLastSection(true);
    grid_->setHorizontalHeader(header);
    grid_->setTableModel(lineModel_);
    if (DocumentKinds::is(dm_.headers.string(fld::RD), &DocumentKind::correction))
        // A correction's lines as they were before it: orange, never edited.
        lineModel_->setLockedRows(
            [this](int row) {
                // A stored line with a blank KOREKTA belongs to the state before the correction.
                // The pending row is excluded first, because the new line may not have the mark
                // yet and would otherwise be locked while the user fills it in.
                return !lineModel_->isPendingRow(row)
                       && lineModel_->storedValue(row, fld::KOREKTA).toString().trimmed().isEmpty();
            },
            QColor(0xFF, 0xB0, 0x00));
    if (DocumentKinds::is(dm_.headers.string(fld::RD), &DocumentKind::correction))
        // A position confirmed as the new line already shows it (the first new line is 1) is
        // corrected as well: the grid writes nothing for an unchanged cell.
        connect(grid_->itemDelegate(), &QAbstractItemDelegate::commitData, this, [this](QWidget *) {
            // commitData is sent for cells of every column, so the handler continues only for the
            // position column, and only while a line is being inserted. Elsewhere a confirmed cell
            // must not fetch the corrected position again.
            if (grid_->currentIndex().column() != lineModel_->columnOf(fld::POZ)
                || dm_.lines.state() != TableState::Insert)
                return;
            dm_.lines.report(Correction::positionTyped(dm_));
            // Taking over a position changes several cells of the line at once, so the model is
            // read again, the grid is put back on the table's current row and the totals follow.
            lineModel_->reload();
            grid_->followCursor();
            loadTotals();
        });
    // The group runs from WNETTO to WBRUTTO and so also covers the VAT column between them; moving
    // one of these columns elsewhere in lineColumns would change what the heading spans.
    header->addGroup(QStringLiteral("WARTOŚĆ"), lineModel_->columnOf(QStringLiteral("WNETTO")),
                     lineModel_->columnOf(QStringLiteral("WBRUTTO")));
    for (const QString &field : columns.hidden)
        grid_->setColumnHidden(lineModel_->columnOf(field), true);
    v->addWidget(grid_, 1);
    // A double click opens the line's comment; typing, F2 or a click on the current cell edit.
    grid_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                           | QAbstractItemView::SelectedClicked);
    connect(grid_, &QAbstractItemView::doubleClicked, this, &InvoiceEditorWindow::openLineComment);

    navigator_ = new TableNavigator(lineModel_, grid_,
                                    {TableNavigator::Insert, TableNavigator::Delete, TableNavigator::Post,
                                     TableNavigator::Cancel},
                                    box);
    navigator_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A new line needs a numbered header first, and a deleted one recomputes the totals: the
    // navigator's own new and delete are replaced by the editor's.
    for (const auto &[button, routine] : {std::pair{TableNavigator::Insert, &InvoiceEditorWindow::newLine},
                                         std::pair{TableNavigator::Delete, &InvoiceEditorWindow::deleteLine}}) {
        QAction *action = navigator_->action(button);
        // Cuts just the action's connections to the navigator. If they stayed, one click would run
        // both the navigator's plain insert or delete and the editor's routine, adding or removing
        // a line twice.
        disconnect(action, &QAction::triggered, navigator_, nullptr);
        connect(action, &QAction::triggered, this, routine);
    }
    // The line commands and the material index on one row under the grid.
    auto *commands = new QHBoxLayout;
    commands->setContentsMargins(0, 0, 0, 0);
    commands->addWidget(navigator_);
    commands->addStretch(1);
    goodsButton_ = new QPushButton(QStringLiteral("Indeks"), this);
    goodsButton_->setObjectName(QStringLiteral("goodsButton"));
    goodsButton_->setToolTip(QStringLiteral("Indeks materiałowy (F3)"));
    connect(goodsButton_, &QPushButton::clicked, this, &InvoiceEditorWindow::chooseGoods);
    commands->addWidget(goodsButton_);
    v->addLayout(commands);
    v->addWidget(buildLineFields());

    // Every saved line changes the header totals.
    linesListener_ = dm_.lines.addScrollListener([this] {
        loadTotals();
        loadLineFields();
    });
    // The model's signals cover changes made in the grid that do not move the table's cursor.
    // loadTotals merely reads header fields, so running it several times for one change costs
    // little and gives the same result.
    connect(lineModel_, &QAbstractItemModel::dataChanged, this, &InvoiceEditorWindow::loadTotals);
    connect(lineModel_, &QAbstractItemModel::modelReset, this, &InvoiceEditorWindow::loadTotals);
    connect(lineModel_, &QAbstractItemModel::rowsInserted, this, &InvoiceEditorWindow::loadTotals);
    connect(lineModel_, &QAbstractItemModel::rowsRemoved, this, &InvoiceEditorWindow::loadTotals);
    return box;
}

// Builds the inputs for line fields that have no grid column. The names get the prefix "line."
// because the header uses some of the same field names; L1, for instance, is the exchange rate
// above and the price after discount here.
QWidget *InvoiceEditorWindow::buildLineFields()
{
    auto *box = new QWidget(this);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(3);
    auto addCombo = [this](const QString &field, const QStringList &choices, bool editable) {
        auto *combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("line.") + field);
        combo->addItems(choices);
        combo->setEditable(editable);
        combo->setInsertPolicy(QComboBox::NoInsert);
        // A fixed list shows code and description but must store the bare code, so it gets
        // codeOfChoice. The editable box for KONTO has no such conversion and stores its text as
        // it stands.
        RecordForm::Options coded;
        if (!editable)
            coded.codeOfEntry = codeOfChoice;
        lineForm_->bind(field, combo, coded);
        return combo;
    };
    auto addEdit = [this](const QString &field) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("line.") + field);
        lineForm_->bind(field, edit);
        return edit;
    };
    QStringList marks;
    Table &markTable = mode_ == Mode::Sales ? dm_.salesMarks : dm_.purchaseMarks;
    if (markTable.isOpen())
        for (markTable.first(); !markTable.eof(); markTable.next())
            marks << markTable.string(fld::NAZWA).trimmed();
    // Takes the array by reference, not as a pointer, because the range loop needs its length.
    // This way the two code lists, which differ in length, share one helper.
    auto choicesOf = [](auto &list) {
        QStringList out;
        for (const char16_t *c : list)
            out << QString::fromUtf16(c);
        return out;
    };
    grid->addWidget(new QLabel(QStringLiteral("PKWIU :"), this), 0, 0, Qt::AlignRight);
    grid->addWidget(addEdit(QStringLiteral("KWIU")), 0, 1);
    grid->addWidget(new QLabel(mode_ == Mode::Sales ? QStringLiteral("Oznaczenie :") : QStringLiteral("Oznaczenie zakupu :"), this),
                    0, 2, Qt::AlignRight);
    grid->addWidget(addCombo(QStringLiteral("KONTO"), marks, true), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Cena po upuście :"), this), 0, 4, Qt::AlignRight);
    grid->addWidget(addEdit(QStringLiteral("L1")), 0, 5);
    if (mode_ == Mode::Sales) {
        grid->addWidget(new QLabel(QStringLiteral("Kod Księgi :"), this), 1, 0, Qt::AlignRight);
        grid->addWidget(addCombo(QStringLiteral("KKONTO"), choicesOf(kLedgerCodes), false), 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("Kod VAT:"), this), 1, 2, Qt::AlignRight);
        grid->addWidget(addCombo(QStringLiteral("DEK"), choicesOf(kSalesVatCodes), false), 1, 3, 1, 3);
    } else {
        // The purchase declaration code as its three parts.
        const struct {
            const char16_t *label;
            const QStringList &choices;
        } parts[] = {{u"VAT Należny:", PurchaseVatCode::kinds()},
                     {u"VAT Naliczony:", PurchaseVatCode::types()},
                     {u"VAT Udział:", PurchaseVatCode::deductions()}};
        auto *codes = new QHBoxLayout;
        // The boxes are appended as kind, type and deduction, and later code relies on this order:
        // loadLineFields fills them by index and purchaseCodeChosen passes 0, 1 and 2 to
        // PurchaseVatCode::build.
        int part = 0;
        for (const auto &p : parts) {
            auto *box = new QComboBox(this);
            box->setObjectName(QStringLiteral("purchaseCode%1").arg(part++));
            box->addItems(p.choices);
            // The choices are long texts. Sizing by a minimum of eight characters keeps three
            // boxes on one row, and eventFilter widens the one that has the focus.
            box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            box->setMinimumContentsLength(8);
            box->installEventFilter(this);
            // The activated signal comes from the user's choice and not from setCurrentIndex, so
            // loadLineFields can fill the boxes without writing the code back to the line.
            connect(box, &QComboBox::activated, this, &InvoiceEditorWindow::purchaseCodeChosen);
            codes->addWidget(new QLabel(QString::fromUtf16(p.label), this));
            codes->addWidget(box);
            purchaseCodeBoxes_.append(box);
        }
        codes->addStretch();
        grid->addLayout(codes, 1, 0, 1, 6);
    }
    // The margin beside the price, the posting periods beside the codes: two rows in all.
    marginEdit_ = new QLineEdit(this);
    marginEdit_->setObjectName(QStringLiteral("line.MARZA"));
    marginEdit_->setReadOnly(true);
    marginEdit_->setFocusPolicy(Qt::ClickFocus);
    marginEdit_->setToolTip(QStringLiteral("Marża uzyskana na podstawie ostatniej ceny zakupu z kartoteki magazynowej"));
    grid->addWidget(new QLabel(QStringLiteral("Marża :"), this), 0, 6, Qt::AlignRight);
    grid->addWidget(marginEdit_, 0, 7);
    // The posting periods are the document's (YYYY.MM), shown with its line fields.
    auto *periods = new QHBoxLayout;
    // Although they stand among the line fields, A2 and A3 are created by lineEdit and so are
    // bound to the header form. Editing them goes through fieldEdited and changes the document,
    // not the line.
    QLineEdit *ledgerPeriod = lineEdit(fld::A2, 80);
    ledgerPeriod->setToolTip(QStringLiteral("Okres księgowania do Książki Przychodów i Rozchodów"));
    QLineEdit *vatPeriod = lineEdit(fld::A3, 80);
    vatPeriod->setToolTip(QStringLiteral("Okres księgowania do Ewidencji VAT"));
    periods->addWidget(new QLabel(QStringLiteral("KPiR :"), this));
    periods->addWidget(ledgerPeriod);
    periods->addWidget(new QLabel(QStringLiteral("VAT :"), this));
    periods->addWidget(vatPeriod);
    periods->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("Okres księgowania :"), this), 1, 6, Qt::AlignRight);
    grid->addLayout(periods, 1, 7);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 2);
    return box;
}

// Shows the current line's details below the grid. It runs when the cursor moves and after edits,
// and also restores the stored values when an edit was refused.
void InvoiceEditorWindow::loadLineFields()
{
    const Table &l = dm_.lines;
    // A first line being inserted is not yet among the table's records, so the Insert state has to
    // count as having a line; otherwise its fields would stay disabled until it was saved.
    const bool hasLine = !l.isEmpty() || l.state() == TableState::Insert;
    // A null margin is shown as an empty field, which keeps "not known" apart from a margin of 0.
    marginEdit_->setText(hasLine && !l.isNull(fld::MARZA) ? l.money(fld::MARZA).format() : QString());
    if (!purchaseCodeBoxes_.isEmpty()) {
        const QString rd = dm_.headers.string(fld::RD);
        const auto decoded = PurchaseVatCode::decode(rd.isEmpty() ? QChar() : rd.at(0), hasLine ? l.string(fld::DEK) : QString());
        const QString shown[] = {decoded.kind, decoded.type, decoded.deduction};
        for (int i = 0; i < purchaseCodeBoxes_.size(); ++i) {
            QComboBox *box = purchaseCodeBoxes_[i];
            box->setEnabled(hasLine && !readOnly_);
            // Index -1 clears the box. That happens when there is no line, and also when findText
            // does not find the decoded part among the choices, so an unknown code shows as blank
            // and not as the first entry.
            box->setCurrentIndex(hasLine ? box->findText(shown[i]) : -1);
        }
    }
    // A coded choice shows the entry of its code; "brak" for none.
    lineForm_->load();
}

// Takes an edit from the fields below the grid, or a code built by purchaseCodeChosen, writes it
// to the current line through DocumentSession and saves at once. Edits are dropped when the
// document is read-only or there is no line; otherwise the path ends in a reload, so a value the
// session refused is replaced by the stored one.
void InvoiceEditorWindow::lineFieldEdited(const QString &field, const QString &typed)
{
    Table &l = dm_.lines;
    if (readOnly_ || (l.isEmpty() && l.state() != TableState::Insert))
        return;
    if (Correction::isBeforeLine(l)) {
        loadLineFields(); // a line as it was before the correction is not edited
        return;
    }
    // A cell may still be open in the grid. Its text is committed before the line is changed and
    // saved, as the reload below would otherwise discard it.
    grid_->commitEditor();
    DocumentSession session(dm_);
    bool done = false;
    // The price is the one field here that needs parsing: it is read as money by the field's
    // definition and passed on in Money units. On a parse error the message names the field by its
    // caption and the old price is shown again. The rest are stored as trimmed text.
    if (field == QLatin1String("L1")) {
        const FieldDef *f = fieldDef(l, field);
        const FieldInput price = f ? FieldInput::parse(*f, typed, fieldCaption(lineForm_->widget(field), field)) : FieldInput{};
        if (!f || !price.ok()) {
            showError(price.error);
            loadLineFields();
            return;
        }
        done = session.setLineMoney(field, Money::fromUnits(price.value.toLongLong()));
    } else {
        done = session.setLineField(field, typed.trimmed());
    }
    // Every change of a line is saved at once.
    if (done)
        session.saveLine();
    // With a pending row the set of rows may have changed, so the model is rebuilt; otherwise
    // refreshing the existing rows is enough. The grid is then moved back to the table's current
    // record.
    const bool inserted = lineModel_->hasPendingRow();
    inserted ? lineModel_->reload() : lineModel_->refreshRows();
    grid_->followCursor();
    loadLineFields();
    loadTotals();
}

// Builds the bottom row: save, paging, VAT summary and the amounts. totals_ maps header field
// names to their read-only displays, and loadTotals uses the keys as the fields to read, so an
// amount is added by extending the table below.
QWidget *InvoiceEditorWindow::buildTotals()
{
    auto *box = new QWidget(this);
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    saveButton_ = new QPushButton(QStringLiteral("ZAPISZ"), box);
    saveButton_->setObjectName(QStringLiteral("saveHeader"));
    connect(saveButton_, &QPushButton::clicked, this, &InvoiceEditorWindow::saveHeader);
    h->addWidget(saveButton_);
    previousButton_ = new QPushButton(QStringLiteral("Poprzednia faktura "), box);
    nextButton_ = new QPushButton(QStringLiteral("Następna faktura"), box);
    connect(previousButton_, &QPushButton::clicked, this, [this] { moveTo(false); });
    connect(nextButton_, &QPushButton::clicked, this, [this] { moveTo(true); });
    h->addWidget(previousButton_);
    h->addWidget(nextButton_);
    auto *vat = vatButton_ = new QPushButton(QStringLiteral("VAT"), box);
    vat->setObjectName(QStringLiteral("vatSummaryButton"));
    vat->setToolTip(QStringLiteral("Rozliczenie VAT"));
    connect(vat, &QPushButton::clicked, this, [this] {
        // The summary is computed from the lines at the moment of the click and not from the
        // header amounts shown beside the button.
        VatSummaryWindow window(VatSummary::of(shownLines()), this);
        window.exec();
    });
    h->addWidget(vat);
    h->addStretch();
    const QString rd = dm_.headers.string(fld::RD);
    const bool bill = DocumentKinds::is(rd, &DocumentKind::bill);
    const struct {
        const char *field;
        const char16_t *label;
        bool hiddenForBills;
    } totals[] = {{"NETTO", u"NETTO :", true}, {"VAT", u"VAT :", true}, {"KWOTA", u"Razem :", false},
                  {"DOZAP", u"DO ZAPŁATY :", false}};
    for (const auto &t : totals) {
        // A bill gets no NETTO and VAT displays at all. totals_ then lacks these keys: loadTotals
        // passes over them and totalText returns an empty string.
        if (bill && t.hiddenForBills)
            continue;
        auto *edit = new QLineEdit(box);
        edit->setObjectName(QLatin1String(t.field));
        edit->setReadOnly(true);
        edit->setAlignment(Qt::AlignRight);
        edit->setFixedWidth(110);
        h->addWidget(new QLabel(text(t.label), box));
        h->addWidget(edit);
        totals_.insert(QLatin1String(t.field), edit);
    }
    return box;
}

// Turns the model's stored values into the input of VatSummary::of. It reads through the model
// rather than the table, so the table's cursor, and with it the line the user is on, does not
// move.
QList<DocumentTotals::Line> InvoiceEditorWindow::shownLines() const
{
    QList<DocumentTotals::Line> lines;
    for (int row = 0; row < lineModel_->rowCount(); ++row) {
        // The pending row has no stored values yet, so an unfinished line does not enter the
        // summary.
        if (lineModel_->isPendingRow(row))
            continue;
        auto money = [&](const char *field) {
            return Money::fromUnits(lineModel_->storedValue(row, QLatin1String(field)).toLongLong());
        };
        // A blank VAT is passed on as nullopt. Read through toLongLong alone it would become 0 and
        // could no longer be told from a VAT amount that really is zero.
        const QVariant vat = lineModel_->storedValue(row, QStringLiteral("VAT"));
        lines.append({lineModel_->storedValue(row, QStringLiteral("SVAT")).toString(), money("WNETTO"),
                      vat.isNull() ? std::nullopt : std::optional<Money>(money("VAT")), money("WBRUTTO"),
                      int(lineModel_->storedValue(row, QStringLiteral("POZ")).toLongLong())});
    }
    return lines;
}

// Gives the text as displayed. An amount this document kind does not show yields an empty string,
// not "0.00".
QString InvoiceEditorWindow::totalText(const QString &field) const
{
    const QLineEdit *edit = totals_.value(field);
    return edit ? edit->text() : QString();
}

// Fills the header widgets from the current record. It is also the way back after a refused edit,
// since it overwrites what the user typed with the table's values. loading_ is set meanwhile, so a
// change reported during the fill is ignored by fieldEdited.
void InvoiceEditorWindow::loadHeader()
{
    loading_ = true;
    const Table &h = dm_.headers;
    // Must come first: the steps below replace or refine what the form has just loaded, above all
    // the raw document number.
    headerForm_->load();
    if (cashMark_)
        cashMark_->setText(h.logical(fld::B2) ? QStringLiteral("MP") : QString());
    if (ksefStage_) {
        // A refusal is shown with the service's reason (whole in the tip), so the user knows
        // what to mend before sending again.
        const KsefState::Stage stage = KsefState::stageOf(h);
        const QString reason = stage == KsefState::Stage::Rejected ? ksef::Records::refusalOf(dm_) : QString();
        ksefStage_->setText(KsefState::caption(stage));
        ksefRefusal_->setText(reason);
        ksefRefusal_->setToolTip(reason);
        // The reason is fetched for the Rejected stage only, so for other stages it is empty and
        // the row disappears, caption included.
        ksefForm_->setRowVisible(ksefRefusal_, !reason.isEmpty());
    }
    loadCorrection();
    // The month stays with the number once it is given.
    if (QWidget *month = headerForm_->widget(fld::MC))
        month->setEnabled(!readOnly_ && h.integer(fld::NRD) == 0);
    // The number as printed, once the document has one.
    auto *number = static_cast<QLineEdit *>(headerForm_->widget(fld::NRD));
    number->setText(h.integer(fld::NRD) > 0 ? DocumentNumbering(dm_).printedNumber(h) : QString());
    loading_ = false;
}

// Copies amounts already held in the header record; nothing is added up here. The lines must have
// been saved for a change in them to show.
void InvoiceEditorWindow::loadTotals()
{
    for (auto it = totals_.cbegin(); it != totals_.cend(); ++it)
        it.value()->setText(dm_.headers.money(it.key()).format());
}

// Finds the caption the user sees beside a widget, for use in error messages. It searches the form
// layouts, then the grid layouts, and returns the field's own name when neither gives a label or
// the widget is null.
QString InvoiceEditorWindow::fieldCaption(const QWidget *w, const QString &field) const
{
    // "Data wystawienia :" names the field "Data wystawienia".
    auto plainCaption = [](const QLabel *label) {
        QString caption = label->text().remove(QLatin1Char('&')).trimmed();
        if (caption.endsWith(QLatin1Char(':')))
            caption.chop(1);
        return caption.trimmed();
    };
    for (const QFormLayout *form : findChildren<QFormLayout *>()) {
        for (int row = 0; w && row < form->rowCount(); ++row) {
            QLayoutItem *fieldItem = form->itemAt(row, QFormLayout::FieldRole);
            QLayoutItem *labelItem = form->itemAt(row, QFormLayout::LabelRole);
            auto *label = labelItem ? qobject_cast<QLabel *>(labelItem->widget()) : nullptr;
            if (!fieldItem || !label)
                continue;
            // The widget may fill the field cell itself or sit inside a container there. ONIP, for
            // example, lies in a row widget shared with the bank field, and the row's label gives
            // "NIP".
            bool holds = fieldItem->widget() == w || (fieldItem->widget() && fieldItem->widget()->isAncestorOf(w));
            // Handles cells that hold a layout, such as the contractor number's row. Only the
            // direct items of that layout are examined, so a widget nested more deeply is not
            // found this way.
            if (QLayout *inner = fieldItem->layout())
                for (int i = 0; !holds && i < inner->count(); ++i)
                    holds = inner->itemAt(i)->widget() == w;
            if (holds)
                return plainCaption(label);
        }
    }
    // Below the grid the caption stands in the cell to the left.
    for (const QGridLayout *grid : findChildren<QGridLayout *>()) {
        // A line field is located by its cell: KWIU stands in row 0, column 1, so the label in
        // column 0 gives "PKWIU". A widget in column 0, or one whose left neighbour is not a
        // label, is passed over.
        const int at = w ? grid->indexOf(const_cast<QWidget *>(w)) : -1;
        if (at < 0)
            continue;
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(at, &row, &column, &rowSpan, &columnSpan);
        QLayoutItem *left = column > 0 ? grid->itemAtPosition(row, column - 1) : nullptr;
        if (auto *label = left ? qobject_cast<QLabel *>(left->widget()) : nullptr)
            return plainCaption(label);
    }
    return field;
}

// The single path by which typed text reaches the header: find the field's definition, parse the
// text by kind of field, report errors, skip unchanged values, then set the value and reload.
// Dictionary choices, the cash mark and the correction reference come through here as well, so
// they meet the same checks.
void InvoiceEditorWindow::fieldEdited(const QString &field, const QString &typed)
{
    if (loading_ || readOnly_)
        return;
    Table &h = dm_.headers;
    const FieldDef *f = fieldDef(h, field);
    // One rule for what a field takes from typed text, as in the grids and the clipboard.
    const QString label = fieldCaption(headerForm_->widget(field), field);
    // The order of the cases matters. Dates and periods are recognised by field name before the
    // stored type is considered. For a logical field any text means true and empty text false; an
    // emptied money field becomes 0, not an error; a field without a definition takes the text
    // unchanged.
    FieldInput input;
    if (InvoicingTables::headerDateFields().contains(field))
        input = FieldInput::date(typed, label, field == fld::DATAZ);
    else if (InvoicingTables::headerPeriodFields().contains(field))
        input = FieldInput::period(typed, label);
    else if (f && f->type == FieldType::Logical)
        input = {QVariant(!typed.isEmpty()), {}};
    else if (f && f->type == FieldType::Money && typed.trimmed().isEmpty())
        input = {QVariant(qint64(0)), {}};
    else if (f)
        input = FieldInput::parse(*f, typed, label);
    else
        input = {QVariant(typed), {}};
    // Nothing has been written yet at this point, so reloading is enough to put the old value back
    // in place of the refused text.
    if (!input.ok()) {
        showError(input.error);
        loadHeader();
        return;
    }
    const QVariant value = input.value;
    // Leaving a field without a real change must not put the header into editing, since moveTo and
    // the print command would then save it. The comparison ignores surrounding blanks. Money and
    // logical fields skip this test and are set even when equal.
    if (h.value(field).toString().trimmed() == value.toString().trimmed() && f && f->type != FieldType::Money
        && f->type != FieldType::Logical)
        return;
    // The field's rules run as it is set (due date, closed months, currency).
    ensureEditing(h);
    h.setValue(field, value);
    loadHeader();
    loadTotals();
}

// ONR is looked up by number and ONIP by tax number. On a hit the catalog entry fills the
// document's contractor fields. On a miss the text is kept as an ordinary edit, so a document can
// name a contractor the catalog does not hold.
void InvoiceEditorWindow::contractorTyped(const QString &field, const QString &typed)
{
    ContractorCatalog catalog(dm_.contractors, dm_.contractorNotes);
    const bool found = field == QLatin1String("ONR") ? catalog.findByNumber(typed) : catalog.findByNip(typed);
    if (found) {
        catalog.takeOver(dm_.headers, mode_ == Mode::Sales ? ContractorCatalog::Document::Sales
                                                           : ContractorCatalog::Document::Purchase);
        loadHeader();
    } else {
        fieldEdited(field, typed);
    }
}

// Picks a contractor from the catalog window. No number is handed back: takeOver works from the
// record on which the window left the shared contractors table, so nothing may move that table in
// between.
void InvoiceEditorWindow::chooseContractor()
{
    if (readOnly_)
        return;
    ContractorCatalogWindow window(dm_.contractors, dm_.contractorNotes, dm_.context().workingDirectory, this);
    if (window.exec() != QDialog::Accepted)
        return;
    ContractorCatalog(dm_.contractors, dm_.contractorNotes)
        .takeOver(dm_.headers, mode_ == Mode::Sales ? ContractorCatalog::Document::Sales
                                                    : ContractorCatalog::Document::Purchase);
    loadHeader();
}

// Commits the open cell, then saves the pending line; in the reverse order the last typed cell
// would be missing from the saved line. False means that the line could not be saved, and the
// callers then give up what they were about to do.
bool InvoiceEditorWindow::finishLine()
{
    grid_->commitEditor();
    return lineModel_->savePending();
}

// Saves the header and reports whether the caller may go on. Both a "no" to the numbering question
// and a failed save return false, which stops paging, printing, new lines and payments. Only the
// failed save reloads the header; after a "no" the typed values simply stay.
bool InvoiceEditorWindow::saveHeader()
{
    // The number comes with the first save: a sales document naming no buyer is numbered only
    // when the user says so.
    DocumentSession session(dm_);
    // An empty question means there is nothing to ask, so the user is not interrupted.
    if (const QString question = session.numberingQuestion(); !question.isEmpty() && !askYesNo(question))
        return false;
    if (!session.saveHeader()) {
        loadHeader();
        return false;
    }
    // The lines follow the header they now belong to by its number.
    dm_.lines.refresh();
    lineModel_->reload();
    loadHeader();
    loadTotals();
    return true;
}

// Adds a line at the end and opens it for typing. The previous line is stored first, then the
// header is saved if it has open changes or no number yet, because lines belong to a document by
// its number. A failure at one of these steps leaves the grid without a new line.
void InvoiceEditorWindow::newLine()
{
    if (!finishLine())
        return;
    if (dm_.headers.state() != TableState::Browse || dm_.headers.integer(fld::NRD) == 0)
        if (!saveHeader())
            return;
    // The register's defaults (position, rate, declaration codes) come with the new line.
    if (!DocumentSession(dm_).addLine())
        return;
    lineModel_->reload();
    // The index is taken after the reload, when the model knows the pending row, which is its
    // last. Editing starts in INDEKS, where the goods number is typed.
    const QModelIndex first = lineModel_->index(lineModel_->rowCount() - 1, lineModel_->columnOf(QStringLiteral("INDEKS")));
    grid_->setFocus();
    grid_->setCurrentIndex(first);
    grid_->edit(first);
    navigator_->updateActions();
}

// Removes the current line. One still being inserted goes without a question, as nothing stored is
// lost; a stored line needs a confirmation. The open cell editor is dropped rather than committed,
// so its text is not written to a line about to disappear.
void InvoiceEditorWindow::deleteLine()
{
    grid_->dropEditor();
    Table &lines = dm_.lines;
    if (lines.state() != TableState::Insert) {
        if (lines.isEmpty() || !askYesNo(QStringLiteral("Usunąć rekord?")))
            return;
        // Pending edits of the line are cancelled first, so that the delete starts from a table in
        // a settled state and does not store them on the way.
        if (lines.state() == TableState::Edit)
            lines.cancel();
    }
    DocumentSession(dm_).deleteLine();
    lineModel_->reload();
    loadTotals();
}

// QDialog sends accept, reject, Escape and the close button through done, so the closing checks
// sit here and cover these ways out together.
void InvoiceEditorWindow::done(int result)
{
    grid_->commitEditor();
    // The session decides what has to be asked or saved and is lent this window's means: its
    // question box and its own saveHeader, which also reloads the grid and header if the window
    // stays open.
    const auto outcome = DocumentSession(dm_).close({
        .ask = [](const DocumentSession::ClosingQuestion &q) { return askYesNo(q.text); },
        .saveHeader = [this] { return saveHeader(); },
        .monthFilter = dm_.selectedMonth(),
    });
    // Returning without calling the base class keeps the dialog open, with the document still
    // current.
    if (outcome.result == DocumentSession::Closed::StayOpen)
        return;
    if (!outcome.warning.isEmpty())
        showWarning(outcome.warning);
    QDialog::done(result);
}

// Three inputs that together make up one header field, NRDZ1. That is why they are not bound to
// headerForm_ but have their own pair of functions: loadCorrection splits the field and
// correctionEdited joins it again.
QWidget *InvoiceEditorWindow::buildCorrection()
{
    auto *box = new QGroupBox(QStringLiteral("Korekta :"), this);
    box->setObjectName(QStringLiteral("correctionGroup"));
    box->setFlat(true);
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(0, 2, 0, 0);
    correctionYear_ = new QLineEdit(box);
    correctionYear_->setObjectName(QStringLiteral("correctionYear"));
    correctionYear_->setMaxLength(4);
    correctionYear_->setMaximumWidth(50);
    correctionMonth_ = new QComboBox(box);
    correctionMonth_->setObjectName(QStringLiteral("correctionMonth"));
    correctionMonth_->addItem(QString()); // a yearly register's document has no month
    for (int m = 1; m <= 12; ++m)
        correctionMonth_->addItem(QString::number(m).rightJustified(2, QLatin1Char('0')));
    correctionNumber_ = new QLineEdit(box);
    correctionNumber_->setObjectName(QStringLiteral("correctionNumber"));
    correctionNumber_->setMaxLength(6);
    correctionNumber_->setMaximumWidth(70);
    h->addWidget(new QLabel(QStringLiteral("Rok :"), box));
    h->addWidget(correctionYear_);
    h->addWidget(correctionMonth_);
    h->addWidget(new QLabel(QStringLiteral("Numer :"), box));
    h->addWidget(correctionNumber_);
    h->addStretch();
    for (QLineEdit *edit : {correctionYear_, correctionNumber_})
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            // editingFinished also fires when the user merely leaves the field, and Enter can make
            // it fire twice. isModified lets only typed changes through. The flag is cleared
            // before the call, since an error message opened there takes the focus and would
            // trigger the signal again.
            if (edit->isModified()) {
                edit->setModified(false);
                correctionEdited();
            }
        });
    connect(correctionMonth_, &QComboBox::activated, this, &InvoiceEditorWindow::correctionEdited);
    return box;
}

// Splits the reference by position: "20240312" gives year "2024", month "03" and number "12". It
// returns early when this document kind has no correction group.
void InvoiceEditorWindow::loadCorrection()
{
    if (!correctionYear_)
        return;
    // NRDZ1: the corrected document's year (4), month (2) and number.
    const QString key = dm_.headers.string(fld::NRDZ1);
    correctionYear_->setText(key.left(4).trimmed());
    // The empty first entry stands for no month. A blank month matches it directly, and for a text
    // not in the list findText's -1 is raised to 0, so both cases show the empty entry.
    correctionMonth_->setCurrentIndex(std::max(0, correctionMonth_->findText(key.mid(4, 2).trimmed())));
    correctionNumber_->setText(key.mid(6).trimmed());
    for (QWidget *w : std::initializer_list<QWidget *>{correctionYear_, correctionMonth_, correctionNumber_})
        w->setEnabled(!readOnly_);
}

// Joins the three inputs into one reference and hands it to fieldEdited. The reload there runs
// loadCorrection, so the inputs afterwards show the reference as it was stored.
void InvoiceEditorWindow::correctionEdited()
{
    const QString month = correctionMonth_->currentIndex() >= 0 ? correctionMonth_->currentText() : QString();
    fieldEdited(fld::NRDZ1, Correction::reference(correctionYear_->text(), month, correctionNumber_->text()));
}

// Joins the three choices into one declaration code and stores it in DEK as if it had been typed.
// A sales editor has no such boxes, which the size test catches.
void InvoiceEditorWindow::purchaseCodeChosen()
{
    if (purchaseCodeBoxes_.size() != 3)
        return;
    const QString code = PurchaseVatCode::build(purchaseCodeBoxes_[0]->currentText(), purchaseCodeBoxes_[1]->currentText(),
                                                purchaseCodeBoxes_[2]->currentText());
    lineFieldEdited(QStringLiteral("DEK"), code);
}

// fieldEdited reads empty text as false and other text as true for a logical field, so an empty
// string clears the mark and "1" sets it.
void InvoiceEditorWindow::toggleCashMark()
{
    if (readOnly_)
        return;
    fieldEdited(fld::B2, dm_.headers.logical(fld::B2) ? QString() : QStringLiteral("1"));
}

// Stores the document's contractor in the catalog. A result of 0 from saveFrom ends the command
// with the header left as it is; otherwise the header is saved and shown again.
void InvoiceEditorWindow::saveToCatalog()
{
    if (readOnly_)
        return;
    ContractorCatalog catalog(dm_.contractors, dm_.contractorNotes);
    if (catalog.saveFrom(dm_.headers) == 0)
        return;
    // The header may now carry the contractor's number: it is saved with it.
    DocumentSession(dm_).saveHeader();
    loadHeader();
}

// Opens the comment of the current line, in a closed month for reading only. The open cell is
// committed first, because the memo works on the same record and the grid is refreshed afterwards.
void InvoiceEditorWindow::openLineComment()
{
    Table &l = dm_.lines;
    if (l.isEmpty() && l.state() != TableState::Insert)
        return;
    grid_->commitEditor();
    {
        MemoWindow comment(l, QStringLiteral("FF"), QStringLiteral("Komentarz do pozycji na fakturze"),
                           QStringLiteral("Linie należy oddzielać klawiszem ENTER"), readOnly_, this);
        comment.exec();
    }
    lineModel_->hasPendingRow() ? lineModel_->reload() : lineModel_->refreshRows();
    grid_->followCursor();
}

// Adds one line for each item picked in the material index. The numbers are copied out before the
// index window is destroyed, and the lines are added after that, so the window is no longer there
// while the tables change.
void InvoiceEditorWindow::chooseGoods()
{
    if (readOnly_ || !dm_.materials.isOpen())
        return;
    QStringList chosen;
    {
        MaterialIndexWindow window(dm_, this);
        if (window.exec() != QDialog::Accepted)
            return;
        chosen = window.chosenNumbers();
    }
    // Each item becomes a new line, as if its number were typed into it.
    for (const QString &number : chosen) {
        if (!finishLine())
            break;
        // Repeated for each item, but once the header is saved and numbered the condition is false
        // and the save is skipped.
        if ((dm_.headers.state() != TableState::Browse || dm_.headers.integer(fld::NRD) == 0) && !saveHeader())
            break;
        DocumentSession session(dm_);
        // The steps build on one another, so the chain stops at the first that fails. Lines saved
        // for earlier items remain, later items are not tried, and the views below are reloaded in
        // either case.
        if (!session.addLine() || !session.setLineField(fld::INDEKS, number) || !session.saveLine())
            break;
    }
    lineModel_->reload();
    grid_->followCursor();
    loadLineFields();
    loadTotals();
}

// Edits the attachment text, which belongs to the header record; hence the header is loaded again
// at the end. In a closed month the window opens read-only and its dictionary button is disabled
// with it.
void InvoiceEditorWindow::editAttachment()
{
    Table &h = dm_.headers;
    MemoWindow attachment(h, QStringLiteral("Ff"), QStringLiteral("Załącznik do faktury"),
                          QStringLiteral("linie należy rozdzielić klawiszem ENTER"), readOnly_, this);
    attachment.setObjectName(QStringLiteral("attachmentWindow"));
    // "..." fills the text from the attachment-text dictionary.
    auto *texts = new QPushButton(QStringLiteral("..."), &attachment);
    texts->setObjectName(QStringLiteral("attachmentTextsButton"));
    texts->setToolTip(QStringLiteral("Słownik tekstów załącznika"));
    texts->setEnabled(!readOnly_ && dm_.descriptions.isOpen());
    // The attachment window is both the context of the connection and the parent of the inner
    // window, so neither outlives it. A chosen text replaces the whole content of the editor; it
    // is not inserted at the cursor.
    connect(texts, &QPushButton::clicked, &attachment, [this, &attachment] {
        AttachmentTextWindow window(dm_.descriptions, &attachment);
        window.setChoosing(true);
        if (window.exec() == QDialog::Accepted && window.hasChoice())
            attachment.editor()->setPlainText(window.chosenText());
    });
    attachment.layout()->addWidget(texts);
    attachment.exec();
    loadHeader();
}

// Gives a numbered document another number. A document without a number has nothing to change, and
// a line that cannot be saved stops the command before the dialog opens.
void InvoiceEditorWindow::changeNumber()
{
    Table &h = dm_.headers;
    if (readOnly_ || h.integer(fld::NRD) == 0 || !finishLine())
        return;
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Zmiana numeru"));
    auto *form = new QFormLayout(&dialog);
    auto *number = new QLineEdit(QString::number(h.integer(fld::NRD)), &dialog);
    number->setObjectName(QStringLiteral("newNumber"));
    form->addRow(QStringLiteral("Nowy numer dokumentu"), number);
    auto *buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("Zapisz"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Zrezygnuj"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    bool ok = false;
    // Blanks around the number are accepted, so " 15 " becomes 15. Text such as "12a" fails to
    // convert and is passed on as -1.
    const qint64 typed = number->text().trimmed().toLongLong(&ok);
    // A text that is not a number is refused by the numbering in its own words.
    DocumentNumbering(dm_).changeNumber(h, ok ? typed : -1);
    // Lines are tied to the document by its number, so they are read again under the number the
    // header has now, whether or not the change was accepted.
    dm_.lines.refresh();
    lineModel_->reload();
    loadHeader();
}

// Handles the cash mark, which has no signal of its own, and the width of the purchase code boxes.
// Other events are passed to the base class.
bool InvoiceEditorWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cashMark_ && event->type() == QEvent::MouseButtonDblClick) {
        toggleCashMark();
        // True marks the double click as dealt with, so the label does not receive it as well.
        return true;
    }
    // A purchase code box shows its whole choice while it has the focus.
    if (auto *box = qobject_cast<QComboBox *>(watched); box && purchaseCodeBoxes_.contains(box)) {
        // The current text's width is added to the size hint, which is based on eight characters.
        // On losing the focus the minimum returns to 0 and the box shrinks again. The event itself
        // is still passed on below, as the box needs it to work normally.
        if (event->type() == QEvent::FocusIn)
            box->setMinimumWidth(box->sizeHint().width() + box->fontMetrics().horizontalAdvance(box->currentText()));
        else if (event->type() == QEvent::FocusOut)
            box->setMinimumWidth(0);
    }
    return QDialog::eventFilter(watched, event);
}

// Saves the document, opens the payments window and shows the outcome. If the save fails or the
// user declines the numbering, the window does not open.
void InvoiceEditorWindow::openPayments()
{
    DocumentSession session(dm_);
    // Payment entries hang on the document's number: the document is saved (and numbered) first.
    if (!saveHeader())
        return;
    {
        PaymentsWindow window(dm_, session, this);
        window.exec();
    }
    // The entries may have changed the amount paid and what is left to pay: the first is shown by
    // the header form, the second among the totals, so both are loaded.
    loadHeader();
    loadTotals();
}

} // namespace qx
