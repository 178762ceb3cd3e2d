/*
 * Drives the application's windows on a demo company to check how a document reaches the graphic
 * preview. Triggering a print action runs modal dialogs and returns only when they are closed, so
 * each test sets up its WhenModal handlers first, then triggers the action and checks what the
 * handlers saw. The print module is shared, so the tests choose its output type themselves and
 * TearDown puts Windows printing back.
 */
#include "foundation/printing/ui/PrintModuleWindow.h"
#include "foundation/report/ui/ReportPreviewWindow.h"
#include "invoicing/documentindex/ui/DocumentIndexWindow.h"
#include "invoicing/documents/ui/InvoiceEditorWindow.h"
#include "invoicing/printing/GraphicInvoicePrintout.h"
#include "invoicing/printing/ui/DocumentPrintDialog.h"
#include "invoicing/registers/DocumentNumbering.h"
#include "invoicing/testing/DemoCompanyFixture.h"
#include "tests/support/ModalDriver.h"

#include <QAction>
#include <QCheckBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>

using namespace qx;

namespace {

// Compares captions with the mnemonic "&" removed, so "&Drukuj" is found as "Drukuj". Gives null
// when no action matches, which the callers assert on before they trigger it.
QAction *actionOf(QWidget &window, const QString &caption)
{
    for (QAction *a : window.findChildren<QAction *>())
        if (QString(a->text()).remove(u'&') == caption)
            return a;
    return nullptr;
}

// Answers the print dialog with "&Drukuj", "Drukuj duplikat" as asked.
void answerPrint(DocumentPrintDialog *d, bool duplicate)
{
    // Set in both directions, because the shared dialog keeps the box as the previous test left
    // it, and before the click, which closes the dialog.
    d->duplicateBox()->setChecked(duplicate);
    for (QPushButton *b : d->findChildren<QPushButton *>())
        if (b->text() == QLatin1String("&Drukuj"))
            QTest::mouseClick(b, Qt::LeftButton);
}

class GraphicPrintingWindowTest : public test::DemoCompanyTest {
protected:
    // The module outlives the test, so the drBW set by one test would otherwise decide the output
    // in the next.
    void TearDown() override { PrintModuleWindow::shared().module().settings.typWydruku = PrintSettings::drWINDOWS; }

    // What the preview showed: its title, pages and the PDF name it proposes.
    struct Shown {
        QString title, fileName;
        int pages = 0;
    };
};

// With Windows printing the main window's "Drukuj" shows the graphic printout of the document.
TEST_F(GraphicPrintingWindowTest, MainWindowPrintsToThePreviewWithWindowsPrinting)
{
    startDemo(60, 3);
    // A fatal assertion inside a helper only leaves that helper, so the test has to stop itself
    // here.
    ASSERT_FALSE(HasFatalFailure());
    DocumentIndexWindow window(*dm);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.chooseRegister(QStringLiteral("AFV"));
    ASSERT_FALSE(dm->headers.isEmpty());
    // Worked out from the current header before printing, as the value that the preview's title
    // and file name are compared with.
    const QString number = DocumentNumbering(*dm).printedNumber(dm->headers);
    PrintModuleWindow::shared().module().settings.typWydruku = PrintSettings::drWINDOWS;

    QAction *print = actionOf(window, QStringLiteral("Drukuj"));
    ASSERT_TRUE(print);
    test::WhenModal<DocumentPrintDialog> ask([](DocumentPrintDialog *d) { answerPrint(d, false); });
    Shown shown;
    test::WhenModal<ReportPreviewWindow> preview([&](ReportPreviewWindow *p) {
        // Copied while the preview exists: it is a local variable of the code that opens it and is
        // gone once trigger() returns.
        shown = {p->windowTitle(), p->fileName(), p->pageCount()};
        p->accept();
    });
    print->trigger();
    EXPECT_TRUE(ask.seen);
    ASSERT_TRUE(preview.seen);
    EXPECT_TRUE(shown.title.contains(number)) << qPrintable(shown.title);
    EXPECT_EQ(shown.fileName, GraphicInvoicePrintout::fileNameFor(number));
    EXPECT_GE(shown.pages, 1);
    // Printing reports its failures as messages, so an empty list shows that none came up on the
    // way.
    EXPECT_TRUE(messages.texts().isEmpty()) << qPrintable(messages.texts().join(u'\n'));
}

// The sales editor's "Wydruk dokumentu" previews the graphic printout whatever the print
// module's output; the print dialog's "&Zrezygnuj" prints nothing.
TEST_F(GraphicPrintingWindowTest, SalesEditorPreviewsWhateverThePrintOutput)
{
    startDemo(60, 3);
    ASSERT_FALSE(HasFatalFailure());
    dm->selectDocuments(QStringLiteral("AFV"), QStringLiteral("13"), false);
    dm->headers.first();
    ASSERT_FALSE(dm->headers.isEmpty());
    const QString number = DocumentNumbering(*dm).printedNumber(dm->headers);
    // An output other than Windows printing, which would send the main window's documents down the
    // text path; the editor must preview all the same.
    PrintModuleWindow::shared().module().settings.typWydruku = PrintSettings::drBW;
    InvoiceEditorWindow editor(*dm);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QAction *print = actionOf(editor, QStringLiteral("Wydruk dokumentu"));
    ASSERT_TRUE(print);

    {
        // Both handlers live only in this block, so they are gone before the dialog is opened a
        // second time below.
        test::WhenModal<DocumentPrintDialog> cancel([](DocumentPrintDialog *d) {
            for (QPushButton *b : d->findChildren<QPushButton *>())
                if (b->text() == QLatin1String("&Zrezygnuj"))
                    QTest::mouseClick(b, Qt::LeftButton);
        });
        // No preview is expected, but one that did open is accepted, so the test would fail on the
        // check below instead of hanging in a modal window.
        test::WhenModal<ReportPreviewWindow> none([](ReportPreviewWindow *p) { p->accept(); }, 500);
        print->trigger();
        EXPECT_TRUE(cancel.seen);
        // Waits longer than the 500 given to the handler above before concluding that no preview
        // appeared.
        QTest::qWait(600);
        EXPECT_FALSE(none.seen);
    }

    test::WhenModal<DocumentPrintDialog> ask([](DocumentPrintDialog *d) { answerPrint(d, true); });
    QString pdf;
    test::WhenModal<ReportPreviewWindow> preview([&](ReportPreviewWindow *p) {
        pdf = dir.file(QStringLiteral("podglad.pdf"));
        // Replaces the question for a file name, so saveAsPdf() writes into the test's directory
        // without opening a file dialog.
        p->askFileName = [&](const QString &) { return pdf; };
        p->saveAsPdf();
        p->accept();
    });
    print->trigger();
    ASSERT_TRUE(preview.seen);
    // simplified() turns line breaks and runs of spaces into single spaces, so the searches below
    // do not depend on how the PDF breaks its text.
    const QString printed = test::pdfText(pdf).simplified();
    EXPECT_TRUE(printed.contains(number)) << qPrintable(printed);
    EXPECT_TRUE(printed.contains(QStringLiteral("DUPLIKAT wystawiony w dniu :"))) << qPrintable(printed);
    EXPECT_TRUE(printed.contains(QStringLiteral("Słownie:")));
    // These settings are reached through the class, not a window, so they are reset to keep them
    // from carrying over into other tests.
    ReportPreviewWindow::mailSettings() = {};
}

} // namespace
