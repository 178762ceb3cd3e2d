#pragma once

#include <QStringList>

// Commands of fakturnik-cli that make documents from other documents.
namespace qx::cli {

// convert DIR RD=.. ROK=.. [MC=..] NRD=.. [RD=.. ROK=.. [MC=..] NRD=.. ...]
//   "Zamień na fakturę" of the documents named; prints the invoice's number and totals.
int convert(const QStringList &args);
// copy DIR RD=.. ROK=.. [MC=..] NRD=.. [...] [--raise PERCENT]
//   "Kopiuj" of the documents named, dated with today; prints each copy's number and totals.
int copy(const QStringList &args);

} // namespace qx::cli
