#pragma once

#include "foundation/store/Table.h"

#include <QSqlDatabase>

namespace qx {

// The table's file as the database sees it: raw SQL for the store's own code, its tests and the
// benchmarks that compare the store with plain queries. Nothing else includes this header (the
// CI check refuses it), so the rest of the program speaks to tables only through Table.
struct StoreInternals {
    static QSqlDatabase database(const Table &table) { return table.database(); }
    static const Backend &backend(const Table &table) { return table.backend(); }
    static std::optional<QVariant> scalar(const Table &table, const QString &sql,
                                          const QVariantList &binds = {})
    {
        return table.scalar(sql, binds);
    }
    static void setSqlFilter(Table &table, const QString &condition, const QVariantList &binds = {})
    {
        table.setSqlFilter(condition, binds);
    }
};

} // namespace qx
