/*
 * Keeps the posted marks in the KOD 0 row of the summary table, through a table reference that
 * must outlive the object. A month outside 1..12 or a closed table is turned away before any read
 * or write.
 */
#include "vatregister/data/PostedMonths.h"

#include "vatregister/data/VatTables.h"

#include "foundation/core/Money.h"
#include "foundation/store/Table.h"

namespace qx {

namespace {

const Money kPosted = Money::fromUnits(Money::UnitsPerZloty); // the mark "1"

Condition markRow() { return Condition().equal(QStringLiteral("KOD"), 0); }

} // namespace

bool PostedMonths::available() const
{
    return summary_.isOpen() && summary_.exists(markRow()).value_or(false);
}

std::optional<bool> PostedMonths::isPosted(int month) const
{
    if (month < 1 || month > 12 || !summary_.isOpen())
        return std::nullopt;
    const auto value = summary_.firstValues({VatTables::netColumn(month)}, markRow());
    if (!value || value->isEmpty())
        return std::nullopt;
    // A null cell converts to 0, so it reads as not posted; only exactly one zloty counts as the
    // mark.
    return Money::fromUnits(value->first().toLongLong()) == kPosted;
}

bool PostedMonths::setPosted(int month, bool posted)
{
    if (month < 1 || month > 12 || !summary_.isOpen()) {
        lastError_ = QStringLiteral("Brak tabeli SUMA.");
        return false;
    }
    // Stays null when the mark is cleared, which empties the cell.
    QVariant value;
    if (posted)
        value = QVariant(qint64(kPosted.units()));
    const auto changed = summary_.updateWhere(markRow(), {VatTables::netColumn(month)}, {value});
    // An update that matches no row is a failure too, or the caller would take an unsaved mark as
    // set.
    if (!changed || *changed != 1) {
        lastError_ = changed ? QStringLiteral("Brak wiersza 0 w tabeli SUMA.") : summary_.lastError();
        return false;
    }
    summary_.refresh();
    return true;
}

} // namespace qx
