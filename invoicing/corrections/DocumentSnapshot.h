#pragma once

#include "invoicing/corrections/DocumentConversion.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <utility>

namespace qx {

class Condition;
class InvoicingDataModule;
class Table;

// A document as it is on file, held in memory by field name: every header field and its lines
// (AUTO = 0, payment entries left out) in position order, however many. Corrections, the
// conversion into an invoice and the copies make their documents from it.
struct DocumentSnapshot {
    using Fields = QList<std::pair<QString, QVariant>>;

    DocumentKey key;
    Fields header;
    QList<Fields> lines;

    QVariant headerValue(const QString &field) const { return value(header, field); }
    // A field's value among fields (names compared without case); null when it is not there.
    static QVariant value(const Fields &fields, const QString &field);

    // Reads the document from the files of its key's year (another year's tree as well),
    // through cursors of its own. Nothing when it is not there; when a file of that year cannot
    // be opened also nothing, and error receives "Błąd otwarcia bazy : " with the file named.
    static std::optional<DocumentSnapshot> read(InvoicingDataModule &dm, const DocumentKey &key,
                                                QString *error = nullptr);
    // The header of the key (and its lines, with AUTO added).
    static Condition keyCondition(const DocumentKey &key);

    // Sets every field of fields but those named in except into the table's current record
    // (in edit or insert state); a field the table lacks, or a value it cannot take, is skipped.
    static void copyInto(Table &table, const Fields &fields, const QStringList &except);
    // The header's fields but those named: a document made from another never takes the other's
    // place in the e-invoice system (its KSeF number, state and file hash).
    void copyHeaderInto(Table &table, const QStringList &except) const;
};

} // namespace qx
