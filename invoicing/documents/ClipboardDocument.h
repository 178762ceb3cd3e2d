#pragma once

#include "foundation/core/TextEncoding.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

class QIODevice;

namespace qx {

class InvoicingDataModule;

// A document handed over as text (the clipboard of "schowek", the file of "fakturnik-cli add"):
//
//   line 1: a free prefix of 14 characters, then header FIELD=value pairs separated by spaces
//   line 2 and further: one document line each, FIELD=value pairs (quantity 1 unless ILOSC
//   is given)
//
// In values "_" stands for a space. The register is found in the first line: the first "RD"
// at its second character or later, followed at once by the code ("RDFV") or by "=" and the
// code ("RD=FV"); the code runs up to the next space. That "RD" pair is the register, not a field to set; every other
// key or system field (ROK, MC, NRD, AUTO, a different RD; in lines also POZ and KOREKTA) and
// the header totals the program computes are refused, as is an unknown field, a malformed
// number, amount or date, a text too long for its field and a VAT rate missing from the
// rate dictionary. Everything is checked before anything is written.
class ClipboardDocument {
public:
    using Fields = QList<std::pair<QString, QString>>; // field name as written, value

    QString registerCode;
    Fields header;
    QList<Fields> lines;

    // Reads the text; nothing (and the reason in Polish) when it is not a document.
    static std::optional<ClipboardDocument> parse(const QString &text, QString *error);
    // The register code of a first line ("" when it names none).
    static QString registerOf(const QString &firstLine);
    // Reads the FIELD=value pairs of one row ("_" in a value is a space) after what out holds;
    // false and the reason when a token is not a pair.
    static bool readFields(const QString &text, Fields &out, QString *error);

    // Checks the document against the data: the register, the fields and their values. The
    // first fault in Polish, "" when there is none.
    QString check(InvoicingDataModule &dm) const;

    // Creates the document as the editor would: a new numbered header of the register, the
    // header fields (then the issue-date check and the due date), every line checked,
    // calculated and saved, the totals once at the end; all of it in one transaction. On any
    // fault nothing stays on file, the number is free again and error receives the reason.
    // dm.headers stands on the new document afterwards. Installs the editor's rules on dm.
    bool create(InvoicingDataModule &dm, QString *error) const;

    // The same from a text of any length (a file for `add`), read a row at a time in the
    // encoding given: only one row is held at once.
    static bool createFrom(InvoicingDataModule &dm, QIODevice &input, TextEncoding::Kind encoding, QString *error);

private:
    // Writes the document with the lines nextLine gives (1 with a line, 0 at the end, -1 and
    // the reason when the text cannot be read).
    bool write(InvoicingDataModule &dm, const std::function<int(Fields *line, QString *error)> &nextLine,
               QString *error) const;
};

} // namespace qx
