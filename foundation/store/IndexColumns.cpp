/*
 * Turns table and index descriptions into SQL text: generated ordering columns, indexes, and the
 * triggers that keep a number from being given twice. orderColumn() chooses a field's column name
 * and expression for the index list and the column list alike, so the two agree. Nothing is run
 * here; the columns have to exist before the indexes over them are created. Trigger text also
 * serves as an identity: takeRulesFrom() recognises a rule by comparing stored text with freshly
 * made text.
 */
#include "foundation/store/IndexColumns.h"

#include "foundation/store/PolishCollation.h"
#include "foundation/store/Table.h"

#include <QSet>

namespace qx {

QString quotedName(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\""))
        + QLatin1Char('"');
}

QString quotedLiteral(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// A text field NAZWA gives _K_NAZWA in a named index and _V_NAZWA in the primary one, so it may
// need both; a number gives the same _V_ column in either. The prefix has to stay three characters
// long, because the server store cuts it off with mid(3).
GeneratedColumn orderColumn(const FieldDef &field, bool namedIndex)
{
    const QString column = quotedName(field.name);
    if (field.isText() && namedIndex)
        return {QStringLiteral("_K_") + field.name, polishSortKeySql(column), QStringLiteral("TEXT")};
    if (field.isText())
        return {QStringLiteral("_V_") + field.name, QStringLiteral("ifnull(%1,'')").arg(column),
                QStringLiteral("TEXT")};
    return {QStringLiteral("_V_") + field.name, QStringLiteral("ifnull(%1,0)").arg(column), QStringLiteral("NUMERIC")};
}

QStringList indexColumns(const TableDef &def, const IndexDef &index, QString *error)
{
    QStringList columns;
    for (const QString &f : index.fields) {
        const int fi = def.fieldIndex(f);
        if (fi < 0) {
            if (error)
                *error = QStringLiteral("Pole %1 indeksu %2 nie istnieje w tabeli %3").arg(f, index.name, def.name);
            return {};
        }
        columns << orderColumn(def.fields[fi], !index.isPrimary()).name;
    }
    return columns;
}

QList<GeneratedColumn> generatedColumns(const TableDef &def)
{
    QList<GeneratedColumn> list;
    QSet<QString> seen;
    for (const IndexDef &ix : def.indexes) {
        for (const QString &f : ix.fields) {
            const int fi = def.fieldIndex(f);
            if (fi < 0)
                continue;
            const GeneratedColumn c = orderColumn(def.fields[fi], !ix.isPrimary());
            // Compared in upper case because SQLite ignores case in column names and would refuse
            // a second one that differs only in case.
            if (!seen.contains(c.name.toUpper())) {
                seen.insert(c.name.toUpper());
                list.append(c);
            }
        }
    }
    return list;
}

QString createIndexSql(const TableDef &def, const IndexDef &index, QString *error)
{
    const QStringList columns = indexColumns(def, index, error);
    if (columns.isEmpty())
        return {};
    QStringList quoted;
    for (const QString &c : columns)
        quoted << quotedName(c);
    // The primary index is unique over ifnull() columns, so two records with the same empty key
    // collide, where plain NULLs would count as different.
    const QString name = index.isPrimary() ? QStringLiteral("pk_") + def.name
                                           : QStringLiteral("ix_%1_%2").arg(def.name, index.name);
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(index.isPrimary() ? QStringLiteral("UNIQUE ") : QString(), quotedName(name),
             quotedName(def.name), quoted.join(QLatin1Char(',')));
}

QStringList uniqueNumberTriggers(const TableDef &def, const UniqueNumberRule &rule)
{
    // The look-up goes through the primary index's value columns, so it is one seek.
    auto orEmpty = [&def](const QString &field) {
        const int fi = def.fieldIndex(field);
        const bool text = fi >= 0 && def.fields[fi].isText();
        return QStringLiteral("ifnull(NEW.%1,%2)").arg(field, text ? QStringLiteral("''") : QStringLiteral("0"));
    };
    // With keyFields ROK, numberField NR and selfField ID, all numbers, this joins to _V_ROK =
    // ifnull(NEW.ROK,0) AND _V_NR = NEW.NR AND _V_ID <> ifnull(NEW.ID,0). NEW.NR needs no ifnull:
    // the > 0 test in front already rules out empty and zero numbers, which may repeat.
    QStringList same;
    for (const QString &f : rule.keyFields)
        same << QStringLiteral("_V_%1 = %2").arg(f, orEmpty(f));
    same << QStringLiteral("_V_%1 = NEW.%1").arg(rule.numberField);
    same << QStringLiteral("_V_%1 <> %2").arg(rule.selfField, orEmpty(rule.selfField));
    // arg() fills numbered places only, so %T stays in the text for the table name.
    const QString when = QStringLiteral("%1 > 0 AND EXISTS (SELECT 1 FROM %T WHERE %2)")
                             .arg(orEmpty(rule.numberField), same.join(QStringLiteral(" AND ")));
    const QString raise = QStringLiteral(" BEGIN SELECT RAISE(ABORT, %1); END").arg(quotedLiteral(rule.message));
    const QString changed = (rule.keyFields + QStringList{rule.numberField}).join(QStringLiteral(", "));
    return {QStringLiteral("CREATE TRIGGER %1_insert BEFORE INSERT ON %T WHEN ").arg(rule.name) + when + raise,
            QStringLiteral("CREATE TRIGGER %1_update BEFORE UPDATE OF %2 ON %T WHEN ").arg(rule.name, changed) + when
                + raise};
}

TableDef &TableDef::uniqueNumber(const QString &ruleName, const QStringList &keyFields,
                                 const QString &numberField, const QString &selfField, const QString &message)
{
    uniqueNumbers.append({ruleName, keyFields, numberField, selfField, message});
    // The fields must be in the definition by now: a text field not yet known would be compared
    // with 0 instead of ''.
    triggers += uniqueNumberTriggers(*this, uniqueNumbers.last());
    return *this;
}

bool takeRulesFrom(TableDef &described, const TableDef *program)
{
    if (described.triggers.isEmpty() || !described.uniqueNumbers.isEmpty())
        return true;
    QStringList fileForms;
    // Written with the described table's own field types, so that the text can match what it
    // holds. With no program the list stays empty and a table with triggers is refused.
    if (program)
        for (const UniqueNumberRule &r : program->uniqueNumbers)
            fileForms += uniqueNumberTriggers(described, r);
    for (const QString &trigger : std::as_const(described.triggers))
        if (!fileForms.contains(trigger))
            return false;
    described.uniqueNumbers = program ? program->uniqueNumbers : QList<UniqueNumberRule>();
    return true;
}

QStringList supportIndexSql(const TableDef &def)
{
    QStringList list;
    for (const FieldDef &f : def.fields)
        if (f.type == FieldType::AutoIncrement)
            list << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                        .arg(quotedName(QStringLiteral("ax_%1_%2").arg(def.name, f.name)), quotedName(def.name),
                             quotedName(f.name));
    return list;
}

} // namespace qx
