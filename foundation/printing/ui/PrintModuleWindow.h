#pragma once

#include "foundation/printing/TextPrintModule.h"

#include <QDialog>
#include <QImage>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QPushButton;

namespace qx {

class ProgressWindow;

// "Moduł wydruku": the text print module's window. It shows the preview of the last printout,
// chooses the output (a printer, a port, a cleaned or an uncut text file) and its parameters,
// prints the preview or its selection, and saves the settings. One window for the program's
// life: shared() creates it at first use with the settings of the user.
class PrintModuleWindow : public QDialog {
    Q_OBJECT
public:
    explicit PrintModuleWindow(QWidget *parent = nullptr);
    ~PrintModuleWindow() override;

    static PrintModuleWindow &shared();
    // A report of plain lines (a tool's findings) as a printout of the shared module: the
    // window shows its preview, ready to print or save.
    static void printReport(const QString &title, const QStringList &lines);

    TextPrintModule &module() { return module_; }
    // The company logo drawn on printer pages when a printout asks for it.
    void setLogo(const QImage &logo) { logo_ = logo; }
    // Shows the settings and the current preview.
    void showSettings();
    // The same, as a modal window (from the program's settings).
    void showModal();

    // "DRUKUJ": the selected text, or everything when nothing is selected.
    void printPreview();
    // "ZAPISZ USTAWIENIA".
    void saveSettings();

    QPlainTextEdit *preview() const { return preview_; }
    // The Windows printer output's printer (the one chosen in the window).
    static QPrinter &printer();

private:
    void build();
    void readSettings();
    void takeSettings();

    TextPrintModule module_;
    std::unique_ptr<PrinterCanvas> canvas_;
    ProgressWindow *progress_ = nullptr;
    QImage logo_;
    bool filling_ = false;

    QButtonGroup *outputs_ = nullptr;
    QComboBox *printers_ = nullptr;
    QComboBox *ports_ = nullptr;
    QComboBox *density_ = nullptr;
    QComboBox *letters_ = nullptr;
    QLineEdit *topMargin_ = nullptr;
    QLineEdit *leftMargin_ = nullptr;
    QLineEdit *linesPerPage_ = nullptr;
    QCheckBox *pageDivision_ = nullptr;
    QCheckBox *direct_ = nullptr;
    QPlainTextEdit *preview_ = nullptr;
};

} // namespace qx
