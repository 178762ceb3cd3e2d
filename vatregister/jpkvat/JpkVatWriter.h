#pragma once

#include "foundation/core/Money.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace qx {

class VatDataModule;

// The audit file of the VAT registers JPK_VAT (3) for one month of the working year: one sales
// row per entry with sales amounts and one purchase row per entry with purchase amounts, from
// every register, and a control record for each side. Amounts are written with two decimals;
// the control sums are the sums of the amounts written. An entry both in the services and the
// art. 28b columns is taxed once (K_27/K_28 hold the services other than art. 28b). The file
// is written only when complete: rows lacking data the schema requires are listed, all of
// them in one report, and nothing is written. An entry without a tax number (a receipts
// summary, a private buyer) has "brak" for its number and for a missing name or address.
class JpkVatWriter {
public:
    struct Options {
        int month = 0;     // 1..12 of the working year
        int purpose = 0;   // CelZlozenia: 0 the first filing, 1.. the corrections
        QDateTime created; // DataWytworzeniaJPK, written in UTC; now when not set
    };
    struct Summary {
        int salesRows = 0;
        int purchaseRows = 0;
        Money taxDue;   // PodatekNalezny
        Money taxInput; // PodatekNaliczony
    };

    // "JPK_VAT_03_2019.xml"
    static QString proposedFileName(int month, const QString &year);

    // The document, or nothing with the reasons (the rows lacking data, one line each).
    static std::optional<QByteArray> document(VatDataModule &dm, const Options &options, Summary *summary, QString *error);
    static std::optional<Summary> writeFile(VatDataModule &dm, const Options &options, const QString &fileName,
                                            QString *error);
};

} // namespace qx
