#pragma once

#include <QString>
#include <optional>

namespace qx {

class Progress;
class VatDataModule;

// The import of a period's invoicing documents into the registers: every document of a listed
// register whose VAT period (NAGFAKS.A3) is the period becomes one entry of the register of the
// same code, its lines split into columns by their declaration codes. An entry carries the
// import mark of its document (register, the document's year and month, number), so a second
// import of the period rewrites the same entries and removes those whose document no longer
// qualifies. A posted month is refused. The whole import is written at once or not at all.
class InvoiceImport {
public:
    struct Result {
        int made = 0;      // new entries
        int updated = 0;   // entries of documents imported before (changed or not)
        int changed = 0;   // of those, entries whose values changed
        int removed = 0;   // imported entries whose document is gone from the period
        int skipped = 0;   // documents whose entry lies in a posted month, left as it is
    };

    explicit InvoiceImport(VatDataModule &dm) : dm_(dm) {}

    // Imports the period of the month "01".."12" (by quarters: the quarter starting there).
    // Nothing when refused or failed; the reason has been said.
    std::optional<Result> run(const QString &month, Progress &progress);

    // The import mark of a document: its register padded to four, its year and month, and its
    // number with at least four digits ("FV  /202603/0005").
    static QString markOf(const QString &registerCode, const QString &year, const QString &month, qint64 number);

private:
    VatDataModule &dm_;
};

} // namespace qx
