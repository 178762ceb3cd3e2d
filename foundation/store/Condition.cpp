/*
 * Builds the condition terms that need more than one inline call: field lists become equalities
 * and bookmarks become lists of row numbers.
 */
#include "foundation/store/Condition.h"

#include "foundation/store/Table.h"

namespace qx {

Condition Condition::key(const QStringList &fields, const QVariantList &values)
{
    Condition c;
    // A field with no matching value is compared with an invalid QVariant.
    for (int i = 0; i < fields.size(); ++i)
        c.equal(fields[i], values.value(i));
    return c;
}

Condition &Condition::notRecord(const Bookmark &record)
{
    terms_.append({Op::NotRecord, {}, {}, {record.rowid_}});
    return *this;
}

Condition &Condition::records(const QList<Bookmark> &marked)
{
    Term t{Op::Records, {}, {}, {}};
    t.records.reserve(marked.size());
    for (const Bookmark &b : marked)
        t.records << b.rowid_;
    terms_.append(t);
    return *this;
}

} // namespace qx
