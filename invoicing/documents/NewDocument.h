#pragma once

#include "foundation/company/CompanyRecord.h"
#include "foundation/core/RuleOutcome.h"

#include <QList>
#include <QString>

namespace qx {

class InvoicingDataModule;
class Table;

// The header rules of a document before it has a number: the defaults of a new header, the
// month that follows the issue date, and what is set just before a header is saved.
class NewDocument {
public:
    // Inserts a new header of the register into the cursor (dm.headers by default) with the
    // program's defaults and those of the register's kind; the cursor is left inserting, NRD
    // = 0 (the number comes with the first save). False when the register does not exist.
    static bool insertHeader(InvoicingDataModule &dm, Table &header, const QString &registerCode);
    static bool insertHeader(InvoicingDataModule &dm, const QString &registerCode);

    // Run whenever the issue date DATA of the header changes (previousDate: the date it had).
    // A date in a month the bookkeeping ledger has closed moves to the first day of the first
    // open month; when the whole year is closed the previous date is put back. Then a monthly
    // register's unnumbered document takes its month from the date. The outcome is the warning
    // of a moved date, or the error of a refused one.
    static RuleOutcome issueDateChanged(InvoicingDataModule &dm, Table &header, const QString &previousDate);

    // Run just before the header is saved: blank posting periods A2 and A3 take the sale
    // date's year and month, and both are blank in a register not transferred to the VAT
    // declaration and the ledger. Returns the month the main window's filter takes: the
    // document's month, or "13" (the whole year) for a yearly register.
    static QString beforeSave(InvoicingDataModule &dm, Table &header);

    // The first day of the first month after lastClosedMonth in the date's year.
    static QString firstOpenDay(const QString &date, int lastClosedMonth);

    // What new headers copy from the company record (the seller's bank, the own company as
    // the buyer of W documents), each with the width of the header's field it goes into, and
    // the width the settings' issuer OSOBA is copied into. A longer value is shortened at a
    // word boundary as it is copied; the windows of those records say so beforehand.
    static QList<CompanyRecord::DocumentCopy> companyCopies(const Table &header);
    static int issuerWidth(const Table &header);
};

} // namespace qx
