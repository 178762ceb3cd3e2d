/*
 * Totals the register entries per month, turns the totals into summary rows and writes those rows
 * back for the months that are not posted. One list of row sources drives both ends: recompute
 * asks the entries for the fields it names, and compute adds the same fields into rows. Amounts
 * are carried as whole Money units, so summing rounds nothing. The row check has to come before
 * recompute, because recompute updates rows and never inserts them.
 */
#include "vatregister/data/SummaryTable.h"

#include "vatregister/data/PostedMonths.h"
#include "vatregister/data/VatPeriod.h"
#include "vatregister/data/VatTables.h"

#include "foundation/store/Table.h"

namespace qx {

namespace {

QStringList fields(const char *list) { return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// Returns false so that a caller can set the reason and leave in one statement; a null error
// pointer is allowed.
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

const QList<SummaryTable::RowSource> &SummaryTable::sources()
{
    // Codes 18, 21 and 22 are not listed because compute derives them from these rows. Rows 25 and
    // 26 put a VAT field in the net column and lie outside the totals, so they are stored without
    // being added anywhere.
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
        // An empty function stands for a month without amounts; calling it would throw.
        const auto &amountOf = monthTotals[size_t(m)];
        Cell sales, purchases;
        for (const RowSource &row : sources()) {
            Cell cell;
            for (const QString &f : row.net)
                cell.net += amountOf ? amountOf(f) : Money();
            for (const QString &f : row.tax)
                cell.tax += amountOf ? amountOf(f) : Money();
            sums[row.code][size_t(m)] = cell;
            // Rows 1 to 17 feed the sales total 18, while 19 and 20 feed the purchase total 21. A
            // new source with a code up to 17 would enter row 18 by itself.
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
        // Row 22 has a tax part only: 230.00 of tax in row 18 and 80.00 in row 21 give 150.00. It
        // is negative when purchases carry more tax than sales.
        sums[22][size_t(m)] = Cell{Money(), sales.tax - purchases.tax};
    }
    return sums;
}

bool SummaryTable::checkRows(Table &summary, QString *error)
{
    if (!summary.isOpen())
        return fail(error, QStringLiteral("Brak tabeli SUMA."));
    // One transaction spans all the rows, so a failure halfway leaves none of them changed.
    if (!summary.beginTransaction())
        return fail(error, summary.lastError());
    for (const VatTables::SummaryRow &row : VatTables::summaryRows()) {
        // No result at all is a failed read and ends the check; a null value inside the result is
        // taken as a missing row and leads to an insert.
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
            // The reason is read before cancel and rollback, which could replace it.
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

QString SummaryTable::unplacedWarning(const QList<Unplaced> &entries)
{
    if (entries.isEmpty())
        return {};
    QStringList lines;
    // Number and month go in through a single arg call, so a "%4" inside a document number is not
    // mistaken for the month's place.
    for (const Unplaced &e : entries)
        lines << QStringLiteral("%1 Lp. %2 %3: miesiąc \"%4\"").arg(e.registerCode.trimmed()).arg(e.lp).arg(e.number.trimmed(), e.month);
    return QStringLiteral("Zapisy z nieczytelnym miesiącem nie zostały ujęte w zestawieniu (pozostały w rejestrze bez "
                          "zmian, popraw w nich miesiąc):\n")
        + lines.join(QLatin1Char('\n'));
}

// Works in three stages: grouped totals for each regularly stored month, a row-by-row pass for
// irregular month texts, then one update per summary row. The entries are only read.
bool SummaryTable::recompute(Table &entries, Table &summary, bool quarterly, QString *error, QList<Unplaced> *unplaced)
{
    QStringList summed;
    for (const RowSource &row : sources())
        summed << row.net << row.tax;
    // Totals are added by position below, so a field listed twice would be counted twice in its
    // month.
    summed.removeDuplicates();
    // The art. 28b columns of entries that also fill the services columns: taken off row 13.
    const QStringList services28b = {QStringLiteral("NETTO28"), QStringLiteral("VAT28")};
    // An entry with NETTOU 1000 and NETTO28 400 leaves 600 for row 13 and 400 for row 14, 1000 in
    // all instead of 1400.
    auto takeOffServices = [](QMap<QString, Money> &month, Money net28, Money tax28) {
        month[QStringLiteral("NETTOU")] -= net28;
        month[QStringLiteral("VATU")] -= tax28;
    };

    // Totals per month of the entries, each month into its period's month.
    std::array<QMap<QString, Money>, 12> perMonth;
    QVariantList monthTexts;
    for (int m = 1; m <= 12; ++m) {
        monthTexts << VatPeriod::monthText(m);
        const Condition ofMonth = Condition().equal(QStringLiteral("MC"), VatPeriod::monthText(m));
        const auto totals = entries.totals(summed, ofMonth);
        // Only entries with NETTOU filled are asked for; one with art. 28b amounts alone has
        // nothing in the services columns to take them off.
        const auto both = entries.totals(services28b, Condition(ofMonth).notEmpty(QStringLiteral("NETTOU")));
        if (!totals || !both)
            return fail(error, entries.lastError());
        // With quarterly settlement May goes to April: (5 - 1) / 3 * 3 + 1 = 4, index 3. May and
        // June themselves then stay at zero.
        const int target = quarterly ? VatPeriod::firstMonthOfQuarter(m) : m;
        auto &month = perMonth[size_t(target - 1)];
        for (int i = 0; i < summed.size(); ++i)
            month[summed[i]] += Money::fromUnits(totals->sums.value(i).toLongLong());
        takeOffServices(month, Money::fromUnits(both->sums.value(0).toLongLong()),
                        Money::fromUnits(both->sums.value(1).toLongLong()));
    }
    // Entries whose month is not stored as "01".."12" (rare: typed into the table by hand or
    // left by an old program): read one by one.
    const auto all = entries.totals({}, Condition());
    const auto placed = entries.totals({}, Condition().oneOf(QStringLiteral("MC"), monthTexts));
    if (!all || !placed)
        return fail(error, entries.lastError());
    // Equal counts mean the monthly totals already took in every entry, which spares reading the
    // whole table.
    if (all->count != placed->count) {
        QStringList fields = {QStringLiteral("RD"), QStringLiteral("LP"), QStringLiteral("NUMER"), QStringLiteral("MC")};
        // The amounts follow the four identifying fields, from index 4 on, in the order of summed.
        const int firstAmount = int(fields.size());
        fields << summed;
        const auto rows = entries.readValues(fields, Condition(), {QStringLiteral("RD"), QStringLiteral("LP")});
        if (!rows)
            return fail(error, entries.lastError());
        for (const QVariantList &r : *rows) {
            const QString stored = r.value(3).toString();
            // Already in the monthly totals; adding it here would count it twice.
            if (monthTexts.contains(stored))
                continue;
            // A stored "5" gives 5 although it did not match "05"; 0 means the text names no
            // month.
            const int m = VatPeriod::monthOf(stored);
            if (m == 0) {
                if (unplaced)
                    unplaced->append({r.value(0).toString(), r.value(1).toLongLong(), r.value(2).toString(), stored});
                continue;
            }
            auto &month = perMonth[size_t((quarterly ? VatPeriod::firstMonthOfQuarter(m) : m) - 1)];
            QMap<QString, Money> entry;
            for (int i = 0; i < summed.size(); ++i)
                entry[summed[i]] = Money::fromUnits(r.value(firstAmount + i).toLongLong());
            for (auto it = entry.cbegin(); it != entry.cend(); ++it)
                month[it.key()] += it.value();
            // The same correction as in the monthly totals, here for a single entry.
            if (!entry.value(QStringLiteral("NETTOU")).isZero())
                takeOffServices(month, entry.value(QStringLiteral("NETTO28")), entry.value(QStringLiteral("VAT28")));
        }
    }
    std::array<std::function<Money(const QString &)>, 12> monthTotals;
    // The month index is captured by value, since the functions are called after the loop has
    // ended; perMonth is captured by reference and must live until compute returns.
    for (int m = 0; m < 12; ++m)
        monthTotals[size_t(m)] = [&perMonth, m](const QString &f) { return perMonth[size_t(m)].value(f); };
    const Sums sums = compute(monthTotals);

    PostedMonths marks(summary);
    // The open months are settled once before writing, so every row skips the same posted months.
    QList<int> open;
    for (int m = 1; m <= 12; ++m)
        if (!marks.isPosted(m).value_or(false))
            open << m;
    if (!summary.beginTransaction())
        return fail(error, summary.lastError());
    // The computed rows have no code 0, so these updates never touch the row that holds the posted
    // marks.
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        QStringList columns;
        QVariantList values;
        // A zero sum is written as null, which also clears a figure left by an earlier run.
        auto valueOf = [](Money amount) { return amount.isZero() ? QVariant() : QVariant(qint64(amount.units())); };
        for (int m : open) {
            columns << VatTables::netColumn(m) << VatTables::taxColumn(m);
            values << valueOf(it.value()[size_t(m - 1)].net) << valueOf(it.value()[size_t(m - 1)].tax);
        }
        // With every month posted there is nothing to write for any row, and the empty transaction
        // is simply committed.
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
