#pragma once

#include "foundation/printing/GridPrintout.h"
#include "foundation/report/Report.h"

#include <QStringList>

namespace qx {

// "Wydruk indeksu": the main window's grid as the report "Zestawienie z rejestru" of the
// report engine: the visible columns in the order shown, widths in proportion to the grid's
// on a landscape A4, every row of the view, "Strona n/m" and the date on every page, and
// "RAZEM:" with the sums of the summed columns at the end.
class IndexReport {
public:
    static constexpr const char *Title = "Zestawienie z rejestru";

    // summedFields: the fields whose column is summed; totalField: the column that says
    // "RAZEM:" in the totals row.
    static report::Report build(const GridSnapshot &grid, const QString &subtitle, const QString &today,
                                const QStringList &summedFields, const QString &totalField);
};

} // namespace qx
