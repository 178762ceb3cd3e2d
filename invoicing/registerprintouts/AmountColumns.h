#pragma once

#include "foundation/core/Money.h"

#include <QList>
#include <QString>

namespace qx {

// The largest amount a column of a printout can come to: the sum of the amounts' absolute
// values (no page or grand total is larger), and whether any is negative (the sign takes a place).
struct AmountBound {
    Money sum;
    bool negative = false;
    void add(Money amount)
    {
        negative = negative || amount < Money();
        sum += amount < Money() ? -amount : amount;
    }
};

// The columns of a fixed-width layout, made wider when what they hold would not fit: the amount
// columns when an amount would not fit its picture (which would show "#" in every place instead
// of the number), all by the same extra characters, and the running number's column when the
// numbers grow longer than its places (a longer number would run into the next column). The
// frame keeps its shape and whatever stands to the right moves along. When everything fits,
// the layout stays as it was designed.
class AmountColumns {
public:
    AmountColumns() = default;
    // amountStarts: the 1-based first character of each amount cell, in order; numberStart:
    // that of the running number's cell (0: none).
    AmountColumns(const QList<int> &amountStarts, int amountExtra, int numberStart = 0, int numberExtra = 0);

    // How many characters an amount of the bound lacks in the picture (0 when it fits).
    static int shortfall(const AmountBound &bound, const QString &picture);
    // How many characters the running numbers up to `count` lack in `places` characters.
    static int shortfall(qint64 count, int places) { return qMax(0, int(QString::number(count).size()) - places); }

    // A template line with the extra places: a rule character repeated, a space elsewhere.
    QString line(const QString &templateLine) const;
    // A position of the designed layout in the wider one: a value written at a cell's start
    // stays at its start, whatever stands right of a wider cell moves along.
    int at(int position) const;
    QString picture(const QString &designed) const { return QString(amountExtra_, u'#') + designed; }
    int width(int designed) const;

private:
    struct Cell {
        int start;
        int extra;
    };
    QList<Cell> cells_; // by start
    int amountExtra_ = 0;
};

} // namespace qx
