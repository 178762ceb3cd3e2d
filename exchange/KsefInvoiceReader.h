#pragma once

#include "foundation/core/Money.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace qx {

class InvoicingDataModule;

// An e-invoice (FA(3)) as a supplier's file says it, read after the file passed the official
// schema: the parties, the dates, the lines and the file's own totals.
struct KsefInvoice {
    struct Line {
        QString name, unit, rate; // rate: P_12 as written
        double quantity = 0;
        Money price, net;
    };
    QString sellerNip, sellerName, sellerAddress, sellerTown;
    QString currency, issueDate, saleDate, number, kind, dueDate;
    QMap<QString, Money> netSums, taxSums; // P_13_x and P_14_x by element name
    Money gross;                           // P_15
    QList<Line> lines;
    QString hash;       // of the file's bytes
    QString ksefNumber; // from the file's name when it is one

    Money net() const;
    Money vat() const;

    // Reads the bytes: the schema first, then what the file says. Nothing and the reason in
    // Polish when the file fails the schema, is of a kind or currency not taken, or its totals
    // do not add up (lines to rate sums, rate sums to the amount due).
    static std::optional<KsefInvoice> parse(const QByteArray &xml, QString *error);
    // The reason the file's totals do not add up, "" when they do.
    QString totalsError() const;
};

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
