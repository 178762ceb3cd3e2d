#pragma once

#include "foundation/store/FieldDef.h"

#include <QList>

namespace qx {

// A table of a year directory, by its path below the year ("FIN/SOPIS").
struct YearTable {
    QString relativePath;
    TableDef definition;
};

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

    // The year tables the foundation itself owns (the programs add theirs).
    static QList<YearTable> yearTables();
};

} // namespace qx
