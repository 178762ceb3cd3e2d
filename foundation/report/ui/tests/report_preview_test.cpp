/*
 * Drives the preview window as a user would, mostly by clicking its toolbar buttons, and checks
 * the page shown, the PDFs written and the arguments the mail program receives. A shell script
 * placed first on PATH stands in for xdg-email and logs each call, and a scripted message sink
 * collects the error messages so that they can be compared. The window's shared settings are
 * cleared after each test, since they would otherwise carry over to the next.
 */
#include "foundation/core/Messages.h"
#include "foundation/report/ui/ReportPreviewWindow.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qx;

namespace {

// A printout of `pages` pages whose title names the document it shows.
report::Report printout(const QString &number, int pages)
{
    report::Report r;
    r.title = QStringLiteral("Faktura ") + number;
    r.pageHeader = report::Band(report::Band::PageHeader, 15);
    r.pageHeader.text({0, 0, 190, 8}, QStringLiteral("FAKTURA VAT NR ") + number, report::Font::sans(12, true));
    // With the default 10 mm margins and a 15 mm header, a page has 262 mm for the body, or 26
    // bands of 10 mm. Taking 20 away leaves the last page with 6: three pages are 58 bands, split
    // 26, 26 and 6.
    for (int i = 0; i < pages * 26 - 20; ++i) {
        report::Band b(report::Band::Detail, 10);
        b.text({0, 0, 100, 5}, QStringLiteral("Pozycja %1 żółć").arg(i + 1), report::Font::serif(10));
        r.add(b);
    }
    return r;
}

QString pdfText(const QString &file) { return test::pdfText(file); }

QByteArray digest(const QString &file)
{
    // An unreadable file gives an empty array instead of a hash, so it cannot compare equal to the
    // digest of a file that was read.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QToolButton *button(ReportPreviewWindow &w, const QString &caption)
{
    // Finds the button by its visible caption. The result is null for an unknown caption, so a
    // caption changed in the window has to be changed in these tests too.
    for (QAction *a : w.toolBar()->actions())
        if (a->text() == caption)
            return qobject_cast<QToolButton *>(w.toolBar()->widgetForAction(a));
    return nullptr;
}

// A fake mail program first on PATH: it writes its arguments, one a line, to a new numbered
// file beside the log path and exits with the code the test asks for.
class FakeMailProgram {
public:
    FakeMailProgram()
    {
        const QString bin = dir.file(QStringLiteral("bin"));
        QDir().mkpath(bin);
        QFile script(bin + QStringLiteral("/xdg-email"));
        script.open(QIODevice::WriteOnly);
        // The script numbers its log by counting those already there, so the first call writes
        // mail.0 and the second mail.1. Its exit code comes from QX_FAKE_MAIL_EXIT and is 0 when
        // that is not set.
        script.write("#!/bin/sh\n"
                     "n=$(ls \"$QX_FAKE_MAIL_LOG\".* 2>/dev/null | wc -l)\n"
                     "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$QX_FAKE_MAIL_LOG.$n\"\n"
                     "exit ${QX_FAKE_MAIL_EXIT:-0}\n");
        script.close();
        // Without the execute permission the script could not be started as a program.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        // The old value is kept before the change so that the destructor can put it back. Only the
        // front of PATH changes, because the script itself still needs ls and wc and the tests
        // need the PDF tools.
        oldPath = qgetenv("PATH");
        qputenv("PATH", bin.toUtf8() + ':' + oldPath);
        qputenv("QX_FAKE_MAIL_LOG", dir.file(QStringLiteral("mail")).toUtf8());
    }
    ~FakeMailProgram()
    {
        // The environment belongs to the whole process, so a changed PATH or a left-over exit code
        // would reach the tests that run later.
        qputenv("PATH", oldPath);
        qunsetenv("QX_FAKE_MAIL_EXIT");
    }
    // The arguments of call n (from 0).
    QStringList call(int n) const
    {
        QFile f(dir.file(QStringLiteral("mail.%1").arg(n)));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Arguments are split at line ends, so one that contains a line break would come back as
        // several, and an empty one is dropped.
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    int calls() const { return int(QDir(dir.path()).entryList({QStringLiteral("mail.*")}).size()); }

    // Holds both the script's folder and the logs. It is separate from the fixture's folder, so
    // the files counted here are not mixed with the test's own.
    test::TempDir dir;
    QByteArray oldPath;
};

// Gives each test a new folder and a list of the messages shown. The sink takes the address of
// messages, so it must stay declared after it: it is then destroyed first.
class ReportPreviewTest : public ::testing::Test {
protected:
    test::TempDir dir;
    ScriptedMessages messages;
    ScopedMessageSink sink{&messages};
    void TearDown() override { ReportPreviewWindow::mailSettings() = {}; }
};

TEST_F(ReportPreviewTest, PagesAndZoomFromTheToolbar)
{
    ReportPreviewWindow w([] { return printout(QStringLiteral("7/2026"), 3); });
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.pageCount(), 3);
    EXPECT_EQ(w.currentPage(), 0);
    // The pixmap's size is in device pixels, so the width expected below holds for a display with
    // a pixel ratio of 1.
    const QSize atStart = w.pageView()->pixmap().size();
    EXPECT_NEAR(atStart.width(), 210 / 25.4 * 96, 2) << "A4 at 96 dpi";

    // The repeated clicks try both ends: the third "Następna" stays on page 2, the last of three,
    // and "Poprzednia" on page 0 stays there.
    const struct {
        const char *button;
        int page;
    } steps[] = {{"Następna", 1}, {"Następna", 2}, {"Następna", 2}, {"Poprzednia", 1}, {"Pierwsza", 0}, {"Poprzednia", 0}, {"Ostatnia", 2}};
    for (const auto &s : steps) {
        QToolButton *b = button(w, QString::fromUtf8(s.button));
        ASSERT_TRUE(b) << s.button;
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(w.currentPage(), s.page) << s.button;
    }
    EXPECT_TRUE(w.findChildren<QLabel *>().size() >= 2);
    QTest::mouseClick(button(w, QStringLiteral("Powiększ")), Qt::LeftButton);
    EXPECT_NEAR(w.pageView()->pixmap().width(), atStart.width() * 1.25, 2);
    // Goes back to 100% first, so that the next step gives 80% of the starting width. Straight
    // from 125% it would only return to the start.
    QTest::mouseClick(button(w, QStringLiteral("100%")), Qt::LeftButton);
    QTest::mouseClick(button(w, QStringLiteral("Pomniejsz")), Qt::LeftButton);
    EXPECT_NEAR(w.pageView()->pixmap().width(), atStart.width() / 1.25, 2);
    // The page on the screen is drawn: not all white.
    const QImage shown = w.pageView()->pixmap().toImage();
    // Samples every second pixel in both directions and stops at the first dark one, which is
    // enough to tell a drawn page from a blank one.
    bool ink = false;
    for (int y = 0; y < shown.height() && !ink; y += 2)
        for (int x = 0; x < shown.width() && !ink; x += 2)
            ink = shown.pixelColor(x, y).lightness() < 128;
    EXPECT_TRUE(ink);
}

TEST_F(ReportPreviewTest, PrintsThePagesOnAPrinter)
{
    ReportPreviewWindow w([] { return printout(QStringLiteral("7/2026"), 2); });
    QPrinter printer(QPrinter::HighResolution);
    // Printing to a PDF needs no real printer, and calling printTo directly avoids the dialog that
    // print() would open and wait on.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.file(QStringLiteral("drukarka.pdf")));
    ASSERT_TRUE(w.printTo(printer));
    const QString text = pdfText(printer.outputFileName());
    EXPECT_EQ(text.count(u'\f'), 2);
    // Two pages make 2 * 26 - 20 = 32 bands, so this is the last line of the last page.
    EXPECT_TRUE(text.contains(QStringLiteral("Pozycja 32 żółć")));
}

TEST_F(ReportPreviewTest, SaveAsPdfAsksForTheFileAndRemembersIt)
{
    ReportPreviewWindow w([] { return printout(QStringLiteral("7/2026"), 1); });
    w.setFileName(QStringLiteral("7_2026.pdf"));
    QString proposed;
    // Answering with an empty string plays the part of a user who cancels the dialog, while the
    // proposed name is still recorded.
    w.askFileName = [&](const QString &p) {
        proposed = p;
        return QString();
    };
    QTest::mouseClick(button(w, QStringLiteral("Zapisz jako PDF")), Qt::LeftButton);
    EXPECT_EQ(proposed, QStringLiteral("7_2026.pdf"));
    EXPECT_TRUE(ReportPreviewWindow::mailSettings().lastPdf.isEmpty()) << "cancelled: nothing written";

    // Has no suffix, so the window is expected to add ".pdf" both to the file it writes and to the
    // name it remembers.
    const QString chosen = dir.file(QStringLiteral("moja-faktura"));
    w.askFileName = [&](const QString &p) {
        proposed = p;
        return chosen;
    };
    QTest::mouseClick(button(w, QStringLiteral("Zapisz jako PDF")), Qt::LeftButton);
    EXPECT_TRUE(pdfText(chosen + QStringLiteral(".pdf")).contains(QStringLiteral("FAKTURA VAT NR 7/2026")));
    EXPECT_EQ(ReportPreviewWindow::mailSettings().lastPdf, chosen + QStringLiteral(".pdf"));
    // The next save proposes the same folder.
    QTest::mouseClick(button(w, QStringLiteral("Zapisz jako PDF")), Qt::LeftButton);
    // The folder comes from the file saved just before, but the name is again the one given to
    // setFileName, not "moja-faktura".
    EXPECT_EQ(proposed, dir.file(QStringLiteral("7_2026.pdf")));
    EXPECT_TRUE(messages.texts().isEmpty()) << qPrintable(messages.texts().join(u'\n'));
}

// Every e-mail carries a PDF rendered for it, in a new file, of the document as it is now; the
// user's own saved PDF is neither written over nor sent.
TEST_F(ReportPreviewTest, EachMailGetsAFreshPdfOfTheCurrentDocument)
{
    FakeMailProgram mail;
    QString number = QStringLiteral("7/2026");
    // The source captures number by reference, so assigning to it later changes what the next call
    // of the source describes, without opening a new window.
    ReportPreviewWindow w([&] { return printout(number, 1); });
    w.setFileName(QStringLiteral("7_2026.pdf"));
    // Puts the message folders inside the test's own folder, so the PDFs that a successful
    // hand-off leaves behind go away with it.
    w.temporaryFolder = dir.path();
    const QString saved = dir.file(QStringLiteral("zapisana.pdf"));
    w.askFileName = [&](const QString &) { return saved; };
    ASSERT_TRUE(w.saveAsPdf());
    // Taken before any message is sent and compared at the end, which shows a change in content
    // even if the size stayed the same.
    const QByteArray savedDigest = digest(saved);
    ReportPreviewWindow::mailSettings().to = QStringLiteral("biuro@example.pl");
    ReportPreviewWindow::mailSettings().subject = QStringLiteral("Faktura za maj");

    QStringList attachments;
    for (const QString &next : {QStringLiteral("7/2026"), QStringLiteral("8/2026")}) {
        SCOPED_TRACE(qPrintable(next));
        number = next; // the document changed since the preview opened
        // One second is taken off because a file's time may be stored more coarsely than the clock
        // is read.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QTest::mouseClick(button(w, QStringLiteral("Wyślij e-mailem")), Qt::LeftButton);
        // One attachment is recorded per round, so its count is also the number of the next log:
        // the first round reads call 0 and expects one call in total.
        ASSERT_EQ(mail.calls(), int(attachments.size()) + 1) << qPrintable(messages.texts().join(u'\n'));
        const QStringList args = mail.call(int(attachments.size()));
        const int at = int(args.indexOf(QStringLiteral("--attach")));
        ASSERT_GE(at, 0) << qPrintable(args.join(u' '));
        // The folder's name is partly random, so the path is taken from the logged arguments and
        // then compared with what the window reports.
        const QString attachment = args.value(at + 1);
        // The whole list is compared, so an extra argument fails as well. The body is left empty
        // in the settings, and no argument for it is expected.
        EXPECT_EQ(args, (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("Faktura za maj"),
                                     QStringLiteral("--attach"), attachment, QStringLiteral("biuro@example.pl")}));
        EXPECT_EQ(attachment, w.lastAttachment());
        EXPECT_EQ(QFileInfo(attachment).fileName(), QStringLiteral("7_2026.pdf"));
        EXPECT_TRUE(QFileInfo(attachment).isFile());
        EXPECT_GE(QFileInfo(attachment).lastModified(), before) << "written for this message";
        EXPECT_FALSE(attachments.contains(attachment)) << "a new file for each message";
        EXPECT_NE(QFileInfo(attachment).absoluteFilePath(), QFileInfo(saved).absoluteFilePath());
        EXPECT_TRUE(pdfText(attachment).contains(QStringLiteral("FAKTURA VAT NR ") + next));
        attachments << attachment;
    }
    // Checked after both messages are sent, so that the second one had its chance to disturb the
    // first one's file.
    EXPECT_FALSE(pdfText(attachments[1]).contains(QStringLiteral("NR 7/2026"))) << "no older report";
    EXPECT_TRUE(pdfText(attachments[0]).contains(QStringLiteral("NR 7/2026"))) << "the earlier message's file is left as it was";
    EXPECT_EQ(digest(saved), savedDigest) << "the user's PDF is not written over";
    EXPECT_TRUE(messages.texts().isEmpty()) << qPrintable(messages.texts().join(u'\n'));
}

TEST_F(ReportPreviewTest, AFailedHandOffStopsWithAMessage)
{
    FakeMailProgram mail;
    const struct {
        const char *exitCode; // of the fake mail program; nullptr: it is not there at all
        const char *message;
    } cases[] = {
        {nullptr, "Nie znaleziono programu pocztowego: brak polecenia xdg-email-brak."},
        {"3", "Nie znaleziono programu pocztowego: ustaw domyślny program pocztowy w systemie."},
        {"4", "Błąd podczas próby wysłania maila\nKod błędu:4"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        // The sink keeps messages from earlier rounds, so it is emptied before each one to let the
        // count of exactly one hold.
        messages.clear();
        ReportPreviewWindow w([] { return printout(QStringLiteral("7/2026"), 1); });
        w.temporaryFolder = dir.path();
        // The exit code stays in the environment for later rounds. The case without one comes
        // first and names a program that is not on PATH, so the script does not run at all.
        if (c.exitCode)
            qputenv("QX_FAKE_MAIL_EXIT", c.exitCode);
        else
            w.mailProgram = QStringLiteral("xdg-email-brak");
        EXPECT_FALSE(w.sendByMail());
        ASSERT_EQ(messages.messages().size(), 1u);
        EXPECT_TRUE(messages.messages()[0].text.startsWith(QString::fromUtf8(c.message))) << qPrintable(messages.messages()[0].text);
        EXPECT_EQ(messages.messages()[0].title, QStringLiteral("Błąd - wysyłka e-mail"));
        EXPECT_EQ(messages.messages()[0].icon, MessageIcon::Error);
        // The attachment is recorded only once the hand-off has succeeded, so a failed message
        // must not appear as the last one sent.
        EXPECT_TRUE(w.lastAttachment().isEmpty());
        EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("fakturnik-poczta-*")}, QDir::Dirs).isEmpty())
            << "a message not handed over leaves no file behind";
    }

    // A PDF that cannot be written: the mail program is not started at all.
    qunsetenv("QX_FAKE_MAIL_EXIT");
    // Two calls are logged by now, from the cases with exit codes 3 and 4. Comparing with this
    // number shows that the script was not started again.
    const int calls = mail.calls();
    // A plain file stands where the folder should be, so no folder can be made inside it and
    // sendByMail stops before writing a PDF.
    QFile notAFolder(dir.file(QStringLiteral("plik")));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    messages.clear();
    ReportPreviewWindow w([] { return printout(QStringLiteral("7/2026"), 1); });
    w.temporaryFolder = notAFolder.fileName();
    EXPECT_FALSE(w.sendByMail());
    EXPECT_EQ(mail.calls(), calls);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.endsWith(QStringLiteral("Wiadomość nie została przygotowana.")))
        << qPrintable(messages.messages()[0].text);
}

} // namespace
