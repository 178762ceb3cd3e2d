#pragma once

#include "foundation/core/Money.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace qx {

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

} // namespace qx
