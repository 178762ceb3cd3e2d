/*
 * Moves declarations between DVAT7 and plain values, and builds or updates a period's record for
 * "Sumuj". Reads and writes by list depend on one field order, shared by recordFields() and
 * toValues(). The methods work on the data module's single declarations table and leave the reason
 * of a failure in lastError_. sum() ties them together: it recomputes the summary, adds a missing
 * record, reads it, fills it and hands save() both the new and the read state, so that a change
 * made in between is noticed.
 */
#include "vatregister/declarations/Vat7Records.h"
#include "qx/VatFieldNames.h"

#include "vatregister/data/SummaryTable.h"
#include "vatregister/data/VatDataModule.h"
#include "vatregister/data/VatPeriod.h"
#include "vatregister/data/VatTables.h"
#include "vatregister/declarations/Vat7Calculator.h"

#include "foundation/store/Table.h"

#include <functional>

namespace qx {

namespace {

const QString kExists = QStringLiteral("Deklaracja za dany okres istnieje.");

// The stored fields of a declaration in one order: MC, P7, P10..P71, P72..P76.
const QStringList &recordFields()
{
    // Built once, at the first call. The single run from FirstAmount to LastFlag matches the two
    // loops of toValues() only while FirstFlag comes directly after LastAmount; a gap would shift
    // each later value into the wrong field.
    static const QStringList fields = [] {
        QStringList list{fld::MC, fld::P7};
        for (int p = Vat7Declaration::FirstAmount; p <= Vat7Declaration::LastFlag; ++p)
            list << Vat7Declaration::field(p);
        list << fld::P72 << fld::P73 << fld::P74 << fld::P75 << fld::P76;
        return list;
    }();
    return fields;
}

// Takes a lookup by field name instead of a table, so that a cursor's current record and a row
// read as a list go through the same conversion.
Vat7Declaration fromValues(const std::function<QVariant(const QString &)> &value)
{
    Vat7Declaration d;
    d.period = value(fld::MC).toString().trimmed();
    d.firstFiling = value(fld::P7).toLongLong() != 0;
    // Amounts are stored as whole Money units; a null one reads as 0.
    for (int p = Vat7Declaration::FirstAmount; p <= Vat7Declaration::LastAmount; ++p)
        d.setAmount(p, Money::fromUnits(value(Vat7Declaration::field(p)).toLongLong()));
    for (int p = Vat7Declaration::FirstFlag; p <= Vat7Declaration::LastFlag; ++p) {
        // Three states are kept apart: null is unanswered, 0 is "no", any other number is "yes".
        const QVariant v = value(Vat7Declaration::field(p));
        d.setFlag(p, v.isNull() ? std::nullopt : std::optional<bool>(v.toLongLong() != 0));
    }
    d.firstName = value(fld::P72).toString().trimmed();
    d.surname = value(fld::P73).toString().trimmed();
    d.contact = value(fld::P74).toString().trimmed();
    d.phone = value(fld::P75).toString().trimmed();
    d.filledOn = value(fld::P76).toString().trimmed();
    return d;
}

// The values must come in exactly the order of recordFields(), because toRecord() and save() pair
// the two lists by index.
QVariantList toValues(const Vat7Declaration &d)
{
    QVariantList values{d.period, d.firstFiling};
    for (int p = Vat7Declaration::FirstAmount; p <= Vat7Declaration::LastAmount; ++p)
        values << QVariant(qint64(d.amount(p).units()));
    for (int p = Vat7Declaration::FirstFlag; p <= Vat7Declaration::LastFlag; ++p) {
        const auto f = d.flag(p);
        // An unanswered flag is written as null, which fromValues() turns back into unanswered; a
        // false here would become a "no".
        values << (f ? QVariant(*f) : QVariant());
    }
    values << d.firstName << d.surname << d.contact << d.phone << d.filledOn;
    return values;
}

Vat7Declaration fromList(const QVariantList &row)
{
    const QStringList &fields = recordFields();
    // A field past the end of the row gives an empty value, hence 0, an empty text or unanswered.
    return fromValues([&](const QString &f) { return row.value(fields.indexOf(f)); });
}

} // namespace

Vat7Declaration Vat7Records::fromRecord(const Table &table)
{
    return fromValues([&table](const QString &f) { return table.value(f); });
}

bool Vat7Records::toRecord(const Vat7Declaration &declaration, Table &table)
{
    const QStringList &fields = recordFields();
    const QVariantList values = toValues(declaration);
    // Stops at the first field the table refuses, with the earlier ones already set in the edit.
    // The caller has to open the edit beforehand and cancel it on false, as add() does.
    for (int i = 0; i < fields.size(); ++i)
        if (!table.setValue(fields[i], values[i]))
            return false;
    return true;
}

// Returns false so that bool methods can end with it directly; those returning an optional call it
// and then return nothing.
bool Vat7Records::fail(const QString &why)
{
    lastError_ = why;
    return false;
}

// The optional carries three answers: there, not there, and could not look. Success does not clear
// lastError_, so callers must go by the result and not by the text.
std::optional<bool> Vat7Records::exists(const QString &period)
{
    Table &t = dm_.declarations;
    if (!t.isOpen()) {
        fail(QStringLiteral("Brak tabeli deklaracji DVAT7."));
        return std::nullopt;
    }
    const auto there = t.exists(Condition().equal(fld::MC, period));
    if (!there)
        fail(t.lastError());
    return there;
}

std::optional<Vat7Declaration> Vat7Records::read(const QString &period)
{
    // Cleared first because a missing record and a failed read both return nothing, and the text
    // alone tells them apart. save() and sum() rely on this to choose their message.
    lastError_.clear();
    Table &t = dm_.declarations;
    if (!t.isOpen()) {
        fail(QStringLiteral("Brak tabeli deklaracji DVAT7."));
        return std::nullopt;
    }
    const auto row = t.firstValues(recordFields(), Condition().equal(fld::MC, period));
    if (!row) {
        fail(t.lastError());
        return std::nullopt;
    }
    if (row->isEmpty())
        return std::nullopt;
    return fromList(*row);
}

QStringList Vat7Records::periods()
{
    QStringList list;
    if (!dm_.declarations.isOpen())
        return list;
    // Sorting is by the text of MC, which follows the calendar because periods have two digits
    // ("02" before "10"). A failed read gives an empty list.
    const auto rows = dm_.declarations.readValues({fld::MC}, Condition(), {fld::MC});
    for (const QVariantList &r : rows.value_or(QList<QVariantList>()))
        list << r.value(0).toString();
    return list;
}

Vat7Declaration Vat7Records::fresh(const QString &period, const QDate &today) const
{
    Vat7Declaration d;
    d.period = period;
    d.firstFiling = true;
    for (int p = 63; p <= 68; ++p)
        d.setFlag(p, false);
    const Table &settings = dm_.settings;
    // This P1 is a field of the settings, not the form's NIP position. Parts that are missing come
    // out empty: "A|B" fills first name and surname and leaves the phone blank.
    const QStringList signatory = settings.isOpen() ? settings.string(fld::P1).split(u'|') : QStringList();
    d.firstName = signatory.value(0).trimmed();
    d.surname = signatory.value(1).trimmed();
    d.phone = signatory.value(2).trimmed();
    d.filledOn = today.toString(QStringLiteral("dd-MM-yyyy"));
    return d;
}

bool Vat7Records::add(const Vat7Declaration &declaration)
{
    const auto there = exists(declaration.period);
    if (!there)
        return false;
    if (*there)
        return fail(kExists);
    Table &t = dm_.declarations;
    t.insert();
    if (!toRecord(declaration, t) || !t.post()) {
        // The reason is fetched before cancel() and the second look at the table, either of which
        // could replace it.
        const QString why = t.lastError();
        t.cancel();
        // Another copy may have added the period's record in the meantime: the key refuses it.
        return fail(exists(declaration.period).value_or(false) ? kExists : QString(QStringLiteral("Błąd zapisu\n") + why));
    }
    return true;
}

bool Vat7Records::save(const Vat7Declaration &declaration, const std::optional<Vat7Declaration> &asRead)
{
    Table &t = dm_.declarations;
    if (!t.isOpen())
        return fail(QStringLiteral("Brak tabeli deklaracji DVAT7."));
    if (!t.beginTransaction())
        return fail(t.lastError());
    // Inside the write transaction no other copy can change the record between the look and
    // the write.
    const auto stored = read(declaration.period);
    // Without asRead the record only has to exist and is overwritten. The transaction is rolled
    // back before the message is chosen: read() cleared lastError_, so a text there means the read
    // failed, an empty one with no record means it was deleted, and otherwise it differs from
    // asRead.
    if (!stored || (asRead && *stored != *asRead)) {
        t.rollbackTransaction();
        return fail(!lastError_.isEmpty() ? lastError_
                    : !stored ? QStringLiteral("Deklaracja za okres %1 nie istnieje (została usunięta).").arg(declaration.period)
                              : QStringLiteral("Deklaracja za okres %1 została zmieniona w innym programie; zapis "
                                               "przerwano, odczytaj ją ponownie.").arg(declaration.period));
    }
    // MC is both the condition and one of the written fields, with the same value, so the record
    // keeps its key.
    const auto changed = t.updateWhere(Condition().equal(fld::MC, declaration.period), recordFields(), toValues(declaration));
    if (!changed || !t.commitTransaction()) {
        const QString why = t.lastError();
        t.rollbackTransaction();
        return fail(QStringLiteral("Błąd zapisu\n") + why);
    }
    t.refresh();
    return true;
}

bool Vat7Records::remove(const QString &period)
{
    Table &t = dm_.declarations;
    if (!t.isOpen())
        return fail(QStringLiteral("Brak tabeli deklaracji DVAT7."));
    const auto removed = t.removeWhere(Condition().equal(fld::MC, period));
    if (!removed)
        return fail(QStringLiteral("Błąd zapisu\n") + t.lastError());
    t.refresh();
    return true;
}

QString Vat7Records::previousYearPath() const
{
    // The year is appended directly to companyDirectory, which therefore has to end with its
    // separator. Working year "2016" leads to the table under "2015/".
    const AppContext &ctx = dm_.context();
    const QString year = QString::number(ctx.workingYear.toInt() - 1);
    return ctx.companyDirectory + year + QLatin1Char('/') + VatTables::declarationsPath();
}

std::optional<Money> Vat7Records::previousSurplus(int period)
{
    const bool quarterly = dm_.quarterly();
    if (period > 1) {
        // Within the year the same table serves: period 3 takes P62 of "02".
        const auto d = read(VatPeriod::monthText(period - 1));
        return d ? std::optional<Money>(d->amount(62)) : std::nullopt;
    }
    // The first period takes the last one of the year before, from that year's table.
    const QString path = previousYearPath() + QStringLiteral(".DB");
    if (!Table::tableExists(path))
        return std::nullopt;
    // A separate table object is opened for this one value, so the module's declarations table
    // stays on the working year.
    Table previous(QStringLiteral("DVAT7"));
    if (!previous.open(path))
        return std::nullopt;
    const auto value = previous.firstValue(fld::P62, Condition().equal(fld::MC, VatPeriod::monthText(quarterly ? 4 : 12)));
    previous.close();
    // An empty P62 counts as no known surplus, and sum() then leaves P42 alone.
    if (!value || value->isNull())
        return std::nullopt;
    return Money::fromUnits(value->toLongLong());
}

std::optional<Vat7Declaration> Vat7Records::sum(int period, const QDate &today, QStringList *warnings)
{
    lastError_.clear();
    const bool quarterly = dm_.quarterly();
    if (period < 1 || period > (quarterly ? 4 : 12)) {
        fail(QStringLiteral("Nieprawidłowy okres deklaracji: %1").arg(period));
        return std::nullopt;
    }
    QString why;
    QList<SummaryTable::Unplaced> unplaced;
    // The summary is rebuilt from the entries first, so the cells read below are current. Entries
    // it cannot place only produce a warning, while a failure ends the work before any declaration
    // is touched.
    if (!SummaryTable::recompute(dm_.workingEntries, dm_.summary, quarterly, &why, &unplaced)) {
        fail(QStringLiteral("Nie można obliczyć zestawienia: ") + why);
        return std::nullopt;
    }
    if (warnings && !unplaced.isEmpty())
        warnings->append(SummaryTable::unplacedWarning(unplaced));

    const QString key = VatPeriod::monthText(period);
    const auto there = exists(key);
    if (!there)
        return std::nullopt;
    if (!*there && !add(fresh(key, today)))
        return std::nullopt;
    // A record just added is read back too, so that save() compares stored state with stored
    // state.
    const auto asRead = read(key);
    if (!asRead) {
        if (lastError_.isEmpty())
            fail(QStringLiteral("Deklaracja za okres %1 nie istnieje (została usunięta).").arg(key));
        return std::nullopt;
    }

    // The summary's cells of the period's month.
    const int month = quarterly ? (period - 1) * 3 + 1 : period;
    // With quarterly settlement quarter 3 gives (3 - 1) * 3 + 1 = 7, so the columns of month 7 are
    // read; otherwise the period is the month itself.
    const auto rows = dm_.summary.readValues(
        {fld::KOD, VatTables::netColumn(month), VatTables::taxColumn(month)}, Condition());
    if (!rows) {
        fail(dm_.summary.lastError());
        return std::nullopt;
    }
    // Keyed by KOD, with net first and tax second. A later row with the same KOD would replace the
    // earlier one, and a KOD without a row yields a default pair.
    QMap<int, std::pair<Money, Money>> cells;
    for (const QVariantList &r : *rows)
        cells.insert(r.value(0).toInt(), {Money::fromUnits(r.value(1).toLongLong()), Money::fromUnits(r.value(2).toLongLong())});
    // Works on a copy, since asRead must stay untouched for the comparison in save().
    Vat7Declaration d = *asRead;
    Vat7Calculator::takeSummary(d, [&cells](int row, bool tax) {
        const auto cell = cells.value(row);
        return tax ? cell.second : cell.first;
    });
    // The surplus follows the previous declaration whatever it became, 0 included; without a
    // previous declaration P42 stays as it is.
    if (const auto surplus = previousSurplus(period))
        d.setAmount(42, Vat7Calculator::whole(*surplus));
    // Comes after the summary's positions and P42 are in place, so the totals are computed from
    // the values that are saved.
    Vat7Calculator::recompute(d);
    if (!save(d, asRead))
        return std::nullopt;
    return d;
}

} // namespace qx
