#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qx {

// Field types of the table store. The letters are the ones the table descriptions use.
enum class FieldType {
    Alpha,         // A n: text of at most n characters
    Integer,       // I: long integer
    AutoIncrement, // +: long integer given by the store on insert
    Money,         // $: fixed point, ten-thousandths of a złoty, stored as an integer
    Number,        // N: floating point (quantities)
    Logical,       // L: boolean, may be empty
    Memo,          // M: text of any length
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::Alpha;
    int size = 0; // characters for Alpha, 0 for the others (memo: size kept for the structure file)
    bool required = false;

    bool isText() const { return type == FieldType::Alpha || type == FieldType::Memo; }
    bool isIntegral() const
    {
        return type == FieldType::Integer || type == FieldType::AutoIncrement
            || type == FieldType::Money || type == FieldType::Logical;
    }
};

// A field's value carried into another field when a table is rewritten in a newer layout
// whose positions moved (the new table's field `to` takes the old table's `from`).
struct FieldCopy {
    QString to;
    QString from;
};

struct IndexDef {
    QString name;       // empty for the primary index
    QStringList fields; // in key order
    bool isPrimary() const { return name.isEmpty(); }
};

// A number given once (see TableDef::uniqueNumber).
struct UniqueNumberRule {
    QString name;
    QStringList keyFields;
    QString numberField;
    QString selfField;
    QString message;
    bool operator==(const UniqueNumberRule &) const = default;
};

// A table described once: its name, fields in order, and indexes (the primary one has no name).
struct TableDef {
    QString name;
    QList<FieldDef> fields;
    QList<IndexDef> indexes;
    // Rules the store enforces beyond the indexes (SQL trigger bodies, created with the table;
    // index repair leaves them alone). "%T" stands for the table's SQL name.
    QStringList triggers;
    // The numbers given once, as rules: a server database builds its own form of them (their
    // file form is among the triggers above).
    QList<UniqueNumberRule> uniqueNumbers;

    TableDef() = default;
    explicit TableDef(QString tableName) : name(std::move(tableName)) {}

    TableDef &alpha(const QString &field, int size, bool required = false)
    {
        fields.append({field, FieldType::Alpha, size, required});
        return *this;
    }
    TableDef &integer(const QString &field) { return add(field, FieldType::Integer); }
    TableDef &autoIncrement(const QString &field) { return add(field, FieldType::AutoIncrement); }
    TableDef &money(const QString &field) { return add(field, FieldType::Money); }
    TableDef &number(const QString &field) { return add(field, FieldType::Number); }
    TableDef &logical(const QString &field) { return add(field, FieldType::Logical); }
    TableDef &memo(const QString &field, int size = 0)
    {
        fields.append({field, FieldType::Memo, size, false});
        return *this;
    }
    TableDef &add(const QString &field, FieldType type)
    {
        fields.append({field, type, 0, false});
        return *this;
    }
    // Fields separated by ";" as the structure files write them.
    TableDef &trigger(const QString &sql)
    {
        triggers.append(sql);
        return *this;
    }
    // A number given once: no two records with the same key fields share a number above zero
    // (records that are the same by selfField are one). Checked by the store on every insert
    // and on every change of the key or the number, whichever program writes; refused with the
    // message. name prefixes the rule's names in the file.
    TableDef &uniqueNumber(const QString &name, const QStringList &keyFields, const QString &numberField,
                           const QString &selfField, const QString &message);
    TableDef &primary(const QString &fieldList)
    {
        indexes.append({QString(), fieldList.split(QLatin1Char(';'), Qt::SkipEmptyParts)});
        return *this;
    }
    TableDef &index(const QString &indexName, const QString &fieldList)
    {
        indexes.append({indexName, fieldList.split(QLatin1Char(';'), Qt::SkipEmptyParts)});
        return *this;
    }

    int fieldIndex(const QString &field) const
    {
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].name.compare(field, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    const IndexDef *findIndex(const QString &indexName) const
    {
        for (const IndexDef &ix : indexes)
            if (ix.name.compare(indexName, Qt::CaseInsensitive) == 0)
                return &ix;
        return nullptr;
    }
};

// One letter per type, as the table descriptions write them ("A", "I", "+", "$", "N", "L", "M").
QString fieldTypeLetter(FieldType type);
std::optional<FieldType> fieldTypeOfLetter(const QString &letter);

} // namespace qx
