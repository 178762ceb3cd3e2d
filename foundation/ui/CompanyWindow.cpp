/*
 * Shows the company record on six tabbed pages and writes it back field by field. Each editor is
 * registered through bind() with a function that reads it and one that fills it, and loading,
 * storing and closing all work through that list of bindings. load() copies the record into the
 * editors; leaving a field, or choosing in the taxpayer list or the logo box, calls store(), which
 * writes only a changed value. done() stores all fields once more and saves the tables, whichever
 * way the dialog closes.
 */
#include "foundation/ui/CompanyWindow.h"
#include "foundation/company/TaxOffices.h"

#include "foundation/core/Messages.h"
#include "foundation/ui/HelpWindow.h"

#include "foundation/company/CompanyRecord.h"
#include "foundation/startup/Session.h"
#include "foundation/store/Table.h"
#include "foundation/ui/CompanyLogo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qx {

namespace {

// Text left empty is stored as no value, as the record's other writers do.
QVariant storedText(const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); }

// The labels of both address pages; the home page's fields carry a "Z" in front.
const struct {
    // The name without a prefix; addressPage() puts its prefix in front, so "ULICA" becomes
    // "ZULICA" on the home page.
    const char *field;
    const char *label;
} kAddressRows[] = {
    {"ULICA", "ulica"},
    {"NUMER", "numer domu"},
    {"LOKAL", "numer lokalu"},
    {"KOD", "kod pocztowy"},
    {"POCZTA", "poczta"},
    {"KRAJ", "kraj"},
    {"WOJEWODZTWO", "województwo"},
    {"POWIAT", "powiat"},
    {"GMINA", "gmina"},
    {"MIEJSCOWOSC", "miejscowość"},
};

// The form becomes the layout of the page, so this is called once for each widget and only while
// it has no other layout.
QFormLayout *formOn(QWidget *page)
{
    auto *form = new QFormLayout(page);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setContentsMargins(16, 16, 16, 16);
    form->setVerticalSpacing(6);
    return form;
}

QLabel *note(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setItalic(true);
    label->setFont(font);
    return label;
}

} // namespace

CompanyWindow::CompanyWindow(Table &company, Table &parameters, const QString &companyDirectory,
                             QWidget *parent, bool vatProgram)
    : QDialog(parent), company_(company), parameters_(parameters), companyDirectory_(companyDirectory)
{
    setWindowTitle(QStringLiteral("Dane o Firmie"));
    HelpWindow::install(this, QStringLiteral("pierwsze-uruchomienie"));
    setObjectName(QStringLiteral("companyWindow"));

    // The page functions create the editors and register their bindings as they go, so all of them
    // must run before load() below, which fills only what is already bound.
    pages_ = new QTabWidget(this);
    pages_->addTab(identityPage(vatProgram), QStringLiteral("Dane identyfikacyjne i ewidencyjne"));
    pages_->addTab(addressPage(QString()), QStringLiteral("Adres siedziby"));
    pages_->addTab(addressPage(QStringLiteral("Z")), QStringLiteral("Adres zamieszkana"));
    pages_->addTab(bankPage(), QStringLiteral("Rachunki bankowe"));
    pages_->addTab(otherPage(), QStringLiteral("Inne parametry"));
    pages_->addTab(logoPage(), QStringLiteral("Logo Firmy"));

    statusBar_ = new QStatusBar(this);
    statusBar_->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->addWidget(pages_);
    layout->addWidget(statusBar_);
    // Wide enough for all six page tabs, without scroll arrows.
    resize(qMax(640, pages_->tabBar()->sizeHint().width() + 32), 560);
    load();
}

// Field names are compared without regard to case. The result is null when no page has an editor
// for the field.
QWidget *CompanyWindow::editor(const QString &field) const
{
    for (const Binding &b : bindings_)
        if (b.field.compare(field, Qt::CaseInsensitive) == 0)
            return b.widget;
    return nullptr;
}

// The read function returns the value to store, a null one for no value, and the write function
// shows a stored value. Both are kept for the life of the window and capture the widget by
// pointer, so the widget must belong to the window too.
void CompanyWindow::bind(QWidget *widget, const QString &field, std::function<QVariant()> read,
                         std::function<void(const QVariant &)> write, const QString &hint)
{
    widget->setObjectName(field);
    if (!hint.isEmpty()) {
        widget->setStatusTip(hint);
        widget->setToolTip(hint);
    }
    // The filter is how the window learns that the field has lost focus; see eventFilter().
    widget->installEventFilter(this);
    // The index is taken before the append, so it is the place the new binding gets. Bindings are
    // only added at the end, so earlier indexes stay right.
    bindingOf_.insert(widget, int(bindings_.size()));
    bindings_.push_back({field, widget, std::move(read), std::move(write)});
}

QLineEdit *CompanyWindow::textEditor(const QString &field, const QString &hint)
{
    auto *edit = new QLineEdit(this);
    // Longer text would be refused at saving: stop it while typing instead.
    const int size = company_.isOpen() ? company_.definition().fields.value(
                                             company_.definition().fieldIndex(field)).size
                                       : 0;
    if (size > 0)
        edit->setMaxLength(size);
    bind(edit, field, [edit] { return storedText(edit->text()); },
         [edit](const QVariant &v) { edit->setText(v.toString()); }, hint);
    return edit;
}

QWidget *CompanyWindow::identityPage(bool vatProgram)
{
    auto *page = new QWidget(this);
    QFormLayout *form = formOn(page);
    form->addRow(QStringLiteral("NIP"), textEditor(QStringLiteral("NIP")));
    form->addRow(QStringLiteral("REGON"), textEditor(QStringLiteral("REGON")));
    form->addRow(QStringLiteral("nazwa skrocona"),
                 textEditor(QStringLiteral("SKROT"), QStringLiteral("Nazwa skrócona używana w programie Płatnik")));
    // Only the label depends on the program; both edit the same field, RHB.
    form->addRow(vatProgram ? QStringLiteral("BDO") : QStringLiteral("wpis do rejestru"),
                 textEditor(QStringLiteral("RHB"),
                            QStringLiteral("Symbol i numer wpisu do rejestru oraz nazwa rejestru")));
    const QString nameHint = QStringLiteral("Pełna nazwa firmy");
    form->addRow(QStringLiteral("nazwa firmy"), textEditor(QStringLiteral("NAZWA1"), nameHint));
    form->addRow(QString(), textEditor(QStringLiteral("NAZWA2"), nameHint));

    auto *kind = new QComboBox(this);
    kind->addItems(CompanyRecord::taxpayerKinds());
    // With no kind chosen the index is -1 and the field is stored as no value. Otherwise the code
    // of the chosen text is stored, not the text itself.
    bind(kind, QStringLiteral("RP"),
         [kind] {
             return kind->currentIndex() < 0 ? QVariant()
                                              : QVariant(CompanyRecord::taxpayerKindCode(kind->currentText()));
         },
         [kind](const QVariant &v) { kind->setCurrentIndex(CompanyRecord::taxpayerKindIndex(v.toString())); },
         {});
    // activated comes only from the user's choice, not from setCurrentIndex(), so load() does not
    // write back what it has just read. The choice is stored at once, without waiting for the
    // focus to leave.
    connect(kind, &QComboBox::activated, this, [this, kind] { store(bindings_[bindingOf_.value(kind)]); });
    form->addRow(QStringLiteral("Rodzaj płatnika "), kind);

    auto *person = new QGroupBox(QStringLiteral("Osoba fizyczna :"), page);
    QFormLayout *personForm = formOn(person);
    personForm->setContentsMargins(10, 8, 10, 8);
    personForm->addRow(QStringLiteral("nazwisko"), textEditor(QStringLiteral("NAZWISKO")));
    personForm->addRow(QStringLiteral("imię"), textEditor(QStringLiteral("IMIE")));
    personForm->addRow(QStringLiteral("PESEL"), textEditor(QStringLiteral("PESEL")));
    personForm->addRow(QStringLiteral("data urodzenia (dzień-miesiąc-rok)"), textEditor(QStringLiteral("DATAUR")));
    personForm->addRow(QStringLiteral("rodzaj dok."), textEditor(QStringLiteral("RD")));
    personForm->addRow(QStringLiteral("seria i numer dkumentu"), textEditor(QStringLiteral("NRD")));
    form->addRow(person);
    return page;
}

QWidget *CompanyWindow::addressPage(const QString &prefix)
{
    auto *page = new QWidget(this);
    QFormLayout *form = formOn(page);
    for (const auto &row : kAddressRows) {
        const QString field = prefix + QString::fromLatin1(row.field);
        const QString label = QString::fromUtf8(row.label);
        if (QLatin1String(row.field) == QLatin1String("WOJEWODZTWO")) {
            auto *combo = new QComboBox(this);
            // Editable, so a stored name that is not in the list can still be shown and kept.
            // NoInsert keeps typed text from being added to the list.
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->addItems(CompanyRecord::voivodeships());
            // Adding items to an empty box selects the first one. Without this an address with no
            // voivodeship would show that first name, and closing the window could store it.
            combo->setCurrentIndex(-1);
            bind(combo, field, [combo] { return storedText(combo->currentText()); },
                 [combo](const QVariant &v) { combo->setEditText(v.toString()); }, {});
            form->addRow(label, combo);
        } else {
            form->addRow(label, textEditor(field));
        }
    }
    // Only the seat has e-mail and web addresses.
    if (prefix.isEmpty()) {
        form->addRow(QStringLiteral("e-mail"), textEditor(QStringLiteral("EMAIL")));
        form->addRow(QStringLiteral("WWW"), textEditor(QStringLiteral("WWW")));
    }
    return page;
}

QWidget *CompanyWindow::bankPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 16, 16, 16);
    // The field names are written out because they follow no single rule: the first bank is "BANK"
    // with no number, while its address and account end in 1.
    const struct {
        const char *bank, *address, *number;
    } accounts[] = {{"BANK", "ADRES1", "NUM1"}, {"BANK2", "ADRES2", "NUM2"}, {"BANK3", "ADRES3", "NUM3"}};
    for (int i = 0; i < 3; ++i) {
        auto *box = new QFrame(page);
        box->setFrameShape(QFrame::StyledPanel);
        QFormLayout *form = formOn(box);
        form->setContentsMargins(10, 8, 10, 8);
        const QString n = QString::number(i + 1);
        form->addRow(QStringLiteral("nazwa banku %1 :").arg(n), textEditor(QString::fromLatin1(accounts[i].bank)));
        form->addRow(QStringLiteral("adres banku %1 :").arg(n), textEditor(QString::fromLatin1(accounts[i].address)));
        form->addRow(QStringLiteral("rachunek %1 :").arg(n), textEditor(QString::fromLatin1(accounts[i].number)));
        layout->addWidget(box);
    }
    layout->addStretch();
    return page;
}

QWidget *CompanyWindow::otherPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 16, 16, 16);

    layout->addWidget(new QLabel(QStringLiteral("Urząd skarbowy, do którego składana jest deklaracja"), page));
    layout->addWidget(textEditor(QStringLiteral("Urzad")));

    // Created without a parent; addLayout() below hands it to the page's layout.
    auto *form = new QFormLayout;
    form->setContentsMargins(0, 8, 0, 0);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QLineEdit *office = textEditor(QStringLiteral("ZAPAS1"), QStringLiteral("Czterocyfrowy kod urzędu skarbowego"));
    office->setMaximumWidth(80);
    // The office the code names, or that the list has no such office.
    auto *officeName = new QLabel(this);
    officeName->setObjectName(QStringLiteral("officeName"));
    // An empty code shows nothing, a known one its office, and any other the message. Spaces
    // around the code are ignored here but stay in the field.
    auto showOffice = [office, officeName] {
        const QString code = office->text().trimmed();
        officeName->setText(code.isEmpty() ? QString()
                            : TaxOffices::isKnown(code) ? TaxOffices::name(code)
                                                        : QStringLiteral("Brak urzędu o tym numerze w wykazie"));
    };
    // setText() in load() also emits textChanged, so the name appears for a loaded code as well as
    // for a typed one.
    connect(office, &QLineEdit::textChanged, officeName, showOffice);
    showOffice();
    auto *officeRow = new QHBoxLayout;
    officeRow->addWidget(office);
    officeRow->addWidget(officeName, 1);
    form->addRow(QStringLiteral("Numer urzędu:"), officeRow);

    QLineEdit *archived = textEditor(QStringLiteral("ARCHDATA"));
    // The user cannot change it, but it is bound like the other fields, so load() fills it.
    archived->setReadOnly(true);
    archived->setMaximumWidth(110);
    form->addRow(QStringLiteral("Data ostatniej aktualizacji archiwum :"), archived);

    auto *days = new QLineEdit(this);
    // The validator limits typing only; a stored number is shown through setText(), which does not
    // consult it.
    days->setValidator(new QIntValidator(0, 9999, days));
    days->setMaximumWidth(60);
    // An empty field is stored as no value, not as 0, and no value is shown as empty. Text such as
    // "007" is read as the number 7.
    bind(days, QStringLiteral("ARCHDNI"),
         [days] { return days->text().trimmed().isEmpty() ? QVariant() : QVariant(days->text().toLongLong()); },
         [days](const QVariant &v) { days->setText(v.isNull() ? QString() : QString::number(v.toLongLong())); },
         QStringLiteral("Co ile dni program przypomina o aktualizacji archiwum"));
    auto *daysRow = new QHBoxLayout;
    daysRow->addWidget(days);
    daysRow->addWidget(new QLabel(QStringLiteral("dni."), page));
    daysRow->addStretch();
    form->addRow(QStringLiteral("Okres aktualizacji archiwum :"), daysRow);

    QLineEdit *fiscal = textEditor(QStringLiteral("OBRDATA"), QStringLiteral("Miesiąc i dzień początku okresu obrachunkowego"));
    fiscal->setMaximumWidth(60);
    auto *fiscalRow = new QHBoxLayout;
    fiscalRow->addWidget(fiscal);
    fiscalRow->addWidget(new QLabel(QStringLiteral("[ mm.dd ]"), page));
    fiscalRow->addStretch();
    form->addRow(QStringLiteral("Data początku okresu obrachunkowego :"), fiscalRow);
    layout->addLayout(form);
    layout->addWidget(note(QStringLiteral("Jeżeli data początku okresu nie jest wpisana to okres "
                                          "obrachunkowy zaczyna się 01.01."),
                           page));

    auto *path = new QGroupBox(QStringLiteral(" Ścieżka dostępu do plików : "), page);
    auto *pathLayout = new QVBoxLayout(path);
    pathLayout->addWidget(textEditor(QStringLiteral("DR"),
                                     QStringLiteral("Katalog danych firmy, zakończony znakiem \\ lub /")));
    pathLayout->addWidget(note(QStringLiteral("Jeżeli ścieżka dostępu jest pusta to dane znajdują się w "
                                              "tym samym katalogu co program."),
                               path));
    layout->addSpacing(8);
    layout->addWidget(path);
    layout->addStretch();
    return page;
}

QWidget *CompanyWindow::logoPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);

    auto *left = new QVBoxLayout;
    auto *print = new QCheckBox(QStringLiteral("Wydruk logo na dokumentach"), page);
    // No stored value shows as unticked, but the box always reads as 1 or 0. An empty LOGO
    // therefore becomes 0 at the first store(), even if the box was never touched.
    bind(print, QStringLiteral("LOGO"), [print] { return QVariant(qint64(print->isChecked() ? 1 : 0)); },
         [print](const QVariant &v) { print->setChecked(v.toLongLong() != 0); }, {});
    // clicked is emitted for the user's clicks and not for setChecked(), so loading the record
    // stores nothing.
    connect(print, &QCheckBox::clicked, this, [this, print] { store(bindings_[bindingOf_.value(print)]); });
    left->addWidget(print);
    left->addSpacing(8);
    left->addWidget(new QLabel(QStringLiteral("Logo firmy do wydruku na fakturze:"), page));

    auto *frame = new QLabel(page);
    frame->setObjectName(QStringLiteral("logoFrame"));
    frame->setFixedSize(280, 160);
    frame->setFrameShape(QFrame::Box);
    frame->setAlignment(Qt::AlignCenter);
    // Read once, while the window is built; a picture replaced later appears when the window is
    // next created.
    const QImage logo = CompanyLogo::load(companyDirectory_);
    // 278 by 158 is the frame less one pixel of border on each side. A larger logo is reduced in
    // proportion, so 556 by 200 becomes 278 by 100; a smaller one keeps its size. Without a logo
    // the frame stays empty.
    if (!logo.isNull())
        frame->setPixmap(QPixmap::fromImage(logo.width() > 278 || logo.height() > 158
                                                ? logo.scaled(278, 158, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                                : logo));
    left->addWidget(frame);
    // Gives the size of the picture itself, not the reduced one. A null image has width and height
    // 0.
    auto *size = new QLabel(CompanyRecord::logoSizeLine(logo.width(), logo.height()), page);
    size->setObjectName(QStringLiteral("logoSize"));
    left->addWidget(size);
    left->addStretch();
    layout->addLayout(left);

    auto *help = new QLabel(CompanyRecord::logoHelpLines(companyDirectory_).join(QLatin1Char('\n')), page);
    help->setObjectName(QStringLiteral("logoHelp"));
    help->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    help->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(help, 1);
    return page;
}

// With the table closed the editors stay empty, and showEvent() then closes the window. Filling
// the editors does not store anything, because storing hangs on loss of focus, on the user's
// choices and on done().
void CompanyWindow::load()
{
    if (!company_.isOpen())
        return;
    // The window edits the first record only; value() and setValue() below depend on the table
    // staying there.
    company_.first();
    for (const Binding &b : bindings_)
        b.write(company_.value(b.field));
}

void CompanyWindow::loadField(const QString &field)
{
    for (const Binding &b : bindings_)
        if (b.field.compare(field, Qt::CaseInsensitive) == 0)
            b.write(company_.value(b.field));
}

// Called more than once for the same field, on leaving it and again from done(). The comparison
// makes the later calls do nothing unless the value has changed since.
void CompanyWindow::store(const Binding &binding)
{
    if (!company_.isOpen())
        return;
    const QVariant shown = binding.read();
    const QVariant stored = company_.value(binding.field);
    // The null test comes first because a null value and an empty text both convert to "". The
    // rest is compared as text, so a number matches whatever numeric type the table returns, as
    // long as it prints the same.
    if (shown.isNull() == stored.isNull() && shown.toString() == stored.toString())
        return;
    // When this refuses, the record is not changed and the typed text stays on the screen.
    if (!CompanyRecord::beginEdit(company_))
        return;
    company_.setValue(binding.field, shown);
    // Runs after setValue(), so the joined text already holds the new value. A text too wide for a
    // document brings a warning only; the value is kept.
    for (const CompanyRecord::DocumentCopy &copy : documentCopies_) {
        if (!copy.fields.contains(binding.field, Qt::CaseInsensitive))
            continue;
        const QString warning =
            CompanyRecord::documentWidthWarning(CompanyRecord::joinedForDocument(company_, copy.fields), copy.width);
        if (!warning.isEmpty())
            showWarning(warning);
    }
}

// The value is stored first because completeAddress() works on the record, not on the editors.
void CompanyWindow::leave(const Binding &binding)
{
    store(binding);
    if (!CompanyRecord::isSeatAddressField(binding.field))
        return;
    // Fields filled in the record must be shown as well. Otherwise their editors would keep the
    // old text, and the next store() would write it back over the completed address.
    for (const QString &filled : CompanyRecord::completeAddress(company_, binding.field))
        loadField(filled);
}

bool CompanyWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        // Opening a list or a menu is not leaving the field.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // The pointer serves only as a key here, so an object that was never bound is simply not
        // found.
        auto it = bindingOf_.constFind(static_cast<QWidget *>(watched));
        if (it != bindingOf_.constEnd() && reason != Qt::PopupFocusReason)
            leave(bindings_[*it]);
    }
    // The event always goes on to the widget, which needs its own FocusOut to hide the cursor and
    // finish editing.
    return QDialog::eventFilter(watched, event);
}

bool CompanyWindow::event(QEvent *event)
{
    // Qt passes a status tip up through the parents when the pointer enters a widget. It is shown
    // here, and returning true ends its way up. An empty tip clears the message.
    if (event->type() == QEvent::StatusTip) {
        statusBar_->showMessage(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QDialog::event(event);
}

void CompanyWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!company_.isOpen()) {
        // Queued, so that reject() runs from the event loop once the window has finished showing,
        // not in the middle of its show event.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    // A window that is shown again starts on the first page, whichever page was left open.
    pages_->setCurrentIndex(0);
}

// accept() and reject() both end here, and so do Escape and the close button, so no way of closing
// drops the edits.
void CompanyWindow::done(int result)
{
    if (company_.isOpen()) {
        // The field being edited may not have lost focus yet, so its last text is picked up here.
        // This is store() and not leave(), so no address is completed while closing.
        for (const Binding &b : bindings_)
            store(b);
        // Saved after the loop, so that all fields go into one save.
        saveTable(company_);
    }
    if (parameters_.isOpen())
        saveTable(parameters_);
    // Last, because it hides the window and lets a waiting exec() return; by then the tables have
    // been saved.
    QDialog::done(result);
}

} // namespace qx
