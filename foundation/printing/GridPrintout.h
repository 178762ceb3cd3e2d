#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace qx {

class TextPrintModule;

// A data grid as its printouts see it: the columns as shown and the display text of each cell.
struct GridSnapshot {
    enum class Alignment { Left, Right, Centre };
    struct Column {
        QString field;       // the field the column shows; empty for a column of no field
        QString title;
        QString group;       // the title over a group of columns, empty when none
        int widthPixels = 0;
        Alignment alignment = Alignment::Left;
        bool visible = true;
    };
    QList<Column> columns;
    int rowCount = 0;
    std::function<QString(int row, int column)> text;
    QList<int> selectedRows; // in the order they were selected; empty: none selected
};

// The two printouts of any grid through the text print module: every record with the grid's
// columns, and the richer one with numbering, centred captions, group titles, the selected
// rows only and sums of the named fields.
class GridPrintout {
public:
    static constexpr int MaxColumns = 50;
    static constexpr int PixelsPerCharacter = 6;

    // "DrukujTabele": the first 50 columns, every record, the header repeated on every page.
    static void printTable(TextPrintModule &module, const GridSnapshot &grid, const QString &title);
    // "DrukujTabeleX": fields is the list of summed fields, each ended by ";"; a list that
    // begins with "LP" numbers the rows. The first headerLines entries of the module's TextNag
    // are the caller's own lines, printed above the table.
    static void printTableX(TextPrintModule &module, const GridSnapshot &grid, const QString &title,
                            const QString &fields, int headerLines);
};

} // namespace qx
