/*
 * Reads a document from the files of its own year into memory and writes its fields into other
 * records. Field names are taken from the files themselves and paired with the values, so no fixed
 * column list is kept here. The tables used for reading are local to read, so the data module's
 * own cursors do not move, and the snapshot stays usable after they close.
 */
#include "invoicing/corrections/DocumentSnapshot.h"
#include "invoicing/documents/KsefState.h"
#include "qx/FieldNames.h"

#include "foundation/store/Condition.h"
#include "foundation/store/Table.h"
#include "invoicing/data/InvoicingDataModule.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace qx {

namespace {

QStringList fieldNames(const Table &t)
{
    QStringList names;
    for (const FieldDef &f : t.fields())
        names << f.name;
    return names;
}

// Pairs by position, so values must come in the order in which names were asked for. Any surplus
// on either side is dropped.
DocumentSnapshot::Fields zipped(const QStringList &names, const QVariantList &values)
{
    DocumentSnapshot::Fields out;
    out.reserve(names.size());
    for (int i = 0; i < names.size() && i < values.size(); ++i)
        out.append({names[i], values[i]});
    return out;
}

} // namespace

QVariant DocumentSnapshot::value(const Fields &fields, const QString &field)
{
    for (const auto &[name, v] : fields)
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

Condition DocumentSnapshot::keyCondition(const DocumentKey &key)
{
    // The month takes part even when blank: a key without a month matches only records whose MC is
    // blank too.
    return Condition()
        .equal(fld::RD, key.registerCode)
        .equal(fld::ROK, key.year)
        .equal(fld::MC, key.month)
        .equal(fld::NRD, key.number);
}

std::optional<DocumentSnapshot> DocumentSnapshot::read(InvoicingDataModule &dm, const DocumentKey &key, QString *error)
{
    // Only a whole key is looked for: a year of four digits and a number.
    static const QRegularExpression fourDigits(QStringLiteral("^\\d{4}$"));
    // error is left untouched here, as it is when no header matches below; a caller that needs a
    // message must supply its own.
    if (key.registerCode.isEmpty() || !fourDigits.match(key.year).hasMatch() || key.number == 0)
        return std::nullopt;
    Table headers;
    Table lines;
    const struct {
        Table *table;
        const char *name;
        const char *caption;
    } files[] = {{&headers, "NAGFAKS", "Baza faktur nagłówki "}, {&lines, "POZFAKS", "Baza faktur pozycje "}};
    for (const auto &f : files) {
        const QString path = dm.finPathOfYear(QLatin1String(f.name), key.year) + QStringLiteral(".DB");
        // A missing file is not made: opening one would create it.
        if (!Table::tableExists(path) || !f.table->open(path)) {
            if (error)
                *error = QStringLiteral("Błąd otwarcia bazy : ") + QString::fromUtf8(f.caption) + path;
            return std::nullopt;
        }
    }
    const QStringList headerFields = fieldNames(headers);
    // If several headers share the key, the one with the lowest AUTO is taken.
    const auto header = headers.firstValues(headerFields, keyCondition(key), {fld::AUTO});
    if (!header || header->isEmpty())
        return std::nullopt;
    DocumentSnapshot doc;
    doc.key = key;
    doc.header = zipped(headerFields, *header);
    const QStringList lineFields = fieldNames(lines);
    // KOREKTA settles the order of lines that share a position. An empty result is not a failure:
    // the document is then held with no lines.
    const auto rows = lines.readValues(lineFields, keyCondition(key).equal(fld::AUTO, 0), {fld::POZ, fld::KOREKTA});
    if (!rows) {
        if (error)
            *error = lines.lastError();
        return std::nullopt;
    }
    for (const QVariantList &row : *rows)
        doc.lines.append(zipped(lineFields, row));
    return doc;
}

void DocumentSnapshot::copyInto(Table &table, const Fields &fields, const QStringList &except)
{
    for (const auto &[name, v] : fields) {
        // The fields can come from another year's file with other columns, so a name unknown to
        // this table is passed over.
        if (!table.hasField(name) || except.contains(name, Qt::CaseInsensitive))
            continue;
        table.setValue(name, v);
    }
}

void DocumentSnapshot::copyHeaderInto(Table &table, const QStringList &except) const
{
    // Headers should go through here and not straight through copyInto, which leaves out only what
    // its caller names.
    copyInto(table, header, except + KsefState::ownFields());
}

} // namespace qx
