// The key of a document as a condition on its header's or lines' table. Apart from the table
// descriptions, so that the descriptions build without the store (the field-name generator).
#include "invoicing/data/InvoicingTables.h"
#include "qx/FieldNames.h"

#include "foundation/store/Table.h"

namespace qx {

Condition InvoicingTables::documentKey(const Table &header)
{
    return Condition::key({QStringLiteral("RD"), QStringLiteral("ROK"), QStringLiteral("MC"), QStringLiteral("NRD")},
                          {header.string(fld::RD), header.string(fld::ROK),
                           header.string(fld::MC), header.integer(fld::NRD)});
}

const QStringList &InvoicingTables::headerDateFields()
{
    static const QStringList fields = {fld::DATA, fld::DATAS, fld::TERMINZ, fld::DATAZ};
    return fields;
}

const QStringList &InvoicingTables::headerPeriodFields()
{
    static const QStringList fields = {fld::A2, fld::A3};
    return fields;
}

} // namespace qx
