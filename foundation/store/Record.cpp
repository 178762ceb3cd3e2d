/*
 * Maps field names to places in a record's value list and converts values to their storage form.
 * FieldLayout is filled once by setFields and shared through a pointer by the RecordViews, which
 * must not outlive it or their value list. A look-up tries the remembered text addresses first,
 * then the hash of upper-cased names.
 */
#include "foundation/store/Record.h"

#include <QDebug>

namespace qx {

void FieldLayout::setFields(const QList<FieldDef> &stored, const QList<FieldDef> &calculated)
{
    all_ = stored;
    // Calculated fields follow the stored ones: with 3 stored and 2 calculated, the calculated
    // ones get indexes 3 and 4.
    all_ += calculated;
    storedCount_ = stored.size();
    byName_.clear();
    // When two names differ only in case, the later field takes the entry.
    for (int i = 0; i < all_.size(); ++i)
        byName_.insert(all_[i].name.toUpper(), i);
    // Remembered indexes refer to the old list and could run past the end of the new one.
    recent_.fill({});
}

int FieldLayout::indexOf(const QString &name) const
{
    // The address divided by 16 picks the slot, so texts 2048 bytes apart share one and replace
    // each other.
    Recent &recent = recent_[(quintptr(name.constData()) / alignof(QChar) / 8) % recent_.size()];
    if (recent.text == name.constData() && recent.index >= 0 && all_[recent.index].name == name)
        return recent.index;
    // Callers mostly write a field as it is declared: that look-up allocates nothing. Any other
    // spelling is folded as the names were.
    const auto it = byName_.constFind(name);
    const int index = it != byName_.constEnd() ? it.value() : byName_.value(name.toUpper(), -1);
    // Only the declared spelling is remembered, because the check above compares exactly and
    // another spelling would never match.
    if (index >= 0 && all_[index].name == name)
        recent = {name.constData(), index};
    return index;
}

QVariant RecordView::value(const QString &field) const
{
    const int i = layout_->indexOf(field);
    if (i < 0) {
        qWarning("Unknown field %s", qPrintable(field));
        return {};
    }
    // The value list may be shorter than the layout; fields beyond its end read as NULL.
    if (i >= values_->size())
        return {};
    return values_->at(i);
}

QVariant toStorage(FieldType type, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case FieldType::Alpha:
    case FieldType::Memo:
        return value.toString();
    case FieldType::Integer:
    case FieldType::AutoIncrement:
        return QVariant(qint64(value.toLongLong()));
    case FieldType::Money:
        // A Money gives its units; any other value is taken as already counted in ten-thousandths,
        // so integer 5 stays 5.
        if (value.metaType() == QMetaType::fromType<Money>())
            return QVariant(qint64(value.value<Money>().units()));
        return QVariant(qint64(value.toLongLong()));
    case FieldType::Logical:
        return QVariant(qint64(value.toBool() ? 1 : 0));
    case FieldType::Number:
        return QVariant(value.toDouble());
    }
    return value;
}

} // namespace qx
