#pragma once

#include "foundation/core/Money.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace qx {

class Table;

// The summary table SUMA: its fixed rows and the computation that fills the open months from
// the register entries.
class SummaryTable {
public:
    // Where a row's sums come from: the entry fields added into its net and its tax column.
    struct RowSource {
        int code;
        QStringList net;
        QStringList tax;
    };
    static const QList<RowSource> &sources();

    // Net and tax of each row per month (index 0 = January).
    struct Cell {
        Money net;
        Money tax;
    };
    using Sums = QMap<int, std::array<Cell, 12>>;

    // The rows from per-month totals of the entry fields (the month the totals belong to is
    // the index): every row of the sources, then the totals 18, 21 and 22.
    static Sums compute(const std::array<std::function<Money(const QString &)>, 12> &monthTotals);

    // Makes sure the 25 fixed rows are there with their names: missing rows are added and the
    // names of rows 6, 7 and 8 corrected. Rows are never deleted, so no sum and no posted mark
    // is lost. False with the reason when the table cannot be written.
    static bool checkRows(Table &summary, QString *error);

    // The summary computation: the entries of every month (by quarters with quarterly
    // settlement: into the quarter's first month) summed into SUMA; posted months keep their
    // stored sums. Entries whose month is not 1..12 are left out. False with the reason when a
    // table cannot be read or written.
    static bool recompute(Table &entries, Table &summary, bool quarterly, QString *error);
};

} // namespace qx
