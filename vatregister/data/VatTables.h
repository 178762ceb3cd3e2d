#pragma once

#include "foundation/startup/FoundationTables.h"
#include "foundation/store/FieldDef.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qx {

// Descriptions of the VAT program's own tables of a year directory, each written once.
struct VatTables {
    static TableDef entries();      // VAT/VAT: register entries of every register and month
    static TableDef summary();      // DRUKI/SUMA: monthly sums by declaration row
    static TableDef declarations(); // DRUKI/DVAT7: VAT-7 declaration records, one per period
    static TableDef euLines();      // VAT/VATUE: VAT-UE lines
    static TableDef auditDeclarations(); // DRUKI/DJPKV7: what the user states in the declaration part of
                                         // the audit file, and its surplus carried on, one per period

    // Base paths below the year directory.
    static QString entriesPath() { return QStringLiteral("VAT/VAT"); }
    static QString summaryPath() { return QStringLiteral("DRUKI/SUMA"); }
    static QString declarationsPath() { return QStringLiteral("DRUKI/DVAT7"); }
    static QString euLinesPath() { return QStringLiteral("VAT/VATUE"); }
    static QString auditDeclarationsPath() { return QStringLiteral("DRUKI/DJPKV7"); }

    // A declarations table of the form's previous edition has a field of its own, P48a; its
    // positions move when it is brought to the current layout, as these copies say (the new
    // field, the old one it takes); positions the previous edition had not stay empty.
    static QString olderDeclarationsMark() { return QStringLiteral("P48a"); }
    static const QList<FieldCopy> &olderDeclarationsCopies();

    // Every table above with its path, in creation order.
    static QList<YearTable> yearTables();

    // The money fields of an entry, in table order.
    static const QStringList &amountFields();

    // The fixed rows of SUMA: KOD and NAZWA. Row 0 holds the posted marks.
    struct SummaryRow {
        int code;
        QString name;
    };
    static const QList<SummaryRow> &summaryRows();
    // A month's column of SUMA: "03N" (net, or the posted mark in row 0) or "03V" (tax).
    static QString netColumn(int month);
    static QString taxColumn(int month);
};

} // namespace qx
