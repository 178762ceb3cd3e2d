#pragma once

#include "exchange/KsefInvoice.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace qx {

class InvoicingDataModule;

// A supplier's e-invoice made a purchase document of a purchase register: the seller becomes
// the supplier (added to the contractor catalog when the catalog has no contractor of that
// NIP), the invoice's number and dates, its lines with their rates and values, the KSeF number
// and the file's hash. The document is written whole or not at all, as every new document, and
// its totals must come out as the file's; otherwise nothing is kept and the reason is given.
class KsefInvoiceReader {
public:
    // Reads a file (the KSeF number is taken from its name, as the system names the files it
    // gives out).
    static std::optional<KsefInvoice> readFile(const QString &fileName, QString *error);
    // Writes the purchase document; dm.headers stands on it afterwards.
    static bool import(InvoicingDataModule &dm, const QString &registerCode, const KsefInvoice &invoice,
                       QString *error);
    // The stored rate code of a P_12 value ("23", " 8", "ZW", ...); "" for none.
    static QString rateCode(const QString &p12);
};

} // namespace qx
