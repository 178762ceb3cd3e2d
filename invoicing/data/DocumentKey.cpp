// The key of a document as a condition on its header's or lines' table. Apart from the table
// descriptions, so that the descriptions build without the store (the field-name generator).
#include "invoicing/data/InvoicingTables.h"

#include "foundation/store/Table.h"

namespace qx {

Condition InvoicingTables::documentKey(const Table &header)
{
    return Condition::key({QStringLiteral("RD"), QStringLiteral("ROK"), QStringLiteral("MC"), QStringLiteral("NRD")},
                          {header.string(QStringLiteral("RD")), header.string(QStringLiteral("ROK")),
                           header.string(QStringLiteral("MC")), header.integer(QStringLiteral("NRD"))});
}

} // namespace qx
