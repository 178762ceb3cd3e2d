/*
 * Shows a report page by page and sends it to a printer, a PDF file or the mail program. The
 * source function is called when the window opens, and its report is laid out into pages that
 * showPage, setZoom and render draw as an image. Printing and saving use that same report, while
 * mailing calls the source again and, once the hand-off succeeds, replaces the report and pages
 * shown. The recipient, message text and last saved file live in one settings object shared by all
 * previews.
 */
#include "foundation/report/ui/ReportPreviewWindow.h"

#include "foundation/core/Messages.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolBar>
#include <QVBoxLayout>

namespace qx {

namespace {
constexpr double ScreenDpi = 96;
constexpr double MinZoom = 0.25, MaxZoom = 4.0;
} // namespace

ReportPreviewWindow::MailSettings &ReportPreviewWindow::mailSettings()
{
    // Created on the first call and returned by reference, so a change made through any preview is
    // seen by all of them until the program ends.
    static MailSettings settings;
    return settings;
}

// The initialisers depend on the order in which the members are declared: source_ must be in place
// before it is called, and report_ before it is laid out. An empty source would throw here.
ReportPreviewWindow::ReportPreviewWindow(Source source, QWidget *parent)
    : QDialog(parent), source_(std::move(source)), report_(source_()), pages_(report_.layout())
{
    setWindowTitle(QStringLiteral("Podgląd wydruku") + (report_.title.isEmpty() ? QString() : QStringLiteral(" - ") + report_.title));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    toolBar_ = new QToolBar(this);
    layout->addWidget(toolBar_);
    auto add = [&](const QString &caption, const QKeySequence &key, auto slot) {
        QAction *a = toolBar_->addAction(caption, this, slot);
        // The caption doubles as the object name, so a command can be looked up by the text it
        // shows.
        a->setObjectName(caption);
        if (!key.isEmpty())
            a->setShortcut(key);
        return a;
    };
    add(QStringLiteral("Pierwsza"), QKeySequence(Qt::Key_Home), [this] { showPage(0); });
    add(QStringLiteral("Poprzednia"), QKeySequence(Qt::Key_PageUp), [this] { showPage(page_ - 1); });
    pageLabel_ = new QLabel(this);
    toolBar_->addWidget(pageLabel_);
    add(QStringLiteral("Następna"), QKeySequence(Qt::Key_PageDown), [this] { showPage(page_ + 1); });
    add(QStringLiteral("Ostatnia"), QKeySequence(Qt::Key_End), [this] { showPage(pageCount() - 1); });
    toolBar_->addSeparator();
    // Steps multiply, so from 100% the first one gives 80% and the next 64%. The seventh would
    // give about 21% and is held at 25%.
    add(QStringLiteral("Pomniejsz"), QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { setZoom(zoom_ / 1.25); });
    add(QStringLiteral("100%"), QKeySequence(Qt::CTRL | Qt::Key_0), [this] { setZoom(1.0); });
    add(QStringLiteral("Powiększ"), QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { setZoom(zoom_ * 1.25); });
    toolBar_->addSeparator();
    add(QStringLiteral("Drukuj"), QKeySequence(QKeySequence::Print), [this] { print(); });
    add(QStringLiteral("Zapisz jako PDF"), QKeySequence(QKeySequence::Save), [this] { saveAsPdf(); });
    add(QStringLiteral("Wyślij e-mailem"), QKeySequence(), [this] { sendByMail(); });
    toolBar_->addSeparator();
    add(QStringLiteral("Zamknij"), QKeySequence(), [this] { accept(); });

    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    view_ = new QLabel;
    view_->setObjectName(QStringLiteral("strona"));
    scroll_->setWidget(view_);
    layout->addWidget(scroll_);

    askFileName = [this](const QString &proposed) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Zapis raportu do pdf"), proposed, QStringLiteral("pdf (*.pdf)"));
    };
    resize(900, 760);
    // Comes last because render() uses pageLabel_ and view_, which have no value until they are
    // created above.
    render();
}

QString ReportPreviewWindow::fileName() const
{
    return fileName_.isEmpty() ? report::pdfFileName(report_.title) : fileName_;
}

void ReportPreviewWindow::showPage(int page)
{
    // The inner max keeps the upper bound from falling below 0 when there are no pages, which
    // std::clamp does not allow. The commands can therefore pass page_ - 1 or page_ + 1 without
    // checking the ends.
    page_ = std::clamp(page, 0, std::max(0, pageCount() - 1));
    render();
}

void ReportPreviewWindow::setZoom(double zoom)
{
    zoom_ = std::clamp(zoom, MinZoom, MaxZoom);
    render();
}

void ReportPreviewWindow::render()
{
    pageLabel_->setText(QStringLiteral(" Strona %1 z %2 ").arg(page_ + 1).arg(pageCount()));
    if (pages_.isEmpty())
        return;
    // The image is made in device pixels, so it stays sharp on a scaled display. An A4 page at
    // 100% and a ratio of 1 is 210 / 25.4 * 96, or 794 pixels wide.
    const double dpi = ScreenDpi * zoom_ * devicePixelRatioF();
    const QSizeF mm = report_.pageSizeMm();
    QImage image(qRound(mm.width() / 25.4 * dpi), qRound(mm.height() / 25.4 * dpi), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is used further.
        QPainter painter(&image);
        report_.paintPage(painter, pages_[page_]);
    }
    // Set only after painting: set earlier, it would make the painter scale its coordinates by the
    // ratio a second time.
    image.setDevicePixelRatio(devicePixelRatioF());
    view_->setPixmap(QPixmap::fromImage(image));
    // The scroll area does not resize its widget by itself, so without this the label would keep
    // its old size after a zoom.
    view_->resize(view_->sizeHint());
}

bool ReportPreviewWindow::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report_.title);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Drukowanie"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return printTo(printer);
}

bool ReportPreviewWindow::printTo(QPrinter &printer)
{
    // Puts the origin at the corner of the paper instead of the printable area, so the report's
    // own margins are not added to the printer's.
    printer.setFullPage(true);
    if (!report_.render(printer)) {
        showError(QStringLiteral("Nie można wydrukować raportu na drukarce ") + printer.printerName());
        return false;
    }
    return true;
}

bool ReportPreviewWindow::saveAsPdf()
{
    MailSettings &settings = mailSettings();
    // Keeps the folder of the last saved PDF but takes the file name from this report. With
    // nothing saved yet, the bare name is proposed.
    const QString proposed = settings.lastPdf.isEmpty() ? fileName() : QFileInfo(settings.lastPdf).dir().filePath(fileName());
    QString file = askFileName ? askFileName(proposed) : QString();
    if (file.isEmpty())
        return false;
    // A name typed as "raport" becomes "raport.pdf", while a name that already has a suffix is
    // kept as it is.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".pdf");
    QString error;
    if (!report_.writePdf(file, &error)) {
        showError(error);
        return false;
    }
    settings.lastPdf = file;
    return true;
}

bool ReportPreviewWindow::sendByMail()
{
    // Every message gets the printout as it is now, in a PDF of its own in a new folder: no
    // older report is sent, and no file the user saved is written over or handed on.
    const report::Report current = source_();
    const QDir base(temporaryFolder.isEmpty() ? QDir::tempPath() : temporaryFolder);
    QTemporaryDir folder(base.filePath(QStringLiteral("fakturnik-poczta-XXXXXX")));
    if (!folder.isValid()) {
        showError(QStringLiteral("Nie można utworzyć katalogu tymczasowego na plik PDF: ") + folder.errorString()
                      + QStringLiteral("\nWiadomość nie została przygotowana."),
                  report::MailHandOff::errorTitle());
        return false;
    }
    const QString file = folder.filePath(fileName_.isEmpty() ? report::pdfFileName(current.title) : fileName_);
    QString error;
    // An empty file counts as a failure too, so a message never goes out with a blank attachment.
    if (!current.writePdf(file, &error) || QFileInfo(file).size() == 0) {
        folder.remove();
        showError(error + QStringLiteral("\nWiadomość nie została przygotowana."), report::MailHandOff::errorTitle());
        return false;
    }
    // The mail program reads the file after this call: the folder stays.
    folder.setAutoRemove(false);
    const MailSettings &settings = mailSettings();
    report::MailRequest request{settings.to, settings.subject, settings.body, QStringList{file} + settings.extraAttachments};
    const QString failure = report::MailHandOff::send(request, mailProgram);
    if (!failure.isEmpty()) {
        // Automatic removal is already off at this point, so the folder has to be deleted by hand.
        QDir(folder.path()).removeRecursively();
        showError(failure, report::MailHandOff::errorTitle());
        return false;
    }
    lastAttachment_ = file;
    // The preview shows what was sent.
    report_ = current;
    pages_ = report_.layout();
    // The new report may have fewer pages than the old one; showPage brings page_ back into range
    // before drawing.
    showPage(page_);
    return true;
}

} // namespace qx
