/*
 * Collects the lines of a printout and sends them to a printer canvas, a port or a file. START
 * resets the state, PISZ takes lines and STOP finishes; in preview mode the lines gather in a text
 * that print later splits and replays, while direct output passes each line on at once. Both ways
 * meet in writeLine, which picks the writer by the kind of output. Page breaks are made there, not
 * in the preview, from the counters, TextNag and the system header. StartWydruku and closeOutput
 * frame the writing, and a batch keeps one port or file open across several printouts.
 */
#include "foundation/printing/TextPrintModule.h"

#include "foundation/core/Messages.h"
#include "foundation/printing/LineBuilder.h"
#include "foundation/printing/PortOutput.h"

#include <QSaveFile>

#include <algorithm>

namespace qx {

namespace {

const QByteArray LineEnd = QByteArrayLiteral("\r\n");
const QByteArray FormFeedLine = QByteArrayLiteral("\f\r\n");
// Every port line starts by putting the printer back to normal width.
const QByteArray PortLineStart = QByteArrayLiteral("\x14\x12");

bool isFrameCharacter(QChar c) { return c == u' ' || c == u'-' || c == u'=' || c == u'|' || c == u'+'; }

} // namespace

// Takes a leading "&G", "&N", "&R" or "&W" off the line and returns its letter; otherwise returns
// a null character and leaves the line alone. "&GAbc" gives G and "Abc", while "&XAbc" stays text.
QChar takeLineCode(QString &line)
{
    if (line.size() < 2 || line[0] != u'&')
        return {};
    const QChar code = line[1];
    if (code != u'G' && code != u'N' && code != u'R' && code != u'W')
        return {};
    line.remove(0, 2);
    return code;
}

bool keptInCleanedFile(const QString &line)
{
    // Lines of fewer than two characters go as well, which makes line[1] valid below.
    if (line.size() < 2 || line.trimmed().isEmpty())
        return false;
    // A rule or a frame ("====", "|---|---|") has a rule character second and nothing but
    // frame characters; a number such as " -5,50" has digits and stays.
    if (line[1] != u'-' && line[1] != u'=')
        return true;
    // "|----|" is dropped, but "|-5|" stays because of its digit.
    return !std::all_of(line.begin(), line.end(), isFrameCharacter);
}

TextPrintModule::TextPrintModule(PrintContext ctx) : context(std::move(ctx)) {}
TextPrintModule::~TextPrintModule() = default;

// Codes other than N and R, a null one included, get the dense size; lineAdvance and controlString
// fall back in the same way, so the three have to change together.
int TextPrintModule::pointSize(QChar code) { return code == u'N' ? 12 : code == u'R' ? 16 : 8; }
int TextPrintModule::lineAdvance(QChar code) { return code == u'N' ? 50 : code == u'R' ? 65 : 40; }

QByteArray TextPrintModule::controlString(QChar code)
{
    if (code == u'N')
        return QByteArrayLiteral("\x14\x12");
    if (code == u'R')
        return QByteArrayLiteral("\x12\x0e");
    return QByteArrayLiteral("\x0f");
}

// Stands in an idle bar when none is set, so callers need no check.
Progress &TextPrintModule::progressBar() { return progress ? *progress : noProgress_; }

// A density forced in the settings wins over the line's own code; only drAUTO lets the code
// through.
QChar TextPrintModule::densityOf(QChar code) const
{
    switch (settings.rodzaj) {
    case PrintSettings::drGESTY:
        return u'G';
    case PrintSettings::drNORMALNY:
        return u'N';
    case PrintSettings::drROZSZCZELONY:
        return u'R';
    case PrintSettings::drAUTO:
        break;
    }
    return code;
}

// Builds the lines anew at each call, so they carry the current Strona; callers raise it first.
// Naglowek counts on there being exactly two.
QStringList TextPrintModule::systemHeaderLines() const
{
    QString first = QStringLiteral("&G") + line::leftFixed(context.companyShortName, 30) + QStringLiteral(" Program : ")
                    + line::leftFixed(context.programTitle, 20) + QStringLiteral(" Data : ") + context.today
                    + QStringLiteral(" Strona : ") + QString::number(Strona);
    if (!context.userName.isEmpty())
        first += QStringLiteral(" Operator : ") + context.userName;
    return {first, QStringLiteral("&GWydruk : ") + Tytul};
}

void TextPrintModule::START(const QString &title, bool askForTitle, int maxCount, int headerLines, bool systemHeader)
{
    preview_.clear();
    Tytul = title;
    // When the question returns no answer, the given title stands.
    if (askForTitle && askTitle)
        if (const auto asked = askTitle(title))
            Tytul = *asked;
    IlLinNag = qBound(0, headerLines, MaxHeaderLines);
    NagSys = systemHeader;
    Strona = 0;
    Linia = 0;
    density_ = u'G';
    // The title is settled by now, as the canvas receives it on opening. The output has to be open
    // before the header below, because PISZ drops direct lines while it is closed.
    if (settings.bufor)
        StartWydruku();
    if (NagSys) {
        Naglowek();
        // A printout with the system header is divided into pages whatever was set before, and the
        // setting stays on afterwards.
        settings.podzial = true;
    }
    progressBar().start(Tytul, maxCount);
}

void TextPrintModule::Naglowek()
{
    ++Strona;
    for (int i = 0; i < settings.marG; ++i)
        PISZ(QStringLiteral("&G"));
    for (const QString &l : systemHeaderLines())
        PISZ(l);
    // The top margin plus the two header lines: a margin of 3 gives 5.
    Linia = settings.marG + 2;
}

void TextPrintModule::PISZ(const QString &line)
{
    if (settings.bufor) {
        // Direct output: the writer counts the lines it writes.
        if (outputOpen_)
            writeLine(line);
        return;
    }
    // Line codes stay in the preview, so that print can still act on them.
    preview_ += line + QStringLiteral("\r\n");
    ++Linia;
}

void TextPrintModule::Postep() { progressBar().step(); }

void TextPrintModule::STOP(bool closingLine)
{
    // Has to go out before the output is closed below.
    if (closingLine)
        PISZ(QStringLiteral("&G") + context.makerName + QStringLiteral(" - Koniec wydruku: ") + Tytul);
    progressBar().stop();
    if (settings.bufor)
        KoniecWydruku();
    else if (Auto)
        print(preview_);
    else if (showWindow)
        showWindow();
    // Both flags hold for one printout. They are cleared last because the printing above still
    // reads them.
    Auto = false;
    zllogo = false;
}

bool TextPrintModule::print(const QString &text)
{
    // The text already contains the first page with any header written by START, so counting
    // begins at page 1 and the first break makes page 2.
    Strona = 1;
    Linia = 0;
    if (!StartWydruku())
        return false;
    progressBar().start(Tytul, int(text.size()));
    int start = 0;
    while (start < text.size()) {
        // Lines end at CR, with a following LF skipped; a lone LF does not split. A final line
        // break adds no empty line, as the loop ends with the text.
        int end = text.indexOf(u'\r', start);
        const bool last = end < 0;
        if (last)
            end = int(text.size());
        writeLine(text.mid(start, end - start));
        // One step per character and one for the CR; the second condition leaves that step out for
        // a last line without CR.
        for (int i = start; i <= end && i < text.size(); ++i)
            progressBar().step();
        start = end + 1;
        if (start < text.size() && text[start] == u'\n')
            ++start;
    }
    // Comes before the result is read, because closing the output can fail too.
    KoniecWydruku();
    progressBar().stop();
    return !outputFailed_;
}

bool TextPrintModule::beginBatch()
{
    // Here no batch is opened: each printout opens and closes its own output, and endBatch only
    // reports the result.
    if (settings.typWydruku == PrintSettings::drWINDOWS || settings.bufor)
        return true;
    if (!StartWydruku())
        return false;
    batch_ = true;
    return true;
}

bool TextPrintModule::endBatch()
{
    if (!batch_)
        return !outputFailed_;
    batch_ = false;
    closeOutput();
    return !outputFailed_;
}

bool TextPrintModule::StartWydruku()
{
    // Reset also for a further printout in a batch, as each one counts its lines from the start.
    outputLines_ = 0;
    position_ = 0;
    density_ = u'G';
    // The open port or file is used again, so the file is asked for once. outputFailed_ is kept,
    // so one failed printout makes the whole batch fail.
    if (batch_ && outputOpen_)
        return true;
    outputFailed_ = false;
    switch (settings.typWydruku) {
    case PrintSettings::drWINDOWS:
        if (!canvas || !canvas->begin(Tytul)) {
            showWarning(QStringLiteral("Uwaga nie posiadasz zainstalowanej drukarki !!"));
            return false;
        }
        break;
    case PrintSettings::drDOS: {
        port_ = std::make_unique<PortOutput>();
        if (!port_->open(settings.portTarget())) {
            port_.reset();
            showError(QStringLiteral("Błąd otwarcia portu : ") + PrintSettings::portName(settings.port));
            return false;
        }
        break;
    }
    case PrintSettings::drEKSPORT:
    case PrintSettings::drBW: {
        // The chooser, when set, goes before the preset name. An empty name ends the printout
        // without a message.
        const QString name = chooseFile ? chooseFile() : exportFileName;
        if (name.isEmpty())
            return false;
        // The file takes its new content only when it is whole.
        auto file = std::make_unique<QSaveFile>(name);
        if (!file->open(QIODevice::WriteOnly)) {
            showError(QStringLiteral("Błąd otwarcia pliku : ") + name);
            return false;
        }
        file_ = std::move(file);
        break;
    }
    }
    // Set only after a successful opening; the early returns above leave the output closed.
    outputOpen_ = true;
    return true;
}

void TextPrintModule::KoniecWydruku()
{
    if (!outputOpen_)
        return;
    // Ejects the last page on the port. In a batch this also starts the next printout on a fresh
    // page.
    if (settings.typWydruku == PrintSettings::drDOS && settings.podzial)
        writeBytes(FormFeedLine);
    if (!batch_)
        closeOutput();
}

void TextPrintModule::closeOutput()
{
    if (!outputOpen_)
        return;
    outputOpen_ = false;
    // The kind is read again here, so typWydruku must not change while an output is open;
    // otherwise the device that was opened would not be the one closed.
    switch (settings.typWydruku) {
    case PrintSettings::drWINDOWS:
        // The logo goes on the last page, so it has to be drawn before the job ends.
        if (zllogo)
            canvas->drawLogo();
        canvas->end();
        break;
    case PrintSettings::drDOS:
        // The order of the conditions closes the port even after a failed write, while the message
        // appears only when closing is the first failure.
        if (port_ && !port_->close() && !outputFailed_) {
            outputFailed_ = true;
            showError(QStringLiteral("Błąd wydruku na port : ") + PrintSettings::portName(settings.port) + u'\n'
                      + port_->errorString());
        }
        port_.reset();
        break;
    case PrintSettings::drEKSPORT:
    case PrintSettings::drBW: {
        auto *file = static_cast<QSaveFile *>(file_.get());
        // After a failed write the file is not committed but cancelled, so an existing file of
        // that name keeps its old content.
        if (file && (outputFailed_ || !file->commit())) {
            if (outputFailed_)
                file->cancelWriting();
            outputFailed_ = true;
            showError(QStringLiteral("Błąd zapisu pliku : ") + file->fileName() + u'\n' + file->errorString());
        }
        file_.reset();
        break;
    }
    }
}

// A failed or partial write marks the whole printout as failed, but later lines are still tried;
// the result is reported at the end.
void TextPrintModule::writeBytes(const QByteArray &bytes)
{
    bool ok = false;
    if (port_)
        ok = port_->write(bytes);
    else if (file_)
        ok = file_->write(bytes) == bytes.size();
    if (!ok)
        outputFailed_ = true;
}

void TextPrintModule::writeLine(const QString &line)
{
    switch (settings.typWydruku) {
    case PrintSettings::drWINDOWS:
        printerLine(line);
        break;
    case PrintSettings::drDOS:
        portLine(line);
        break;
    case PrintSettings::drEKSPORT:
        cleanedLine(line);
        break;
    case PrintSettings::drBW:
        uncutLine(line);
        break;
    }
}

void TextPrintModule::portLine(const QString &line)
{
    // A forced new page: the rest of the line is not printed and no header is repeated.
    if (line.startsWith(QLatin1String("&W"))) {
        writeBytes(FormFeedLine);
        ++Strona;
        Linia = 0;
        return;
    }
    // Checked before a line is written, so a full page is ejected only when another line follows.
    if (settings.podzial && Linia > settings.maxLiniaDOS && !breakingPage_) {
        // The repeated lines are written by this writer too, and never break a page themselves.
        breakingPage_ = true;
        writeBytes(FormFeedLine);
        ++Strona;
        Linia = 0;
        if (NagSys) {
            for (int i = 0; i < settings.marG; ++i)
                portLine(QStringLiteral("&G"));
            for (const QString &l : systemHeaderLines())
                portLine(l);
        }
        // The second limit covers a TextNag with fewer lines than START was told. The repeated
        // lines count in Linia like any others.
        for (int i = 0; i < IlLinNag && i < TextNag.size(); ++i)
            portLine(TextNag[i]);
        breakingPage_ = false;
    }
    QString text = line;
    // A line without a code keeps the density of the last line that had one, repeated header lines
    // included. Table rows without codes thus follow the "&G" of the system header.
    if (const QChar code = takeLineCode(text); !code.isNull())
        density_ = code;
    ++Linia;
    // The margin stands before the density codes, so it has the same width on the paper for dense
    // and wide lines.
    writeBytes(PortLineStart + QByteArray(settings.marL, ' ') + controlString(densityOf(density_))
               + PolishEncoding::encode(text, settings.encoding()) + LineEnd);
}

void TextPrintModule::cleanedLine(const QString &line)
{
    // Counts dropped lines as well, since the test below goes by the position in the printout and
    // not in the file.
    ++outputLines_;
    ++Linia;
    if (NagSys && outputLines_ <= 2)
        return;
    QString text = line;
    takeLineCode(text);
    if (keptInCleanedFile(text))
        writeBytes(PolishEncoding::encode(text, settings.encoding()) + LineEnd);
}

void TextPrintModule::uncutLine(const QString &line)
{
    ++outputLines_;
    ++Linia;
    if (NagSys && outputLines_ <= 2) {
        // The first two lines become empty ones, so the lines after them keep their line numbers
        // in the file.
        writeBytes(LineEnd);
        return;
    }
    QString text = line;
    const QChar code = takeLineCode(text);
    // Density codes are removed without effect; only W acts, as a form feed before the line's own
    // text, which is kept here unlike on the port.
    writeBytes((code == u'W' ? QByteArrayLiteral("\f") : QByteArray()) + PolishEncoding::encode(text, settings.encoding())
               + LineEnd);
}

void TextPrintModule::printerLine(const QString &line)
{
    if (line.startsWith(QLatin1String("&W"))) {
        // Belongs to the page being left, so it is drawn before the new one begins.
        if (zllogo)
            canvas->drawLogo();
        canvas->newPage();
        ++Strona;
        position_ = 0;
        return;
    }
    // The sheet ends here whether or not podzial is set; that setting only decides about the page
    // number and the repeated header. With a height of 1000, a line at 960 has 40 left and moves
    // to a new page, one at 940 has 60 and stays.
    if (canvas->pageHeight() - position_ < 50 && !breakingPage_) {
        canvas->newPage();
        // Reset before the header is repeated, because those lines are drawn from position_ too.
        position_ = 0;
        if (settings.podzial) {
            breakingPage_ = true;
            ++Strona;
            Linia = 0;
            if (NagSys) {
                for (int i = 0; i < settings.marG; ++i)
                    printerLine(QStringLiteral("&G"));
                for (const QString &l : systemHeaderLines())
                    printerLine(l);
            }
            for (int i = 0; i < IlLinNag && i < TextNag.size(); ++i)
                printerLine(TextNag[i]);
            breakingPage_ = false;
        }
    }
    QString text = line;
    if (const QChar code = takeLineCode(text); !code.isNull())
        density_ = code;
    // Size and advance both come from the density after the settings are applied, so the spacing
    // fits the letters.
    const QChar size = densityOf(density_);
    // Each margin character is 20 canvas units: a margin of 5 starts the text at 100.
    canvas->drawText(settings.marL * 20, position_, pointSize(size), text);
    position_ += lineAdvance(size);
    ++Linia;
}

} // namespace qx
