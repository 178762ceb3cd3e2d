#pragma once

#include "foundation/core/Decimal.h"
#include "foundation/core/Money.h"
#include "foundation/store/Table.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qx {

class InvoicingDataModule;

// The rules of the material index (INDMAT) on one of its cursors, shared by every window that
// edits items: a new item's defaults, the selling price that follows the planned margin, the
// save that refuses an index number another item holds, the deletion that keeps a product
// with a bill of materials, the two orders with their searches, and, while a window asks for it,
// the question before an edited item is saved.
//
// The margin rule is installed as field-change handlers of the cursor, so it runs whichever
// window (or import) sets MARZAP or CENAZ; it does nothing while calculation is off.
class MaterialIndex {
public:
    enum class Order { Number, Name };

    MaterialIndex(InvoicingDataModule &dm, Table &items);
    explicit MaterialIndex(InvoicingDataModule &dm);
    ~MaterialIndex();
    MaterialIndex(const MaterialIndex &) = delete;
    MaterialIndex &operator=(const MaterialIndex &) = delete;

    Table &items() const { return items_; }

    // The selling price at a planned margin in percent over the purchase price, rounded half
    // away from zero to 0.0001 or 0.01. Nothing for a zero margin: the price is then the
    // user's own and stays.
    static std::optional<Money> priceFromMargin(const Decimal &marginPercent, Money purchasePrice,
                                                bool fourDecimals);
    // Sets CENA of the record being edited from its MARZAP and CENAZ (see priceFromMargin).
    void applyMargin();
    bool fourDecimalPrices() const;

    // The highest rate of the VAT dictionary as a rate code (" 8", "23"); empty when the
    // dictionary has no numeric rate.
    QString highestRateCode() const;
    // Defaults of the record being inserted: kept on the warehouse card, the highest rate.
    void fillNewItem();
    // Saves a pending change, then starts a new item with its defaults.
    bool addNew();

    // Whether another item than the one under the cursor holds the number (the record being
    // inserted holds none yet).
    bool isNumberTaken(const QString &number) const;
    // The message a number is refused with, empty when the number is free.
    QString checkNumber(const QString &number) const;
    // Saves the pending change through the save routine. A number another item holds is
    // refused with a message and the record stays in edit, with everything typed into it.
    bool save();

    // Whether the current item is a product with bill-of-materials rows.
    bool hasBillOfMaterials() const;
    // False, with the warning, when the current item must not be deleted.
    bool checkDeletion() const;
    // Deletes the current item unless checkDeletion refuses; a record being inserted is only
    // dropped.
    bool removeCurrent();

    static QString indexName(Order order);
    static Order orderOfIndex(const QString &indexName);
    // Saves the pending change and makes the order's index current.
    bool orderBy(Order order);
    // Saves the pending change and moves to the first item at or after the typed text in the
    // order's index, which becomes current.
    bool search(Order order, const QString &typed);

    // The index numbers of the given records, in the given order; records gone meanwhile are
    // left out.
    QStringList numbersOf(const QList<Bookmark> &records) const;

    // While on, saving an item that was being edited first asks whether to save; No puts the
    // stored values back, so the save writes nothing new. An item inserted through this cursor
    // is not asked about until the cursor leaves it: the grids save every cell as it is typed,
    // and filling in a new item is not editing a saved one.
    void setConfirmingEdits(bool confirming);
    bool isConfirmingEdits() const { return confirming_; }

    // The margin rule of an item cursor: a purchase price or margin gives the selling price.
    // Added once, by the data module.
    static void installMarginRule(InvoicingDataModule &dm, Table &items);

private:
    void confirmBeforePost();
    void cursorMoved();

    InvoicingDataModule &dm_;
    Table &items_;
    bool confirming_ = false;
    int listenerId_ = -1;
    // While an insert is being posted: the cursor's insert before it, so the new record is known
    // when the cursor lands on it.
    std::optional<Bookmark> insertedBefore_;
    Bookmark newItem_;
};

} // namespace qx
