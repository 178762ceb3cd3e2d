#pragma once

#include "foundation/store/Table.h"

#include <QString>
#include <optional>

namespace qx {
class InvoicingDataModule;
}

namespace qx::ksef {

// What the e-invoice service said of each document sent, kept with the documents of the year
// (table KSEFDOK beside NAGFAKS, on file or on the server as the other tables): the session
// and the invoice's reference (to ask again after a cut connection), the XML exactly as sent,
// the number given, the UPO, or the reason of a refusal.
struct SentRecord {
    QString registerCode, year, month;
    qint64 number = 0;
    QString session, reference, ksefNumber, when, reason, xml, upo;
};

class Records {
public:
    // Opens the year's table of the data module, creating it when the year has none.
    bool open(InvoicingDataModule &dm, QString *error);
    // Only reads: the reason the service gave for refusing the document dm.headers stands on
    // ("" when the year has no such record).
    static QString refusalOf(InvoicingDataModule &dm);
    // The record of the document dm.headers stands on.
    std::optional<SentRecord> find(const Table &header) const;
    // Writes the record of a document (replacing the one before).
    bool save(const SentRecord &record, QString *error);
    // An empty record keyed by the header's document.
    static SentRecord keyOf(const Table &header);

private:
    Table table_{QStringLiteral("KSEFDOK")};
};

} // namespace qx::ksef
