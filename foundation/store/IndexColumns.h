#pragma once

#include "foundation/store/FieldDef.h"

#include <QString>
#include <QStringList>

namespace qx {

// Indexes are built over generated columns, one per indexed field: "_K_<F>" holds a text
// field's folded Polish sort key (named indexes), "_V_<F>" the value with an empty field as ""
// or 0 (primary index and numbers). To SQLite they are plain columns, so a row value such as
// (_V_RD, _V_NRD, rowid) > (?, ?, ?) seeks the index instead of scanning it, and an empty field
// never drops out of a comparison.
struct GeneratedColumn {
    QString name;
    QString expression;
    QString sqlType; // TEXT for text keys, NUMERIC for numbers
};

QString quotedName(const QString &name);
// Text as an SQL string literal ('it''s').
QString quotedLiteral(const QString &text);
// The generated column a field is ordered by in an index (primary or named).
GeneratedColumn orderColumn(const FieldDef &field, bool namedIndex);
// The ordering columns of an index, or empty with error when a field does not exist.
QStringList indexColumns(const TableDef &def, const IndexDef &index, QString *error = nullptr);
// Every generated column the table's indexes need, each once.
QList<GeneratedColumn> generatedColumns(const TableDef &def);
// The SQL of an index (unique for the primary one).
QString createIndexSql(const TableDef &def, const IndexDef &index, QString *error = nullptr);
// The file form of a number given once: its two triggers ("%T" for the table).
QStringList uniqueNumberTriggers(const TableDef &def, const UniqueNumberRule &rule);
// Support indexes the store keeps for itself (fast "highest value" of autoincrement fields).
QStringList supportIndexSql(const TableDef &def);

} // namespace qx
