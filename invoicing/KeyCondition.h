#pragma once

#include <QString>
#include <QStringList>

namespace qx {

class Table;

// SQL conditions on a table's primary-key fields written over the store's index columns
// ("_V_RD" ...), so that SQLite answers them from the primary index with one seek whatever the
// table's size. An empty field compares as "" or 0, as the index holds it.
class KeyCondition {
public:
    // The column (or, for a field outside the primary index, the expression) a field's value
    // is compared by; quoted for SQL.
    static QString column(const Table &table, const QString &field);
    // "col1 = ? AND col2 = ? ..." for the fields, in order.
    static QString equals(const Table &table, const QStringList &fields);
    // A bind value for a text key: a null text would bind as SQL NULL, which equals nothing.
    static QString text(const QString &value) { return value.isNull() ? QStringLiteral("") : value; }
};

} // namespace qx
