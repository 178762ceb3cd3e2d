/*
 * Binds a form of editors to the description row that belongs to the catalog's current contractor.
 * A scroll listener on the catalog calls load(), which first saves what is pending, then positions
 * the notes table and refills the form. Edits travel the other way: RecordForm reports them to
 * store(), which puts the notes table into an editing state if needed and sets the value there.
 * The row itself is written later by saveNotes(), on the next load() or when the window hides. The
 * loading_ flag keeps the two directions apart.
 */
#include "foundation/ui/ContractorNotesWindow.h"
#include "qx/FieldNames.h"

#include "foundation/contractors/ContractorCatalog.h"
#include "foundation/store/Table.h"
#include "foundation/ui/RecordForm.h"
#include "foundation/ui/TableNavigator.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace qx {

namespace {

// The description fields in the window's order, with their labels.
const struct {
    const char *field;
    const char *label;
} kTextRows[] = {
    {"Tel2", "Oznaczenie grupowania"},
    {"REGPES", "Regon/Pesel"},
    {"Tel1", "Telefon"},
    {"FAX", "Fax"},
    {"EMAIL", "E-mail"},
    {"WWW", "WWW"},
    {"OSKONT", "Osoba kontaktowa"},
    {"OSVAT", "Osoba odbierająca fakturę\nlub nr oświadczenia VAT"},
    {"OSODP", "Osoba odpowiedzialna"},
};

const QString kVoivodeship = QStringLiteral("Wojew");
const QString kDescription = QStringLiteral("OPIS");

} // namespace

ContractorNotesWindow::ContractorNotesWindow(ContractorCatalog &rules, TableModel *catalogModel,
                                             TableGrid *catalogGrid, QWidget *parent)
    : QDialog(parent), rules_(rules)
{
    setWindowTitle(QStringLiteral("Opis kontrahenta"));
    setObjectName(QStringLiteral("contractorNotesWindow"));
    setModal(false);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->setVerticalSpacing(6);

    number_ = new QLineEdit(this);
    number_->setObjectName(QStringLiteral("NR"));
    number_->setReadOnly(true);
    number_->setMaximumWidth(90);
    shortName_ = new QLineEdit(this);
    shortName_->setObjectName(QStringLiteral("SKROT"));
    shortName_->setReadOnly(true);
    QPalette readOnly = number_->palette();
    readOnly.setColor(QPalette::Base, readOnly.color(QPalette::Window));
    for (QLineEdit *e : {number_, shortName_}) {
        // Click focus keeps the two read-only fields out of the tab order, while their text can
        // still be selected and copied with the mouse.
        e->setFocusPolicy(Qt::ClickFocus);
        e->setPalette(readOnly);
    }
    form->addRow(QStringLiteral("Numer kontrahenta"), number_);
    form->addRow(QStringLiteral("Nazwa skrócona"), shortName_);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    form->addRow(line);

    // The description's row, or none yet: typing into a contractor without one starts it.
    form_ = new RecordForm([this]() -> const Table * { return notesShown_ ? &rules_.notes() : nullptr; }, this);
    form_->setLayout(&rules_.notes());
    connect(form_, &RecordForm::edited, this, &ContractorNotesWindow::store);
    // Every keystroke is kept, so that moving in the catalog never loses what was typed.
    const RecordForm::Options everyChange{.report = RecordForm::Report::EveryChange};
    for (const auto &row : kTextRows) {
        // The labels hold Polish letters and are decoded as UTF-8; the field names are plain
        // ASCII, so Latin-1 is enough for them.
        auto *label = new QLabel(QString::fromUtf8(row.label), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *edit = new QLineEdit(this);
        form_->bind(QString::fromLatin1(row.field), edit, everyChange);
        form->addRow(label, edit);
    }

    auto *voivodeship = new QComboBox(this);
    voivodeship->setEditable(true);
    // Text that is not in the list stays in the field without being added to the choices.
    voivodeship->setInsertPolicy(QComboBox::NoInsert);
    voivodeship->addItems(ContractorCatalog::voivodeships());
    voivodeship->setMaxVisibleItems(16);
    form_->bind(kVoivodeship, voivodeship, everyChange);
    form->addRow(QStringLiteral("Województwo"), voivodeship);

    auto *description = new QPlainTextEdit(this);
    description->setTabChangesFocus(true);
    description->setMinimumHeight(90);
    form_->bind(kDescription, description);
    form->addRow(QStringLiteral("Opis"), description);

    // The navigator works on the catalog's model and grid, so a step here scrolls the catalog, and
    // the listener below then refills this window.
    navigator_ = new TableNavigator(catalogModel, catalogGrid,
                                    {TableNavigator::Prior, TableNavigator::Next}, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 10);
    layout->addLayout(form);
    layout->addWidget(navigator_, 0, Qt::AlignLeft);
    resize(520, 560);

    // The description follows the catalog; what was typed for the contractor being left is
    // saved before the next one shows.
    listenerId_ = rules_.catalog().addScrollListener([this] {
        // A hidden window ignores the catalog's moves; showEvent() catches up when it is shown
        // again.
        if (isVisible())
            load();
    });
    load();
}

ContractorNotesWindow::~ContractorNotesWindow()
{
    // The listener captures this, so it must be gone before the object is. The catalog table
    // therefore has to outlive the window.
    rules_.catalog().removeScrollListener(listenerId_);
}

QWidget *ContractorNotesWindow::editor(const QString &field) const
{
    // NR and SKROT come from the catalog and are not bound to the form, so they are answered here,
    // in any letter case.
    if (field.compare(QStringLiteral("NR"), Qt::CaseInsensitive) == 0)
        return number_;
    if (field.compare(QStringLiteral("SKROT"), Qt::CaseInsensitive) == 0)
        return shortName_;
    return form_->widget(field);
}

// The first letter typed finds the table in Browse, so editNotes() runs before the value is set;
// the second finds the edit already open and goes straight to setValue(). Nothing is written to
// the row's final state until saveNotes().
void ContractorNotesWindow::store(const QString &field, const QString &text)
{
    // Changes reported while load() fills the editors are not typing and must not start an edit.
    if (loading_)
        return;
    Table &notes = rules_.notes();
    // A pending change always belongs to the contractor shown: load() saves it before moving.
    if (notes.state() == TableState::Browse) {
        // Nothing typed into a contractor without a description makes no row.
        if (text.isEmpty() && !rules_.positionNotes())
            return;
        // If no edit can be started, the typed text does not reach the table.
        if (!rules_.editNotes())
            return;
    }
    notes.setValue(field, text);
}

void ContractorNotesWindow::saveNotes()
{
    // The description table may be closed, and Browse means that nothing is pending; both cases
    // leave nothing to save.
    if (rules_.notes().isOpen() && rules_.notes().state() != TableState::Browse)
        rules_.saveNotes();
}

void ContractorNotesWindow::load()
{
    // The rollback restores the earlier value on leaving, so a nested load() would not clear the
    // flag for the outer one.
    QScopedValueRollback<bool> guard(loading_, true);
    // This has to run while the notes cursor still stands on the row being edited, because
    // positionNotes() below looks for another contractor's row.
    saveNotes();
    const Table &catalog = rules_.catalog();
    // A closed or empty catalog has no current row to read, so both fields are blanked instead.
    const bool any = catalog.isOpen() && !catalog.isEmpty();
    number_->setText(any ? ContractorCatalog::formatNumber(catalog.integer(fld::NR)) : QString());
    shortName_->setText(any ? catalog.string(fld::SKROT) : QString());
    // Set before form_->load(), because the form's record source reads this flag to choose between
    // the notes table and null.
    notesShown_ = rules_.positionNotes();
    // Without a description row the editors accept typing only if there is a contractor to own the
    // new row and hasNotes() agrees.
    form_->setBlankRecordEditable(any && rules_.hasNotes());
    form_->load();
}

void ContractorNotesWindow::showEvent(QShowEvent *event)
{
    load();
    QDialog::showEvent(event);
}

void ContractorNotesWindow::hideEvent(QHideEvent *event)
{
    // Once the window is hidden the listener no longer calls load(), so a pending change has to be
    // saved now rather than at the catalog's next move.
    saveNotes();
    QDialog::hideEvent(event);
}

} // namespace qx
