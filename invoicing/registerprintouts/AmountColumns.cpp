/*
 * Works out how many characters a fixed-width layout lacks and stretches its lines and positions
 * to match. The constructor keeps the widened cells in one sorted list, and line, at and width all
 * read it, so a template and the values written into it stay in step.
 */
#include "invoicing/registerprintouts/AmountColumns.h"

#include "foundation/printing/LineBuilder.h"

#include <algorithm>

namespace qx {

int AmountColumns::shortfall(const AmountBound &bound, const QString &picture)
{
    // Forty extra places let the sum show in full, so its real length can be measured. A sum shown
    // as 12345678,90 has 11 characters: "######9,99" has 10 and lacks 1, or 2 with a negative
    // amount.
    const QString shown = line::picture(bound.sum, QString(40, u'#') + picture.right(4));
    const int needed = int(shown.trimmed().size()) + (bound.negative ? 1 : 0);
    return qMax(0, needed - int(picture.size()));
}

AmountColumns::AmountColumns(const QList<int> &amountStarts, int amountExtra, int numberStart, int numberExtra)
    : amountExtra_(qMax(0, amountExtra))
{
    if (numberStart > 0 && numberExtra > 0)
        cells_.append({numberStart, numberExtra});
    if (amountExtra_ > 0)
        for (int start : amountStarts)
            cells_.append({start, amountExtra_});
    std::sort(cells_.begin(), cells_.end(), [](const Cell &a, const Cell &b) { return a.start < b.start; });
}

QString AmountColumns::line(const QString &templateLine) const
{
    QString l = templateLine;
    // From the right, so the positions to the left stay as designed.
    for (qsizetype i = cells_.size() - 1; i >= 0; --i) {
        // Turns the 1-based start into an index. The new places go in front of the cell's first
        // character, which also tells whether a rule or a blank is being extended.
        const int at = cells_[i].start - 1;
        if (at > l.size())
            continue;
        const QChar c = at < l.size() ? l[at] : u' ';
        l.insert(at, QString(cells_[i].extra, c == u'=' || c == u'-' ? c : u' '));
    }
    return l;
}

int AmountColumns::at(int position) const
{
    int moved = position;
    // Strictly less, so a cell's own start does not move: with one extra place in the cell at 2,
    // position 2 stays 2 and 6 becomes 7.
    for (const Cell &c : cells_)
        if (c.start < position)
            moved += c.extra;
    return moved;
}

int AmountColumns::width(int designed) const
{
    for (const Cell &c : cells_)
        designed += c.extra;
    return designed;
}

} // namespace qx
