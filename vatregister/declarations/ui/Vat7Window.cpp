/*
 * Lets the user sum, edit, save, delete, print and export VAT-7 declarations, with a list of them
 * on the first tab and the pages of the form on the following ones. The declaration on screen is
 * held twice: current_ takes the edits and asRead_ keeps the state last read, summed or saved, so
 * comparing them reveals unsaved changes. Edits flow from a field's handler into current_, and
 * refreshFields then fills the widgets from it. The handlers do nothing while refreshing_ is set
 * or when no declaration is shown.
 */
#include "vatregister/declarations/ui/Vat7Window.h"
#include "qx/VatFieldNames.h"

#include "vatregister/data/VatDataModule.h"
#include "vatregister/data/VatPeriod.h"
#include "vatregister/declarations/Vat7Calculator.h"
#include "vatregister/declarations/Vat7Printout.h"
#include "vatregister/declarations/Vat7Subject.h"
#include "vatregister/declarations/Vat7Xml.h"
#include "vatregister/declarations/ui/Vat7PageView.h"

#include "foundation/core/Messages.h"
#include "foundation/report/ui/ReportPreviewWindow.h"
#include "foundation/ui/TableGrid.h"
#include "foundation/ui/TableModel.h"

#include <QCheckBox>
#include <QDate>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qx {

namespace {

// The yes/no positions shown in pairs: the "no" box of each.
bool isNoBox(const QString &field) { return field.endsWith(QLatin1Char('a')); }
// Both boxes of a pair lead to one position: "P69" and "P69a" give 69. A name without a number,
// such as "MC", gives 0.
int positionOf(const QString &field) { return field.mid(1).remove(QLatin1Char('a')).toInt(); }

// Text positions kept in the record and their sizes.
struct TextField {
    const char *field;
    int size;
};
// This table decides which text fields can be typed in; buildPages makes the other text fields
// read-only. A new row also needs its own branch in textEdited, where a name not listed falls
// through to filledOn.
const TextField kTexts[] = {{"P72", 30}, {"P73", 30}, {"P74", 30}, {"P75", 20}, {"P76", 10}};

} // namespace

Vat7PeriodDialog::Vat7PeriodDialog(bool quarterly, int preset, QWidget *parent) : QDialog(parent), quarterly_(quarterly)
{
    setWindowTitle(QStringLiteral("Okres deklaracji "));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(quarterly ? QStringLiteral("Kwartał :") : QStringLiteral("Miesiąc :"), this));
    field_ = new QLineEdit(VatPeriod::monthText(preset), this);
    field_->setMaxLength(2);
    field_->setObjectName(QStringLiteral("okres"));
    row->addWidget(field_);
    layout->addLayout(row);
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("Przerwij"), this);
    auto *sum = new QPushButton(QStringLiteral("Sumuj"), this);
    // As the default button it is pressed by Enter in the period field.
    sum->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(sum);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(sum, &QPushButton::clicked, this, &QDialog::accept);
}

// Gives no value for empty text, for anything that is not a number and for a number outside 1 to 4
// or 1 to 12. The dialog closes on any text, so the caller has to test the result. "03" is read as
// decimal 3.
std::optional<int> Vat7PeriodDialog::period() const
{
    bool ok = false;
    const int p = field_->text().trimmed().toInt(&ok);
    if (!ok || p < 1 || p > (quarterly_ ? 4 : 12))
        return std::nullopt;
    return p;
}

// The order of the steps matters: the buttons and the pages must exist before the first
// showPeriod, because refreshFields goes through both. The list is added first and so has tab
// index 0, which makes index 1 the first page of the form.
Vat7Window::Vat7Window(VatDataModule &dm, QWidget *parent) : QDialog(parent), dm_(dm), records_(dm)
{
    setWindowTitle(QStringLiteral("VAT 7"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    for (const char *caption : {"Sumuj", "Zapisz", "Drukuj", "Kasuj", "XML"}) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        // Enter leaves a position's field; it must not press a button of the window.
        b->setAutoDefault(false);
        buttons_.insert(b->text(), b);
        bar->addWidget(b);
    }
    bar->addStretch();
    layout->addLayout(bar);
    connect(buttons_.value(QStringLiteral("Sumuj")), &QPushButton::clicked, this, &Vat7Window::askAndSum);
    connect(buttons_.value(QStringLiteral("Zapisz")), &QPushButton::clicked, this, &Vat7Window::save);
    connect(buttons_.value(QStringLiteral("Kasuj")), &QPushButton::clicked, this, &Vat7Window::removeCurrent);
    connect(buttons_.value(QStringLiteral("XML")), &QPushButton::clicked, this, &Vat7Window::exportXml);
    connect(buttons_.value(QStringLiteral("Drukuj")), &QPushButton::clicked, this, &Vat7Window::print);
    // Kept as a function object, so the way a page is output can be replaced without touching
    // print(). It reads current_ without a check and relies on print() having made one.
    printPage = [this](const report::Report &page, int number) {
        ReportPreviewWindow preview([page] { return page; }, this);
        // For page 1 of March 2019 this gives "VAT-7_2019_03_str1.pdf".
        preview.setFileName(QStringLiteral("VAT-7_%1_%2_str%3.pdf").arg(dm_.context().workingYear, current_->period).arg(number));
        preview.exec();
    };

    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_);
    // The table stores amounts as integers in Money units; this turns them into the same whole
    // text as on the form's pages.
    auto whole = [](const QVariant &v) { return Vat7Calculator::wholeText(Money::fromUnits(v.toLongLong())); };
    const bool quarterly = dm_.quarterly();
    model_ = new TableModel(dm_.declarations,
                            {{fld::MC, quarterly ? QStringLiteral("Kwartał") : QStringLiteral("Miesiąc"), 70, {}, true},
                             {fld::P7, QStringLiteral("Cel"), 80, {}, true, 2,
                              [](const QVariant &v) { return v.toLongLong() ? QStringLiteral("złożenie") : QStringLiteral("korekta"); }},
                             {fld::P40, QStringLiteral("Podstawa"), 100, {}, true, 2, whole},
                             {fld::P41, QStringLiteral("Podatek należny"), 135, {}, true, 2, whole},
                             {fld::P51, QStringLiteral("Do odliczenia"), 110, {}, true, 2, whole},
                             {fld::P54, QStringLiteral("Do wpłaty"), 100, {}, true, 2, whole},
                             {fld::P56, QStringLiteral("Nadwyżka"), 100, {}, true, 2, whole},
                             {fld::P62, QStringLiteral("Do przeniesienia"), 110, {}, true, 2, whole}},
                            this);
    model_->setReadOnly(true);
    grid_ = new TableGrid(this);
    grid_->setTableModel(model_);
    tabs_->addTab(grid_, QStringLiteral("Deklaracje"));
    // A Qt view gets a new selection model when its model is set, so this connection has to follow
    // setTableModel.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &Vat7Window::gridMoved);
    connect(grid_, &TableGrid::rowEntered, this, [this] { tabs_->setCurrentIndex(1); });
    buildPages();

    // The declaration of the register window's period, when there is one.
    const QString period = VatPeriod::monthText(selectedPeriod());
    // When the period has no declaration, current_ stays empty and the window opens on the list.
    showPeriod(period);
    if (current_)
        tabs_->setCurrentIndex(1);
    resize(920, 720);
}

// The buttons are kept by caption, so the captions in the constructor, here and in refreshFields
// must agree. An unknown caption gives null.
QPushButton *Vat7Window::button(const QString &caption) const { return buttons_.value(caption); }

// Pages count from 1 and the list from 0; a page that does not exist gives null.
QScrollArea *Vat7Window::pageArea(int page) const { return pageAreas_.value(page - 1); }

// Takes the month chosen in the register window, or today's month when none is chosen (0). On the
// quarterly form the month becomes a quarter by integer division: May has first month 4, and 4 / 3
// + 1 = 2; December has 10, and 10 / 3 + 1 = 4.
int Vat7Window::selectedPeriod() const
{
    const int month = VatPeriod::monthOf(dm_.selectedMonth());
    const int m = month == 0 ? QDate::currentDate().month() : month;
    return dm_.quarterly() ? VatPeriod::firstMonthOfQuarter(m) / 3 + 1 : m;
}

// Creates a widget for each item that has a field name and registers it in fields_ under that
// name, which is how refreshFields and the edit handlers find it. Items without a field are
// drawing only.
void Vat7Window::buildPages()
{
    const bool quarterly = dm_.quarterly();
    for (int page = 1; page <= Vat7Form::PageCount; ++page) {
        // Created without a parent, because the scroll area takes ownership in setWidget below.
        auto *view = new Vat7PageView(page, quarterly);
        for (const Vat7FormItem &item : view->items()) {
            if (item.field.isEmpty())
                continue;
            QWidget *widget = nullptr;
            if (item.kind == Vat7FormItem::Kind::Check) {
                auto *box = new QCheckBox(item.text);
                const QString field = item.field;
                // clicked, unlike toggled, is not emitted by setChecked, so refreshFields can set
                // the boxes without starting this handler. The field name is captured by value
                // because the handler outlives the loop.
                connect(box, &QCheckBox::clicked, this, [this, field](bool on) { checkClicked(field, on); });
                // The kind of taxpayer comes from the company's data.
                box->setEnabled(field != QStringLiteral("P8a") && field != QStringLiteral("P8b"));
                widget = box;
            } else {
                auto *edit = new QLineEdit;
                edit->setFrame(false);
                const int position = item.field.mid(1).toInt();
                if (item.amount) {
                    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                    // Computed positions cannot be typed over; amountEdited relies on this
                    // read-only state as well.
                    edit->setReadOnly(Vat7Calculator::isComputed(position));
                    // editingFinished comes on Enter and also when the focus leaves, even if
                    // nothing was typed, so amountEdited has to recognise an unchanged amount.
                    connect(edit, &QLineEdit::editingFinished, this, [this, position] { amountEdited(position); });
                } else {
                    bool typed = false;
                    for (const TextField &t : kTexts)
                        if (item.field == QLatin1String(t.field)) {
                            edit->setMaxLength(t.size);
                            typed = true;
                        }
                    edit->setReadOnly(!typed);
                    const QString field = item.field;
                    if (typed)
                        connect(edit, &QLineEdit::editingFinished, this, [this, field] { textEdited(field); });
                }
                // Computed positions on blue, the ones the user types on yellow, as forms are.
                edit->setStyleSheet(edit->isReadOnly() ? QStringLiteral("QLineEdit { background: #eef3f8; }")
                                                       : QStringLiteral("QLineEdit { background: #fff8dc; }"));
                widget = edit;
            }
            widget->setObjectName(item.field);
            view->place(item, widget);
            fields_.insert(item.field, widget);
        }
        auto *area = new QScrollArea(this);
        area->setWidget(view);
        area->setAlignment(Qt::AlignHCenter);
        area->verticalScrollBar()->setSingleStep(50);
        pageAreas_.append(area);
        tabs_->addTab(area, QStringLiteral("Strona %1").arg(page));
    }
}

// Replaces both copies with the stored record, so edits not yet saved are gone afterwards. An
// empty result means either that the period has no declaration or that reading failed; lastError
// tells which, and just the failure is reported.
void Vat7Window::showPeriod(const QString &period)
{
    // save() passes the period held in current_ itself, so the argument must not be used after
    // this assignment.
    current_ = records_.read(period);
    asRead_ = current_;
    if (!current_ && !records_.lastError().isEmpty())
        showError(records_.lastError());
    refreshFields();
}

void Vat7Window::gridMoved()
{
    const QModelIndex index = grid_->currentIndex();
    if (!index.isValid())
        return;
    const QString period = model_->storedValue(index.row(), fld::MC).toString();
    // The period already shown is not read again, since that would replace the edits held in
    // current_.
    if (!current_ || current_->period != period)
        showPeriod(period);
}

// Fills every widget from current_, or empties and disables them when there is none. It is called
// after each change of an amount or a box because one entry can alter several positions.
void Vat7Window::refreshFields()
{
    // Disabling a field that has the focus can finish its edit and call a handler in the middle of
    // the refresh; the flag makes the handlers return at once.
    refreshing_ = true;
    dm_.company.first();
    // Without a declaration an empty one stands in, so the subject can still be computed; the
    // tests of current_ below keep its values off the screen.
    const Vat7Declaration shown = current_.value_or(Vat7Declaration());
    const Vat7Subject subject = Vat7Subject::compute(Vat7Taxpayer::read(dm_.company), dm_.context().workingYear, shown);
    const QHash<QString, QString> texts = {
        {QStringLiteral("P1"), subject.p1},       {QStringLiteral("P5"), subject.p5}, {QStringLiteral("P6"), subject.p6},
        {QStringLiteral("P9"), subject.p9},       {QStringLiteral("MC"), shown.period},
        {QStringLiteral("P72"), shown.firstName}, {QStringLiteral("P73"), shown.surname},
        {QStringLiteral("P74"), shown.contact},   {QStringLiteral("P75"), shown.phone},
        {QStringLiteral("P76"), shown.filledOn}};
    // Boxes whose state is not simply the flag of their position, mainly the "no" halves of the
    // pairs. The others fall back to that flag, and a position without an answer leaves its box
    // unticked.
    const QHash<QString, std::optional<bool>> checks = {
        {QStringLiteral("P7"), shown.firstFiling}, {QStringLiteral("P7a"), subject.p7a}, {QStringLiteral("P8a"), subject.p8a},
        {QStringLiteral("P8b"), subject.p8b},      {QStringLiteral("P69a"), subject.p69a}, {QStringLiteral("P70a"), subject.p70a},
        {QStringLiteral("P71a"), subject.p71a}};
    for (auto it = fields_.cbegin(); it != fields_.cend(); ++it) {
        const QString &field = it.key();
        it.value()->setEnabled(current_.has_value() && field != QStringLiteral("P8a") && field != QStringLiteral("P8b"));
        if (auto *edit = qobject_cast<QLineEdit *>(it.value())) {
            const int position = field.mid(1).toInt();
            if (texts.contains(field))
                edit->setText(current_ ? texts.value(field) : QString());
            else
                edit->setText(current_ ? Vat7Calculator::wholeText(shown.amount(position)) : QString());
        } else if (auto *box = qobject_cast<QCheckBox *>(it.value())) {
            const auto value = checks.contains(field) ? checks.value(field) : shown.flag(positionOf(field));
            box->setChecked(current_ && value.value_or(false));
        }
    }
    // "Sumuj" is missing from this list because it works without a declaration on screen.
    for (const QString &caption : {QStringLiteral("Zapisz"), QStringLiteral("Drukuj"), QStringLiteral("Kasuj"), QStringLiteral("XML")})
        buttons_.value(caption)->setEnabled(current_.has_value());
    refreshing_ = false;
}

// Takes an amount from its field into current_. Text that cannot be parsed is reported, and the
// refresh then puts the old amount back.
void Vat7Window::amountEdited(int position)
{
    auto *edit = qobject_cast<QLineEdit *>(fields_.value(Vat7Declaration::field(position)));
    if (refreshing_ || !current_ || !edit || edit->isReadOnly())
        return;
    const QString text = edit->text().trimmed();
    QString reason;
    // An emptied field counts as zero and not as an error.
    const auto value = text.isEmpty() ? std::optional<Money>(Money()) : Money::parseInput(text, &reason);
    if (!value) {
        showError(QStringLiteral("Poz. %1: %2").arg(position).arg(reason));
        refreshFields();
        return;
    }
    // The comparison is made in whole amounts, as the form holds them. An entry that comes to the
    // same amount changes nothing and is just redrawn, so merely leaving a field does not reach
    // enter().
    if (current_->amount(position) == Vat7Calculator::whole(*value)) {
        refreshFields();
        return;
    }
    const QStringList warnings = Vat7Calculator::enter(*current_, position, *value);
    // Comes before the warnings so that the form already shows the new amounts while they are
    // read.
    refreshFields();
    for (const QString &w : warnings)
        showWarning(w);
}

// Stores the trimmed text in current_ and needs no refresh, since no other position is changed
// here. Whichever field is not one of P72 to P75 is taken as the date, so it must be called just
// for the fields in kTexts.
void Vat7Window::textEdited(const QString &field)
{
    auto *edit = qobject_cast<QLineEdit *>(fields_.value(field));
    if (refreshing_ || !current_ || !edit)
        return;
    const QString text = edit->text().trimmed();
    QString *target = field == QStringLiteral("P72")   ? &current_->firstName
                      : field == QStringLiteral("P73") ? &current_->surname
                      : field == QStringLiteral("P74") ? &current_->contact
                      : field == QStringLiteral("P75") ? &current_->phone
                                                       : &current_->filledOn;
    *target = text;
}

// Turns a click into a change of current_; the refresh at the end is what unticks the other box of
// a pair.
void Vat7Window::checkClicked(const QString &field, bool checked)
{
    if (refreshing_ || !current_)
        return;
    const int position = positionOf(field);
    if (position == 7) {
        // The purpose is one of the two: a first filing or a correction.
        current_->firstFiling = isNoBox(field) ? !checked : checked;
    } else if (position >= 69) {
        // "tak" and "nie" exclude each other; clearing the one ticked leaves no answer.
        current_->setFlag(position, checked ? std::optional<bool>(!isNoBox(field)) : std::nullopt);
    } else {
        // A single box has no third state: unticked is stored as false, not as unanswered.
        current_->setFlag(position, checked);
    }
    refreshFields();
}

void Vat7Window::askAndSum()
{
    // Proposes the period on screen, or the one from the register window when no declaration is
    // shown.
    Vat7PeriodDialog dialog(dm_.quarterly(), current_ ? current_->period.toInt() : selectedPeriod(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const auto period = dialog.period();
    // A period out of range ends the command without summing and without a message.
    if (!period)
        return;
    sum(*period);
}

// Sums the registers for the period and shows the result. Returns false, with the summing not done
// or not successful, when the pending edit could not be saved or records_.sum fails.
bool Vat7Window::sum(int period)
{
    // A pending edit of the shown declaration is saved first.
    if (current_ && asRead_ && *current_ != *asRead_ && !save())
        return false;
    QStringList warnings;
    const auto summed = records_.sum(period, QDate::currentDate(), &warnings);
    // Warnings are shown before the result is tested, so they appear even when the summing fails.
    for (const QString &w : warnings)
        showWarning(w);
    if (!summed) {
        showError(records_.lastError());
        return false;
    }
    model_->reload();
    // Set after the reload because that may move the list's current row, and gridMoved would then
    // put another declaration into current_. Both copies start equal, so the new sum does not
    // count as an unsaved edit.
    current_ = summed;
    asRead_ = summed;
    refreshFields();
    tabs_->setCurrentIndex(1);
    return true;
}

// Hands over the edited copy together with the one it started from, so that a change made
// elsewhere in the meantime can be noticed. sum() depends on the false returned here to stop
// before it replaces the declaration.
bool Vat7Window::save()
{
    if (!current_)
        return false;
    if (!records_.save(*current_, asRead_)) {
        showError(records_.lastError());
        // Another copy changed it: show the record as it is now.
        showPeriod(current_->period);
        return false;
    }
    // From here on the saved state is the basis for the next comparison.
    asRead_ = current_;
    model_->reload();
    return true;
}

bool Vat7Window::removeCurrent()
{
    if (!current_ || !askOkCancel(QStringLiteral("Usuń rekord")))
        return false;
    if (!records_.remove(current_->period)) {
        showError(records_.lastError());
        return false;
    }
    // Both copies are dropped together, so a later sum() finds no pending edit and does not try to
    // save the deleted declaration.
    current_.reset();
    asRead_.reset();
    model_->reload();
    refreshFields();
    tabs_->setCurrentIndex(0);
    return true;
}

// Exports current_ as it stands on screen, including edits not saved yet. writeFile does the
// checking; its reason is shown to the user when it refuses.
bool Vat7Window::writeXml(const QString &fileName)
{
    if (!current_)
        return false;
    // Moves to the company's record before Vat7Taxpayer::read takes the data from it.
    dm_.company.first();
    // The braces fill Input by position: declaration, taxpayer, year, quarterly form, today's
    // date.
    const Vat7Xml::Input input{*current_, Vat7Taxpayer::read(dm_.company), dm_.context().workingYear, dm_.quarterly(),
                               QDate::currentDate()};
    QString why;
    if (!Vat7Xml::writeFile(input, fileName, &why)) {
        showError(why, QStringLiteral("Eksport VAT-7 "));
        return false;
    }
    showMessage(MessageIcon::Information, MessageButtons::Ok, QStringLiteral("Zapis pliku zakończony powodzeniem "),
                QStringLiteral("Eksport VAT-7 "));
    return true;
}

// Outputs page 1, then waits for the user to turn the sheet over before pages 2 and 3. Subject and
// options are worked out once, so the pages agree with each other. Answering no after the first
// page still counts as success.
bool Vat7Window::print()
{
    if (!current_ || !printPage)
        return false;
    dm_.company.first();
    dm_.settings.first();
    const Vat7Subject subject = Vat7Subject::compute(Vat7Taxpayer::read(dm_.company), dm_.context().workingYear, *current_);
    const auto options = Vat7Printout::Options::fromSettings(dm_.settings);
    const bool quarterly = dm_.quarterly();
    printPage(Vat7Printout::page(1, *current_, subject, quarterly, options), 1);
    if (!askYesNo(QStringLiteral("Wydruk 2 strony po obróceniu kartki wciśnij Yes")))
        return true;
    printPage(Vat7Printout::page(2, *current_, subject, quarterly, options), 2);
    printPage(Vat7Printout::page(3, *current_, subject, quarterly, options), 3);
    return true;
}

// Asks for the file and leaves the writing to writeXml, which can therefore also be called without
// a dialog.
void Vat7Window::exportXml()
{
    if (!current_)
        return;
    QFileDialog dialog(this, QStringLiteral("Eksport VAT-7 "),
                       Vat7Xml::proposedFileName(dm_.context().workingYear, current_->period),
                       QStringLiteral("xml (*.xml)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets ".xml".
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    writeXml(dialog.selectedFiles().first());
}

} // namespace qx
