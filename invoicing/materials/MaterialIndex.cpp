/*
 * Applies the rules for items to one table cursor. Adding an item, changing the order and
 * searching go through save() first and stop when it refuses; save() checks the number and then
 * hands the record to saveTable. While confirmation is on, a before-post handler and a scroll
 * listener work as a pair through insertedBefore_ and newItem_ to tell a freshly inserted record
 * from an edited one. The margin rule hangs on the cursor itself and needs no MaterialIndex
 * object.
 */
#include "invoicing/materials/MaterialIndex.h"
#include "qx/FieldNames.h"

#include "foundation/core/Messages.h"
#include "foundation/store/Record.h"
#include "foundation/startup/Session.h"
#include "invoicing/documents/InvoiceRules.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/documents/LineCalculator.h"

namespace qx {

namespace {

const QString kNr = QStringLiteral("NR");

// Read in both directions, by indexName and orderOfIndex, so a new order needs its row here and
// nowhere else in this mapping.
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

// Does nothing outside edit or insert, and leaves CENA alone when the margin gives no price.
void applyMarginTo(InvoicingDataModule &dm, Table &items)
{
    if (!isEditing(items))
        return;
    const auto price = MaterialIndex::priceFromMargin(Decimal::fromDouble(items.number(fld::MARZAP)),
                                                      items.money(fld::CENAZ), fourDecimalsOf(dm));
    if (!price)
        return;
    // CENA is set with calculation off, so rules that honour the switch, as the margin rule does,
    // stay quiet for this change.
    CalculationOffGuard off(dm.switches);
    items.setMoney(fld::CENA, *price);
}

} // namespace

MaterialIndex::MaterialIndex(InvoicingDataModule &dm, Table &items) : dm_(dm), items_(items) {}

MaterialIndex::MaterialIndex(InvoicingDataModule &dm) : MaterialIndex(dm, dm.materials) {}

// The handlers capture this object while the table lives on, so they must be taken off before it
// goes.
MaterialIndex::~MaterialIndex()
{
    setConfirmingEdits(false);
}

void MaterialIndex::installMarginRule(InvoicingDataModule &dm, Table &items)
{
    // The rules hold only the data module and its cursor, which outlive every window.
    for (const QString &field : {fld::MARZAP, fld::CENAZ})
        items.addChangeRule(field, [&dm, &items](Table &, const QString &) {
            // The switch is tested here and not in applyMarginTo, so a direct applyMargin() prices
            // the item even while calculation is off.
            if (!dm.switches.isCalculationOff())
                applyMarginTo(dm, items);
            return RuleOutcome::ok();
        });
}

// Computes (1 + margin/100) × purchase price exactly and rounds once at the end. Margin 25 becomes
// 0.25, the factor 1.25, and 8.00 gives 10.00. An invalid margin, or a result that does not fit
// Money, gives nothing, so the caller keeps the old price.
std::optional<Money> MaterialIndex::priceFromMargin(const Decimal &marginPercent, Money purchasePrice,
                                                    bool fourDecimals)
{
    if (!marginPercent.isValid() || marginPercent.isZero())
        return std::nullopt;
    // margin ÷ 100 is the same digits two places further right: no division to round.
    const Decimal factor = Decimal::fromInt(1) + Decimal(marginPercent.mantissa(), marginPercent.scale() + 2);
    const Decimal price = factor * purchasePrice.toDecimal();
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
    if (items_.state() != TableState::Insert)
        return;
    items_.setValue(fld::KARA, true);
    const QString rate = highestRateCode();
    if (!rate.isEmpty())
        items_.setValue(fld::SVAT, rate);
}

bool MaterialIndex::addNew()
{
    // A pending record that cannot be saved blocks the new one, so nothing typed is dropped.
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
    // The record under the cursor is left out of the lookup, or an item saved under its own number
    // would collide with itself. A record being inserted is not stored yet, so there is none to
    // leave out.
    const Bookmark self = items_.state() == TableState::Insert ? Bookmark() : items_.bookmark();
    // The same comparison the file's unique key makes, so what passes here is never refused
    // by the store.
    return items_.exists(Condition().equal(kNr, number).notRecord(self)).value_or(false);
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
    // A first item still being inserted counts as current even though the table is empty.
    if (!components.isOpen() || !items_.isOpen() || (items_.isEmpty() && items_.state() != TableState::Insert))
        return false;
    return components.exists(Condition().equal(kNr, items_.string(kNr))).value_or(false);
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
    if (items_.state() == TableState::Insert) {
        items_.cancel();
        return true;
    }
    // The stored number decides, not one being typed.
    if (items_.state() == TableState::Edit)
        items_.cancel();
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

// Ignores case, and takes an index name it does not know as the number order.
MaterialIndex::Order MaterialIndex::orderOfIndex(const QString &name)
{
    for (const auto &o : kOrders)
        if (name.compare(QLatin1String(o.index), Qt::CaseInsensitive) == 0)
            return o.order;
    return Order::Number;
}

bool MaterialIndex::orderBy(Order order)
{
    // The save comes before the index change, so a refused number leaves both the record and the
    // order as they were.
    if (!items_.isOpen() || !save())
        return false;
    return items_.setIndex(indexName(order));
}

bool MaterialIndex::search(Order order, const QString &typed)
{
    if (!orderBy(order))
        return false;
    // The result says only that the table has items, not that the found one begins with the typed
    // text.
    items_.findNearest({typed});
    return !items_.isEmpty();
}

QStringList MaterialIndex::numbersOf(const QList<Bookmark> &records) const
{
    QStringList numbers;
    if (!items_.isOpen())
        return numbers;
    // One lookup per bookmark keeps the caller's order; a single lookup for the whole list could
    // not promise it.
    for (const Bookmark &b : records) {
        const auto nr = items_.firstValues({kNr}, Condition().records({b}));
        if (nr && !nr->isEmpty())
            numbers << nr->first().toString();
    }
    return numbers;
}

void MaterialIndex::setConfirmingEdits(bool confirming)
{
    // Without this return a second switch-on would add another listener and lose the id of the
    // first.
    if (confirming == confirming_)
        return;
    confirming_ = confirming;
    // The marks start afresh at each switch, so an item inserted before confirmation was turned on
    // is asked about like a stored one.
    insertedBefore_.reset();
    newItem_ = Bookmark();
    if (confirming) {
        items_.setBeforePostHandler([this](Table &) { confirmBeforePost(); });
        listenerId_ = items_.addScrollListener([this] { cursorMoved(); });
    } else {
        items_.setBeforePostHandler({});
        items_.removeScrollListener(listenerId_);
        listenerId_ = -1;
    }
}

// Recognises the new record after an insert. It counts as new when lastInserted() has changed
// since confirmBeforePost noted it and the cursor stands on that record. If the post failed,
// lastInserted() is unchanged, so moving to an older inserted item does not mark it as new.
// Landing on any other record clears the mark.
void MaterialIndex::cursorMoved()
{
    if (items_.state() != TableState::Browse)
        return;
    const Bookmark at = items_.bookmark();
    if (insertedBefore_ && !(items_.lastInserted() == *insertedBefore_) && at == items_.lastInserted())
        newItem_ = at; // the insert has landed
    else if (!(at == newItem_))
        newItem_ = Bookmark();
    insertedBefore_.reset();
}

void MaterialIndex::confirmBeforePost()
{
    // An insert is not asked about; the previous insert is only noted here for cursorMoved to
    // compare with.
    if (items_.state() == TableState::Insert) {
        insertedBefore_ = items_.lastInserted();
        return;
    }
    if (items_.state() != TableState::Edit || items_.bookmark() == newItem_)
        return;
    // No puts the record back as it was read, so the save writes nothing new.
    if (items_.isModified() && !askYesNo(QStringLiteral("Czy zapisać zmiany ?"), MessageIcon::Warning))
        items_.revertEdits();
}

} // namespace qx
