/*
 * Lets the user edit the registers table in a grid, with counter boxes and a numbering mask check
 * beside it. The table's cursor ties these together: a scroll listener and the model's signals
 * call showCounters(), and counterEdited() sends a typed number back through the model. Opening
 * the window widens the filter on the shared registers table, so closing has to undo that. done()
 * saves, detaches the listener, restores the filter and then calls the owner's callback, in that
 * order; the destructor cleans up if done() did not run.
 */
#include "invoicing/registers/ui/RegistersWindow.h"
#include "qx/FieldNames.h"

#include "foundation/ui/HelpWindow.h"

#include "foundation/startup/Session.h"
#include "foundation/ui/TableGrid.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "foundation/registers/NumberMask.h"
#include "invoicing/registers/RegisterMaintenance.h"
#include "invoicing/registers/ui/RegisterCreationWindow.h"
#include "invoicing/registers/ui/RegisterGridModel.h"

#include <QHeaderView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>

#include "foundation/ui/AccessKeys.h"
#include "foundation/ui/ScreenFit.h"
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace qx {

namespace {

const QStringList kKindsNote = {
    QStringLiteral("Oznaczenie rejestrów :"),
    QStringLiteral(" A - Sprzedaż VAT                 C - Zakupy                     E - Pro forma"),
    QStringLiteral(" B - Korekta sprzedaży VAT    D - Korekta zakupów        "),
    QStringLiteral(" I  - Sprzedaż pozostała         N - Faktura wewnętrzna    O - Korekta Faktury wewnętrznej"),
    QStringLiteral(" F - Dokumenty WZ               G - Dokumenty PZ"),
    QStringLiteral(" R - Rachunki                       S - Korekta Rachunku "),
};

// One string per line of the note; the height of its box is computed from their number.
const QStringList kMaskNote = {
    QStringLiteral("Symbol kodujący  Po dekodowaniu       Opis"),
    QStringLiteral("[NRD]                      4                       numer dokumentu [(999)NRD] numer dokumentu w postaci 004"),
    QStringLiteral("[MC]                        IV                      miesiąc wystawienia dokumentu w postaci rzymskiej"),
    QStringLiteral("[mc]                         04                     miesiąc wystawienia dokumentu cyframi arabskimi "),
    QStringLiteral("[ROK]                     2001                   rok wystawienia dokumentu"),
};

// Builds one page with captions above their boxes. Boxes from both pages go into the same list, so
// one loop can connect or refill them; the page owns them and the list holds plain pointers.
QWidget *counterPage(const QList<std::pair<QString, QString>> &fields, QList<std::pair<QString, QLineEdit *>> &boxes,
                     QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    int column = 0;
    for (const auto &[field, caption] : fields) {
        auto *label = new QLabel(caption, page);
        label->setAlignment(Qt::AlignCenter);
        auto *box = new QLineEdit(page);
        box->setObjectName(QStringLiteral("counter_") + field);
        // A cleared box is not acceptable input for the validator, so editingFinished is not
        // emitted and no zero is stored by accident. The upper limit also guarantees that
        // toLongLong() can read whatever is accepted.
        box->setValidator(new QIntValidator(0, 999999999, box));
        box->setAlignment(Qt::AlignRight);
        box->setFixedWidth(52);
        grid->addWidget(label, 0, column);
        grid->addWidget(box, 1, column);
        boxes.append({field, box});
        ++column;
    }
    // column now points one past the last box; stretching that empty column keeps the boxes
    // together on the left.
    grid->setColumnStretch(column, 1);
    return page;
}

} // namespace

RegistersWindow::RegistersWindow(InvoicingDataModule &dm, QWidget *parent) : QDialog(parent), dm_(dm)
{
    setWindowTitle(QStringLiteral("Rejestry"));
    HelpWindow::install(this, QStringLiteral("slowniki"));
    // While the window is shown every register is listed, the VAT program's J-M too.
    dm_.showAllRegisters(true);
    // The changed filter is followed by a refresh so that the rows match it before the grid's
    // model is built on them.
    dm_.registers.refresh();
    // A cursor left past the end is brought back to a record, since the counters and the mask
    // check read the current one.
    if (dm_.registers.isEmpty() || dm_.registers.eof())
        dm_.registers.first();

    auto *menu = new QMenuBar(this);
    QMenu *tasks = menu->addMenu(QStringLiteral("Zadania"));
    tasks->addAction(QStringLiteral("Dodaj nowy dokument"), this, &RegistersWindow::addRegister);
    tasks->addAction(QStringLiteral("Kasuj zbiór dokumentów"), this, &RegistersWindow::deleteRegister);
    AccessKeys::assign(menu);

    model_ = new RegisterGridModel(dm_.registers, dm_.headers, this);
    grid_ = new TableGrid(this);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setTableModel(model_);
    grid_->setWordWrap(false);
    // Space for three wrapped caption lines: with a line spacing of 15 pixels, 3 * 15 + 10 = 55.
    grid_->horizontalHeader()->setFixedHeight(3 * grid_->horizontalHeader()->fontMetrics().lineSpacing() + 10);

    // The counters: twelve monthly ones or the yearly one, as the register numbers.
    auto *counterGroup = new QGroupBox(QStringLiteral("Numerator :"), this);
    counterPages_ = new QStackedWidget(counterGroup);
    // The order of the two pages matters: showCounters() selects index 0 for yearly numbering and
    // index 1 for monthly.
    counterPages_->addWidget(counterPage(RegisterMaintenance::counterFields(false), counterBoxes_, counterPages_));
    counterPages_->addWidget(counterPage(RegisterMaintenance::counterFields(true), counterBoxes_, counterPages_));
    auto *counterLayout = new QVBoxLayout(counterGroup);
    counterLayout->addWidget(counterPages_);
    for (const auto &[field, box] : counterBoxes_) {
        // The lambda takes its own copies of the field name and the pointer, so it does not depend
        // on the list's elements.
        QLineEdit *edit = box;
        const QString name = field;
        connect(edit, &QLineEdit::editingFinished, this, [this, name, edit] { counterEdited(name, edit); });
    }

    auto *kindsNote = new QLabel(kKindsNote.join(QLatin1Char('\n')), this);
    kindsNote->setObjectName(QStringLiteral("kindsNote"));
    kindsNote->setFrameShape(QFrame::StyledPanel);
    kindsNote->setMargin(6);

    auto *maskGroup = new QGroupBox(QStringLiteral("Sprawdzenie poprawnosci działania maski numeratora :"), this);
    auto *maskNote = new QPlainTextEdit(kMaskNote.join(QLatin1Char('\n')), maskGroup);
    maskNote->setObjectName(QStringLiteral("maskNote"));
    maskNote->setReadOnly(true);
    maskNote->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Five lines of note plus one spare: at 15 pixels a line, 6 * 15 + 12 = 102.
    maskNote->setFixedHeight(maskNote->fontMetrics().lineSpacing() * (kMaskNote.size() + 1) + 12);
    auto *decodeButton = new QPushButton(QStringLiteral("DEKODUJ"), maskGroup);
    decodeButton->setObjectName(QStringLiteral("decode"));
    connect(decodeButton, &QPushButton::clicked, this, &RegistersWindow::decodeMask);
    decoded_ = new QLineEdit(maskGroup);
    decoded_->setObjectName(QStringLiteral("decoded"));
    decoded_->setReadOnly(true);
    auto *decodeRow = new QHBoxLayout;
    decodeRow->addWidget(decodeButton);
    decodeRow->addWidget(decoded_, 1);
    auto *maskLayout = new QVBoxLayout(maskGroup);
    maskLayout->addWidget(maskNote);
    maskLayout->addLayout(decodeRow);

    auto *bottom = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(counterGroup);
    left->addWidget(kindsNote);
    left->addStretch(1);
    bottom->addLayout(left);
    bottom->addWidget(maskGroup, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->setContentsMargins(10, 6, 10, 10);
    layout->addWidget(grid_, 1);
    layout->addLayout(bottom);

    // Rules and counters follow the register the cursor stands on and changes of its L2.
    scrollListener_ = dm_.registers.addScrollListener([this] {
        model_->forgetDocuments();
        showCounters();
    });
    connect(model_, &QAbstractItemModel::dataChanged, this, &RegistersWindow::showCounters);
    connect(model_, &QAbstractItemModel::modelReset, this, &RegistersWindow::showCounters);
    // Loaded after the signals are connected, so that changes it announces reach the counters. The
    // direct call to showCounters() fills the boxes even if none was announced.
    model_->reload();
    grid_->followCursor();
    showCounters();
    fitToScreen(this, QSize(1340, 640));
}

// The listener captures this window, so it must be gone before the window is, or the next cursor
// move would call into a destroyed object. After done() the identifier is -1 and the filter flag
// is set, which makes both steps do nothing here.
RegistersWindow::~RegistersWindow()
{
    if (scrollListener_ >= 0)
        dm_.registers.removeScrollListener(scrollListener_);
    restoreRegisterFilter();
}

// Shows the page that fits the current register's L2 and refills the boxes on both pages; without
// a record they are emptied and disabled.
void RegistersWindow::showCounters()
{
    Table &registers = dm_.registers;
    // A record being added counts as present although the table may still be empty.
    const bool present = registers.isOpen() && (registers.state() != TableState::Browse || !registers.isEmpty());
    const bool monthly = present && registers.logical(fld::L2);
    counterPages_->setCurrentIndex(monthly ? 1 : 0);
    for (const auto &[field, box] : counterBoxes_) {
        box->setEnabled(present);
        // A focused box keeps its text, so a refresh does not overwrite what is being typed. In
        // the others setText() also clears the modified flag that counterEdited() tests.
        if (!box->hasFocus())
            box->setText(present ? QString::number(registers.integer(field)) : QString());
    }
}

// Runs when a box is left or Enter is pressed. The modified flag separates typing from a mere
// visit with the Tab key.
void RegistersWindow::counterEdited(const QString &field, QLineEdit *box)
{
    Table &registers = dm_.registers;
    if (!box->isModified() || !registers.isOpen() || registers.isEmpty())
        return;
    // Cleared before the value is written, because Enter followed by leaving the box reports the
    // same edit twice.
    box->setModified(false);
    // An equal number, such as 005 typed over 5, does not put the record into editing.
    if (registers.integer(field) == box->text().toLongLong())
        return;
    // Saved with the record: when the row is left or the window closes.
    model_->setCurrentValue(field, box->text().toLongLong());
}

void RegistersWindow::addRegister()
{
    // The creation dialog writes to this same table, so a half-finished edit is saved first; if
    // that fails, the dialog is not opened.
    grid_->commitEditor();
    if (!model_->savePending())
        return;
    RegisterCreationWindow window(dm_.registers, this);
    if (window.exec() != QDialog::Accepted)
        return;
    // Creation leaves the table's cursor on the new register; after the reload the grid is moved
    // to it.
    model_->reload();
    grid_->followCursor();
}

void RegistersWindow::deleteRegister()
{
    grid_->commitEditor();
    if (!model_->savePending())
        return;
    // Works on the register under the table's cursor. A refusal returns false and the rows stay as
    // they are.
    if (RegisterMaintenance::remove(dm_.registers, dm_.headers)) {
        model_->reload();
        grid_->followCursor();
    }
}

QString RegistersWindow::decodedMask() const { return decoded_->text(); }

// Decodes the current register's mask with the values of the document the headers stand on, or
// with sample values if there is none.
void RegistersWindow::decodeMask()
{
    Table &registers = dm_.registers;
    if (!registers.isOpen() || registers.isEmpty()) {
        decoded_->clear();
        return;
    }
    const QString mask = registers.string(fld::WZOR);
    const Table &headers = dm_.headers;
    if (headers.isOpen() && !headers.isEmpty()) {
        decoded_->setText(NumberMask::decode(mask, headers));
        return;
    }
    // No document to show: the note's example, document 4 of the working date.
    const AppContext &ctx = dm_.context();
    const QString code = registers.string(fld::RD);
    // A date written like 2026-04-15 gives "04" from positions 5 and 6. With yearly numbering the
    // month is left empty.
    const QString month = registers.logical(fld::L2) ? ctx.workingDate.mid(5, 2) : QString();
    decoded_->setText(NumberMask::decode(mask, [&](const QString &field) -> std::optional<QVariant> {
        const QString name = field.toUpper();
        // Passed as a number, so a width in the mask still applies: [(9999)NRD] gives 0004.
        if (name == QLatin1String("NRD"))
            return QVariant(qint64(4));
        if (name == QLatin1String("RD"))
            return code;
        if (name == QLatin1String("ROK"))
            return ctx.workingYear;
        if (name == QLatin1String("MC"))
            return month;
        if (name == QLatin1String("DATA"))
            return ctx.workingDate;
        // A real header column without a sample value yields an empty value, while nullopt tells
        // the decoder that no such field exists.
        return headers.isOpen() && headers.hasField(name) ? std::optional<QVariant>(QVariant()) : std::nullopt;
    }));
}

// Called from done() and from the destructor; the flag lets it take effect once. The cursor goes
// to the first record because the one it stood on may now be filtered out.
void RegistersWindow::restoreRegisterFilter()
{
    if (filterRestored_)
        return;
    filterRestored_ = true;
    dm_.showAllRegisters(false);
    dm_.registers.refresh();
    dm_.registers.first();
}

// Accepting, rejecting and closing the window all pass through here.
void RegistersWindow::done(int result)
{
    grid_->commitEditor();
    model_->savePending();
    saveTable(dm_.registers);
    // Detached before the filter is restored, since the refresh and first() move the cursor and
    // would otherwise refill the counters of a closing window.
    if (scrollListener_ >= 0) {
        dm_.registers.removeScrollListener(scrollListener_);
        scrollListener_ = -1;
    }
    restoreRegisterFilter();
    // The callback comes last, so it finds the dialog hidden and the registers already filtered.
    QDialog::done(result);
    if (onClosed_)
        onClosed_();
}

} // namespace qx
