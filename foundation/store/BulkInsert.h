#pragma once

#include "foundation/store/Table.h"

#include <QSqlQuery>
#include <vector>

namespace qx {

// Many new records written through one prepared statement: the fast way to load a large table,
// used inside the table's own transaction (beginTransaction ... commitTransaction), so a failure
// before the commit leaves nothing behind. Values are set by the position of their field in the
// list given and cleared after each record. Nothing of a cursor runs: no change or before-post
// handler, no automatic numbers, no check of sizes; the caller writes complete records.
class BulkInsert {
public:
    enum class Rules {
        Kept,      // every record is checked by the table's rules (unique numbers) as it goes in
        Suspended, // the rules are taken off for the load and put back by finish()
    };

    BulkInsert() = default;
    ~BulkInsert();
    BulkInsert(const BulkInsert &) = delete;
    BulkInsert &operator=(const BulkInsert &) = delete;

    // Prepares the statement for the fields; false with lastError when a field is unknown or the
    // table is not open in a transaction.
    bool prepare(Table &table, const QStringList &fields, Rules rules = Rules::Kept);
    QVariant &operator[](int field) { return values_[size_t(field)]; }
    // Writes the record and clears the values.
    bool add();
    // Lets the statement go and puts suspended rules back; call before the commit.
    bool finish();
    QString lastError() const { return lastError_; }

private:
    Table *table_ = nullptr;
    QSqlQuery query_;
    std::vector<QVariant> values_;
    QStringList suspended_; // the rules taken off, as the file had them
    QString lastError_;
};

} // namespace qx
