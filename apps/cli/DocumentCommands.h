#pragma once

#include "foundation/core/AppContext.h"
#include "invoicing/corrections/DocumentConversion.h"
#include "invoicing/data/InvoicingDataModule.h"

#include <QDate>
#include <QStringList>
#include <memory>
#include <optional>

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

// The documents named on the command line, each by RD=.. ROK=.. [MC=..] NRD=.. (a new RD= begins
// the next); the other arguments stay in rest. Nothing, and the reason said, when a key is
// incomplete or the keys are of different years.
std::optional<QList<DocumentKey>> keysOf(const QStringList &args, QStringList *rest);

// The data module started on DIR in a year (the other arguments are the program's command
// line); nothing, and the reason said, when that year has no data.
struct Started {
    AppContext context;
    std::unique_ptr<InvoicingDataModule> dataModule;
};
std::unique_ptr<Started> startOn(const QString &dir, const QString &year, const QStringList &others);

// The period of --from and --to (YYYY.MM.DD, the start not after the end, both in one year);
// nothing, and the reason said, when it is not one.
std::optional<std::pair<QDate, QDate>> periodOf(const QString &from, const QString &to);

// The line every command that makes a document prints: its printed number, net, VAT and
// gross amounts, separated by tabs.
void printNumberAndTotals(InvoicingDataModule &dm, const Table &header);

} // namespace qx::cli
