/*
 * Turns a grid snapshot into the lines of a framed text table and sends them through the print
 * module. Column widths in characters come from the pixel widths, and the header lines, rows and
 * sums are all cut to those widths so that the bars stay in line. START has to come before the
 * first PISZ, because it clears the preview and, for direct output, opens the device. The header
 * is left in TextNag until after STOP, since the module repeats it from there whenever it breaks a
 * page.
 */
#include "foundation/printing/GridPrintout.h"

#include "foundation/core/Decimal.h"
#include "foundation/core/TextHelpers.h"
#include "foundation/printing/LineBuilder.h"
#include "foundation/printing/TextPrintModule.h"

namespace qx {

namespace {

using line::leftFixed;
using line::repeat;

// A text centred in a width: the left padding is half the free room, only when at least two
// characters are free; then cut or padded to the width.
QString centred(const QString &text, int width)
{
    const int free = width - int(text.size());
    return leftFixed(free >= 2 ? QString(free / 2, u' ') + text : text, width);
}

// Alignment matters only while there is room to spare; a text as wide as the column or wider keeps
// its first characters whatever its alignment.
QString aligned(const QString &text, int width, GridSnapshot::Alignment alignment)
{
    if (text.size() < width) {
        if (alignment == GridSnapshot::Alignment::Right)
            return line::rightFixed(text, width);
        if (alignment == GridSnapshot::Alignment::Centre)
            return centred(text, width);
    }
    return leftFixed(text, width);
}

} // namespace

void GridPrintout::printTable(TextPrintModule &module, const GridSnapshot &grid, const QString &title)
{
    // An empty grid prints nothing at all: START is not reached, so the module keeps its earlier
    // title and preview.
    if (grid.rowCount <= 0)
        return;
    QList<int> columns, widths;
    for (int c = 0; c < grid.columns.size() && columns.size() < MaxColumns; ++c) {
        columns << c;
        // Integer division drops the remainder: 50 pixels give 8 characters.
        widths << grid.columns[c].widthPixels / PixelsPerCharacter;
    }
    QString rule = QStringLiteral("="), captions = QStringLiteral("|"), dashes = QStringLiteral("|");
    for (int i = 0; i < columns.size(); ++i) {
        // One more than the width, for the bar that closes the column. Widths 8 and 10 give 1 + 9
        // + 11 = 21 signs, the length of a row with its three bars.
        rule += repeat(u'=', widths[i] + 1);
        captions += leftFixed(grid.columns[columns[i]].title, widths[i]) + u'|';
        dashes += repeat(u'-', widths[i]) + u'|';
    }
    // The row count is the progress bar's range, matched by one Postep per row; 3 is the number of
    // TextNag lines to repeat on later pages.
    module.START(title, false, grid.rowCount, 3, true);
    module.TextNag = {rule, captions, dashes};
    for (const QString &l : module.TextNag)
        module.PISZ(l);
    for (int row = 0; row < grid.rowCount; ++row) {
        QString l = QStringLiteral("|");
        for (int i = 0; i < columns.size(); ++i)
            l += leftFixed(grid.text(row, columns[i]), widths[i]) + u'|';
        module.PISZ(l);
        module.Postep();
    }
    module.PISZ(rule);
    module.STOP(true);
}

void GridPrintout::printTableX(TextPrintModule &module, const GridSnapshot &grid, const QString &title,
                               const QString &fieldList, int headerLines)
{
    if (grid.rowCount <= 0)
        return;
    QString fields = fieldList;
    // With the closing separator added, "A;B" and "A;B;" are the same list, and an empty list
    // becomes ";", which names no field.
    if (!fields.endsWith(u';'))
        fields += u';';
    const QStringList summed = fields.split(u';', Qt::SkipEmptyParts);
    const bool numbered = fields.startsWith(QLatin1String("LP"));

    QList<int> columns, widths;
    for (int c = 0; c < grid.columns.size(); ++c) {
        const GridSnapshot::Column &col = grid.columns[c];
        // Leaves out hidden columns, columns of no field and those narrower than one character, so
        // every width below is at least 1.
        if (!col.visible || col.field.isEmpty() || col.widthPixels < PixelsPerCharacter)
            continue;
        columns << c;
        widths << col.widthPixels / PixelsPerCharacter;
    }
    // The numbered variants are all six characters long: a four-character number cell between two
    // bars.
    QString rule = numbered ? QStringLiteral("======") : QStringLiteral("=");
    QString captions = numbered ? QStringLiteral("| LP |") : QStringLiteral("|");
    QString dashes = numbered ? QStringLiteral("|----|") : QStringLiteral("|");
    QString groups = numbered ? QStringLiteral("|    |") : QStringLiteral("|");
    bool anyGroup = false;
    for (int i = 0; i < columns.size(); ++i) {
        const GridSnapshot::Column &col = grid.columns[columns[i]];
        rule += repeat(u'=', widths[i] + 1);
        captions += centred(col.title, widths[i]) + u'|';
        dashes += repeat(u'-', widths[i]) + u'|';
        anyGroup = anyGroup || !col.group.isEmpty();
    }
    // Consecutive columns under the same group title share one cell as wide as they are.
    for (int i = 0; i < columns.size();) {
        const QString group = grid.columns[columns[i]].group;
        int width = widths[i];
        // Widths 8 and 10 under one title give a cell of 8 + 10 + 1 = 19, the extra one standing
        // for the bar that is left out between them. A column without a group stays a cell of its
        // own, even beside another such column.
        int j = i + 1;
        while (!group.isEmpty() && j < columns.size() && grid.columns[columns[j]].group == group)
            width += widths[j++] + 1;
        groups += centred(group, width) + u'|';
        i = j;
    }

    // Selected rows are printed in the order of selection; with no selection all rows go out in
    // grid order.
    const QList<int> rows = [&] {
        if (!grid.selectedRows.isEmpty())
            return grid.selectedRows;
        QList<int> all;
        for (int r = 0; r < grid.rowCount; ++r)
            all << r;
        return all;
    }();
    // Taken before TextNag is replaced below, or the caller's lines would be lost.
    const QStringList callerLines = module.TextNag.mid(0, headerLines);
    QStringList tableHeader = {rule};
    if (anyGroup)
        tableHeader << groups;
    tableHeader << captions << dashes;
    // The count has to cover the caller's lines and the table's own, or later pages would repeat
    // only part of the header. Two caller lines and a table with group titles give 2 + 4 = 6.
    module.START(title, false, int(rows.size()), headerLines + int(tableHeader.size()), true);
    module.TextNag = callerLines + tableHeader;
    for (const QString &l : module.TextNag)
        module.PISZ(l);

    QList<Decimal> sums(columns.size(), Decimal::fromInt(0));
    QList<bool> isSummed(columns.size(), false);
    for (int i = 0; i < columns.size(); ++i)
        isSummed[i] = summed.contains(grid.columns[columns[i]].field);
    int number = 0;
    for (int row : rows) {
        // The counter follows the printed rows, not the grid's row index. Number 7 becomes "   7",
        // and from 10000 on the cell shows "####".
        QString l = numbered ? u'|' + line::picture(Decimal::fromInt(++number), QStringLiteral("####")) + u'|'
                             : QStringLiteral("|");
        for (int i = 0; i < columns.size(); ++i) {
            const QString text = grid.text(row, columns[i]);
            l += aligned(text, widths[i], grid.columns[columns[i]].alignment) + u'|';
            // Sums are taken from the full display text, not from the cut cell; a text that is no
            // number is printed but adds nothing.
            if (isSummed[i])
                if (const auto value = Decimal::fromString(text.trimmed()))
                    sums[i] = sums[i] + *value;
        }
        module.PISZ(l);
        module.Postep();
    }
    module.PISZ(rule);
    if (isSummed.contains(true)) {
        QString l = numbered ? QStringLiteral("|    |") : QStringLiteral("|");
        bool captioned = false;
        for (int i = 0; i < columns.size(); ++i) {
            QString cell;
            if (isSummed[i]) {
                // The picture pads the sum with leading spaces to 14 characters; they are removed
                // so that the column's own alignment places it, as in the rows above.
                cell = aligned(text::removeSpaces(line::picture(sums[i], QStringLiteral("##########9.99"))), widths[i],
                               grid.columns[columns[i]].alignment);
            } else if (!captioned && widths[i] > 6) {
                // The caption is 7 characters long, so it goes into the first unsummed column wide
                // enough to show it whole. Without such a column the sums stand uncaptioned.
                cell = leftFixed(QStringLiteral("RAZEM :"), widths[i]);
                captioned = true;
            } else {
                cell = QString(widths[i], u' ');
            }
            l += cell + u'|';
        }
        module.PISZ(l);
        module.PISZ(rule);
    }
    module.STOP(true);
}

} // namespace qx
