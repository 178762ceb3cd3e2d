#pragma once

#include "foundation/store/FieldDef.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace qx {

// One prepared statement read row by row the fastest way the database allows (the cursor's
// scans, pages and look-ups). Values come as the Qt driver gives them: integers as qint64,
// reals as double, text as QString, an empty field as a null QString.
class RowReader {
public:
    virtual ~RowReader() = default;
    virtual bool prepare(const QString &sql) = 0;
    // Binds by position, 0 first.
    virtual void bind(int index, const QVariant &value) = 0;
    virtual bool exec() = 0;
    // Steps to the next row; false at the end or on an error (errorCode says which).
    virtual bool next() = 0;
    virtual QVariant value(int column) const = 0;
    // The columns first, first + 1, ... of the current row into out[0 .. count - 1], each as
    // value() gives it: a whole record read in one call, straight into its place. out may hold
    // an earlier record's values, whose storage the reader may reuse.
    virtual void values(int first, int count, QVariant *out) const
    {
        for (int i = 0; i < count; ++i)
            out[i] = value(first + i);
    }
    // Lets the statement go back to be run again (bindings are kept until rebound).
    virtual void finish() = 0;
    // Records a change statement wrote, deleted or changed.
    virtual qint64 rowsChanged() const = 0;
    virtual int errorCode() const = 0;
    virtual QString errorText() const = 0;
};

// What differs from one database to another under the table cursor: the driver and the set-up
// of a connection, the statements that create a described table and the description read
// back, the few pieces of SQL that are not written the same everywhere, what a failure means to
// the user, and the fast way to read rows. The SQLite table files are the one backend there is;
// a server database (several workstations) is meant to come beside it.
class Backend {
public:
    virtual ~Backend() = default;

    static const Backend &sqlite();

    // --- connection ---------------------------------------------------------------------------
    virtual QString driverName() const = 0;
    virtual QString connectOptions(int busyTimeoutMs) const = 0;
    // Run once on every new connection; the last one fails when the file is no database.
    virtual QStringList connectionSetup(int busyTimeoutMs) const = 0;
    // Keeps the table locked for this connection alone until it closes.
    virtual QStringList exclusiveSetup() const = 0;
    // The start of a write transaction that takes the write lock at once.
    virtual QString beginWrite() const = 0;

    // --- a description and its table --------------------------------------------------------------
    // The statements creating the table, its indexes, the store's own index list and the rules,
    // to be run in one transaction; none with error when the description is not valid.
    virtual QStringList createStatements(const TableDef &def, QString *error) const = 0;
    virtual bool readDefinition(const QSqlDatabase &db, TableDef &def, QString *error) const = 0;

    // --- pieces of SQL that differ ------------------------------------------------------------------
    virtual QString quoted(const QString &name) const = 0;
    // The hidden column that names a record for as long as it lives (a bookmark).
    virtual QString rowId() const = 0;
    // The column an index orders a field by (primary or named index), and the expression of the
    // field's value with an empty field as "" or 0.
    virtual QString orderColumn(const FieldDef &field, bool namedIndex) const = 0;
    virtual QString valueExpression(const FieldDef &field) const = 0;
    // A text expression folded to its Polish sort key.
    virtual QString sortKeyExpression(const QString &expression) const = 0;

    // --- failures -------------------------------------------------------------------------------------
    // The message for the user when a statement on table failed with the database's code.
    virtual QString describeError(int code, const QString &text, const QString &table) const = 0;

    // --- the fast read path -------------------------------------------------------------------------
    virtual std::unique_ptr<RowReader> reader(const QSqlDatabase &db) const = 0;
};

} // namespace qx
