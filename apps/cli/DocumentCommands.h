#pragma once

#include <QStringList>

namespace qx {
class InvoicingDataModule;
class Table;
}

// Commands of fakturnik-cli that make documents from other documents.
namespace qx::cli {

// convert DIR RD=.. ROK=.. [MC=..] NRD=.. [RD=.. ROK=.. [MC=..] NRD=.. ...]
//   "Zamień na fakturę" of the documents named; prints the invoice's number and totals.
int convert(const QStringList &args);
// copy DIR RD=.. ROK=.. [MC=..] NRD=.. [...] [--raise PERCENT]
//   "Kopiuj" of the documents named, dated with today; prints each copy's number and totals.
int copy(const QStringList &args);

// The line every command that makes a document prints: its printed number, net, VAT and
// gross amounts, separated by tabs.
void printNumberAndTotals(InvoicingDataModule &dm, const Table &header);

} // namespace qx::cli
