/*
 * Builds the dialogs and menu commands through which a user configures KSeF access, sends invoices
 * and fetches purchase invoices. The send and receive commands gather their input, obtain an
 * Errand from the data module, let it work behind a ProgressWindow, then refresh the caller's view
 * and show the result in a read-only report. Failures reach the user through showError and end the
 * command. KsefWindowHooks can replace the modal runs of the settings, receive and report dialogs,
 * so these flows can proceed without anyone clicking. Settings and tokens are handled separately,
 * keyed by the company NIP and the chosen environment.
 */
#include "exchange/ksef/ui/KsefWindows.h"
#include "qx/FieldNames.h"

#include "exchange/ksef/KsefExchange.h"
#include "exchange/ksef/KsefSettings.h"
#include "foundation/core/Messages.h"
#include "foundation/store/Condition.h"
#include "foundation/ui/ProgressWindow.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/registers/DocumentKinds.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx::ksef {

namespace {

// Each 9 demands a digit and the underscore marks an unfilled position. The layout must match the
// yyyy/MM/dd format that dateIn parses.
const QString kDateMask = QStringLiteral("9999/99/99;_");

// Gives nullopt for an unfinished or impossible date: 2024/02/30 satisfies the mask but is no
// calendar day, so callers must test the result before dereferencing it.
std::optional<QDate> dateIn(const QLineEdit *field)
{
    const QDate d = QDate::fromString(field->text(), QStringLiteral("yyyy/MM/dd"));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// A hook, when set, decides the answer in place of exec(), and it receives the live dialog so it
// can fill in fields first.
bool ask(QDialog &dialog, const KsefWindowHooks &hooks)
{
    return hooks.ask ? hooks.ask(dialog) : dialog.exec() == QDialog::Accepted;
}

void report(const QString &title, const QString &text, QWidget *parent, const KsefWindowHooks &hooks)
{
    KsefReportDialog dialog(title, text, parent);
    if (hooks.report)
        hooks.report(dialog);
    else
        dialog.exec();
}

} // namespace

KsefSettingsDialog::KsefSettingsDialog(InvoicingDataModule &dm, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Ustawienia KSeF"));
    const Settings settings = Settings::load(dm.company.string(fld::NIP));
    nip_ = settings.nip;
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // Only the length is tested here; a NIP that isn't exactly 10 characters is replaced on screen
    // by a "missing" message, while nip_ keeps its value for later loads.
    form->addRow(QStringLiteral("NIP firmy (kontekst):"),
                 new QLabel(nip_.size() == 10 ? nip_ : QStringLiteral("brak NIP w danych firmy"), this));
    environment_ = new QComboBox(this);
    for (const Environment e : Settings::environments())
        environment_->addItem(QString::fromUtf8(Settings::info(e).caption), QString::fromLatin1(Settings::info(e).code));
    // Items were added in the order of environments(), so a position in that list is also the
    // combo index. Keep the two in step if entries are ever filtered or sorted.
    environment_->setCurrentIndex(int(Settings::environments().indexOf(settings.environment)));
    form->addRow(QStringLiteral("Środowisko:"), environment_);
    address_ = new QLabel(this);
    form->addRow(QStringLiteral("Adres:"), address_);
    token_ = new QLineEdit(this);
    token_->setEchoMode(QLineEdit::Password);
    token_->setMinimumWidth(360);
    form->addRow(QStringLiteral("Token KSeF:"), token_);
    tokenState_ = new QLabel(this);
    form->addRow(QString(), tokenState_);
    layout->addLayout(form);
    auto *note = new QLabel(QStringLiteral("Token jest przechowywany w pliku dostępnym tylko dla właściciela konta, "
                                           "poza katalogiem danych. Puste pole zostawia zapisany token."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&Zapisz"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Anuluj"), QDialogButtonBox::RejectRole);
    auto *forget = buttons->addButton(QStringLiteral("&Usuń token"), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    // A failed save leaves the dialog open with the typed token still in place, so the user can
    // try again.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (save())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Takes effect at once, so cancelling the dialog afterwards does not bring the token back. It
    // targets the environment selected in the combo, which may differ from the saved one.
    connect(forget, &QPushButton::clicked, this, [this] {
        Settings s = Settings::load(nip_);
        if (const auto e = Settings::environmentOf(environment_->currentData().toString()))
            s.environment = *e;
        QString error;
        if (!TokenStore(s).remove(&error))
            showError(error);
        showState();
    });
    // Connected only after the combo is filled and the labels exist, because showState writes to
    // both labels. The earlier index changes therefore go unnoticed, which is why showState is
    // called once by hand below.
    connect(environment_, &QComboBox::currentIndexChanged, this, [this] { showState(); });
    showState();
}

// Describes the environment currently picked in the combo, saved or not, by building a temporary
// Settings from nip_ and that choice. Nothing is stored.
void KsefSettingsDialog::showState()
{
    Settings s;
    s.nip = nip_;
    if (const auto e = Settings::environmentOf(environment_->currentData().toString()))
        s.environment = *e;
    address_->setText(s.apiAddress());
    tokenState_->setText(TokenStore(s).exists() ? QStringLiteral("Token zapisany.") : QStringLiteral("Brak zapisanego tokena."));
}

bool KsefSettingsDialog::save()
{
    // Starts from the stored settings so that only the environment is replaced before writing
    // back.
    Settings s = Settings::load(nip_);
    if (const auto e = Settings::environmentOf(environment_->currentData().toString()))
        s.environment = *e;
    QString error;
    // Short-circuiting sets the order: settings are written first, and the token only if that
    // worked and the field isn't blank. A blank field keeps the stored token.
    if (!s.save(&error) || (!token_->text().trimmed().isEmpty() && !TokenStore(s).write(token_->text(), &error))) {
        showError(error);
        return false;
    }
    token_->clear();
    showState();
    return true;
}

KsefReceiveDialog::KsefReceiveDialog(InvoicingDataModule &dm, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Pobierz z KSeF"));
    auto *form = new QFormLayout(this);
    const QDate today = QDate::currentDate();
    // Proposes the current month within the working year: with working year 2023 and today in May
    // 2024, the range is 2023/05/01 to 2023/05/31. A non-numeric year converts to 0, which QDate
    // rejects, so the current year is used.
    QDate first(dm.context().workingYear.toInt(), today.month(), 1);
    if (!first.isValid())
        first = QDate(today.year(), today.month(), 1);
    from_ = new QLineEdit(first.toString(QStringLiteral("yyyy/MM/dd")), this);
    from_->setInputMask(kDateMask);
    // Going a month ahead and one day back finds the month's last day whatever its length:
    // 2024/02/01 becomes 2024/03/01, then 2024/02/29.
    to_ = new QLineEdit(first.addMonths(1).addDays(-1).toString(QStringLiteral("yyyy/MM/dd")), this);
    to_->setInputMask(kDateMask);
    form->addRow(QStringLiteral("Data od :"), from_);
    form->addRow(QStringLiteral("data do :"), to_);
    register_ = new QComboBox(this);
    // A failed read counts as no registers, leaving the combo empty; runKsefReceive then stops on
    // the empty register code.
    for (const QVariantList &row : dm.registers.readValues({fld::RD, fld::NAZWA}, Condition(), {fld::RD}).value_or(QList<QVariantList>())) {
        const QString code = row[0].toString().trimmed();
        const DocumentKind *kind = DocumentKinds::of(code);
        if (kind && kind->purchase())
            register_->addItem(code + QStringLiteral(" – ") + row[1].toString().trimmed(), code);
    }
    // findData returns -1 when the selected register isn't among the purchase ones, and the combo
    // then stays on its first entry.
    const int chosen = register_->findData(dm.selectedRegister());
    if (chosen >= 0)
        register_->setCurrentIndex(chosen);
    form->addRow(QStringLiteral("Rejestr zakupu :"), register_);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&Pobierz"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Anuluj"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

std::optional<QDate> KsefReceiveDialog::from() const { return dateIn(from_); }
std::optional<QDate> KsefReceiveDialog::to() const { return dateIn(to_); }
QString KsefReceiveDialog::registerCode() const { return register_->currentData().toString(); }

KsefReportDialog::KsefReportDialog(const QString &title, const QString &text, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    text_ = new QPlainTextEdit(text, this);
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text_->setMinimumSize(640, 220);
    layout->addWidget(text_);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

// Sends the marked documents, or the current row when none are marked.
void runKsefSend(InvoicingDataModule &dm, QWidget *parent, const KsefWindowHooks &hooks)
{
    QList<Bookmark> documents = hooks.marked ? hooks.marked() : QList<Bookmark>();
    if (documents.isEmpty()) {
        if (!dm.headers.isOpen() || dm.headers.eof()) {
            showError(QStringLiteral("Wybierz dokument."));
            return;
        }
        documents << dm.headers.bookmark();
    }
    // Remembered so the user's row can be restored after sending, before the view is refreshed.
    const Bookmark current = dm.headers.bookmark();
    QString error;
    auto errand = Errand::start(dm, &error);
    if (!errand) {
        showError(error);
        return;
    }
    ProgressWindow progress(parent);
    // The listener holds progress by reference, so it may be called only while this window exists.
    errand->connection().setPauseListener([&progress](int seconds) {
        progress.start(QStringLiteral("KSeF ogranicza liczbę zapytań: ponowienie za %1 s").arg(seconds), 0);
    });
    const auto outcomes = errand->send(documents, progress, &error);
    dm.headers.gotoBookmark(current);
    // Runs before the outcome is checked, so the view is refreshed after a failed send too.
    if (hooks.refresh)
        hooks.refresh();
    if (!outcomes) {
        showError(error);
        return;
    }
    QStringList lines;
    for (const SendOutcome &o : *outcomes)
        lines << describe(o);
    // Outcomes and an error can arrive together; the error then becomes the report's last line.
    if (!error.isEmpty())
        lines << error;
    report(QStringLiteral("Wyślij do KSeF"), lines.join(QLatin1Char('\n')), parent, hooks);
}

void runKsefReceive(InvoicingDataModule &dm, QWidget *parent, const KsefWindowHooks &hooks)
{
    KsefReceiveDialog dialog(dm, parent);
    if (!ask(dialog, hooks))
        return;
    // Checked after the dialog has closed, so a bad date ends the command instead of reopening the
    // form. The dereferences passed to receive depend on this test.
    if (!dialog.from() || !dialog.to()) {
        showError(QStringLiteral("Nieprawidłowa data okresu."));
        return;
    }
    if (dialog.registerCode().isEmpty()) {
        showError(QStringLiteral("Wybierz rejestr zakupu."));
        return;
    }
    QString error;
    auto errand = Errand::start(dm, &error);
    if (!errand) {
        showError(error);
        return;
    }
    ProgressWindow progress(parent);
    const auto summary = errand->receive(dialog.registerCode(), *dialog.from(), *dialog.to(), progress, &error);
    if (hooks.refresh)
        hooks.refresh();
    if (!summary) {
        showError(error);
        return;
    }
    QStringList lines{QStringLiteral("Faktury w KSeF: %1").arg(summary->listed),
                      QStringLiteral("Pobrane: %1").arg(summary->imported),
                      QStringLiteral("Już w rejestrze: %1").arg(summary->present)};
    lines += summary->problems;
    report(QStringLiteral("Pobierz z KSeF"), lines.join(QLatin1Char('\n')), parent, hooks);
}

// The entries keep dm by reference and parent as a plain pointer, so both must outlive the menu;
// hooks is copied into each entry.
MenuEntries ksefMenuEntries(InvoicingDataModule &dm, QWidget *parent, KsefWindowHooks hooks)
{
    const QString tasks = QStringLiteral("&Zadania");
    return {
        {.menu = tasks, .caption = QStringLiteral("Wyślij do KSeF"), .run = [&dm, parent, hooks] { runKsefSend(dm, parent, hooks); },
         .separatorBefore = true},
        {.menu = tasks, .caption = QStringLiteral("Pobierz z KSeF"), .run = [&dm, parent, hooks] { runKsefReceive(dm, parent, hooks); }},
        {.menu = tasks, .caption = QStringLiteral("Ustawienia KSeF"),
         .run =
             [&dm, parent, hooks] {
                 KsefSettingsDialog dialog(dm, parent);
                 // The environment is applied to dm only after an accepted dialog, by which time
                 // save() has stored it.
                 if (ask(dialog, hooks))
                     useCompanyEnvironment(dm);
             }},
    };
}

} // namespace qx::ksef
