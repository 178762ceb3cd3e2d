#pragma once

#include "foundation/startup/FoundationTables.h"
#include "foundation/store/Condition.h"
#include "foundation/store/FieldDef.h"

namespace qx {

// Descriptions of the invoicing program's tables of a year's FIN directory, each written once.
struct InvoicingTables {
    static TableDef headers();         // NAGFAKS
    static TableDef lines();           // POZFAKS
    static TableDef registers();       // RD
    static TableDef materials();       // INDMAT
    static TableDef billOfMaterials();  // SPEC
    static TableDef vatRates();        // SVAT
    static TableDef paymentMethods();  // SZAPLAT
    static TableDef deliveryMethods(); // SDOST
    static TableDef salesMarks();      // SPRZE
    static TableDef purchaseMarks();   // ZAKUP
    static TableDef currencies();      // WALUTA
    static TableDef exchangeRates();   // KURSY
    static TableDef interestRates();   // ODSETKI
    static TableDef issuers();         // WYST

    // The records of the header's document by RD, ROK, MC, NRD in NAGFAKS or POZFAKS (lines and
    // payment entries both); the fields lead the primary index, so it is one index seek.
    static Condition documentKey(const class Table &header);

    // The header fields holding a date ("RRRR.MM.DD"; DATAZ may be blank) and a period ("RRRR.MM").
    static const QStringList &headerDateFields();
    static const QStringList &headerPeriodFields();

    // Every FIN table with its path below the year directory, in creation order.
    static QList<YearTable> yearTables();
};

} // namespace qx
