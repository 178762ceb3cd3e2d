#pragma once

#include "foundation/core/Progress.h"
#include "foundation/printing/PrintSettings.h"

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace qx {

class PortOutput;

// What the system page header names besides the printout itself.
struct PrintContext {
    QString companyShortName; // SKROT of the company record
    QString programTitle;
    QString today;            // "YYYY.MM.DD"
    QString userName;         // empty when nobody is logged in
    QString makerName;        // the closing line's first words
};

// The page of a Windows printer as the module sees it: positions and heights in 1/300 inch.
// foundation/ui draws it on a QPrinter; tests record what would be drawn.
class PrinterCanvas {
public:
    virtual ~PrinterCanvas() = default;
    // Starts a print job; false when no job can be started.
    virtual bool begin(const QString &title) = 0;
    virtual int pageHeight() const = 0;
    virtual void newPage() = 0;
    // Draws one line of text with its top at y in a monospaced font of the given size.
    virtual void drawText(int x, int y, int pointSize, const QString &text) = 0;
    // The company logo at 120, 60 device pixels from the page corner.
    virtual void drawLogo() = 0;
    virtual void end() = 0;
};

// The text print module: receives a printout line by line (lines may begin with a density or
// page code), keeps it in the preview, and sends it to the chosen output: a Windows printer,
// a printer port, a cleaned text file or an uncut text file. One instance lives as long as the
// program; one printout runs at a time, from START to STOP.
class TextPrintModule {
public:
    explicit TextPrintModule(PrintContext context = {});
    ~TextPrintModule();
    TextPrintModule(const TextPrintModule &) = delete;
    TextPrintModule &operator=(const TextPrintModule &) = delete;

    PrintSettings settings;
    PrintContext context;

    // Begins a printout. askForTitle lets the title hook change the title first; the first
    // headerLines entries of TextNag are repeated at the top of every further page;
    // systemHeader writes the system page header (and turns page division on).
    void START(const QString &title, bool askForTitle, int maxCount, int headerLines, bool systemHeader);
    // Writes one line, which may begin with "&G", "&N", "&R" or "&W".
    void PISZ(const QString &line);
    void Postep();
    // Ends the printout, with a closing line when closingLine; with Auto set the preview is
    // printed at once, otherwise the window hook shows it.
    void STOP(bool closingLine);

    // Prints a text of the preview (all of it, or the selection) to the chosen output: cut
    // into lines at each CR (a following LF is skipped), the last line also without a line
    // end. False when the output could not be opened or written.
    bool print(const QString &text);
    // Keeps a port job or a text file open across the printouts that follow (the pages of one
    // document go out as one job or one file) until endBatch; the Windows printer prints each
    // printout as a job of its own. False when the output could not be opened.
    bool beginBatch();
    bool endBatch();

    // The written lines with their codes, each ended by CR LF.
    QString preview() const { return preview_; }

    // The two lines of the system page header for the current page.
    QStringList systemHeaderLines() const;
    // Writes the system page header of a new page (the page number goes up): for printouts
    // that break their pages themselves.
    void Naglowek();

    // Run state of the printout.
    QString Tytul;
    int Strona = 0;
    int Linia = 0;
    bool NagSys = false;
    int IlLinNag = 0;
    static constexpr int MaxHeaderLines = 11;
    QStringList TextNag; // entry 1 at index 0
    bool Auto = false;
    bool zllogo = false;

    // Hooks the windows fill; without them a title is not asked, a file output writes to
    // exportFileName and nothing is shown.
    std::function<std::optional<QString>(const QString &title)> askTitle;
    std::function<QString()> chooseFile; // the file of a text file output; empty: cancelled
    std::function<void()> showWindow;
    QString exportFileName;
    PrinterCanvas *canvas = nullptr;
    Progress *progress = nullptr;

    // Densities of the Windows printer and their line advances.
    static int pointSize(QChar code);
    static int lineAdvance(QChar code);
    // The port's control string of a density code.
    static QByteArray controlString(QChar code);

private:
    bool StartWydruku();
    void KoniecWydruku();
    void closeOutput();
    void writeLine(const QString &line);
    void portLine(const QString &line);
    void cleanedLine(const QString &line);
    void uncutLine(const QString &line);
    void printerLine(const QString &line);
    void writeBytes(const QByteArray &bytes);
    QChar densityOf(QChar code) const;
    Progress &progressBar();

    QString preview_;
    QChar density_ = u'G';
    bool outputOpen_ = false;
    bool batch_ = false;
    bool outputFailed_ = false;
    bool breakingPage_ = false;
    int outputLines_ = 0;
    int position_ = 0;
    std::unique_ptr<PortOutput> port_;
    std::unique_ptr<QIODevice> file_;
    NullProgress noProgress_;
};

// Whether the cleaned text file keeps a line (code removed): rules, frames and empty lines
// vanish, a data line such as " -5,50" stays.
bool keptInCleanedFile(const QString &line);

// The line's density or page code ("G", "N", "R", "W"), taken off the line; null when none.
QChar takeLineCode(QString &line);

} // namespace qx
