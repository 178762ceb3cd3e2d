#include "foundation/store/BulkInsert.h"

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
    // A big page cache keeps the indexes in memory while the records go in.
    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA cache_size=-131072"));
    if (rules == Rules::Suspended) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ? ORDER BY rowid"));
        q.addBindValue(table.sqlName());
        if (!q.exec()) {
            lastError_ = q.lastError().text();
            return false;
        }
        QStringList triggers;
        while (q.next()) {
            triggers << q.value(0).toString();
            suspended_ << q.value(1).toString();
        }
        q.finish();
        for (const QString &name : std::as_const(triggers))
            if (!q.exec(QStringLiteral("DROP TRIGGER %1").arg(quotedName(name)))) {
                lastError_ = q.lastError().text();
                return false;
            }
    }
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
    suspended_.clear();
    return true;
}

} // namespace qx
