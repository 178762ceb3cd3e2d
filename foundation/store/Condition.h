#pragma once

#include "foundation/store/Bookmark.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qx {

// A condition on a table's stored fields, said without the database's language: the table
// turns it into its own terms. Every comparison takes an empty field as "" (text) or 0 (the
// others), as the indexes hold it, so an equality on the fields leading an index is answered
// from that index. Terms are joined with "and".
class Condition {
public:
    enum class Op { Equal, NotEqual, Less, AtMost, Greater, AtLeast, NotEmpty, IsNull, OneOf, Differ,
                    NotRecord, Records };
    struct Term {
        Op op;
        QString field;
        QVariantList values; // the compared value(s); for Differ the other field's name
        QList<qint64> records;
    };

    Condition() = default;
    // Each field equals its value.
    static Condition key(const QStringList &fields, const QVariantList &values);

    Condition &equal(const QString &field, const QVariant &value) { return add(Op::Equal, field, {value}); }
    Condition &notEqual(const QString &field, const QVariant &value) { return add(Op::NotEqual, field, {value}); }
    Condition &less(const QString &field, const QVariant &value) { return add(Op::Less, field, {value}); }
    Condition &atMost(const QString &field, const QVariant &value) { return add(Op::AtMost, field, {value}); }
    Condition &greater(const QString &field, const QVariant &value) { return add(Op::Greater, field, {value}); }
    Condition &atLeast(const QString &field, const QVariant &value) { return add(Op::AtLeast, field, {value}); }
    Condition &notEmpty(const QString &field) { return add(Op::NotEmpty, field, {}); }
    // The field was never given a value (stricter than empty: "" or 0 are values).
    Condition &isNull(const QString &field) { return add(Op::IsNull, field, {}); }
    Condition &oneOf(const QString &field, const QVariantList &values) { return add(Op::OneOf, field, values); }
    // Two fields of the record differ (empty as "" or 0 on both sides).
    Condition &differ(const QString &field, const QString &otherField)
    {
        return add(Op::Differ, field, {otherField});
    }
    // Every record but the one at the bookmark (none excluded for an invalid bookmark).
    Condition &notRecord(const Bookmark &record);
    // Only the records at the bookmarks.
    Condition &records(const QList<Bookmark> &marked);

    const QList<Term> &terms() const { return terms_; }
    bool isEmpty() const { return terms_.isEmpty(); }

private:
    Condition &add(Op op, const QString &field, const QVariantList &values)
    {
        terms_.append({op, field, values, {}});
        return *this;
    }
    QList<Term> terms_;
};

} // namespace qx
