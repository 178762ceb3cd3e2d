#pragma once

#include "foundation/report/MailHandOff.h"
#include "foundation/report/Report.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPrinter;
class QScrollArea;
class QToolBar;

namespace qx {

// The preview of a printout: its pages at a chosen zoom, printing through the printer dialog,
// "save as PDF" and the e-mail command, which hands a PDF of the printout to the user's mail
// program. The printout comes from a source that describes it anew on each call, so that an
// e-mail always carries the document as it is now.
class ReportPreviewWindow : public QDialog {
    Q_OBJECT
public:
    using Source = std::function<report::Report()>;

    explicit ReportPreviewWindow(Source source, QWidget *parent = nullptr);

    // The name of the PDF proposed when saving and given to the e-mail attachment.
    void setFileName(const QString &name) { fileName_ = name; }
    QString fileName() const;

    int pageCount() const { return int(pages_.size()); }
    int currentPage() const { return page_; } // from 0
    double zoom() const { return zoom_; }
    void showPage(int page);
    void setZoom(double zoom);

    // Toolbar commands.
    bool print();                      // the printer dialog, then the pages
    bool printTo(QPrinter &printer);   // the pages on a printer set up by the caller
    bool saveAsPdf();                  // "Zapis raportu do pdf"
    bool sendByMail();                 // the e-mail command

    // Settings shared by every preview while the program runs: the message's recipient,
    // subject, body and extra attachments, and the PDF file name last saved.
    struct MailSettings {
        QString to, subject, body;
        QStringList extraAttachments;
        QString lastPdf;
    };
    static MailSettings &mailSettings();

    // What asks for the file name of "save as PDF" (a file dialog unless a test replaces it):
    // given the proposed name, gives the chosen one or "" for cancel.
    std::function<QString(const QString &proposed)> askFileName;
    // The mail program started by the e-mail command (looked up on PATH).
    QString mailProgram = QStringLiteral("xdg-email");
    // Where the e-mail command makes the folder of each message's PDF ("" for the system's
    // temporary folder).
    QString temporaryFolder;
    // The PDF of the last e-mail sent from this preview.
    QString lastAttachment() const { return lastAttachment_; }

    QToolBar *toolBar() const { return toolBar_; }
    QLabel *pageView() const { return view_; }

private:
    void render();

    Source source_;
    report::Report report_;
    QList<report::Page> pages_;
    int page_ = 0;
    double zoom_ = 1.0;
    QString fileName_;
    QString lastAttachment_;
    QToolBar *toolBar_;
    QScrollArea *scroll_;
    QLabel *view_;
    QLabel *pageLabel_;
};

} // namespace qx
