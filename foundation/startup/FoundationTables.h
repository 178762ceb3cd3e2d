#pragma once

#include "foundation/store/FieldDef.h"

namespace qx {

// Descriptions of the foundation's own tables, each written once here.
struct FoundationTables {
    // FIRMA.DB: the company record, 69 fields.
    static TableDef company();
    // fakturnik.DB: the invoicing program's settings record.
    static TableDef invoicingSettings();
    // VAT.DB: the VAT program's settings record.
    static TableDef vatSettings();
    // BAZA/PARAMETRY.DB: numbered text parameters shared by the suite.
    static TableDef parameters();
    // FIN/SOPIS.DB: additional descriptions by name.
    static TableDef descriptions();
    // KSIEGA/USER.DB and KSIEGA/SUMA.DB of the bookkeeping program (the fields read here).
    static TableDef ledgerUser();
    static TableDef ledgerSums();
    // FIN/KONTRAHI.DB and FIN/KONTRAHO.DB: the contractor catalog and its descriptions.
    static TableDef contractors();
    static TableDef contractorNotes();
};

} // namespace qx
