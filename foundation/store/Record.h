#pragma once

#include "foundation/core/Money.h"
#include "foundation/store/FieldDef.h"

#include <QHash>
#include <array>
#include <QVariant>
#include <QVector>

namespace qx {

// Field layout shared by a cursor and the records it hands out: stored fields first, then the
// calculated ones. Names are looked up case-insensitively, as the tables' users write them.
class FieldLayout {
public:
    void setFields(const QList<FieldDef> &stored, const QList<FieldDef> &calculated);
    int indexOf(const QString &name) const; // -1 when unknown
    const FieldDef &field(int i) const { return all_[i]; }
    int storedCount() const { return storedCount_; }
    int count() const { return all_.size(); }
    const QList<FieldDef> &all() const { return all_; }

private:
    QList<FieldDef> all_;
    int storedCount_ = 0;
    QHash<QString, int> byName_;
    // The field names a program writes are constants: the place of a name's text finds its
    // field again without hashing the text (checked against the name, so another text at that
    // place is never taken for it).
    struct Recent {
        const QChar *text = nullptr;
        int index = -1;
    };
    mutable std::array<Recent, 128> recent_{};
};

// Typed reading of one record's values. Money is stored as ten-thousandths; empty (NULL) values
// read as "", 0 and false.
class RecordView {
public:
    RecordView(const FieldLayout *layout, const QVector<QVariant> *values)
        : layout_(layout), values_(values) {}

    QVariant value(const QString &field) const;
    QString string(const QString &field) const { return value(field).toString(); }
    qint64 integer(const QString &field) const { return value(field).toLongLong(); }
    double number(const QString &field) const { return value(field).toDouble(); }
    bool logical(const QString &field) const { return value(field).toLongLong() != 0; }
    Money money(const QString &field) const { return Money::fromUnits(value(field).toLongLong()); }
    bool isNull(const QString &field) const { return value(field).isNull(); }

private:
    const FieldLayout *layout_;
    const QVector<QVariant> *values_;
};

// Brings a value to the storage form of a field type (text, integer, ten-thousandths, double).
QVariant toStorage(FieldType type, const QVariant &value);

} // namespace qx
