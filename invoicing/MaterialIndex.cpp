/*
 * Runs the rules of the material list over one table cursor: pricing from a margin, unique
 * numbers, guarded deletion, ordering and search. Adding, reordering and searching first go
 * through save(), so a refused number keeps the user on the record being edited. Price changes
 * start from field handlers on the cursor and respect the data module's calculation switch. While
 * edits are being confirmed, the before-post handler and the scroll listener work as a pair,
 * sharing insertedAbove_ and newItem_ to recognise a row just added and spare it the question.
 */
#include "invoicing/MaterialIndex.h"

#include "foundation/core/Messages.h"
#include "foundation/store/Record.h"
#include "foundation/store/Session.h"
#include "invoicing/InvoiceRules.h"
#include "invoicing/InvoicingDataModule.h"
#include "invoicing/LineCalculator.h"

namespace qx {

namespace {

const QString kNr = QStringLiteral("NR");

// indexName() and orderOfIndex() read this table in opposite directions; "NINX" gives Name, and a
// name not listed falls back to Number.
const struct {
    MaterialIndex::Order order;
    const char *index;
} kOrders[] = {
    {MaterialIndex::Order::Number, ""},
    {MaterialIndex::Order::Name, "Ninx"},
};

bool isEditing(const Table &t)
{
    return t.state() == TableState::Edit || t.state() == TableState::Insert;
}

bool fourDecimalsOf(InvoicingDataModule &dm)
{
    return InvoiceRules::settingsFor(dm).fourDecimalPrices;
}

void applyMarginTo(InvoicingDataModule &dm, Table &items)
{
    // A record merely being browsed keeps its price; the margin is applied while it is being
    // edited or inserted.
    if (!isEditing(items))
        return;
    const auto price = MaterialIndex::priceFromMargin(Decimal::fromDouble(items.number(QStringLiteral("MARZAP"))),
                                                      items.money(QStringLiteral("CENAZ")), fourDecimalsOf(dm));
    if (!price)
        return;
    // Handlers that check the switch, like those of installMarginRule(), stay quiet while the
    // price is written.
    CalculationOffGuard off(dm.switches);
    items.setMoney(QStringLiteral("CENA"), *price);
}

} // namespace

MaterialIndex::MaterialIndex(InvoicingDataModule &dm, Table &items) : dm_(dm), items_(items)
{
    installMarginRule(dm_, items_);
}

MaterialIndex::MaterialIndex(InvoicingDataModule &dm) : MaterialIndex(dm, dm.materials) {}

MaterialIndex::~MaterialIndex()
{
    // The handlers of setConfirmingEdits() capture this object, and the cursor outlives it; left
    // in place, they would call into a destroyed object.
    setConfirmingEdits(false);
}

void MaterialIndex::installMarginRule(InvoicingDataModule &dm, Table &items)
{
    // The handlers hold only the data module and its cursor, which outlive every window.
    for (const QString &field : {QStringLiteral("MARZAP"), QStringLiteral("CENAZ")})
        items.setChangeHandler(field, [&dm, &items](Table &, const QString &) {
            if (!dm.switches.isCalculationOff())
                applyMarginTo(dm, items);
        });
}

std::optional<Money> MaterialIndex::priceFromMargin(const Decimal &marginPercent, Money purchasePrice,
                                                    bool fourDecimals)
{
    // No margin means no computed price, so the caller leaves the present price alone instead of
    // setting it to the purchase price.
    if (!marginPercent.isValid() || marginPercent.isZero())
        return std::nullopt;
    // margin ÷ 100 is the same digits two places further right: no division to round.
    const Decimal factor = Decimal::fromInt(1) + Decimal(marginPercent.mantissa(), marginPercent.scale() + 2);
    // A margin of 12.5 has mantissa 125 and scale 1; scale 3 makes it 0.125, the factor 1.125, and
    // a purchase price of 80.00 becomes 90.00.
    const Decimal price = factor * purchasePrice.toDecimal();
    // A product too large for Decimal or Money gives no price rather than a wrong one.
    if (!price.isValid() || !Money::tryFromDecimal(price))
        return std::nullopt;
    return LineCalculator::roundPrice(price, fourDecimals);
}

void MaterialIndex::applyMargin()
{
    applyMarginTo(dm_, items_);
}

bool MaterialIndex::fourDecimalPrices() const
{
    return fourDecimalsOf(dm_);
}

QString MaterialIndex::highestRateCode() const
{
    return dm_.highestRateCode();
}

void MaterialIndex::fillNewItem()
{
    // The defaults are for a new record; an existing item keeps its own values.
    if (items_.state() != TableState::Insert)
        return;
    items_.setValue(QStringLiteral("KARA"), true);
    const QString rate = highestRateCode();
    if (!rate.isEmpty())
        items_.setValue(QStringLiteral("SVAT"), rate);
}

bool MaterialIndex::addNew()
{
    // The record being left is saved first; if that is refused, no new one is started.
    if (!items_.isOpen() || !save())
        return false;
    items_.insert();
    if (items_.state() != TableState::Insert)
        return false;
    fillNewItem();
    return true;
}

bool MaterialIndex::isNumberTaken(const QString &number) const
{
    if (!items_.isOpen())
        return false;
    // A record being edited must not count as its own duplicate, so its rowid is left out; a new
    // record has none yet and passes 0.
    const qint64 self = items_.state() == TableState::Insert ? 0 : items_.bookmark().rowid;
    // The same comparison the file's unique key makes, so what passes here is never refused
    // by the store.
    const auto other = items_.scalar(
        QStringLiteral("SELECT rowid FROM %1 WHERE _V_NR = ? AND rowid <> ? LIMIT 1").arg(items_.sqlName()),
        {number, self});
    return other && other->isValid() && !other->isNull();
}

QString MaterialIndex::checkNumber(const QString &number) const
{
    return isNumberTaken(number) ? QStringLiteral("Ten indeks już istnieje, wprowadź oryginalne oznaczenie.")
                                 : QString();
}

bool MaterialIndex::save()
{
    if (!items_.isOpen())
        return false;
    // The number is checked before the store sees the record, so the user gets a plain message and
    // stays in the edit.
    if (isEditing(items_)) {
        if (const QString refusal = checkNumber(items_.string(kNr)); !refusal.isEmpty()) {
            showError(refusal);
            return false;
        }
    }
    return saveTable(items_);
}

bool MaterialIndex::hasBillOfMaterials() const
{
    const Table &components = dm_.billOfMaterials;
    // An empty table still has a current number while its first item is being inserted, hence the
    // exception for Insert.
    if (!components.isOpen() || !items_.isOpen() || (items_.isEmpty() && items_.state() != TableState::Insert))
        return false;
    const auto row = components.scalar(
        QStringLiteral("SELECT 1 FROM %1 WHERE _V_NR = ? LIMIT 1").arg(components.sqlName()), {items_.string(kNr)});
    return row && row->isValid() && !row->isNull();
}

bool MaterialIndex::checkDeletion() const
{
    if (!hasBillOfMaterials())
        return true;
    showWarning(QStringLiteral("Brak możliwosci kasowania. Istnieje specyfikacja dla wyrobu."));
    return false;
}

bool MaterialIndex::removeCurrent()
{
    if (!items_.isOpen())
        return false;
    // A new record is not in the file yet, so dropping it counts as removed, with no check for a
    // bill of materials.
    if (items_.state() == TableState::Insert) {
        items_.cancel();
        return true;
    }
    // The stored number decides, not one being typed.
    if (items_.state() == TableState::Edit)
        items_.cancel();
    // Tested after the cancel, since hasBillOfMaterials() looks up the number the cursor holds at
    // that moment.
    if (items_.isEmpty() || !checkDeletion())
        return false;
    return removeRecord(items_);
}

QString MaterialIndex::indexName(Order order)
{
    for (const auto &o : kOrders)
        if (o.order == order)
            return QLatin1String(o.index);
    return {};
}

MaterialIndex::Order MaterialIndex::orderOfIndex(const QString &name)
{
    for (const auto &o : kOrders)
        if (name.compare(QLatin1String(o.index), Qt::CaseInsensitive) == 0)
            return o.order;
    return Order::Number;
}

bool MaterialIndex::orderBy(Order order)
{
    if (!items_.isOpen() || !save())
        return false;
    return items_.setIndex(indexName(order));
}

bool MaterialIndex::search(Order order, const QString &typed)
{
    if (!orderBy(order))
        return false;
    // The typed text need not match: true means the cursor has a record to stand on, not that the
    // text was found.
    items_.findNearest({typed});
    return !items_.isEmpty();
}

QStringList MaterialIndex::numbersOf(const QList<Bookmark> &records) const
{
    QStringList numbers;
    if (!items_.isOpen())
        return numbers;
    const QString sql = QStringLiteral("SELECT ifnull(NR,'') FROM %1 WHERE rowid = ?").arg(items_.sqlName());
    for (const Bookmark &b : records) {
        const auto nr = items_.scalar(sql, {b.rowid});
        // A bookmark whose row gives no value is skipped, so the result can be shorter than the
        // list passed in and must not be paired with it by position.
        if (nr && nr->isValid())
            numbers << nr->toString();
    }
    return numbers;
}

void MaterialIndex::setConfirmingEdits(bool confirming)
{
    // Repeating the same setting must do nothing: a second listener would overwrite listenerId_
    // and the first could no longer be removed.
    if (confirming == confirming_)
        return;
    confirming_ = confirming;
    insertedAbove_.reset();
    newItem_ = 0;
    if (confirming) {
        items_.setBeforePostHandler([this](Table &) { confirmBeforePost(); });
        listenerId_ = items_.addScrollListener([this] { cursorMoved(); });
    } else {
        items_.setBeforePostHandler({});
        items_.removeScrollListener(listenerId_);
        listenerId_ = -1;
    }
}

void MaterialIndex::cursorMoved()
{
    // Moves during an edit or insert are ignored, so insertedAbove_ waits until the insert is
    // posted or given up.
    if (items_.state() != TableState::Browse)
        return;
    const qint64 at = items_.bookmark().rowid;
    // With 41 as the highest rowid before the insert, landing on 42 marks 42 as new; going on to
    // 17 clears the mark, and later edits of 42 are asked about again.
    if (insertedAbove_ && at > *insertedAbove_)
        newItem_ = at; // the insert has landed: a row the file did not have before
    else if (at != newItem_)
        newItem_ = 0;
    insertedAbove_.reset();
}

void MaterialIndex::confirmBeforePost()
{
    if (items_.state() == TableState::Insert) {
        // Taken before the row is written, as afterwards it would include the row itself; an empty
        // file gives 0, which a first row at 1 exceeds.
        const auto highest = items_.scalar(QStringLiteral("SELECT ifnull(max(rowid),0) FROM %1").arg(items_.sqlName()));
        insertedAbove_ = highest && highest->isValid() ? highest->toLongLong() : 0;
        return;
    }
    // Finishing an item added a moment ago is still part of adding it, so no question is asked
    // until the cursor has left it.
    if (items_.state() != TableState::Edit || items_.bookmark().rowid == newItem_)
        return;
    // No puts the record back as it was read, so the save writes nothing new.
    if (items_.isModified() && !askYesNo(QStringLiteral("Czy zapisać zmiany ?"), MessageIcon::Warning))
        items_.revertEdits();
}

} // namespace qx
