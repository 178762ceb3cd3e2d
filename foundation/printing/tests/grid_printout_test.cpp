/*
 * Runs small in-memory grids through GridPrintout and compares the text left in a TextPrintModule,
 * or the bytes sent on to a file that stands for the printer port, with expected lines. The grid
 * hands out its cells through a callback, so no window or database is needed. The first test
 * covers chosen rows, numbering, group titles and sums. The second covers a plain table longer
 * than one page, where the preview of the table run becomes the input of the print step.
 */
#include "foundation/printing/GridPrintout.h"

#include "foundation/printing/TextPrintModule.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qx;

namespace {

// Three columns of 8, 6 and 11 characters (pixels / 6) and four records.
GridSnapshot documents()
{
    GridSnapshot g;
    using A = GridSnapshot::Alignment;
    // A width becomes characters by whole division: 50 / 6 gives 8, 36 / 6 gives 6 and 66 / 6
    // gives 11. The last two columns are there to be left out of the selective printout: one is
    // marked hidden, the other has no field name.
    g.columns = {{QStringLiteral("NRD"), QStringLiteral("Numer"), QString(), 50, A::Left},
                 {QStringLiteral("RD"), QStringLiteral("Rej."), QStringLiteral("DOKUMENT"), 36, A::Centre},
                 {QStringLiteral("KWOTA"), QStringLiteral("Kwota"), QStringLiteral("DOKUMENT"), 66, A::Right},
                 {QStringLiteral("UWAGI"), QStringLiteral("Ukryta"), QString(), 60, A::Left, false},
                 {QString(), QStringLiteral("Bez pola"), QString(), 60, A::Left}};
    const QStringList rows[] = {{QStringLiteral("1/2026"), QStringLiteral("AFV"), QStringLiteral("1 230,00")},
                                {QStringLiteral("2/2026"), QStringLiteral("AFV"), QStringLiteral("-5,50")},
                                {QStringLiteral("3/2026"), QStringLiteral("RRA"), QStringLiteral("brak")},
                                {QStringLiteral("4/2026"), QStringLiteral("AFV"), QStringLiteral("10")}};
    g.rowCount = 4;
    // The lambda holds its own copy of the array, so the cells outlive this function. The row is
    // taken modulo 4 so that a larger rowCount repeats the four records, and value() gives an
    // empty text for the two columns without data.
    g.text = [rows](int row, int column) { return rows[row % 4].value(column); };
    return g;
}

QStringList previewLines(const TextPrintModule &module)
{
    // Written lines end in CR LF, so the split leaves an empty piece behind the last one; it has
    // to go before lines are counted or compared.
    QStringList lines = module.preview().split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines.mid(2); // after the system header
}

TEST(GridPrintoutTest, SelectedRowsNumberedWithGroupTitlesAndSums)
{
    TextPrintModule module({QStringLiteral("Firma"), QStringLiteral("Fakturnik"), QStringLiteral("2026.04.15"), QString(),
                            QStringLiteral("QX")});
    module.TextNag = {QStringLiteral("Zestawienie za kwiecień")};
    GridSnapshot grid = documents();
    // Neither sorted nor complete: the rows are printed in this order, so number 1 is "4/2026" and
    // "2/2026" is absent.
    grid.selectedRows = {3, 0, 2};
    GridPrintout::printTableX(module, grid, QStringLiteral("Dokumenty"), QStringLiteral("LP;KWOTA"), 1);
    // The frame is 34 wide: columns of 4, 8, 6 and 11 characters plus five bars. DOKUMENT is
    // centred over two columns and the bar between them, 6 + 1 + 11 = 18. The sum is 10 + 1230.00
    // = 1240.00.
    EXPECT_EQ(previewLines(module), (QStringList{
                                        QStringLiteral("Zestawienie za kwiecień"),
                                        QStringLiteral("=================================="),
                                        QStringLiteral("|    |        |     DOKUMENT     |"),
                                        QStringLiteral("| LP | Numer  | Rej. |   Kwota   |"),
                                        QStringLiteral("|----|--------|------|-----------|"),
                                        QStringLiteral("|   1|4/2026  | AFV  |         10|"),
                                        QStringLiteral("|   2|1/2026  | AFV  |   1 230,00|"),
                                        QStringLiteral("|   3|3/2026  | RRA  |       brak|"),
                                        QStringLiteral("=================================="),
                                        QStringLiteral("|    |RAZEM : |      |    1240.00|"),
                                        QStringLiteral("=================================="),
                                        QStringLiteral("&GQX - Koniec wydruku: Dokumenty"),
                                    }))
        << "hidden columns and columns of no field are left out; a text that is no number is not summed";
    EXPECT_EQ(module.IlLinNag, 5) << "the caller's line and the four table header lines repeat";
    EXPECT_EQ(module.TextNag.size(), 5);
}

TEST(GridPrintoutTest, EveryRecordWithTheHeaderOnEveryPortPage)
{
    test::TempDir dir;
    TextPrintModule module;
    module.settings.typWydruku = PrintSettings::drDOS;
    module.settings.portTargets[0] = dir.file(QStringLiteral("lpt1"));
    module.settings.maxLiniaDOS = 10;
    GridSnapshot grid = documents();
    // Narrower than the data, so the ends are cut off: "1/2026" becomes "1/202" and "1 230,00"
    // becomes "1 230".
    for (int i = 0; i < 3; ++i)
        grid.columns[i].widthPixels = 30; // 5 characters
    grid.rowCount = 20;
    GridPrintout::printTable(module, grid, QStringLiteral("Lista"));
    QStringList lines = previewLines(module);
    EXPECT_EQ(lines.mid(0, 4), (QStringList{QStringLiteral("========================================="),
                                            QStringLiteral("|Numer|Rej. |Kwota|Ukryta    |Bez pola  |"),
                                            QStringLiteral("|-----|-----|-----|----------|----------|"),
                                            QStringLiteral("|1/202|AFV  |1 230|          |          |")}))
        << "every column, cut to its width";
    // Three header lines, 20 records, the closing rule and the closing line.
    EXPECT_EQ(lines.size(), 3 + 20 + 1 + 1);
    // On the port every page starts with the system header and the three header lines.
    ASSERT_TRUE(module.print(module.preview()));
    QFile port(dir.file(QStringLiteral("lpt1")));
    ASSERT_TRUE(port.open(QIODevice::ReadOnly));
    const QByteArray out = port.readAll();
    // The last page is closed by a form feed too, so the form feeds count the pages and each
    // header must occur exactly that often.
    const int pages = int(out.count("\f\r\n"));
    EXPECT_GE(pages, 3);
    EXPECT_EQ(int(out.count("|Numer|Rej. |Kwota|Ukryta    |Bez pola  |")), pages);
    EXPECT_EQ(int(out.count("Wydruk : Lista")), pages);
    GridSnapshot empty = documents();
    empty.rowCount = 0;
    // A new run is started first, so that lines of the printout above cannot be what the check for
    // an empty preview sees.
    module.START(QStringLiteral("x"), false, 0, 0, false);
    GridPrintout::printTable(module, empty, QStringLiteral("Pusta"));
    EXPECT_TRUE(module.preview().isEmpty()) << "an empty grid prints nothing";
}

} // namespace
