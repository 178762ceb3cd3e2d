/*
 * Loads and stores one declaration record per settlement period and links each period to the one
 * before it. save() writes the computed P_62, and previousSurplus() later reads it back as the
 * next period's P_39, crossing into the previous year's table when needed. statement() puts that
 * surplus over the stored one, while carriedFromPrevious() only tells whether it exists. Failures
 * return an empty optional or false and leave the reason in error_.
 */
#include "vatregister/jpkv7/JpkV7Records.h"
#include "qx/VatFieldNames.h"

#include "vatregister/data/VatDataModule.h"
#include "vatregister/data/VatPeriod.h"
#include "vatregister/data/VatTables.h"

#include "foundation/store/Table.h"

namespace qx {

namespace {

// statement() reads these by position, 0 for P39 up to 9 for ORDZU, so a field inserted in the
// middle would shift every later value.
const QStringList &storedFields()
{
    static const QStringList fields = {fld::P39, fld::P49,   fld::P50,    fld::P52,   fld::P54, fld::ZWROT,
                                       fld::P60, fld::ZOBOW, fld::OZNACZ, fld::ORDZU, fld::P62};
    return fields;
}

} // namespace

// Integer division finds the quarter: month 5 gives (5 − 1) / 3 * 3 + 3 = 6, the quarter's last
// month. Without quarterly settlement the month is its own key.
QString JpkV7Records::periodKey(int month, bool quarterly)
{
    return VatPeriod::monthText(quarterly ? (month - 1) / 3 * 3 + 3 : month);
}

std::optional<std::optional<Money>> JpkV7Records::previousSurplus(int month, bool quarterly)
{
    // Counts back from the key, not from the month: quarterly, month 5 has key 6 and goes back to
    // 3, while month 2 has key 3 and reaches 0, which means the year before.
    const int previous = periodKey(month, quarterly).toInt() - (quarterly ? 3 : 1);
    std::optional<QVariant> value;
    if (previous >= 1) {
        value = dm_.auditDeclarations.firstValue(fld::P62, Condition().equal(fld::MC, periodKey(previous, quarterly)));
        if (!value) {
            error_ = dm_.auditDeclarations.lastError();
            return std::nullopt;
        }
    } else {
        // The first period takes the last one of the year before, from that year's table.
        const AppContext &ctx = dm_.context();
        const QString path = ctx.companyDirectory + QString::number(ctx.workingYear.toInt() - 1) + QLatin1Char('/') +
                             VatTables::auditDeclarationsPath() + QStringLiteral(".DB");
        // No table for the year before is not an error: there is simply nothing to carry over.
        if (!Table::tableExists(path))
            return std::optional<Money>();
        Table before(QStringLiteral("DJPKV7"));
        if (!before.open(path)) {
            error_ = before.lastError();
            return std::nullopt;
        }
        // Month 12 closes both the last month and the last quarter, so one key serves both ways of
        // settling.
        value = before.firstValue(fld::P62, Condition().equal(fld::MC, QStringLiteral("12")));
        before.close();
        if (!value) {
            error_ = QStringLiteral("Błąd odczytu deklaracji JPK_V7 roku poprzedniego.");
            return std::nullopt;
        }
    }
    // A null value means no surplus to carry, whereas a stored zero is a surplus of 0 and still
    // replaces what the user typed.
    if (value->isNull())
        return std::optional<Money>();
    return std::optional<Money>(Money::fromUnits(value->toLongLong()));
}

std::optional<bool> JpkV7Records::carriedFromPrevious(int month, bool quarterly)
{
    const auto surplus = previousSurplus(month, quarterly);
    if (!surplus)
        return std::nullopt;
    return surplus->has_value();
}

std::optional<JpkV7Declaration::Statement> JpkV7Records::statement(int month, bool quarterly)
{
    Table &t = dm_.auditDeclarations;
    if (!t.isOpen()) {
        error_ = QStringLiteral("Brak tabeli deklaracji JPK_V7.");
        return std::nullopt;
    }
    const auto rows = t.readValues(storedFields(), Condition().equal(fld::MC, periodKey(month, quarterly)));
    if (!rows) {
        error_ = t.lastError();
        return std::nullopt;
    }
    JpkV7Declaration::Statement s;
    if (!rows->isEmpty()) {
        const QVariantList &r = rows->first();
        auto money = [&r](int i) { return Money::fromUnits(r.value(i).toLongLong()); };
        s.carriedOver = money(0);
        s.registers = money(1);
        s.relief = money(2);
        s.registersRefund = money(3);
        s.refund = money(4);
        s.refundTerm = r.value(5).toString().trimmed();
        s.refundOffset = money(6);
        s.offsetTax = r.value(7).toString();
        s.marks = r.value(8).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        s.reasons = r.value(9).toString();
    }
    // Looked up on every call, so a previous period saved again with another P_62 shows here even
    // if this period was stored earlier.
    const auto surplus = previousSurplus(month, quarterly);
    if (!surplus)
        return std::nullopt;
    if (*surplus)
        s.carriedOver = **surplus;
    return s;
}

bool JpkV7Records::save(int month, bool quarterly, const JpkV7Declaration &d)
{
    Table &t = dm_.auditDeclarations;
    const QString key = periodKey(month, quarterly);
    const JpkV7Declaration::Statement &s = d.statement;
    // Saving a period again edits its record, which keeps one record per key.
    const bool found = t.locate({fld::MC}, {key});
    if (found) {
        if (!t.edit()) {
            error_ = t.lastError();
            return false;
        }
    } else {
        t.insert();
    }
    // Amounts come from the positions and only the texts from the statement, so the declaration
    // must be computed before it is saved.
    const QList<QPair<QString, QVariant>> values = {
        {fld::MC, key},
        {fld::P39, d.at(QStringLiteral("P_39")).units()},
        {fld::P49, d.at(QStringLiteral("P_49")).units()},
        {fld::P50, d.at(QStringLiteral("P_50")).units()},
        {fld::P52, d.at(QStringLiteral("P_52")).units()},
        {fld::P54, d.at(QStringLiteral("P_54")).units()},
        {fld::ZWROT, s.refundTerm},
        {fld::P60, d.at(QStringLiteral("P_60")).units()},
        {fld::ZOBOW, s.offsetTax.left(240)},
        {fld::OZNACZ, s.marks.join(QLatin1Char(' '))},
        {fld::ORDZU, s.reasons},
        {fld::P62, d.at(QStringLiteral("P_62")).units()},
    };
    for (const auto &v : values) {
        // Amounts travel as whole units and go in through setMoney(). A new text field has to be
        // added to this test, or its text would be converted to a number.
        const bool money = v.first != fld::MC && v.first != fld::ZWROT && v.first != fld::ZOBOW && v.first != fld::OZNACZ &&
                           v.first != fld::ORDZU;
        const bool ok = money ? t.setMoney(v.first, Money::fromUnits(v.second.toLongLong())) : t.setValue(v.first, v.second);
        if (!ok) {
            error_ = t.lastError();
            t.cancel();
            return false;
        }
    }
    if (!t.post()) {
        error_ = t.lastError();
        t.cancel();
        return false;
    }
    return true;
}

} // namespace qx
