#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace qx {

class InvoicingDataModule;

// A document named by its key: register, year, month (blank for yearly registers) and number.
struct DocumentKey {
    QString registerCode;
    QString year;
    QString month;
    qint64 number = 0;
};

// "Zamień na fakturę": pro forma (E) and goods issue notes (F) become a sales invoice (A), goods
// receipt notes (G) a purchase invoice (C), margin-scheme purchases (Z) a margin invoice (X).
// One invoice takes the header of the first document and the lines of all of them, in order;
// every source then names the invoice in NRDZ2.
class DocumentConversion {
public:
    // The invoice's key as a source keeps it in NRDZ2: register padded to 4, year padded to 4,
    // a space and the number ("AFV 2026 12").
    static QString linkText(const QString &registerCode, const QString &year, qint64 number);

    // The register a document of the register is turned into: the first register in code order
    // at or after the letter of the invoice kind, which must be of that kind. "" and the reason
    // in Polish when there is none.
    static QString targetRegister(InvoicingDataModule &dm, const QString &sourceRegister, QString *error = nullptr);

    // Makes the invoice of the documents, of any number of lines, in one piece: the sources'
    // checks and questions are shown through the message function (documents of different
    // buyers are refused, except Z; a document already converted asks whether to make another
    // invoice). The new invoice's key, dm.headers standing on it; nothing when it was refused,
    // declined or failed (the reason has been shown).
    static std::optional<DocumentKey> convert(InvoicingDataModule &dm, const QList<DocumentKey> &sources);
};

} // namespace qx
