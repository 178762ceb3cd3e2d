#pragma once

#include "foundation/startup/FoundationTables.h"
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

    // The condition selecting a document's records by RD, ROK, MC, NRD (bound in that order) in
    // NAGFAKS or POZFAKS, written over the primary index's columns so it is one index seek.
    static QString documentKeyCondition();

    // Every FIN table with its path below the year directory, in creation order.
    static QList<YearTable> yearTables();
};

} // namespace qx
