#pragma once

#include "vatregister/jpkv7/JpkV7Declaration.h"
#include "vatregister/jpkv7/JpkV7Ledger.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace qx {

class VatDataModule;

// The audit file with the declaration, JPK_V7M (3) for a month or JPK_V7K (3) with quarterly
// settlement: the header with the purpose (1 the first filing, 2 a correction) and the tax
// office, the taxpayer (a person or a company, with its e-mail), the declaration part
// (VAT-7 (23) every month; VAT-7K (17) in the last month of a quarter, for the whole quarter)
// and the records of the month with their control sums, in the schema's order. The file is
// written only when complete: every row lacking data and every fault of the taxpayer or the
// declaration is listed, all in one report, and nothing is written.
class JpkV7Writer {
public:
    struct Options {
        int month = 0;            // 1..12 of the working year
        bool quarterly = false;   // JPK_V7K
        bool correction = false;  // CelZlozenia 2
        QDateTime created;        // DataWytworzeniaJPK, written in UTC; now when not set
        JpkV7Declaration::Statement statement;
    };
    struct Summary {
        int salesRows = 0;
        int purchaseRows = 0;
        Money taxDue;
        Money taxInput;
        std::optional<JpkV7Declaration> declaration; // when the file has one
    };

    // "JPK_V7M_2026_03.xml", "JPK_V7K_2026_03.xml"
    static QString proposedFileName(int month, const QString &year, bool quarterly);
    // Whether the month's file holds the declaration.
    static bool hasDeclaration(int month, bool quarterly) { return !quarterly || month % 3 == 0; }
    // The months the declaration of the month's file covers.
    static QList<int> declarationMonths(int month, bool quarterly);

    // The declaration the month's file would hold, computed from the registers.
    static std::optional<JpkV7Declaration> declaration(VatDataModule &dm, const Options &options, QString *error);

    static std::optional<QByteArray> document(VatDataModule &dm, const Options &options, Summary *summary, QString *error);
    static std::optional<Summary> writeFile(VatDataModule &dm, const Options &options, const QString &fileName,
                                            QString *error);
};

} // namespace qx
