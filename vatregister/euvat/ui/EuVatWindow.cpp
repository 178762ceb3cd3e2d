/*
 * Shows, sums and prints the lines of the VAT-UE summary for one period and one part at a time.
 * Choosing a period, a part or the correction box leads to showLines(), which turns the three into
 * a condition on dm_.euLines, the data module's table behind the grid and the navigator. sum()
 * rebuilds the lines through lines_, while print() asks for the filling date and lets printMenu()
 * number the lines before it offers pages. Each print action then reads the declaration afresh
 * through form() and sends its reports out through printPage or printBatch. An edit in progress
 * has to be saved before summing or numbering can start.
 */
#include "vatregister/euvat/ui/EuVatWindow.h"
#include "qx/VatFieldNames.h"

#include "vatregister/data/VatDataModule.h"
#include "vatregister/data/VatPeriod.h"
#include "vatregister/data/ui/ParametersWindow.h"

#include "vatregister/declarations/Vat7Subject.h"
#include "vatregister/euvat/EuVatPrintout.h"

#include "foundation/core/Messages.h"
#include "foundation/report/ui/ReportPreviewWindow.h"
#include "foundation/store/Condition.h"
#include "foundation/store/Table.h"
#include "foundation/ui/GroupedHeaderView.h"
#include "foundation/ui/ProgressWindow.h"
#include "foundation/ui/TableGrid.h"
#include "foundation/ui/TableModel.h"
#include "foundation/ui/TableNavigator.h"

#include "foundation/core/Dates.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qx {

namespace {

// Indexed by int(EuVatPart), so the order must follow the values of that enum.
const char *const kPartCaptions[] = {"Wewnątrzwspólnotowa dostawa towaru", "Wewnątrzwspólnotowe nabycie towarów",
                                     "Wewnątrzwspólnotowe świadczenie usług"};

// The grid: the declared values, then the values before the correction.
const struct {
    const char *field, *caption;
    int width;
} kColumns[] = {
    {"KRAJ", "Kod kraju", 85},
    {"NIP", "Numer Identyfikacyjy VAT kontrahnta", 265},
    {"KWOTA", "Kwota w zł", 110},
    {"TROJ", "Transakcje trójstronne", 175},
    {"KKRAJ", "Kod kraju", 85},
    {"KNIP", "Numer Identyfikacyjy VAT kontrahnta", 265},
    {"KKWOTA", "Kwota w zł", 110},
    {"KTROJ", "Transakcje trójstronne", 175},
};
// Positions of TROJ and KTROJ in kColumns. Adding or moving a column means changing these and the
// ranges 0..3 and 4..7 given to the grouped header.
constexpr int kTriangularColumns[] = {3, 7};

QString periodStyle(bool chosen)
{
    return chosen ? QStringLiteral("QPushButton { font-weight: bold; color: red; }")
                  : QStringLiteral("QPushButton { font-weight: normal; }");
}

} // namespace

// The order matters at both ends: periods_ must be read before the period buttons are built from
// it, and choosePeriod() comes last because it uses the grid, the navigator and the correction
// box.
EuVatWindow::EuVatWindow(VatDataModule &dm, QWidget *parent) : QDialog(parent), dm_(dm), lines_(dm)
{
    setWindowTitle(QStringLiteral("VAT-UE"));
    resize(1320, 560);
    periods_ = lines_.period();
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    for (const char *caption : {"Sumuj", "Drukuj", "Parametry"}) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        // Push buttons in a QDialog are auto-default, so Enter pressed while working in the grid
        // could otherwise click one.
        b->setAutoDefault(false);
        buttons_.append(b);
        top->addWidget(b);
    }
    connect(button(QStringLiteral("Sumuj")), &QPushButton::clicked, this, [this] { sum(); });
    connect(button(QStringLiteral("Parametry")), &QPushButton::clicked, this, &EuVatWindow::showParameters);
    connect(button(QStringLiteral("Drukuj")), &QPushButton::clicked, this, &EuVatWindow::print);
    // printPage and printBatch are replaceable functions, so the output can be sent elsewhere. The
    // print methods skip an empty one and still return true. The inner lambda holds its own copy
    // of the report for the preview to ask for.
    printPage = [this](const report::Report &page, const QString &fileName) {
        ReportPreviewWindow preview([page] { return page; }, this);
        preview.setFileName(fileName);
        preview.exec();
    };
    printBatch = [this](const report::Report &pages) {
        ReportPreviewWindow printer([pages] { return pages; }, this);
        printer.print();
    };
    filledOn_ = today();
    correction_ = new QCheckBox(QStringLiteral("Korekta"), this);
    top->addWidget(correction_);
    connect(correction_, &QCheckBox::toggled, this, [this] { showLines(); });
    top->addStretch();
    layout->addLayout(top);

    auto *parts = new QHBoxLayout;
    auto *group = new QButtonGroup(this);
    for (const auto &p : euVatParts()) {
        auto *r = new QRadioButton(QString::fromUtf8(kPartCaptions[int(p.part)]), this);
        group->addButton(r);
        partButtons_.insert(int(p.part), r);
        parts->addWidget(r);
        // clicked is emitted for the user's action but not by setChecked(), so checking a button
        // in code never comes back into choosePart(). The check of part A just below relies on
        // this, as the grid does not exist yet.
        connect(r, &QRadioButton::clicked, this, [this, part = p.part] { choosePart(part); });
    }
    partButtons_.value(int(EuVatPart::A))->setChecked(true);
    parts->addStretch();
    layout->addLayout(parts);

    // The period buttons get a host of their own, so showParameters() can replace them without
    // touching the rest of the window.
    periodHost_ = new QWidget(this);
    buildPeriodButtons(periodHost_);
    layout->addWidget(periodHost_);

    QList<GridColumn> columns;
    for (const auto &c : kColumns) {
        GridColumn g;
        g.field = QLatin1String(c.field);
        g.caption = QString::fromUtf8(c.caption);
        g.width = c.width;
        columns.append(g);
    }
    model_ = new TableModel(dm_.euLines, columns, this);
    grid_ = new TableGrid(this);
    header_ = new GroupedHeaderView(grid_);
    grid_->setHorizontalHeader(header_);
    grid_->setTableModel(model_);
    header_->addGroup(QStringLiteral("DEKLARACJA (jest)"), 0, 3);
    header_->addGroup(QStringLiteral("KOREKTA (było)"), 4, 7);
    for (int i = 0; i < int(std::size(kColumns)); ++i)
        grid_->setColumnWidth(i, kColumns[i].width);
    layout->addWidget(grid_, 1);

    navigator_ = new TableNavigator(model_, grid_,
                                    {TableNavigator::First, TableNavigator::Prior, TableNavigator::Next,
                                     TableNavigator::Last, TableNavigator::Insert, TableNavigator::Delete,
                                     TableNavigator::Edit, TableNavigator::Post, TableNavigator::Cancel},
                                    this);
    // A new line takes the part and period on show, so it matches those two conditions of
    // showLines(). Both are read when the line is added, and the period is then a real one,
    // because the navigator is disabled for All.
    navigator_->setNewRecordHandler([this](Table &t) {
        t.setValue(fld::TYP, QLatin1String(euVatPart(part_).letter));
        t.setValue(fld::KWARTAL, period_);
    });
    layout->addWidget(navigator_);

    // A month of 0 stands for no single month, and the window then opens on every period.
    // Otherwise it opens on the period holding that month, which for May is 5 in monthly and 2 in
    // quarterly settlement.
    const int month = VatPeriod::monthOf(dm_.selectedMonth());
    choosePeriod(month == 0 ? EuVatPeriod::All : periods_.ofMonth(month));
}

// The table outlives the window, and a condition left on it would go on hiding lines from its next
// user.
EuVatWindow::~EuVatWindow()
{
    // The data module's cursor goes back to every line.
    dm_.euLines.setCondition(Condition());
}

// Looks a button up by its visible caption. Callers use the result directly, so the text they pass
// must match the constructor's list exactly.
QPushButton *EuVatWindow::button(const QString &caption) const
{
    for (QPushButton *b : buttons_)
        if (b->text() == caption)
            return b;
    return nullptr;
}

// Runs from the constructor and again from showParameters(). The host must have no layout at that
// point, since a widget accepts only one.
void EuVatWindow::buildPeriodButtons(QWidget *host)
{
    auto *row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (int p = 1; p <= periods_.count(); ++p) {
        auto *b = new QPushButton(periods_.caption(p), host);
        b->setAutoDefault(false);
        periodButtons_.insert(p, b);
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, p] { choosePeriod(p); });
    }
    auto *all = new QPushButton(QStringLiteral("Wszystkie"), host);
    all->setAutoDefault(false);
    // All is a key in the same map, so choosePeriod() finds and highlights it like any other
    // period; its value must lie outside 1..count().
    periodButtons_.insert(EuVatPeriod::All, all);
    row->addWidget(all);
    connect(all, &QPushButton::clicked, this, [this] { choosePeriod(EuVatPeriod::All); });
}

// A period without a button falls back to All, so period_ always has a button to highlight.
void EuVatWindow::choosePeriod(int period)
{
    if (!periodButtons_.contains(period))
        period = EuVatPeriod::All;
    // The open cell editor is closed while the old condition still holds, so the typed value goes
    // to the row it was typed in.
    grid_->commitEditor();
    period_ = period;
    for (auto it = periodButtons_.cbegin(); it != periodButtons_.cend(); ++it)
        it.value()->setStyleSheet(periodStyle(it.key() == period));
    // Every period together is for reading: lines are added and summed per period.
    navigator_->setEnabled(period != EuVatPeriod::All);
    button(QStringLiteral("Sumuj"))->setEnabled(period != EuVatPeriod::All);
    button(QStringLiteral("Drukuj"))->setEnabled(period != EuVatPeriod::All);
    showLines();
}

void EuVatWindow::choosePart(EuVatPart part)
{
    grid_->commitEditor();
    part_ = part;
    // sum() comes here without a click, so the radio button may still show another part.
    if (!partButtons_.value(int(part))->isChecked())
        partButtons_.value(int(part))->setChecked(true);
    // A part without triangular transactions hides both columns, the declared one and the one from
    // before the correction.
    const bool triangular = euVatPart(part).triangular;
    for (int c : kTriangularColumns)
        grid_->setColumnHidden(c, !triangular);
    showLines();
}

void EuVatWindow::showLines()
{
    Table &t = dm_.euLines;
    // A row still being edited is saved before the new condition replaces the rows on show.
    if (t.state() != TableState::Browse)
        model_->savePending();
    // The conditions add up: with monthly periods, March, part A and the correction box give
    // KWARTAL = 3, TYP = A and a filled KKWOTA. For All the period is left out, but the part still
    // applies.
    Condition where;
    if (period_ != EuVatPeriod::All)
        where.equal(fld::KWARTAL, period_);
    where.equal(fld::TYP, QLatin1String(euVatPart(part_).letter));
    if (correction_->isChecked())
        where.notEmpty(fld::KKWOTA);
    // After an error the view is refreshed all the same, so the grid and the navigator match what
    // the table holds now.
    if (!t.setCondition(where))
        showError(QStringLiteral("Nie można odczytać zestawienia VAT-UE: %1").arg(t.lastError()));
    model_->reload();
    t.first();
    navigator_->updateActions();
}

// Finds the lines with no register entries behind them, lets the user decide on those, then sums
// the period. It returns false for All, for an edit that cannot be saved and for an error.
// Problems that did not stop the sum appear as a warning and the result is still true.
bool EuVatWindow::sum()
{
    if (period_ == EuVatPeriod::All)
        return false;
    if (dm_.euLines.state() != TableState::Browse && !model_->savePending())
        return false;
    // No value means the query failed; an empty list means there is nothing to ask about.
    const auto unmatched = lines_.withoutTotals(period_);
    if (!unmatched) {
        showError(lines_.lastError());
        return false;
    }
    // Stays false unless the user agrees, so lines typed in by hand are removed only after a yes.
    bool replace = false;
    if (!unmatched->isEmpty()) {
        QStringList shown;
        for (const EuVatLine &l : *unmatched)
            shown << QStringLiteral("%1: %2%3").arg(QLatin1String(euVatPart(l.part).letter), l.country, l.vatNumber);
        replace = askYesNo(QStringLiteral("Pozycje bez zapisów w rejestrze (wpisane ręcznie):\n%1\n"
                                          "Czy usunąć je z zestawienia?")
                               .arg(shown.join(u'\n')));
    }
    ProgressWindow progress(this);
    progress.start(QStringLiteral("Analiza danych do zestawienia"), 0);
    const auto report = lines_.sum(period_, replace);
    progress.stop();
    if (!report) {
        showError(lines_.lastError());
        showLines();
        return false;
    }
    if (!report->problems.isEmpty())
        showWarning(report->problems.join(u'\n'));
    // Ends on part A whichever part was on show, and through showLines() also brings the new lines
    // into the grid.
    choosePart(EuVatPart::A);
    return true;
}

// The date kept by the program comes first, and the system clock is used only when that one is not
// valid. The format is the one parseFilledOn() accepts, so the proposed text passes unchanged.
QString EuVatWindow::today() const
{
    const QDate d = Dates::fromStored(dm_.context().today);
    return (d.isValid() ? d : QDate::currentDate()).toString(QStringLiteral("dd-MM-yyyy"));
}

// The date comes before the numbering, so cancelling leaves the lines as they were. popup()
// returns at once; the chosen action runs later and reads filledOn_ as set here. When printMenu()
// returns null there is no menu to show.
void EuVatWindow::print()
{
    if (period_ == EuVatPeriod::All)
        return;
    const auto date = askFilledOn();
    if (!date)
        return;
    filledOn_ = *date;
    QPushButton *b = button(QStringLiteral("Drukuj"));
    if (QMenu *menu = printMenu())
        menu->popup(b->mapToGlobal(QPoint(0, b->height())));
}

std::optional<QString> EuVatWindow::askFilledOn()
{
    const QString caption = QStringLiteral("Data wypełnienia deklaracji ");
    QDialog dialog(this);
    dialog.setWindowTitle(caption);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(caption, &dialog));
    auto *edit = new QLineEdit(today(), &dialog);
    // A date such as 15-06-2026 takes exactly ten characters.
    edit->setMaxLength(10);
    layout->addWidget(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Anuluj"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // OK leads to a check instead of straight to accept(), so the dialog stays open with the text
    // selected until the date can be read or the user cancels.
    connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        if (EuVatPrintout::parseFilledOn(edit->text())) {
            dialog.accept();
            return;
        }
        showError(QStringLiteral("Nieprawidłowa data wypełnienia deklaracji: \"%1\". Wpisz datę w postaci DD-MM-RRRR, np. %2.")
                      .arg(edit->text().trimmed().left(20), today()));
        edit->setFocus();
        edit->selectAll();
    });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The dialog is accepted only after this same text was parsed, so the optional holds a date
    // here.
    return EuVatPrintout::parseFilledOn(edit->text())->toString(QStringLiteral("dd-MM-yyyy"));
}

// Numbers the period's lines first, because the counts decide how many annex pages the menu
// offers. Returns null for All, for an edit that cannot be saved and for failed numbering. The
// menu deletes itself once closed, so the caller must not keep the pointer.
QMenu *EuVatWindow::printMenu()
{
    if (period_ == EuVatPeriod::All)
        return nullptr;
    if (dm_.euLines.state() != TableState::Browse && !model_->savePending())
        return nullptr;
    ProgressWindow progress(this);
    progress.start(QStringLiteral("Przygotowanie numeratra"), 0);
    const auto counts = lines_.number(period_);
    progress.stop();
    if (!counts) {
        showError(lines_.lastError());
        return nullptr;
    }
    model_->reload();
    // Too many lines only bring a warning; the menu is built all the same.
    if (const QString over = EuVatPages::overflow(*counts); !over.isEmpty())
        showWarning(over);
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("Wszystko"), this, [this] { printEverything(); });
    menu->addAction(QStringLiteral("VAT UE str.1"), this, [this] { printForm(1, false); });
    menu->addAction(QStringLiteral("VAT UE str.2"), this, [this] { printForm(2, false); });
    using Side = EuVatPrintout::Side;
    for (const auto &p : euVatParts()) {
        // Seven supplies leave one over the form's six, so part A gets one page in each submenu. A
        // part that fits on the form has 0 pages, and its two submenus are shown but disabled.
        const int pages = EuVatPages::annexPages(p.part, (*counts)[int(p.part)]);
        for (const auto &[side, name] : {std::pair{Side::Even, "parzyste"}, std::pair{Side::Odd, "nieparzyste"}}) {
            QMenu *sub = menu->addMenu(QStringLiteral("VAT UE/%1 %2").arg(QLatin1String(p.letter), QLatin1String(name)));
            sub->setEnabled(pages > 0);
            // The actions run long after this loop, so part, n and side are captured by value. The
            // form side = side is needed because C++17 does not let a lambda capture a structured
            // binding directly.
            for (int n = 1; n <= pages; ++n)
                sub->addAction(QStringLiteral("Strona %1").arg(n), this,
                               [this, part = p.part, n, side = side] { printAnnex(part, n, side); });
        }
    }
    menu->addAction(QStringLiteral("VAT UEK str.1"), this, [this] { printForm(1, true); });
    menu->addAction(QStringLiteral("VAT UEK str.2"), this, [this] { printForm(2, true); });
    return menu;
}

// Reads the declaration again for every print, so it reflects the stored lines at the moment an
// action is chosen. The error is shown here, and callers only have to stop on an empty result.
std::optional<EuVatForm> EuVatWindow::form()
{
    auto f = lines_.form(period_, filledOn_);
    if (!f)
        showError(lines_.lastError());
    return f;
}

Vat7Printout::Options EuVatWindow::printOptions()
{
    // The settings are read from the current record, so the cursor is put on the first one
    // beforehand.
    if (dm_.settings.isOpen())
        dm_.settings.first();
    return EuVatPrintout::options(dm_.settings);
}

bool EuVatWindow::printForm(int page, bool correction)
{
    const auto f = form();
    if (!f)
        return false;
    // The menu offers no annex for the correction, so corrected lines beyond the form's rows do
    // not get printed: of seven corrected supplies, the seventh is left out. The user is told
    // which parts are affected, and the page is still printed.
    if (correction && page == 2) {
        QStringList over;
        for (const auto &p : euVatParts()) {
            const int count = int(EuVatPrintout::corrected(*f, p.part).size());
            if (count > p.formRows)
                over << QStringLiteral("część %1: %2 pozycji, formularz mieści %3").arg(QLatin1String(p.letter)).arg(count).arg(p.formRows);
        }
        if (!over.isEmpty())
            showWarning(QStringLiteral("Korekta nie mieści wszystkich poprawionych pozycji (%1); "
                                       "wydrukowano pierwsze z nich.")
                            .arg(over.join(QStringLiteral("; "))));
    }
    const report::Report r = EuVatPrintout::formPage(page, correction, *f, printOptions());
    if (printPage)
        printPage(r, report::pdfFileName(r.title));
    return true;
}

bool EuVatWindow::printAnnex(EuVatPart part, int page, EuVatPrintout::Side side)
{
    const auto f = form();
    if (!f)
        return false;
    // The part's whole list is passed on, and annexPage takes from it the rows of this sheet and
    // side.
    const report::Report r = EuVatPrintout::annexPage(part, page, side, f->linesOf(part),
                                                      EuVatPrintout::Taxpayer::of(f->taxpayer), printOptions());
    if (printPage)
        printPage(r, report::pdfFileName(r.title));
    return true;
}

// Prints the odd sides first and then the even ones. The message before each batch holds it back
// until the user confirms, which gives time to turn the paper over.
bool EuVatWindow::printEverything()
{
    const auto f = form();
    if (!f)
        return false;
    const EuVatPrintout::Batches batches = EuVatPrintout::everything(*f, printOptions());
    showMessage(MessageIcon::Information, MessageButtons::Ok, QStringLiteral("Wydruk stron nieparzystych"));
    if (printBatch)
        printBatch(batches.odd);
    showMessage(MessageIcon::Information, MessageButtons::Ok, QStringLiteral("Wydruk stron parzystych"));
    if (printBatch)
        printBatch(batches.even);
    return true;
}

void EuVatWindow::showParameters()
{
    ParametersWindow window(dm_, this);
    window.exec();
    // A changed B3 changes the periods.
    const EuVatPeriod now = lines_.period();
    // With the same kind of period the buttons and the chosen period stay as they are.
    if (now.monthly == periods_.monthly)
        return;
    periods_ = now;
    // The old buttons are children of the host and would stay on show if only the map were
    // cleared. The layout goes too, because the host cannot take a second one, and the map is
    // emptied so that choosePeriod() does not reach deleted buttons.
    qDeleteAll(periodHost_->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly));
    delete periodHost_->layout();
    periodButtons_.clear();
    buildPeriodButtons(periodHost_);
    // The old period number no longer fits: 2 meant February in monthly settlement and means the
    // second quarter now, and 5 has no quarter at all. The period is therefore chosen again from
    // the selected month, as on opening.
    const int month = VatPeriod::monthOf(dm_.selectedMonth());
    choosePeriod(month == 0 ? EuVatPeriod::All : periods_.ofMonth(month));
}

} // namespace qx
