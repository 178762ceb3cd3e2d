#pragma once

#include <QString>

namespace qx {

// Polish case-insensitive ordering as a sort key that plain byte comparison orders correctly:
// ASCII letters are upper-cased and each Polish letter becomes its base letter followed by "~"
// ("ą" -> "A~", "ż" -> "Z~~"), so "Ł" sorts after every "L..." and before "M". The same key is
// written as an SQL expression of built-in functions only, so that an index on it stays valid
// when the file is edited with the standard sqlite3 tool.
QString polishSortKey(const QString &text);

// The SQL expression computing polishSortKey() of a text column (NULL counts as "").
QString polishSortKeySql(const QString &columnExpression);

// Compares two texts in that order (for sorted lists in memory).
int comparePolish(const QString &a, const QString &b);

} // namespace qx
