#pragma once

#include <QChar>
#include <QString>

namespace qx {

class Table;

// One-time completion of documents written before the posting periods and declaration codes
// existed: fills A2/A3 and the DEK of lines that have none (in a register not transferred to
// the ledger such lines lose their KKONTO instead; lines with a code are left as they are).
// Runs only when the first sales header has no A2.
class OldDocumentCompletion {
public:
    // Returns whether it ran.
    static bool runIfNeeded(Table &registers, Table &headers, Table &lines);
    // The declaration code of a line (design ruling: export lines get the export code "S.12",
    // other lines the domestic "S.00").
    static QString declarationCode(QChar kind, bool euRegister, const QString &salesMark);
};

} // namespace qx
