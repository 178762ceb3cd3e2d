#include "vatregister/data/SummaryTable.h"

#include "vatregister/data/PostedMonths.h"
#include "vatregister/data/VatPeriod.h"
#include "vatregister/data/VatTables.h"

#include "foundation/store/Table.h"

namespace qx {

namespace {

QStringList fields(const char *list) { return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

const QList<SummaryTable::RowSource> &SummaryTable::sources()
{
    static const QList<RowSource> rows = {
        {1, fields("NETTOZW"), {}},
        {2, fields("NETTOP"), {}},
        {3, fields("NETTO100"), {}},
        {4, fields("NETTO0"), {}},
        {5, fields("NETTO129"), {}},
        {6, fields("NETTO3"), fields("VAT3")},
        {7, fields("NETTO7"), fields("VAT7")},
        {8, fields("NETTO22"), fields("VAT22")},
        {9, fields("NETTOWDT"), {}},
        {10, fields("NETTOEX"), {}},
        {11, fields("NETTOWNT"), fields("VATWNT")},
        {12, fields("NETTO33"), fields("VAT33")},
        {13, fields("NETTOU"), fields("VATU")},
        {14, fields("NETTO28"), fields("VAT28")},
        {15, fields("NETTOZ17a7"), {}},
        {16, fields("NETTO17a5"), fields("VAT17a5")},
        {17, fields("NETTOZ17"), fields("VATZ17")},
        {19, fields("NETTOST"), fields("VATST")},
        {20, fields("NETTOZ NETTORP"), fields("VATZ VATRPVAT")},
        {25, fields("VAT49"), {}},
        {26, fields("VAT50"), {}},
    };
    return rows;
}

SummaryTable::Sums SummaryTable::compute(const std::array<std::function<Money(const QString &)>, 12> &monthTotals)
{
    Sums sums;
    for (int m = 0; m < 12; ++m) {
        const auto &amountOf = monthTotals[size_t(m)];
        Cell sales, purchases;
        for (const RowSource &row : sources()) {
            Cell cell;
            for (const QString &f : row.net)
                cell.net += amountOf ? amountOf(f) : Money();
            for (const QString &f : row.tax)
                cell.tax += amountOf ? amountOf(f) : Money();
            sums[row.code][size_t(m)] = cell;
            if (row.code <= 17) {
                sales.net += cell.net;
                sales.tax += cell.tax;
            } else if (row.code == 19 || row.code == 20) {
                purchases.net += cell.net;
                purchases.tax += cell.tax;
            }
        }
        sums[18][size_t(m)] = sales;
        sums[21][size_t(m)] = purchases;
        sums[22][size_t(m)] = Cell{Money(), sales.tax - purchases.tax};
    }
    return sums;
}

bool SummaryTable::checkRows(Table &summary, QString *error)
{
    if (!summary.isOpen())
        return fail(error, QStringLiteral("Brak tabeli SUMA."));
    if (!summary.beginTransaction())
        return fail(error, summary.lastError());
    for (const VatTables::SummaryRow &row : VatTables::summaryRows()) {
        const auto name = summary.firstValue(QStringLiteral("NAZWA"), Condition().equal(QStringLiteral("KOD"), row.code));
        if (!name) {
            summary.rollbackTransaction();
            return fail(error, summary.lastError());
        }
        bool ok = true;
        if (name->isNull()) {
            summary.insert();
            ok = summary.setValue(QStringLiteral("KOD"), row.code) && summary.setValue(QStringLiteral("NAZWA"), row.name)
                && summary.post();
        } else if (name->toString() != row.name) {
            ok = summary.updateWhere(Condition().equal(QStringLiteral("KOD"), row.code), {QStringLiteral("NAZWA")},
                                     {row.name})
                     .has_value();
        }
        if (!ok) {
            const QString why = summary.lastError();
            summary.cancel();
            summary.rollbackTransaction();
            return fail(error, QStringLiteral("Nie można uzupełnić tabeli SUMA: ") + why);
        }
    }
    if (!summary.commitTransaction())
        return fail(error, summary.lastError());
    summary.refresh();
    return true;
}

bool SummaryTable::recompute(Table &entries, Table &summary, bool quarterly, QString *error)
{
    QStringList summed;
    for (const RowSource &row : sources())
        summed << row.net << row.tax;
    summed.removeDuplicates();

    // Totals per month of the entries, each month into its period's month.
    std::array<QMap<QString, Money>, 12> perMonth;
    for (int m = 1; m <= 12; ++m) {
        const auto totals = entries.totals(summed, Condition().equal(QStringLiteral("MC"), VatPeriod::monthText(m)));
        if (!totals)
            return fail(error, entries.lastError());
        const int target = quarterly ? VatPeriod::firstMonthOfQuarter(m) : m;
        for (int i = 0; i < summed.size(); ++i)
            perMonth[size_t(target - 1)][summed[i]] += Money::fromUnits(totals->sums.value(i).toLongLong());
    }
    std::array<std::function<Money(const QString &)>, 12> monthTotals;
    for (int m = 0; m < 12; ++m)
        monthTotals[size_t(m)] = [&perMonth, m](const QString &f) { return perMonth[size_t(m)].value(f); };
    const Sums sums = compute(monthTotals);

    PostedMonths marks(summary);
    QList<int> open;
    for (int m = 1; m <= 12; ++m)
        if (!marks.isPosted(m).value_or(false))
            open << m;
    if (!summary.beginTransaction())
        return fail(error, summary.lastError());
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        QStringList columns;
        QVariantList values;
        auto valueOf = [](Money amount) { return amount.isZero() ? QVariant() : QVariant(qint64(amount.units())); };
        for (int m : open) {
            columns << VatTables::netColumn(m) << VatTables::taxColumn(m);
            values << valueOf(it.value()[size_t(m - 1)].net) << valueOf(it.value()[size_t(m - 1)].tax);
        }
        if (columns.isEmpty())
            break;
        if (!summary.updateWhere(Condition().equal(QStringLiteral("KOD"), it.key()), columns, values)) {
            const QString why = summary.lastError();
            summary.rollbackTransaction();
            return fail(error, why);
        }
    }
    if (!summary.commitTransaction())
        return fail(error, summary.lastError());
    summary.refresh();
    return true;
}

} // namespace qx
