#pragma once

#include "vatregister/jpkv7/RowCodes.h"

#include "foundation/core/Money.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace qx {

class VatDataModule;

// The records part of the audit file with the declaration: a sales row for every entry of the
// period with sales amounts and a purchase row for every entry with purchase amounts, from
// every register, each with its codes, and the control sums. Only the K fields a row has are
// kept (a pair the file keeps together, base and tax, is kept whole). Rows marked FP (an invoice
// to receipts already shown) are written but left out of the tax due and the totals the
// declaration takes.
class JpkV7Ledger {
public:
    struct Row {
        QString registerCode;
        qint64 lp = 0;
        QString country;    // KodKrajuNadaniaTIN, "" for a Polish or no number
        QString taxNumber;  // "brak" for none
        QString name;       // "brak" for an anonymous buyer
        QString number;
        QString issued;     // DataWystawienia / DataZakupu
        QString other;      // DataSprzedazy (when not the issue date) / DataWplywu
        RowCodes codes;
        QString ksefElement; // NrKSeF, OFF, BFK or DI
        QString documentType; // the sale's (purchase's) kind of document, "" for an invoice
        QString badDebt;      // KorektaPodstawyOpodt: "TerminPlatnosci" or "DataZaplaty", "" for none
        QString badDebtDate;  // its date
        QList<QPair<QString, Money>> amounts; // "K_19" → 1000.00, in the file's order
        bool fp = false;
    };

    QList<Row> sales;
    QList<Row> purchases;
    // K field → sum over the rows (FP rows left out); P_68 and P_69 the base and tax of the rows
    // lowered for a bad debt (art. 89a ust. 1).
    QMap<QString, Money> totals;
    Money taxDue;                // PodatekNalezny
    Money taxInput;              // PodatekNaliczony
    QStringList faults;          // rows lacking data or carrying codes the file refuses

    // The entries settled in the months given.
    static std::optional<JpkV7Ledger> read(VatDataModule &dm, const QList<int> &months, QString *error);

    // The K fields of each side in the file's order with the entry fields they add up.
    struct Column {
        QString name;
        QStringList fields;
        int pairedWith; // the other K of a pair (its number), 0 for none
        int taxSign;    // +1/−1 counted in the control sum of tax, 0 not counted
    };
    static const QList<Column> &salesColumns();
    static const QList<Column> &purchaseColumns();
};

} // namespace qx
