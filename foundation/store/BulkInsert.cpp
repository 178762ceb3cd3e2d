/*
 * Loads records through one INSERT with a placeholder per field, run again for each record.
 * prepare() checks the fields, may take the rules off and builds the statement; the caller then
 * fills the values by position and add() writes them. finish() must be called before the commit,
 * because the destructor releases the statement but puts no rules back.
 */
#include "foundation/store/BulkInsert.h"

#include "foundation/store/Backend.h"
#include "foundation/store/IndexColumns.h"
#include "foundation/store/StoreInternals.h"

#include <QSqlError>

namespace qx {

BulkInsert::~BulkInsert() { query_.finish(); }

bool BulkInsert::prepare(Table &table, const QStringList &fields, Rules rules)
{
    table_ = &table;
    lastError_.clear();
    QSqlDatabase db = StoreInternals::database(table);
    if (!table.isOpen() || !db.isValid()) {
        lastError_ = QStringLiteral("Tabela %1 nie jest otwarta").arg(table.displayName());
        return false;
    }
    QStringList names, marks;
    for (const QString &f : fields) {
        if (!table.hasField(f)) {
            lastError_ = QStringLiteral("Brak pola %1 w tabeli %2").arg(f, table.sqlName());
            return false;
        }
        names << quotedName(f);
        marks << QStringLiteral("?");
    }
    const Backend &backend = StoreInternals::backend(table);
    for (const QString &sql : backend.bulkSetup()) {
        QSqlQuery setup(db);
        setup.exec(sql);
    }
    // Comes after the field check, so an unknown field leaves the rules in place. suspended_
    // receives the statements finish() will run.
    if (rules == Rules::Suspended && !backend.suspendRules(db, table.sqlName(), &suspended_, &lastError_))
        return false;
    query_ = QSqlQuery(db);
    values_.assign(size_t(fields.size()), QVariant());
    if (!query_.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(quotedName(table.sqlName()), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))))) {
        lastError_ = query_.lastError().text();
        return false;
    }
    return true;
}

bool BulkInsert::add()
{
    for (size_t i = 0; i < values_.size(); ++i) {
        query_.bindValue(int(i), values_[i]);
        // A field the caller does not set for the next record goes in empty instead of repeating
        // this one's value.
        values_[i] = QVariant();
    }
    if (query_.exec())
        return true;
    lastError_ = query_.lastError().text();
    return false;
}

bool BulkInsert::finish()
{
    query_.finish();
    if (!table_ || suspended_.isEmpty())
        return true;
    QSqlQuery q(StoreInternals::database(*table_));
    for (const QString &sql : std::as_const(suspended_))
        if (!q.exec(sql)) {
            lastError_ = q.lastError().text();
            return false;
        }
    // Cleared only once every rule is back, so a second finish() does not create them again.
    suspended_.clear();
    return true;
}

} // namespace qx
