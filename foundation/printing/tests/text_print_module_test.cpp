/*
 * Drives TextPrintModule from START to STOP and compares what reaches each output byte by byte: a
 * file in a temporary directory for the port and the exports, a recording canvas for the Windows
 * printer, and a substitute lp program for a print queue. Most tests go through the fixture's
 * printOut, which fills the preview and then has STOP print it. Messages are caught by a scripted
 * sink, so failures to open an output can be checked as texts. Loading of the settings and the
 * helpers that classify lines are tested separately, without a module.
 */
#include "foundation/printing/TextPrintModule.h"

#include "foundation/core/Messages.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>

using namespace qx;

namespace {

// Codes above 127 cannot be written as char values in a braced list without narrowing, so they are
// passed as int and cast one by one.
QByteArray bytes(std::initializer_list<int> codes)
{
    QByteArray out;
    for (int c : codes)
        out += char(c);
    return out;
}

// A file that cannot be opened gives a marker text, so a comparison can tell it from a file that
// exists but is empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<brak pliku>");
}

class TextPrintModuleTest : public ::testing::Test {
protected:
    TextPrintModuleTest()
    {
        module.context = {QStringLiteral("Firma Testowa"), QStringLiteral("Fakturnik"), QStringLiteral("2026.04.15"),
                          QString(), QStringLiteral("QX")};
        module.settings.portTargets[0] = dir.file(QStringLiteral("lpt1"));
        module.exportFileName = dir.file(QStringLiteral("eksport.txt"));
    }

    // One whole printout written through the module and printed at once.
    void printOut(const QStringList &lines, bool systemHeader = false, int headerLines = 0)
    {
        // TextNag must be filled before this call when headerLines is above 0; the module repeats
        // those entries on later pages, while the first page shows them only if they are among the
        // lines.
        module.START(QStringLiteral("Próba"), false, lines.size(), headerLines, systemHeader);
        for (const QString &l : lines)
            module.PISZ(l);
        // Without Auto, STOP would leave the text in the preview and the output files would not be
        // written.
        module.Auto = true;
        module.STOP(false);
    }

    QByteArray port() const { return readAll(dir.file(QStringLiteral("lpt1"))); }
    QByteArray exported() const { return readAll(dir.file(QStringLiteral("eksport.txt"))); }

    // Members are destroyed in reverse order: the module goes first, while the directory with its
    // output files still exists, and the sink goes before the messages it points to.
    test::TempDir dir;
    ScriptedMessages messages;
    ScopedMessageSink sink{&messages};
    TextPrintModule module;
};

TEST(PrintSettingsTest, LoadsDefaultsStoredValuesAndNeverAnEmptyPage)
{
    test::TempDir dir;
    {
        // The file does not exist, so the values come from the defaults, and the 0 set beforehand
        // shows that load replaces a page length already in the object.
        QSettings empty(dir.file(QStringLiteral("puste.ini")), QSettings::IniFormat);
        PrintSettings s;
        s.maxLiniaDOS = 0; // as a machine without a printer left it
        s.load(empty);
        EXPECT_EQ(s.typWydruku, PrintSettings::drWINDOWS);
        EXPECT_EQ(s.port, PrintSettings::drLPT1);
        EXPECT_EQ(s.rodzaj, PrintSettings::drAUTO);
        EXPECT_EQ(s.pl, PrintSettings::drBRAK);
        EXPECT_FALSE(s.podzial);
        EXPECT_FALSE(s.bufor);
        EXPECT_EQ(s.marL, 0);
        EXPECT_EQ(s.marG, 0);
        EXPECT_EQ(s.maxLiniaDOS, 70) << "lines per page are never 0";
    }

    const QString file = dir.file(QStringLiteral("DRUK.ini"));
    {
        // The inner block ends this QSettings, whose destructor writes the values to the file
        // before it is opened again below. Port 2 means LPT3, since ports count from 0.
        QSettings stored(file, QSettings::IniFormat);
        const struct {
            const char *name;
            QVariant value;
        } values[] = {{"DRTYP", 1},     {"DRPORT", 2},    {"DREKSPORT", 1}, {"DRRODZAJ", 2}, {"DRPL", 1},
                      {"DRPODZIAL", 1}, {"DRBUFOR", 0},   {"DRLEWY", 3},    {"DRGORA", 2},   {"DRLINIDOS", 5}};
        for (const auto &v : values)
            stored.setValue(QLatin1String(v.name), v.value);
    }
    QSettings stored(file, QSettings::IniFormat);
    PrintSettings s;
    s.load(stored);
    EXPECT_EQ(s.typWydruku, PrintSettings::drDOS);
    EXPECT_EQ(s.port, PrintSettings::drLPT3);
    EXPECT_EQ(s.eksport, PrintSettings::drTXT) << "the export kind is plain text at every load";
    EXPECT_EQ(s.rodzaj, PrintSettings::drNORMALNY);
    EXPECT_EQ(s.pl, PrintSettings::drMAZOWIA);
    EXPECT_TRUE(s.podzial);
    EXPECT_FALSE(s.bufor);
    EXPECT_EQ(s.marL, 3);
    EXPECT_EQ(s.marG, 2);
    EXPECT_EQ(s.maxLiniaDOS, 70) << "5 lines per page load as 70";

    // Saved and read back; values out of their range keep the defaults.
    s.maxLiniaDOS = 20;
    // The target is stored at index 2 because the loaded port is LPT3; portTarget() has to pick
    // the entry of the current port after the reload.
    s.pl = PrintSettings::drLATIN852;
    s.portTargets[2] = QStringLiteral("kolejka:biuro");
    s.save(stored);
    // The file held 1 before; save writes the plain text kind back over it.
    EXPECT_EQ(stored.value(QStringLiteral("DREKSPORT")).toInt(), 0);
    PrintSettings back;
    back.load(stored);
    EXPECT_EQ(back.maxLiniaDOS, 20);
    EXPECT_EQ(back.pl, PrintSettings::drLATIN852);
    EXPECT_EQ(back.portTarget(), QStringLiteral("kolejka:biuro"));
    // One value outside the known output types and one that is no number. Both fall back to the
    // defaults, so the left margin is 0 and not the 3 saved before.
    stored.setValue(QStringLiteral("DRTYP"), 9);
    stored.setValue(QStringLiteral("DRLEWY"), QStringLiteral("x"));
    PrintSettings odd;
    odd.load(stored);
    EXPECT_EQ(odd.typWydruku, PrintSettings::drWINDOWS);
    EXPECT_EQ(odd.marL, 0);
}

TEST(TextPrintLines, LineCodes)
{
    // A code counts only at the very start, in upper case and when it is one of the four letters;
    // otherwise the line stays untouched and the code is null. Blanks behind the code belong to
    // the text, as in "&R  TYTUŁ".
    const struct {
        const char *line;
        char code;
        const char *rest;
    } cases[] = {
        {"&GTekst", 'G', "Tekst"}, {"&N", 'N', ""}, {"&R  TYTUŁ", 'R', "  TYTUŁ"}, {"&Wreszta", 'W', "reszta"},
        {"&X", 0, "&X"},           {"G&G", 0, "G&G"}, {"&", 0, "&"},             {"&g", 0, "&g"},
    };
    for (const auto &c : cases) {
        QString line = QString::fromUtf8(c.line);
        const QChar code = takeLineCode(line);
        EXPECT_EQ(code, c.code ? QChar(QLatin1Char(c.code)) : QChar()) << c.line;
        EXPECT_EQ(line, QString::fromUtf8(c.rest)) << c.line;
    }
}

TEST(TextPrintLines, CleanedFileKeepsDataAndDropsFrames)
{
    // A dash or equals sign in the second place does not decide alone: "|---|" is dropped, yet "
    // -5,50" and " =RAZEM" stay. A single character is dropped as well.
    const struct {
        const char *line;
        bool kept;
    } cases[] = {
        {"====================", false},
        {"|===|=======|", false},
        {"|---|-------|", false},
        {"|---------------------------------|-----------|", false},
        {"", false},
        {"x", false},
        {"     ", false},
        {" -5,50", true}, // a negative amount standing alone
        {" =RAZEM", true},
        {"|  1|Towar      |", true},
        {"RAZEM :       1 234,50 PLN", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(keptInCleanedFile(QString::fromUtf8(c.line)), c.kept) << c.line;
}

TEST_F(TextPrintModuleTest, PortRecordingWithControlCodes)
{
    module.settings.typWydruku = PrintSettings::drDOS;
    module.settings.marL = 2;
    module.settings.pl = PrintSettings::drMAZOWIA;
    printOut({QStringLiteral("&RTYTUŁ"), QStringLiteral("dalej szeroko"), QStringLiteral("&Nżółć"),
              QStringLiteral("&Gmały"), QStringLiteral("&W"), QStringLiteral("po stronie")});
    // A port line is the normal density string, the margin, the string of the line's own density,
    // then the text; the margin is therefore written in normal density whatever follows. A line
    // without a code keeps the density before it, and "&W" leaves it alone: "po stronie" is still
    // condensed. The form feed line has neither margin nor density. The literal is split before
    // "dalej" because "da" would otherwise be read as further hex digits of the escape.
    const QByteArray expected = QByteArray("\x14\x12  \x12\x0eTYTU") + char(0x9C) + "\r\n"
                                + "\x14\x12  \x12\x0e" "dalej szeroko\r\n"
                                + "\x14\x12  \x14\x12" + bytes({0xA7, 0xA2, 0x92, 0x8D}) + "\r\n"
                                + "\x14\x12  \x0f" "ma" + char(0x92) + "y\r\n"
                                + "\f\r\n"
                                + "\x14\x12  \x0f" "po stronie\r\n";
    EXPECT_EQ(port(), expected);
    EXPECT_TRUE(messages.texts().isEmpty()) << qPrintable(messages.texts().join(u'\n'));

    // With "WINDOWS" chosen the letters go in Windows-1250, and a forced normal density
    // prints condensed lines in normal width.
    module.settings.pl = PrintSettings::drLATIN852;
    module.settings.rodzaj = PrintSettings::drNORMALNY;
    module.settings.marL = 0;
    printOut({QStringLiteral("&Gżółć")});
    // The port file holds just this printout; the first one was replaced, not extended.
    EXPECT_EQ(port(), QByteArray("\x14\x12\x14\x12") + bytes({0xBF, 0xF3, 0xB3, 0xE6}) + "\r\n");
}

TEST_F(TextPrintModuleTest, PortPagesOfTwentyLines)
{
    module.settings.typWydruku = PrintSettings::drDOS;
    module.settings.podzial = true;
    module.settings.maxLiniaDOS = 20;
    QStringList lines;
    for (int i = 1; i <= 50; ++i)
        lines << QStringLiteral("&Gwiersz %1").arg(i);
    printOut(lines);
    const QList<QByteArray> out = port().split('\n');
    QList<int> formFeedsAfter;
    int written = 0;
    for (const QByteArray &l : out) {
        // Split at LF, a form feed line is "\f\r", and the piece behind the final LF is empty and
        // not counted. The 50 lines fall into pages of 21, 21 and 8.
        if (l == "\f\r")
            formFeedsAfter << written;
        else if (!l.isEmpty())
            ++written;
    }
    EXPECT_EQ(written, 50);
    EXPECT_EQ(formFeedsAfter, (QList<int>{21, 42, 50})) << "a page holds 21 lines; the last form feed closes the output";
}

TEST_F(TextPrintModuleTest, PortPageBreakRepeatsTheHeaders)
{
    module.settings.typWydruku = PrintSettings::drDOS;
    module.settings.maxLiniaDOS = 10;
    module.settings.marG = 1;
    module.TextNag = {QStringLiteral("&G|LP |NAZWA|"), QStringLiteral("&G|---|-----|")};
    // The caller writes the table header itself on the first page; the module adds it from TextNag
    // after a break.
    QStringList lines = module.TextNag;
    for (int i = 1; i <= 12; ++i)
        lines << QStringLiteral("&G|%1|x|").arg(i, 3);
    // Page division was not switched on in the settings; the system header does that.
    printOut(lines, true, 2);
    QList<QByteArray> out = port().split('\n');
    // With no left margin and condensed density throughout, this one prefix can be stripped from
    // the lines, which leaves the plain text to compare.
    for (QByteArray &l : out)
        l = l.replace("\x14\x12\x0f", "").replace("\r", "");
    // A page holds maxLiniaDOS + 1 = 11 lines, headers included: 1 for the top margin, 2 of the
    // system header, 2 of the table header and 6 records. Twelve records fill two pages exactly,
    // and no further page with headers alone follows. The last empty entry is the piece behind the
    // final LF.
    const QList<QByteArray> expected = {
        "",
        "Firma Testowa                  Program : Fakturnik            Data : 2026.04.15 Strona : 1",
        "Wydruk : Próba",
        "|LP |NAZWA|", "|---|-----|", "|  1|x|", "|  2|x|", "|  3|x|", "|  4|x|", "|  5|x|", "|  6|x|",
        "\f",
        "",
        "Firma Testowa                  Program : Fakturnik            Data : 2026.04.15 Strona : 2",
        "Wydruk : Próba",
        "|LP |NAZWA|", "|---|-----|", "|  7|x|", "|  8|x|", "|  9|x|", "| 10|x|", "| 11|x|", "| 12|x|",
        "\f",
        "",
    };
    // The letters went out without diacritics (the default), so compare in that form.
    QList<QByteArray> plain;
    for (const QByteArray &e : expected)
        plain << PolishEncoding::encode(QString::fromUtf8(e), PolishEncoding::Encoding::None);
    EXPECT_EQ(out, plain);
}

TEST_F(TextPrintModuleTest, PolishLettersInEachEncoding)
{
    // Lower and upper case alternate, and the expected arrays follow this order with one byte for
    // each letter, so a mismatch at byte n points at letter n.
    const QString letters = QStringLiteral("ąĄćĆęĘłŁóÓźŹżŻńŃśŚ");
    const struct {
        PrintSettings::Pl pl;
        QByteArray expected;
    } cases[] = {
        {PrintSettings::drBRAK, "aAcCeElLoOzZzZnNsS"},
        {PrintSettings::drMAZOWIA, bytes({0x86, 0x8F, 0x8D, 0x95, 0x91, 0x90, 0x92, 0x9C, 0xA2, 0xA3, 0xA6, 0xA0, 0xA7,
                                          0xA1, 0xA4, 0xA5, 0x9E, 0x98})},
        {PrintSettings::drLATIN, bytes({0xA5, 0xA4, 0x86, 0x8F, 0xA9, 0xA8, 0x88, 0x9D, 0xA2, 0xE0, 0xAB, 0x8D, 0xBE,
                                        0xBD, 0xE4, 0xE3, 0x98, 0x97})},
        {PrintSettings::drLATIN852, bytes({0xB9, 0xA5, 0xE6, 0xC6, 0xEA, 0xCA, 0xB3, 0xA3, 0xF3, 0xD3, 0x9F, 0x8F,
                                           0xBF, 0xAF, 0xF1, 0xD1, 0x9C, 0x8C})},
    };
    for (const auto &c : cases) {
        module.settings.pl = c.pl;
        for (auto type : {PrintSettings::drEKSPORT, PrintSettings::drBW}) {
            module.settings.typWydruku = type;
            printOut({QStringLiteral("&G") + letters});
            EXPECT_EQ(exported(), c.expected + "\r\n") << int(c.pl) << " " << int(type);
        }
        // The line carries no density code here, yet the condensed string appears: a printout
        // starts in density "G". The text files above contain no control strings.
        module.settings.typWydruku = PrintSettings::drDOS;
        printOut({letters});
        EXPECT_EQ(port(), QByteArray("\x14\x12\x0f") + c.expected + "\r\n") << int(c.pl);
    }
}

TEST_F(TextPrintModuleTest, CleanedAndUncutFiles)
{
    const QStringList lines = {QStringLiteral("&G===================="),
                               QStringLiteral("&G|LP |NAZWA          |"),
                               QStringLiteral("&G|---|---------------|"),
                               QStringLiteral("&G|  1|Łopata         |"),
                               QStringLiteral("&G"),
                               QStringLiteral(" -5,50"),
                               QStringLiteral("&Wdalej"),
                               QStringLiteral("&G====================")};
    // The cleaned file takes the text behind "&W" as an ordinary line and leaves no trace of the
    // page change.
    module.settings.typWydruku = PrintSettings::drEKSPORT;
    printOut(lines, true);
    EXPECT_EQ(exported(), QByteArray("|LP |NAZWA          |\r\n|  1|Lopata         |\r\n -5,50\r\ndalej\r\n"))
        << "no system header, frames, rules or empty lines";

    // The same input, but here the blank line and the rules stay because the file has to mirror
    // the layout.
    module.settings.typWydruku = PrintSettings::drBW;
    printOut(lines, true);
    EXPECT_EQ(exported(), QByteArray("\r\n\r\n====================\r\n|LP |NAZWA          |\r\n|---|---------------|\r\n"
                                     "|  1|Lopata         |\r\n\r\n -5,50\r\n\fdalej\r\n====================\r\n"))
        << "the header's two lines written empty, the page code as a form feed";
}

TEST_F(TextPrintModuleTest, PrintingTheLastLineWithoutALineEnd)
{
    module.settings.typWydruku = PrintSettings::drBW;
    // print() is called without START, so the title is set by hand.
    module.Tytul = QStringLiteral("Zaznaczenie");
    // The empty line between the two CR LF pairs is kept, and the last line gets the line end it
    // lacked.
    EXPECT_TRUE(module.print(QStringLiteral("&Gpierwsza\r\ndruga\r\n\r\nostatnia")));
    EXPECT_EQ(exported(), QByteArray("pierwsza\r\ndruga\r\n\r\nostatnia\r\n"));
    EXPECT_TRUE(module.print(QStringLiteral("jedna\r\n")));
    EXPECT_EQ(exported(), QByteArray("jedna\r\n")) << "a final line end makes no extra line";
}

TEST_F(TextPrintModuleTest, PrinterPagesAtTheFiftiethUnit)
{
    // Writes the calls down in order, so the test checks positions and the sequence of pages, logo
    // and end together. The height of 400 is small enough to force a break after a few lines.
    struct Recording : PrinterCanvas {
        QStringList events;
        int height = 400;
        bool begin(const QString &title) override { events << QStringLiteral("begin ") + title; return true; }
        int pageHeight() const override { return height; }
        void newPage() override { events << QStringLiteral("page"); }
        void drawText(int x, int y, int size, const QString &text) override
        {
            events << QStringLiteral("%1,%2 %3pt %4").arg(x).arg(y).arg(size).arg(text);
        }
        void drawLogo() override { events << QStringLiteral("logo"); }
        void end() override { events << QStringLiteral("end"); }
    } canvas;
    module.canvas = &canvas;
    module.settings.marL = 1;
    module.settings.podzial = true;
    // This line is not written by the caller, so it is missing on page one and first appears after
    // the automatic break.
    module.TextNag = {QStringLiteral("&G|naglowek|")};
    module.START(QStringLiteral("Lista"), false, 0, 1, false);
    module.PISZ(QStringLiteral("&Rtytuł"));  // 65
    module.PISZ(QStringLiteral("&Nnormalny")); // 50
    // The tops run 0, 65, 115 and then in steps of 40 up to 315. After "w5" 85 units are left and
    // "w6" still fits on the page. After it 45 are left, fewer than 50, so the next line goes to a
    // new page although its own advance is just 40.
    for (int i = 1; i <= 6; ++i)           // 40 each: 355 after the sixth, 45 left
        module.PISZ(QStringLiteral("&Gw%1").arg(i));
    module.PISZ(QStringLiteral("nowa strona"));
    module.PISZ(QStringLiteral("&W"));
    module.PISZ(QStringLiteral("koniec"));
    // Setting this after the lines is early enough: without direct output, the canvas is first
    // used when STOP prints the preview.
    module.zllogo = true;
    module.Auto = true;
    module.STOP(false);
    // A margin of 1 puts x at 20. The break caused by the height repeats the header line, which
    // moves "nowa strona" down to 40; the "&W" break does not, so "koniec" starts at 0. The logo
    // is drawn before the "&W" page change and before the end, not at the automatic break.
    EXPECT_EQ(canvas.events, (QStringList{
                                 QStringLiteral("begin Lista"),
                                 QStringLiteral("20,0 16pt tytuł"),
                                 QStringLiteral("20,65 12pt normalny"),
                                 QStringLiteral("20,115 8pt w1"),
                                 QStringLiteral("20,155 8pt w2"),
                                 QStringLiteral("20,195 8pt w3"),
                                 QStringLiteral("20,235 8pt w4"),
                                 QStringLiteral("20,275 8pt w5"),
                                 QStringLiteral("20,315 8pt w6"),
                                 QStringLiteral("page"),
                                 QStringLiteral("20,0 8pt |naglowek|"),
                                 QStringLiteral("20,40 8pt nowa strona"),
                                 QStringLiteral("logo"),
                                 QStringLiteral("page"),
                                 QStringLiteral("20,0 8pt koniec"),
                                 QStringLiteral("logo"),
                                 QStringLiteral("end"),
                             }));
    EXPECT_EQ(module.Strona, 3);
}

TEST_F(TextPrintModuleTest, DirectOutputGoesOutAsWritten)
{
    module.settings.typWydruku = PrintSettings::drBW;
    // With this set, PISZ sends lines straight to the output and the preview stays empty, so STOP
    // needs no Auto to get them written.
    module.settings.bufor = true;
    module.START(QStringLiteral("Bez bufora"), false, 0, 0, false);
    module.PISZ(QStringLiteral("&Gjeden"));
    module.PISZ(QStringLiteral("dwa"));
    EXPECT_TRUE(module.preview().isEmpty());
    module.STOP(true);
    // The closing line is made of makerName and the title, and goes out the same way as the other
    // lines.
    EXPECT_EQ(exported(), QByteArray("jeden\r\ndwa\r\nQX - Koniec wydruku: Bez bufora\r\n"));
}

TEST_F(TextPrintModuleTest, OutputsThatCannotBeOpened)
{
    // A file that cannot be created: the message, and the earlier export stays as it was.
    module.settings.typWydruku = PrintSettings::drEKSPORT;
    // A successful export comes first, so there is earlier content whose survival can be checked
    // after the two failures.
    printOut({QStringLiteral("stara treść")});
    const QByteArray before = exported();
    module.exportFileName = dir.file(QStringLiteral("brak/eksport.txt"));
    printOut({QStringLiteral("nowa")});
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Błąd otwarcia pliku : ") + dir.file(QStringLiteral("brak/eksport.txt"))});
    module.exportFileName.clear(); // the save dialog cancelled: nothing written, nothing said
    messages.clear();
    printOut({QStringLiteral("nowa")});
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(exported(), before);

    module.settings.typWydruku = PrintSettings::drDOS;
    // The target at index 1 belongs to LPT2 and lies in a directory that does not exist. The
    // message names the port, not the path.
    module.settings.port = PrintSettings::drLPT2;
    module.settings.portTargets[1] = dir.file(QStringLiteral("nie/ma/portu"));
    printOut({QStringLiteral("x")});
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Błąd otwarcia portu : LPT2")});

    // The fixture sets no canvas, which the module reports as a missing printer.
    module.settings.typWydruku = PrintSettings::drWINDOWS;
    messages.clear();
    printOut({QStringLiteral("x")});
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Uwaga nie posiadasz zainstalowanej drukarki !!")});
}

TEST_F(TextPrintModuleTest, RawQueueTakesThePortOutput)
{
    // A stand-in for lp that keeps its arguments and what it was given.
    const QString bin = dir.file(QStringLiteral("bin"));
    QDir().mkpath(bin);
    QFile lp(bin + QStringLiteral("/lp"));
    ASSERT_TRUE(lp.open(QIODevice::WriteOnly));
    // The script writes its arguments and its standard input to files beside itself; echo joins
    // the arguments with blanks.
    lp.write("#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/args\"\ncat > \"$(dirname \"$0\")/out\"\n");
    // Closed before use, since buffered text would otherwise be missing and a file open for
    // writing may be refused for execution.
    lp.close();
    lp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // Put in front of the search path so that this lp is found before an installed one.
    qputenv("PATH", bin.toUtf8() + ':' + path);

    module.settings.typWydruku = PrintSettings::drDOS;
    // The prefix "kolejka:" selects a print queue, and the rest is the queue name. A shell would
    // split it at the semicolon, which makes this name a good probe.
    module.settings.portTargets[0] = QStringLiteral("kolejka:biuro; rm -rf /");
    printOut({QStringLiteral("&Gzażółć")});
    // Restored before the checks, so a failing one cannot leave the changed path to later tests.
    // The files are read at once, so lp must have finished by the time STOP returns.
    qputenv("PATH", path);
    EXPECT_EQ(readAll(bin + QStringLiteral("/args")), QByteArray("-d biuro; rm -rf / -o raw\n"))
        << "the queue name is one argument, no shell sees it";
    // The queue receives the same bytes a port file would: control string, text without diacritics
    // and CR LF.
    EXPECT_EQ(readAll(bin + QStringLiteral("/out")), QByteArray("\x14\x12\x0fzazolc\r\n"));
    EXPECT_TRUE(messages.texts().isEmpty()) << qPrintable(messages.texts().join(u'\n'));
}

} // namespace
