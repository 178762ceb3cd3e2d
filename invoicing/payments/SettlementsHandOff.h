#pragma once

#include "foundation/core/Money.h"
#include "foundation/store/FieldDef.h"

#include <QString>

namespace qx {

struct AppContext;
class InvoicingDataModule;

// Hands a closed invoice over to the settlements program: an open receivable (sales) or
// liability (purchase) in its DEKRET table, and the contractor's totals in its INDEKS table.
// Both tables live in our own store under the company directory's BAZA/Rema/ and are created
// when missing.
class SettlementsHandOff {
public:
    // Whether the settlements program is installed. The file named by the environment variable
    // QX_SETTLEMENTS_PROGRAM when it is set (a relative name is taken from the working
    // directory); otherwise "Rema.exe" or "rema" in the working directory.
    static bool programPresent(const AppContext &context);

    // Hands over the document under dm.headers when the program is present, the document has
    // not been handed over yet (DATAZ does not begin with "R") and it is not fully paid.
    // A blank contractor number is refused with a message. Returns true when a record was
    // appended.
    static bool run(InvoicingDataModule &dm, bool purchase);

    // The contractor's totals as the settlements program reads them ("#######9.9#" without
    // spaces): 1234.5 -> "1234.5", 1234.56 -> "1234.56", 0 -> "0.0".
    static QString formatAmount(Money amount);

    static TableDef dekretTable();
    static TableDef indeksTable();
    // Base paths (without ".DB") of the two tables of a company directory.
    static QString dekretPath(const AppContext &context);
    static QString indeksPath(const AppContext &context);
};

} // namespace qx
