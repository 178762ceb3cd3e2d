/*
 * Runs the exchange commands of the "Zadania" menu and the two dialogs they need.
 * exchangeMenuEntries() returns the entries with their actions; the JPK_FA action asks for the
 * period and the file name, hands both to JpkFaWriter and reports the result, while the other two
 * write or import e-invoices. PeriodDialog opens a CalendarWindow for either date field, and the
 * date written back there can also change the proposed file version. Where a hook is set it
 * answers in place of a dialog, so the same path runs without a user. Cancelling a question ends
 * JPK_FA and the e-invoice export silently.
 */
#include "exchange/ui/JpkFaWindow.h"

#include "exchange/JpkFaWriter.h"
#include "exchange/KsefInvoiceReader.h"
#include "exchange/KsefInvoiceWriter.h"
#include "foundation/core/Messages.h"
#include "foundation/ui/ProgressWindow.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/registers/DocumentNumbering.h"
#include "invoicing/printing/GraphicInvoicePrintout.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qx {

namespace {

// Each 9 demands a digit and "_" shows a place not filled yet, so a half-typed date stays in the
// field as text that dateIn() can't parse.
const QString kDateMask = QStringLiteral("9999/99/99;_");

// An incomplete date, or an impossible one such as 2026/02/30, comes back as an invalid QDate;
// callers have to test isValid() before relying on it.
QDate dateIn(const QLineEdit *field) { return QDate::fromString(field->text(), QStringLiteral("yyyy/MM/dd")); }

QString shown(const QDate &date) { return date.toString(QStringLiteral("yyyy/MM/dd")); }

} // namespace

CalendarWindow::CalendarWindow(QLineEdit *field, QWidget *parent) : QDialog(parent), field_(field)
{
    setWindowTitle(QStringLiteral("Kalendarz"));
    setWindowFlag(Qt::Tool);
    auto *layout = new QVBoxLayout(this);
    calendar_ = new QCalendarWidget(this);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    calendar_->setLocale(QLocale(QLocale::Polish, QLocale::Poland));
    layout->addWidget(calendar_);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("+"), this));
    days_ = new QLineEdit(this);
    days_->setObjectName(QStringLiteral("dni"));
    row->addWidget(days_);
    row->addWidget(new QLabel(QStringLiteral("="), this));
    result_ = new QLineEdit(this);
    result_->setInputMask(kDateMask);
    result_->setReadOnly(true);
    row->addWidget(result_);
    layout->addLayout(row);
    const QDate start = dateIn(field);
    // An empty or unfinished field opens the calendar on the current day. The date is set before
    // the signals are connected, so the recompute() at the end of the constructor gives the result
    // its first value.
    calendar_->setSelectedDate(start.isValid() ? start : QDate::currentDate());
    // Both signals are needed: moving with the keyboard changes the selection without a click. A
    // click that raises both just computes the same date twice.
    connect(calendar_, &QCalendarWidget::clicked, this, [this] { recompute(); });
    connect(calendar_, &QCalendarWidget::selectionChanged, this, [this] { recompute(); });
    connect(days_, &QLineEdit::textChanged, this, [this] { recompute(); });
    recompute();
}

// Read from the result and not from the calendar, so the added days are included.
QDate CalendarWindow::shownDate() const { return dateIn(result_); }

void CalendarWindow::recompute()
{
    bool ok = false;
    // Empty text, a lone "-" or a number too big for int counts as 0 days, so the result holds a
    // date while the user is typing. Negative numbers go back in time. With 2026/06/30 selected,
    // 14 gives 2026/07/14.
    const int n = days_->text().trimmed().toInt(&ok);
    result_->setText(shown(calendar_->selectedDate().addDays(ok ? n : 0)));
}

// accept(), reject() and closing the window all end in done(), so writing here covers each way
// out, Escape included. The calling field must outlive this window.
void CalendarWindow::done(int result)
{
    field_->setText(result_->text());
    QDialog::done(result);
}

PeriodDialog::PeriodDialog(const QDate &today, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Okres"));
    auto *grid = new QGridLayout(this);
    // Builds one row: caption, masked field and calendar button. The button is named after its
    // field, "dataOd" giving "dataOdKalendarz", so both can be found by object name.
    auto field = [&](int row, const QString &caption, const QDate &date, const QString &name) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setInputMask(kDateMask);
        edit->setText(shown(date));
        grid->addWidget(edit, row, 1);
        auto *button = new QPushButton(QStringLiteral("..."), this);
        button->setObjectName(name + QStringLiteral("Kalendarz"));
        button->setFixedWidth(28);
        // The lambda keeps its own copy of the edit pointer, because the local variable is gone by
        // the time of a click. exec() blocks until the calendar closes, so a temporary window is
        // enough.
        connect(button, &QPushButton::clicked, this, [this, edit] { CalendarWindow(edit, this).exec(); });
        grid->addWidget(button, row, 2);
        return edit;
    };
    // The period runs from 1 January of the current year to today: on 2026-06-30 it is 2026/01/01
    // to 2026/06/30.
    from_ = field(0, QStringLiteral("Data od :"), QDate(today.year(), 1, 1), QStringLiteral("dataOd"));
    to_ = field(1, QStringLiteral("data do :"), today, QStringLiteral("dataDo"));
    grid->addWidget(new QLabel(QStringLiteral("Wersja :"), this), 2, 0);
    version_ = new QComboBox(this);
    // The number beside each caption is what version() returns and what findData() looks for; the
    // position in the list has no meaning of its own.
    version_->addItem(QStringLiteral("JPK_FA (4)"), 4);
    version_->addItem(QStringLiteral("JPK_FA (1)"), 1);
    grid->addWidget(version_, 2, 1, 1, 2);
    // Keeps the version in step with the start date until the user picks one from the list; after
    // that pick, later changes of the date leave it alone.
    auto follow = [this] {
        if (versionChosen_)
            return;
        const QSignalBlocker block(version_);
        version_->setCurrentIndex(version_->findData(JpkFaWriter::defaultVersion(dateIn(from_))));
    };
    connect(from_, &QLineEdit::textChanged, this, follow);
    // activated is raised by the user's choice and not by setCurrentIndex(), so follow() can't set
    // the flag itself. Picking the item already shown counts as a choice too.
    connect(version_, &QComboBox::activated, this, [this] { versionChosen_ = true; });
    // The start date was filled in before its signal was connected, so the first version has to be
    // set by hand.
    follow();
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Przerwij"), QDialogButtonBox::RejectRole);
    buttons->addButton(QStringLiteral("Tak"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 3, 0, 1, 3);
}

std::optional<QDate> PeriodDialog::from() const
{
    const QDate d = dateIn(from_);
    return d.isValid() ? std::optional(d) : std::nullopt;
}

std::optional<QDate> PeriodDialog::to() const
{
    const QDate d = dateIn(to_);
    return d.isValid() ? std::optional(d) : std::nullopt;
}

int PeriodDialog::version() const { return version_->currentData().toInt(); }

// Asks its questions in order and gives up at the first one that isn't answered. A missing
// register, a bad date and a failed write are shown as errors, and "Koniec" appears only after a
// successful write.
void runJpkFa(InvoicingDataModule &dm, QWidget *parent, const ExchangeWindowHooks &hooks)
{
    if (dm.selectedRegister().isEmpty()) {
        showError(QStringLiteral("Wybierz rejestr dokumentów."));
        return;
    }
    PeriodDialog period(QDate::currentDate(), parent);
    // The hook receives the real dialog and can fill its fields; the values are read from that
    // dialog either way.
    const bool yes = hooks.askPeriod ? hooks.askPeriod(period) : period.exec() == QDialog::Accepted;
    if (!yes)
        return;
    // "Tak" closes the dialog without testing the dates, so they are tested here, and the message
    // quotes the text as typed. The dereferences of from() and to() further down depend on this
    // check.
    if (!period.from() || !period.to()) {
        showError(QStringLiteral("Niepoprawna data okresu: ") + period.fromField()->text() + QStringLiteral(" - ")
                  + period.toField()->text());
        return;
    }
    const QString file = hooks.askSaveFile
        ? hooks.askSaveFile(QStringLiteral("JPK_FA.xml"))
        : QFileDialog::getSaveFileName(parent, QStringLiteral("Zapis deklaracji VAT7"), QStringLiteral("JPK_FA.xml"),
                                       QStringLiteral("xml (*.xml)"));
    if (file.isEmpty())
        return;
    ProgressWindow progress(parent);
    JpkFaWriter::Options options{dm.selectedRegister(), *period.from(), *period.to(), period.version(), {}};
    QString error;
    // A name without the extension gets it: "raport" becomes "raport.xml", while "RAPORT.XML"
    // stays as it is.
    if (!JpkFaWriter::writeFile(dm, options, file.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive) ? file : file + QStringLiteral(".xml"),
                                progress, &error)) {
        showError(error);
        return;
    }
    showInformation(QStringLiteral("Koniec"));
}

// The actions run long after this function returns, so they hold their own copy of the hooks. dm
// is held by reference and parent by pointer, and both must outlive the entries.
MenuEntries exchangeMenuEntries(InvoicingDataModule &dm, QWidget *parent, ExchangeWindowHooks hooks)
{
    const QString tasks = QStringLiteral("&Zadania");
    return {
        {.menu = tasks, .caption = QStringLiteral("JPK_FA"), .run = [&dm, parent, hooks] { runJpkFa(dm, parent, hooks); },
         .separatorBefore = true},
        {.menu = tasks, .caption = QStringLiteral("E-faktura KSeF (XML)"),
         .run =
             [&dm, parent, hooks] {
                 // The entry can be chosen at any moment, so the presence of a current document is
                 // tested when it runs.
                 if (!dm.headers.isOpen() || dm.headers.eof()) {
                     showError(QStringLiteral("Wybierz dokument."));
                     return;
                 }
                 // The proposed name is the one the graphic printout would use for the same
                 // document, with .xml in place of .pdf.
                 const QString proposed = GraphicInvoicePrintout::fileNameFor(DocumentNumbering(dm).printedNumber(dm.headers))
                                              .replace(QStringLiteral(".pdf"), QStringLiteral(".xml"));
                 const QString file = hooks.askSaveFile ? hooks.askSaveFile(proposed)
                                                        : QFileDialog::getSaveFileName(parent, QStringLiteral("Zapis e-faktury"),
                                                                                       proposed, QStringLiteral("xml (*.xml)"));
                 if (file.isEmpty())
                     return;
                 QString error;
                 if (!KsefInvoiceWriter::writeFile(dm, file, &error))
                     showError(error);
                 else
                     showInformation(QStringLiteral("Zapisano e-fakturę: ") + file);
             }},
        {.menu = tasks, .caption = QStringLiteral("Import e-faktur KSeF"),
         .run =
             [&dm, parent, hooks] {
                 const QStringList files = hooks.askOpenFiles
                     ? hooks.askOpenFiles()
                     : QFileDialog::getOpenFileNames(parent, QStringLiteral("Import e-faktur"), QString(),
                                                     QStringLiteral("xml (*.xml)"));
                 int imported = 0;
                 // Each file stands alone: one that can't be read or imported is reported with its
                 // reason, and the loop goes on with the next.
                 for (const QString &f : files) {
                     QString error;
                     const auto invoice = KsefInvoiceReader::readFile(f, &error);
                     if (!invoice || !KsefInvoiceReader::import(dm, dm.selectedRegister(), *invoice, &error)) {
                         // The two-argument arg() fills both places in one pass, so a "%2" inside
                         // a file name is left as it is.
                         showError(QStringLiteral("Plik %1: %2").arg(f, error));
                         continue;
                     }
                     ++imported;
                 }
                 // Called even if nothing was imported or the choice was cancelled, and before the
                 // closing message.
                 if (hooks.afterImport)
                     hooks.afterImport();
                 // A cancelled choice ends without a message; when all the chosen files fail, the
                 // count shown is 0.
                 if (!files.isEmpty())
                     showInformation(QStringLiteral("Zaimportowano dokumentów: %1").arg(imported));
             }},
    };
}

} // namespace qx
