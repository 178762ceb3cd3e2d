#pragma once

#include "foundation/core/Money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

class QIODevice;

namespace qx {

class InvoicingDataModule;
class Progress;

// The audit file of invoices (JPK_FA) for one register and period: version (1) for the periods
// it served, version (4) from April 2022. The file is written as it is read, one invoice at a
// time: the invoices go straight to the file and their rows, which the schema places after all
// invoices, to a spool file appended at the end, so memory does not grow with the year.
//
// Invoices are the register's headers of the working year dated within the period (both ends
// included); a line with AUTO other than 0 (a payment entry) is in no row, sum or count. Each
// line falls into one rate group by its rate (RateGroup); amounts have two decimals with a
// dot. What the schemas refuse is never written: empty optional elements are left out, a
// rate the schema has no value for leaves P_12 out, and a period without invoices, or company
// data the file cannot do without, is refused with the reason before anything is written.
class JpkFaWriter {
public:
    struct Options {
        QString registerCode;
        QDate from, to;
        int version = 4;       // 1 or 4
        QDateTime created;     // DataWytworzeniaJPK; now when not set
    };
    struct Summary {
        int invoices = 0;
        int rows = 0;
        Money invoicesGross; // WartoscFaktur
        Money rowsNet;       // WartoscWierszyFaktur
    };

    // The version for a period: (4) from 1 April 2022, (1) before.
    static int defaultVersion(const QDate &from);
    static bool isSupportedVersion(int version) { return version == 1 || version == 4; }

    // The group of a line by its rate code (spaces removed, any case) and its declaration code:
    // 1 for 23/22, 2 for 8/7, 3 for 5/3, 6 for 0, 7 for ZW, 4 for other rates declared as
    // reverse charge (S.11, S.24), 5 for the rest.
    static int rateGroup(const QString &rate, const QString &declarationCode);
    // P_12 of a line in a version: the schema's value ("23", "zw", "np", ...), or "" where the
    // schema has none (the element is then left out).
    static QString rateValue(const QString &rate, int version);

    // What of the company data the file needs is missing, one Polish line each ("" when all
    // is there).
    static QString missingCompanyData(InvoicingDataModule &dm, int version);

    // Writes the file into out; nothing on failure and error receives the reason.
    static std::optional<Summary> write(InvoicingDataModule &dm, const Options &options, QIODevice &out,
                                        Progress &progress, QString *error);
    // The same into a file, which keeps its old content unless the whole new one was written.
    static std::optional<Summary> writeFile(InvoicingDataModule &dm, const Options &options, const QString &fileName,
                                            Progress &progress, QString *error);
};

} // namespace qx
