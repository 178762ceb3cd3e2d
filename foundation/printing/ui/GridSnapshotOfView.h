#pragma once

#include "foundation/printing/GridPrintout.h"

namespace qx {

class TableGrid;

// A grid as its printouts see it: its columns in the order shown, with their fields, titles,
// group titles, widths, alignment and visibility; the display text of every cell; the marked
// rows.
GridSnapshot snapshotOf(const TableGrid &grid);

} // namespace qx
