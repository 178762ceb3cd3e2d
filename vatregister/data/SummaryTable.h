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

    // An entry the summary cannot place in a month: its month is not a number 1..12.
    struct Unplaced {
        QString registerCode;
        qint64 lp = 0;
        QString number;
        QString month; // as stored
    };
    // The warning that lists them ("" for none).
    static QString unplacedWarning(const QList<Unplaced> &entries);

    // The summary computation: the entries of every month (by quarters with quarterly
    // settlement: into the quarter's first month) summed into SUMA; posted months keep their
    // stored sums. A month stored as "1" or " 1" counts as "01"; an entry whose month cannot be
    // read is left out and untouched (never deleted) and given back in `unplaced` for the
    // caller to report. Import of services under art. 28b is counted once: the services row
    // (13) holds the services other than art. 28b, i.e. NETTOU and VATU less the art. 28b
    // columns of the same entry. False with the reason when a table cannot be read or written.
    static bool recompute(Table &entries, Table &summary, bool quarterly, QString *error,
                          QList<Unplaced> *unplaced = nullptr);
};

} // namespace qx
