/*
 * Turns field names into SQL comparisons for one table: equals() asks column() for the left side
 * of each term and leaves a placeholder for the value, so callers must bind values in the order of
 * the fields.
 */
#include "invoicing/KeyCondition.h"

#include "foundation/store/IndexColumns.h"
#include "foundation/store/Table.h"

namespace qx {

QString KeyCondition::column(const Table &table, const QString &field)
{
    bool inPrimary = false;
    for (const IndexDef &index : table.indexes())
        if (index.isPrimary())
            for (const QString &f : index.fields)
                inPrimary = inPrimary || f.compare(field, Qt::CaseInsensitive) == 0;
    for (const FieldDef &f : table.fields())
        if (f.name.compare(field, Qt::CaseInsensitive) == 0) {
            const GeneratedColumn c = orderColumn(f, false);
            // The generated column exists for SQL use here only when the primary index covers the
            // field; otherwise its expression is written out.
            return inPrimary ? quotedName(c.name) : c.expression;
        }
    // A name the table does not describe is passed on quoted, not refused.
    return quotedName(field);
}

QString KeyCondition::equals(const Table &table, const QStringList &fields)
{
    QStringList terms;
    for (const QString &f : fields)
        terms << column(table, f) + QStringLiteral(" = ?");
    return terms.join(QStringLiteral(" AND "));
}

} // namespace qx
