/*
 * Drives the print window as a user would, with mouse and keys, and checks the files produced, the
 * module's settings and the stored ini values. The fixture points QX_CONFIG at a temporary
 * directory before a window is built, because the window loads its settings in its constructor.
 * The printer is one static object shared by the tests, so those that print to PDF set its format
 * and file name themselves and clear the name at the end. The grid test stands apart: it builds a
 * real table and grid and prints their snapshot through a module without a window.
 */
#include "foundation/printing/ui/PrintModuleWindow.h"
#include "foundation/printing/ui/GridSnapshotOfView.h"
#include "foundation/store/Table.h"
#include "foundation/ui/TableGrid.h"
#include "foundation/ui/TableModel.h"

#include "foundation/core/Messages.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QImage>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

using namespace qx;

namespace {

class PrintModuleWindowTest : public ::testing::Test {
protected:
    void SetUp() override { qputenv("QX_CONFIG", dir.path().toUtf8()); }
    void TearDown() override { qunsetenv("QX_CONFIG"); }

    // Finds a widget by the text the user sees; the first match wins. A miss is recorded as a
    // failure with the text looked for, and null is returned.
    template <typename W>
    W *child(PrintModuleWindow &window, const QString &text)
    {
        for (W *w : window.findChildren<W *>())
            if (w->text() == text)
                return w;
        ADD_FAILURE() << "no widget " << qPrintable(text);
        return nullptr;
    }
    test::TempDir dir;
    // Collects the messages shown during a test, so it can check that there were none. The sink is
    // given this object's address, so it is declared later and destroyed first.
    ScriptedMessages messages;
    ScopedMessageSink sink{&messages};
};

TEST_F(PrintModuleWindowTest, PreviewPrintsToTheChosenOutputAndSettingsAreSaved)
{
    {
        // The inner block matters: leaving it destroys the QSettings object, which writes the file
        // before the window reads it.
        QSettings stored(dir.file(QStringLiteral("DRUK.ini")), QSettings::IniFormat);
        stored.setValue(QStringLiteral("DRLINIDOS"), 5); // as a printer-less machine could leave it
        stored.setValue(QStringLiteral("DRPL"), 1);
    }
    PrintModuleWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Moduł wydruku"));
    TextPrintModule &module = window.module();
    // The stored 5 is below the minimum of 10, so the default takes its place.
    EXPECT_EQ(module.settings.maxLiniaDOS, 70);
    EXPECT_EQ(window.findChild<QComboBox *>(QStringLiteral("letters"))->currentText(), QStringLiteral("MAZOVIA"));
    const QString file = dir.file(QStringLiteral("wydruk.txt"));
    // Replaces the file dialog, which would wait for a user.
    module.chooseFile = [&] { return file; };

    // A printout ends by showing the window with its preview.
    module.START(QStringLiteral("Lista"), false, 3, 0, false);
    // The &G at the start of a line is a control code: it stays in the preview, but the printed
    // files checked below do not contain it.
    module.PISZ(QStringLiteral("&G|====|"));
    module.PISZ(QStringLiteral("&G|Żuk |"));
    module.PISZ(QStringLiteral("&G -5,50"));
    module.STOP(false);
    window.show();
    // The simulated clicks below need a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.preview()->toPlainText(), QStringLiteral("&G|====|\n&G|Żuk |\n&G -5,50\n"));

    // The uncut file in Windows-1250, chosen with the mouse.
    QTest::mouseClick(child<QRadioButton>(window, QStringLiteral("Bez wycinania")), Qt::LeftButton);
    QComboBox *letters = window.findChild<QComboBox *>(QStringLiteral("letters"));
    // Looked up by text, so the test does not depend on the item's position here.
    letters->setCurrentIndex(letters->findText(QStringLiteral("WINDOWS")));
    QTest::mouseClick(child<QPushButton>(window, QStringLiteral("DRUKUJ")), Qt::LeftButton);
    QFile printed(file);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    // 0xAF is the single byte for Ż in Windows-1250. The escape ends by itself before the u, which
    // is not a hexadecimal digit.
    EXPECT_EQ(printed.readAll(), QByteArray("|====|\r\n|\xAFuk |\r\n -5,50\r\n"));
    printed.close();

    // The cleaned file of the selection only: the frame goes, the amount stays.
    QTest::mouseClick(child<QRadioButton>(window, QStringLiteral("Z wycinaniem ramek")), Qt::LeftButton);
    QTextCursor cursor = window.preview()->textCursor();
    cursor.setPosition(0);
    // Two steps down from the start select the first two lines. Cleaning drops the |====| line, so
    // the file holds just the second one; the amount on the third line was never selected.
    cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor, 2);
    window.preview()->setTextCursor(cursor);
    QTest::mouseClick(child<QPushButton>(window, QStringLiteral("DRUKUJ")), Qt::LeftButton);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_EQ(printed.readAll(), QByteArray("|\xAFuk |\r\n"));
    printed.close();
    // Printing clears the selection, so another click would print everything.
    EXPECT_FALSE(window.preview()->textCursor().hasSelection());

    // Fields: a margin that is not a number is 0; settings are kept on "ZAPISZ USTAWIENIA".
    auto *left = window.findChild<QLineEdit *>(QStringLiteral("leftMargin"));
    ASSERT_TRUE(left);
    // Selecting the old text first makes each typed character replace it instead of being added to
    // it.
    left->selectAll();
    QTest::keyClicks(left, QStringLiteral("4"));
    EXPECT_EQ(module.settings.marL, 4);
    left->selectAll();
    QTest::keyClicks(left, QStringLiteral("x"));
    EXPECT_EQ(module.settings.marL, 0);
    left->selectAll();
    QTest::keyClicks(left, QStringLiteral("3"));
    QTest::mouseClick(child<QCheckBox>(window, QStringLiteral("podział strony")), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(window, QStringLiteral("ZAPISZ USTAWIENIA")), Qt::LeftButton);
    QSettings stored(dir.file(QStringLiteral("DRUK.ini")), QSettings::IniFormat);
    // The last output clicked was the cleaned file, type 2; WINDOWS is item 3 of the letters list;
    // the left margin is the last digit typed. The 5 written at the start has been replaced by 70.
    EXPECT_EQ(stored.value(QStringLiteral("DRTYP")).toInt(), 2);
    EXPECT_EQ(stored.value(QStringLiteral("DRPL")).toInt(), 3);
    EXPECT_EQ(stored.value(QStringLiteral("DRLEWY")).toInt(), 3);
    EXPECT_EQ(stored.value(QStringLiteral("DRLINIDOS")).toInt(), 70);
    EXPECT_EQ(stored.value(QStringLiteral("DRPODZIAL")).toInt(), 1);
    EXPECT_TRUE(messages.texts().isEmpty()) << qPrintable(messages.texts().join(u'\n'));
}

} // namespace

namespace {

// The Windows printer output on a printer that writes a PDF file: the pages break where the
// 1/300-inch layout says.
TEST_F(PrintModuleWindowTest, PrinterOutputBreaksPages)
{
    PrintModuleWindow window;
    QPrinter &printer = PrintModuleWindow::printer();
    const QString pdf = dir.file(QStringLiteral("wydruk.pdf"));
    // The printer is shared, so whatever this test relies on is set here: format, file, paper and
    // margins.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    TextPrintModule &module = window.module();
    module.settings.typWydruku = PrintSettings::drWINDOWS;
    // A4 less the margins is 277 mm, 3271 units of 1/300 inch: 81 condensed lines of 40 units
    // fit a page, so 100 lines take two pages and a page code a third.
    QString text;
    for (int i = 1; i <= 100; ++i)
        text += QStringLiteral("&GWiersz %1 zażółć gęślą jaźń\r\n").arg(i);
    text += QStringLiteral("&W\r\nostatnia");
    ASSERT_TRUE(module.print(text));
    EXPECT_EQ(module.Strona, 2) << "without page division a full page is a bare new page; the page code counts";
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The character after /Page is part of the search, because the PDF's page tree node has the
    // type /Pages and would otherwise be counted too.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 3);
    EXPECT_TRUE(messages.texts().isEmpty()) << qPrintable(messages.texts().join(u'\n'));
    // The printer outlives this test, so the name is cleared to keep later output from going to
    // this file.
    printer.setOutputFileName(QString());
}

// The company logo goes on a page of a printout that asks for it, and only then.
TEST_F(PrintModuleWindowTest, LogoOnPrinterPagesWhenAsked)
{
    PrintModuleWindow window;
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    window.setLogo(logo);
    QPrinter &printer = PrintModuleWindow::printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    TextPrintModule &module = window.module();
    module.settings.typWydruku = PrintSettings::drWINDOWS;
    // The pass without a logo shows that setting an image in the window is not enough to get it
    // printed.
    for (const bool asked : {false, true}) {
        const QString pdf = dir.file(asked ? QStringLiteral("z-logo.pdf") : QStringLiteral("bez-logo.pdf"));
        printer.setOutputFileName(pdf);
        module.START(QStringLiteral("Logo"), false, 0, 0, false);
        module.PISZ(QStringLiteral("&GTekst"));
        // Nothing clicks DRUKUJ here: the PDF is read as soon as STOP returns, so both flags must
        // be set before it.
        module.Auto = true;
        module.zllogo = asked;
        module.STOP(false);
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // A picture is embedded in a PDF as an object of subtype Image, which the text alone does
        // not produce.
        EXPECT_EQ(file.readAll().contains("/Subtype /Image"), asked);
        EXPECT_FALSE(module.zllogo) << "the request ends with the printout";
    }
    printer.setOutputFileName(QString());
}

// A grid on screen printed through the richer grid printout: its columns as shown, the marked
// rows only, numbered, with the named field summed.
TEST(GridSnapshotOfViewTest, TheMarkedRowsOfAGridAsShown)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("LISTA.DB"));
    ASSERT_TRUE(Table::create(path, TableDef(QStringLiteral("LISTA"))
                                        .alpha(QStringLiteral("NAZWA"), 20)
                                        .money(QStringLiteral("KWOTA"))
                                        .primary(QStringLiteral("NAZWA"))));
    Table table;
    ASSERT_TRUE(table.open(path));
    const std::pair<const char *, const char *> rows[] = {{"Łopata", "12.50"}, {"Grabie", "30.00"}, {"Sekator", "7.25"}};
    for (const auto &[name, amount] : rows) {
        table.insert();
        table.setValue(QStringLiteral("NAZWA"), QString::fromUtf8(name));
        table.setMoney(QStringLiteral("KWOTA"), *Money::parse(QLatin1String(amount)));
        ASSERT_TRUE(table.post());
    }
    table.first();
    QWidget window;
    auto *model = new TableModel(table,
                                 {{.field = QStringLiteral("NAZWA"), .caption = QStringLiteral("Nazwa"), .width = 60},
                                  {.field = QStringLiteral("KWOTA"), .caption = QStringLiteral("Kwota"), .width = 60}},
                                 &window);
    auto *grid = new TableGrid(&window);
    grid->setTableModel(model);
    grid->resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // A stretched last column would fill the rest of the grid and not keep the 60 pixels set next.
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->setColumnWidth(1, 60);
    // The user marks two rows: a click, then Ctrl and a click.
    auto rowOf = [&](const QString &name) {
        // The table is keyed on NAZWA, so its rows need not appear in the order they were
        // inserted; they are looked up by name.
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->data(model->index(r, 0)).toString() == name)
                return r;
        return -1;
    };
    const QPoint first = grid->visualRect(model->index(rowOf(QStringLiteral("Łopata")), 0)).center();
    const QPoint second = grid->visualRect(model->index(rowOf(QStringLiteral("Sekator")), 0)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, first);
    // With Ctrl held, the click adds this row to the marked ones instead of replacing the first.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, second);
    ASSERT_EQ(grid->markedRows().size(), 2);

    const GridSnapshot snapshot = snapshotOf(*grid);
    ASSERT_EQ(snapshot.columns.size(), 2);
    EXPECT_EQ(snapshot.columns[1].field, QStringLiteral("KWOTA"));
    // Comes from the alignment the model reports for the amount in its first row.
    EXPECT_EQ(snapshot.columns[1].alignment, GridSnapshot::Alignment::Right);
    EXPECT_EQ(snapshot.columns[0].widthPixels, 60);

    // A module with neither canvas nor progress window is enough, as just the preview text is
    // checked.
    TextPrintModule module;
    GridPrintout::printTableX(module, snapshot, QStringLiteral("Narzędzia"), QStringLiteral("LP;KWOTA;"), 0);
    EXPECT_TRUE(module.preview().contains(QStringLiteral("|Łopata    |     12,50|"))) << qPrintable(module.preview());
    EXPECT_TRUE(module.preview().contains(QStringLiteral("|Sekator   |      7,25|")));
    // Numbering counts the marked rows, not their places in the grid, so 2 is the last number.
    EXPECT_TRUE(module.preview().contains(QStringLiteral("|   2|")));
    EXPECT_FALSE(module.preview().contains(QStringLiteral("|   3|")));
    EXPECT_FALSE(module.preview().contains(QStringLiteral("Grabie")));
    // 12,50 and 7,25 add up to 19.75; the unmarked 30.00 would have made it 49.75. The total is
    // written with a point, the cells with a comma.
    EXPECT_TRUE(module.preview().contains(QStringLiteral("|    |RAZEM :   |     19.75|")));
}

} // namespace
