#pragma once

#include "foundation/store/FieldDef.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace qx {

class RecordView;
class Table;

// The printed number of a document: a register's mask (WZOR) decoded against the document's
// header. Text outside square brackets is copied; a bracketed token is replaced:
//   [FIELD]        the header field's value as text ([NRD], [ROK], [RD] ...)
//   [(mask)FIELD]  the field's integer value through a digit mask: "9" keeps a leading zero,
//                  "#" turns it into a space ([(999)NRD] gives "004")
//   [FIELD{n}]     the field's integer value plus n
//   [MC] / [mc]    the month of the issue date DATA in Roman numerals / as two digits
// A token naming no field gives nothing; an unclosed bracket is copied as typed so that the
// user sees the fault in the decoded text.
class NumberMask {
public:
    // The value of a header field; nullopt when the header has no such field.
    using FieldLookup = std::function<std::optional<QVariant>(const QString &field)>;

    static QString decode(const QString &mask, const FieldLookup &lookup);
    static QString decode(const QString &mask, const Table &header);
    static QString decode(const QString &mask, const RecordView &header, const QList<FieldDef> &fields);
    // The fields a mask reads, as its tokens name them (a name need not be a field).
    static QStringList fields(const QString &mask);

    // An integer through a digit mask of "9" and "#" positions; other characters are copied.
    // A number longer than the mask is kept whole, never cut.
    static QString formatNumber(const QString &digitMask, qint64 value);
};

} // namespace qx
