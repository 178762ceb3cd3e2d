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
    // The database's own code of the last error, as describeError takes it.
    virtual QString errorState() const { return QString::number(errorCode()); }
};

// What differs from one database to another under the table cursor: the driver and the set-up
// of a connection, the statements that create a described table and the description read
// back, the few pieces of SQL that are not written the same everywhere, what a failure means to
// the user, and the fast way to read rows. The SQLite table files serve one workstation; a
// PostgreSQL server serves several (a company whose folder names its server).
class Backend {
public:
    virtual ~Backend() = default;

    static const Backend &sqlite();
    static const Backend &postgres();

    // --- connection ---------------------------------------------------------------------------
    virtual QString driverName() const = 0;
    virtual QString connectOptions(int busyTimeoutMs) const = 0;
    // Run once on every new connection; the last one fails when the file is no database.
    virtual QStringList connectionSetup(int busyTimeoutMs) const = 0;
    // Keeps the table locked for this connection alone until it closes.
    virtual QStringList exclusiveSetup(const QString &table) const = 0;
    // Run as a cursor opens the table on a shared connection, and as it closes it: fails while
    // another program holds the table alone. Nothing where the connection is the table's own.
    virtual QString sharedOpen(const QString &table) const { Q_UNUSED(table); return {}; }
    virtual QString sharedClose(const QString &table) const { Q_UNUSED(table); return {}; }
    // The start of a write transaction that takes the write lock at once.
    virtual QStringList beginWrite() const = 0;

    // --- a description and its table --------------------------------------------------------------
    // The statements creating the table, its indexes, the store's own index list and the rules,
    // to be run in one transaction; none with error when the description is not valid.
    virtual QStringList createStatements(const TableDef &def, QString *error) const = 0;
    // table: the table's name as its file names it (a file holds one table and needs none).
    virtual bool readDefinition(const QSqlDatabase &db, const QString &table, TableDef &def,
                                QString *error) const = 0;
    // Whether the table is there, and taking it away (the file's own backend has no say: the
    // file is the table).
    virtual bool tableExists(const QSqlDatabase &db, const QString &table) const { Q_UNUSED(db); Q_UNUSED(table); return false; }
    virtual bool dropTable(const QSqlDatabase &db, const QString &table, QString *error) const
    {
        Q_UNUSED(db); Q_UNUSED(table); Q_UNUSED(error);
        return false;
    }
    // The statements taking the table away inside a transaction the caller runs.
    virtual QStringList dropStatements(const QSqlDatabase &db, const QString &table) const
    {
        Q_UNUSED(db); Q_UNUSED(table);
        return {};
    }
    // Whether this connection may write the table.
    virtual bool mayWrite(const QSqlDatabase &db, const QString &table) const { Q_UNUSED(db); Q_UNUSED(table); return true; }
    // Takes the rules (triggers) off a table for a bulk load; restore puts them back.
    virtual bool suspendRules(const QSqlDatabase &db, const QString &table, QStringList *restore,
                              QString *error) const = 0;
    // Run before a bulk load on its connection.
    virtual QStringList bulkSetup() const { return {}; }

    // --- pieces of SQL that differ ------------------------------------------------------------------
    virtual QString quoted(const QString &name) const = 0;
    // The hidden column that names a record for as long as it lives (a bookmark).
    virtual QString rowId() const = 0;
    // Appended to an insert so it gives the new record's row id as a result row; empty where
    // the driver gives the id itself.
    virtual QString returningRowId() const { return {}; }
    // "column <op> ?" true when both are the same value, two empty fields included.
    virtual QString sameValueOperator() const = 0;
    // The statement keeping this connection from writing; empty where it cannot be said per
    // connection (the cursor refuses writes itself).
    virtual QString queryOnly() const { return {}; }
    // The column an index orders a field by (primary or named index), and the expression of the
    // field's value with an empty field as "" or 0.
    virtual QString orderColumn(const FieldDef &field, bool namedIndex) const = 0;
    virtual QString valueExpression(const FieldDef &field) const = 0;
    // A text expression folded to its Polish sort key.
    virtual QString sortKeyExpression(const QString &expression) const = 0;

    // --- failures -------------------------------------------------------------------------------------
    // The message for the user when a statement on table failed with the database's code.
    virtual QString describeError(const QString &code, const QString &text, const QString &table) const = 0;

    // --- the fast read path -------------------------------------------------------------------------
    virtual std::unique_ptr<RowReader> reader(const QSqlDatabase &db) const = 0;
};

} // namespace qx
