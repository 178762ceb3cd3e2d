/*
 * Asks whether to print and whether as a duplicate, then sends invoicing documents to the default
 * printer, a preview window or the text print module. The static entry points work on the data
 * module's current header record: they check that there is one, show the shared dialog and read
 * its duplicate box afterwards. printDocuments also moves the header cursor through bookmarks, so
 * it refreshes the lines after each move and puts the cursor back at the end.
 */
#include "invoicing/printing/ui/DocumentPrintDialog.h"
#include "qx/FieldNames.h"

#include "foundation/printing/ui/PrintModuleWindow.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "foundation/core/Messages.h"
#include "foundation/report/ui/ReportPreviewWindow.h"
#include "invoicing/printing/GraphicInvoicePrintout.h"
#include "invoicing/printing/TextInvoicePrintout.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QHBoxLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx {

namespace {

// The kinds that have a printout.
bool printable(const QString &registerCode)
{
    // The empty check must come first, as at(0) needs at least one character. Only the first
    // letter decides, so "AFV" is judged by its "A".
    return !registerCode.isEmpty() && GraphicInvoicePrintout::printable(registerCode.at(0));
}


// The graphic printout of the current document as it is when asked for.
ReportPreviewWindow::Source currentDocument(InvoicingDataModule &dm, bool duplicate)
{
    GraphicInvoicePrintout::Options options;
    options.duplicate = duplicate;
    options.today = dm.context().today;
    // The data module is captured by reference and must outlive the returned function, which reads
    // whichever record is current when it is called. The options are copied, so the duplicate flag
    // and the day stay fixed.
    return [&dm, options] { return GraphicInvoicePrintout::report(TextInvoice::read(dm), options); };
}

void preview(InvoicingDataModule &dm, bool duplicate, QWidget *parent)
{
    ReportPreviewWindow window(currentDocument(dm, duplicate), parent);
    window.setFileName(GraphicInvoicePrintout::fileNameFor(TextInvoice::read(dm).number));
    window.exec();
}

// Straight to the default printer, as many times as the settings ask, without a preview.
bool printWithoutPreview(InvoicingDataModule &dm, bool duplicate)
{
    // Built once and rendered for each copy, so all copies carry the same content.
    const report::Report printout = currentDocument(dm, duplicate)();
    if (QPrinterInfo::defaultPrinter().isNull()) {
        showError(QStringLiteral("Brak drukarki: nie wybrano drukarki domyślnej."));
        return false;
    }
    // Each copy is a print job of its own with a fresh QPrinter; the first one that fails ends the
    // run.
    for (int copy = 0; copy < GraphicInvoicePrintout::printerCopies(TextInvoice::read(dm)); ++copy) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setFullPage(true);
        printer.setDocName(printout.title);
        if (!printout.render(printer)) {
            showError(QStringLiteral("Nie można wydrukować dokumentu na drukarce ") + printer.printerName());
            return false;
        }
    }
    return true;
}

} // namespace

TextPrintModule &DocumentPrintDialog::printModule(InvoicingDataModule &dm)
{
    TextPrintModule &module = PrintModuleWindow::shared().module();
    module.context.companyShortName = dm.company.string(fld::SKROT);
    module.context.programTitle = QApplication::applicationDisplayName();
    module.context.today = dm.context().today;
    module.context.userName = dm.context().userName;
    module.context.makerName = QStringLiteral("QX");
    // If logo.bmp is missing or unreadable, QImage is null and is handed on as such.
    PrintModuleWindow::shared().setLogo(QImage(QDir(dm.context().companyDirectory).filePath(QStringLiteral("logo.bmp"))));
    return module;
}

DocumentPrintDialog::DocumentPrintDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Ustawienie parametrów wydruku dokumentu."));
    duplicate_ = new QCheckBox(QStringLiteral("Drukuj duplikat"), this);
    auto *cancel = new QPushButton(QStringLiteral("&Zrezygnuj"), this);
    auto *print = new QPushButton(QStringLiteral("&Drukuj"), this);
    print->setDefault(true);
    // Only the two buttons store an answer. Escape or the window's close button rejects the dialog
    // without passing here, which leaves the Closed set by ask().
    connect(cancel, &QPushButton::clicked, this, [this] {
        answer_ = Answer::Cancel;
        reject();
    });
    connect(print, &QPushButton::clicked, this, [this] {
        answer_ = Answer::Print;
        accept();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cancel);
    buttons->addWidget(print);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(duplicate_);
    layout->addLayout(buttons);
}

DocumentPrintDialog &DocumentPrintDialog::shared()
{
    // Created on the first call and without a parent, so nothing else owns it; it is deleted when
    // the application is about to quit, and callers must not ask for it after that.
    static DocumentPrintDialog *dialog = [] {
        auto *d = new DocumentPrintDialog;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, d, &QObject::deleteLater);
        return d;
    }();
    return *dialog;
}

DocumentPrintDialog::Answer DocumentPrintDialog::ask()
{
    // The dialog is reused, so without this reset a window closed with Escape would return the
    // answer of the previous run.
    answer_ = Answer::Closed;
    exec();
    return answer_;
}

bool DocumentPrintDialog::duplicate() const { return duplicate_->isChecked(); }

void DocumentPrintDialog::printDocuments(InvoicingDataModule &dm, const QList<Bookmark> &marked, QWidget *parent)
{
    // The current document decides whether anything is asked: if its kind has no printout, the
    // method returns before it looks at the marked ones.
    if (!dm.headers.isOpen() || dm.headers.isEmpty() || !printable(dm.headers.string(fld::RD)))
        return;
    DocumentPrintDialog &dialog = shared();
    // Only the cancel button stops here; a dialog closed with Escape goes on, while printCurrent
    // and previewCurrent continue for Answer::Print alone.
    if (dialog.ask() == Answer::Cancel)
        return;
    TextPrintModule &module = printModule(dm);
    // Windows printing gives the graphic printout; every other output the text one.
    const bool graphic = module.settings.typWydruku == PrintSettings::drWINDOWS;
    // Taken before the loop moves the cursor; it also serves as the one document to print when
    // none is marked.
    const Bookmark current = dm.headers.bookmark();
    const QList<Bookmark> documents = marked.isEmpty() ? QList<Bookmark>{current} : marked;
    for (const Bookmark &b : documents) {
        // A bookmark that cannot be reached, or a kind without a printout, is skipped and the
        // remaining documents still get their turn.
        if (!dm.headers.gotoBookmark(b) || !printable(dm.headers.string(fld::RD)))
            continue;
        // The header has just moved, so the lines are brought in step before a printout reads
        // them.
        dm.lines.refresh();
        if (!graphic)
            TextInvoicePrintout::print(dm, module, dialog.duplicate());
        else if (dm.settings.integer(fld::ILOSCKOPI) != 0) {
            // The error has already been shown, so the batch ends here rather than repeating it
            // for each document; break, unlike return, still reaches the restoring steps below.
            if (!printWithoutPreview(dm, dialog.duplicate()))
                break;
        } else
            preview(dm, dialog.duplicate(), parent);
    }
    // The caller gets its own record back, with the lines that belong to it.
    dm.headers.gotoBookmark(current);
    dm.lines.refresh();
}

void DocumentPrintDialog::printCurrent(InvoicingDataModule &dm, QWidget *)
{
    // The purchase editor prints its documents too.
    if (dm.headers.isEmpty())
        return;
    DocumentPrintDialog &dialog = shared();
    if (dialog.ask() != Answer::Print)
        return;
    TextInvoicePrintout::print(dm, printModule(dm), dialog.duplicate());
}

void DocumentPrintDialog::previewCurrent(InvoicingDataModule &dm, QWidget *parent)
{
    if (dm.headers.isEmpty())
        return;
    DocumentPrintDialog &dialog = shared();
    if (dialog.ask() != Answer::Print)
        return;
    preview(dm, dialog.duplicate(), parent);
}

} // namespace qx
