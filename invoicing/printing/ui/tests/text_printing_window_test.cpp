/*
 * Prints a document from the main window in text mode and checks the resulting file and the print
 * module's window. The output type, the character set and the target file are set on the shared
 * module first, and a modal handler answers the print dialog with the duplicate box checked. The
 * file is read back once trigger() has returned, by which time printing is over.
 */
#include "foundation/core/PolishEncoding.h"
#include "foundation/printing/ui/PrintModuleWindow.h"
#include "foundation/ui/Screenshot.h"
#include "invoicing/registers/DocumentNumbering.h"
#include "invoicing/printing/ui/DocumentPrintDialog.h"
#include "invoicing/testing/DemoCompanyFixture.h"
#include "invoicing/documentindex/ui/DocumentIndexWindow.h"
#include "tests/support/ModalDriver.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace qx;

namespace {

class TextPrintingWindowTest : public test::DemoCompanyTest {
protected:
    void TearDown() override
    {
        TextPrintModule &module = PrintModuleWindow::shared().module();
        // The test installs a function that refers to its own local file name; left in the shared
        // module, it would point to a variable that no longer exists.
        module.chooseFile = nullptr;
        // The test shows this shared window and it is not destroyed with the test, so it is hidden
        // here.
        PrintModuleWindow::shared().hide();
    }
};

// The main window's "Drukuj" in text mode: the print dialog, then the document as text.
TEST_F(TextPrintingWindowTest, MainWindowPrintsTheDocumentAsText)
{
    startDemo(60, 3);
    ASSERT_FALSE(HasFatalFailure());
    DocumentIndexWindow window(*dm);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.chooseRegister(QStringLiteral("AFV"));
    ASSERT_FALSE(dm->headers.isEmpty());
    const QString number = DocumentNumbering(*dm).printedNumber(dm->headers);

    PrintModuleWindow &printing = PrintModuleWindow::shared();
    TextPrintModule &module = printing.module();
    module.settings.typWydruku = PrintSettings::drBW;
    module.settings.pl = PrintSettings::drLATIN852;
    const QString file = dir.file(QStringLiteral("faktura.txt"));
    // Supplies the target path in place of a question to the user.
    module.chooseFile = [&] { return file; };

    QAction *print = nullptr;
    for (QAction *a : window.findChildren<QAction *>())
        if (QString(a->text()).remove(u'&') == QLatin1String("Drukuj"))
            print = a;
    ASSERT_TRUE(print);
    test::WhenModal<DocumentPrintDialog> answer([](DocumentPrintDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Ustawienie parametrów wydruku dokumentu."));
        // The flag is set before the click, since printing reads it from the box after the dialog
        // has closed.
        d->duplicateBox()->setChecked(true);
        for (QPushButton *b : d->findChildren<QPushButton *>())
            if (b->text() == QLatin1String("&Drukuj"))
                QTest::mouseClick(b, Qt::LeftButton);
    });
    print->trigger();
    EXPECT_TRUE(answer.seen);
    QFile printed(file);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    const QString text = PolishEncoding::decodeWindows1250(printed.readAll());
    // The text is passed on as the failure message, so a mismatch shows the whole printout.
    EXPECT_TRUE(text.contains(QStringLiteral("FAKTURA VAT ") + number)) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("D U P L I K A T  wystawiony w dniu 2026.06.15")));
    EXPECT_TRUE(text.contains(QStringLiteral("Słownie:")));
    EXPECT_TRUE(messages.texts().isEmpty()) << qPrintable(messages.texts().join(u'\n'));

    // The window shows the last printout; a picture of it for the documentation.
    printing.showSettings();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&printing));
    // The preview text still holds print codes, which begin with "&", so finding "&R" shows that a
    // printout has arrived there.
    EXPECT_TRUE(printing.preview()->toPlainText().contains(QStringLiteral("&R")));
    // The picture is taken only when this variable names a directory; an ordinary run skips it.
    const QString target = qEnvironmentVariable("QX_SCREENSHOT_DIR");
    if (!target.isEmpty())
        EXPECT_TRUE(saveScreenshot(&printing, target + QStringLiteral("/print-module.png")));
}

} // namespace
