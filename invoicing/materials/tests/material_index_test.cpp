/*
 * Checks the item rules on a real company created in a temporary directory. The fixture writes
 * records through a separate table, lets the rules work on the data module's material cursor, and
 * reads the results back through freshly opened tables. Messages go to a scripted sink that
 * records them and supplies queued answers, so a test can count the questions and choose the
 * reply. The price formula is tested on its own first, without a company.
 */
#include "invoicing/materials/MaterialIndex.h"
#include "qx/FieldNames.h"

#include "foundation/core/Messages.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/testing/TestCompany.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>

using namespace qx;

namespace {

// Dereferences the parse result at once, so the text must be a valid amount.
Money money(const char *text) { return *Money::parse(QString::fromLatin1(text)); }

// Each row gives the margin, the purchase price and the expected result. For 12.5 over 0.99 the
// exact product is 1.125 × 0.99 = 1.11375, which gives 1.11 or 1.1138 depending on the decimals.
// For -150 over 1.01 the factor is -0.5 and the product -0.505, so half away from zero gives
// -0.51.
TEST(MaterialIndexPrice, MarginPriceIsRoundedHalfAwayFromZeroToThePriceDecimals)
{
    const struct {
        const char *margin;
        const char *purchase;
        bool fourDecimals;
        const char *price; // nullptr: no price from a zero margin
    } cases[] = {
        {"25", "8.00", false, "10.00"},
        {"25", "8.00", true, "10.0000"},
        {"33.333", "1.00", false, "1.33"},
        {"33.333", "1.00", true, "1.3333"},
        // 0.115 exactly; a double holds 1.15 × 0.10 as 0.11499999…, which would give 0.11.
        {"15", "0.10", false, "0.12"},
        {"12.5", "0.99", false, "1.11"},
        {"12.5", "0.99", true, "1.1138"}, // 1.11375
        {"-10", "10.05", false, "9.05"},  // 9.045
        {"-150", "1.01", false, "-0.51"}, // -0.505: away from zero is downwards
        {"0", "8.00", false, nullptr},
        {"0", "8.00", true, nullptr},
    };
    for (const auto &c : cases) {
        const auto price = MaterialIndex::priceFromMargin(*Decimal::fromString(QString::fromLatin1(c.margin)),
                                                          money(c.purchase), c.fourDecimals);
        const QString what = QStringLiteral("%1 %% over %2, %3 decimals")
                                 .arg(QLatin1String(c.margin), QLatin1String(c.purchase))
                                 .arg(c.fourDecimals ? 4 : 2);
        // A zero margin must give no value at all, which is different from a price of zero.
        if (!c.price) {
            EXPECT_FALSE(price.has_value()) << qPrintable(what);
            continue;
        }
        ASSERT_TRUE(price.has_value()) << qPrintable(what);
        // Raw units are compared, so a price one ten-thousandth off already fails.
        EXPECT_EQ(price->units(), money(c.price).units()) << qPrintable(what);
    }
}

// A new company with a few items written straight into the file, and the rules on the data
// module's material cursor.
class MaterialIndexTest : public ::testing::Test {
protected:
    // A field left at nullptr is not written by write(), so the record keeps what a new one has
    // there.
    struct Item {
        const char *nr;
        const char *name;
        const char *marginPercent = nullptr;
        const char *purchase = nullptr;
        const char *price = nullptr;
    };

    void SetUp() override
    {
        // startNewCompany returns an error text, empty on success, and fills ctx and dm. The rules
        // can be built only after that, because they take the data module's material table.
        ASSERT_EQ(test::startNewCompany(dir.path(), QDate(2026, 4, 15), ctx, dm), QString());
        rules = std::make_unique<MaterialIndex>(*dm);
    }

    QString fin(const QString &table) const { return dir.path() + QStringLiteral("2026/FIN/") + table; }

    // Stores the items through a table of its own, so the number check and the save question on
    // the data module's cursor take no part. Numbers must differ from those already in the file.
    void write(const QList<Item> &items)
    {
        Table t;
        ASSERT_TRUE(t.open(fin(QStringLiteral("INDMAT.DB"))));
        for (const Item &i : items) {
            t.insert();
            t.setValue(fld::NR, QString::fromUtf8(i.nr));
            t.setValue(fld::NAZWA, QString::fromUtf8(i.name));
            if (i.marginPercent)
                t.setValue(fld::MARZAP, QString::fromLatin1(i.marginPercent).toDouble());
            if (i.purchase)
                t.setMoney(fld::CENAZ, money(i.purchase));
            if (i.price)
                t.setMoney(fld::CENA, money(i.price));
            ASSERT_TRUE(t.post()) << qPrintable(t.lastError());
        }
        // The records came in through another table, so the data module's cursor has to read the
        // file again before a test uses it.
        dm->materials.refresh();
        dm->materials.first();
    }

    // NR holds the product and NR1 the component. hasBillOfMaterials looks in NR alone, so a
    // component is not held back by the rows that use it.
    void writeBillOfMaterials(const QString &product, const QString &component)
    {
        Table t;
        ASSERT_TRUE(t.open(fin(QStringLiteral("SPEC.DB"))));
        t.insert();
        t.setValue(fld::NR, product);
        t.setValue(fld::NR1, component);
        t.setValue(fld::ILOSC, 2.0);
        ASSERT_TRUE(t.post()) << qPrintable(t.lastError());
    }

    // Goes back to the number order first, because findKey is given a number. A failed assertion
    // here ends only this helper; the test goes on with the failure recorded.
    void goTo(const QString &nr)
    {
        dm->materials.setIndex(QString());
        ASSERT_TRUE(dm->materials.findKey({nr})) << qPrintable(nr);
    }

    // NR → NAZWA of every item, as another copy of the program reads the file.
    QMap<QString, QString> onDisk() const
    {
        Table t;
        // EXPECT and not ASSERT, since ASSERT can be used only in functions that return void.
        EXPECT_TRUE(t.open(fin(QStringLiteral("INDMAT.DB"))));
        QMap<QString, QString> items;
        // The map sorts by number, so comparing two of them does not depend on the order of
        // records in the file.
        for (t.first(); !t.eof(); t.next())
            items.insert(t.string(fld::NR), t.string(fld::NAZWA));
        return items;
    }

    Money priceOnDisk(const QString &nr) const
    {
        Table t;
        EXPECT_TRUE(t.open(fin(QStringLiteral("INDMAT.DB"))));
        EXPECT_TRUE(t.findKey({nr}));
        return t.money(fld::CENA);
    }

    void setFourDecimalPrices(bool on)
    {
        dm->settings.edit();
        // Writes 17 with four decimals on and 1 with them off, so the two settings differ only by
        // the 16.
        dm->settings.setValue(fld::L3, on ? 16 | 1 : 1);
        ASSERT_TRUE(dm->settings.post());
    }

    // The order of these members matters, since they are destroyed from the last to the first. The
    // rules go before dm, because their destructor may still touch its material table, and dir
    // goes last of all. The sink needs messages to exist when it is built.
    test::TempDir dir;
    ScriptedMessages messages;
    ScopedMessageSink sink{&messages};
    AppContext ctx;
    std::unique_ptr<InvoicingDataModule> dm;
    std::unique_ptr<MaterialIndex> rules;
};

// Each case stores one item, types one field and expects the price at once, before any save. With
// calculation off, 25 over 8.00 would give 10.00, but the stored 7.00 must stay.
TEST_F(MaterialIndexTest, PriceFollowsTheMarginWhenMarginOrPurchasePriceChanges)
{
    // An item with MARZAP 25 and CENAZ 8.00 gets CENA 10.00 when either field changes; with
    // MARZAP 0 CENA stays.
    const struct {
        const char *what;
        Item stored;
        const char *field; // typed last
        double typed;
        bool fourDecimals;
        bool calculationOff;
        const char *price;
    } cases[] = {
        {"margin typed over a purchase price", {"T1", "Taśma", nullptr, "8.00", "7.00"}, "MARZAP", 25, false, false, "10.00"},
        {"purchase price typed under a margin", {"T1", "Taśma", "25", nullptr, "7.00"}, "CENAZ", 8.00, false, false, "10.00"},
        {"zero margin keeps the price", {"T1", "Taśma", "0", "5.00", "7.00"}, "CENAZ", 8.00, false, false, "7.00"},
        {"margin set back to zero keeps the last price", {"T1", "Taśma", "25", "8.00", "10.00"}, "MARZAP", 0, false, false, "10.00"},
        {"four-decimal prices", {"T1", "Taśma", "33.333", nullptr, "7.00"}, "CENAZ", 1.00, true, false, "1.3333"},
        {"two-decimal prices", {"T1", "Taśma", "33.333", nullptr, "7.00"}, "CENAZ", 1.00, false, false, "1.33"},
        {"calculation off", {"T1", "Taśma", "25", nullptr, "7.00"}, "CENAZ", 8.00, false, true, "7.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        dm->materials.first();
        // Empties the table, so that each case can store T1 again without meeting the one before
        // it.
        while (!dm->materials.isEmpty())
            ASSERT_TRUE(dm->materials.remove());
        write({c.stored});
        // Has to precede the typing, because the margin rule asks for the number of decimals when
        // it runs.
        setFourDecimalPrices(c.fourDecimals);
        goTo(QStringLiteral("T1"));
        ASSERT_TRUE(dm->materials.edit());
        {
            // The guard lives only in this block, so calculation is on again before the price is
            // checked and saved.
            std::optional<CalculationOffGuard> off;
            if (c.calculationOff)
                off.emplace(dm->switches);
            // The purchase price is a money field and the margin a plain number, so each is set
            // through its own call.
            if (QLatin1String(c.field) == QLatin1String("CENAZ"))
                dm->materials.setMoney(fld::CENAZ, Money::fromDouble(c.typed));
            else
                dm->materials.setValue(QLatin1String(c.field), c.typed);
        }
        EXPECT_EQ(dm->materials.money(fld::CENA), money(c.price));
        ASSERT_TRUE(rules->save());
        // Read from the file as well, to show that saving neither loses nor recomputes the price.
        EXPECT_EQ(priceOnDisk(QStringLiteral("T1")), money(c.price));
    }
    // The messages are not cleared between the cases, so this covers the whole loop.
    EXPECT_TRUE(messages.messages().empty()) << qPrintable(messages.texts().join(u'|'));
}

// Gives a record the number A1 once by renumbering B2 and once by adding an item. After the
// refusal the record must still be open with its typed name and the file unchanged; then the free
// number C3 must save it.
TEST_F(MaterialIndexTest, DuplicateNumberIsRefusedAndTheRecordStaysAsTyped)
{
    write({{"A1", "Śruba"}, {"B2", "Nakrętka"}});
    const QMap<QString, QString> before = onDisk();
    const struct {
        const char *what;
        bool inserting;
    } cases[] = {{"an existing item renumbered", false}, {"a new item", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        if (c.inserting) {
            // addNew saves first, which passes here because the case before left nothing pending.
            ASSERT_TRUE(rules->addNew());
        } else {
            goTo(QStringLiteral("B2"));
            ASSERT_TRUE(dm->materials.edit());
        }
        dm->materials.setValue(fld::NR, QStringLiteral("A1"));
        dm->materials.setValue(fld::NAZWA, QStringLiteral("Podkładka"));

        EXPECT_FALSE(rules->save());
        ASSERT_EQ(messages.messages().size(), 1u);
        EXPECT_EQ(messages.messages()[0].icon, MessageIcon::Error);
        EXPECT_EQ(messages.messages()[0].text, QStringLiteral("Ten indeks już istnieje, wprowadź oryginalne oznaczenie."));
        // The refusal comes before anything is posted, so the record keeps the state it was typed
        // in.
        EXPECT_EQ(dm->materials.state(), c.inserting ? TableState::Insert : TableState::Edit);
        EXPECT_EQ(dm->materials.string(fld::NAZWA), QStringLiteral("Podkładka"));
        EXPECT_EQ(onDisk(), before);

        // Nothing typed was lost: a free number saves it all.
        dm->materials.setValue(fld::NR, QStringLiteral("C3"));
        EXPECT_TRUE(rules->save());
        QMap<QString, QString> expected = before;
        // Renumbering B2 leaves A1 and C3, while adding an item leaves A1, B2 and C3.
        if (!c.inserting)
            expected.remove(QStringLiteral("B2"));
        expected.insert(QStringLiteral("C3"), QStringLiteral("Podkładka"));
        EXPECT_EQ(onDisk(), expected);
        // Put the file back for the next case.
        goTo(QStringLiteral("C3"));
        // The added item is deleted, but the renumbered one gets its old number and name back.
        if (c.inserting) {
            ASSERT_TRUE(rules->removeCurrent());
        } else {
            ASSERT_TRUE(dm->materials.edit());
            dm->materials.setValue(fld::NR, QStringLiteral("B2"));
            dm->materials.setValue(fld::NAZWA, QStringLiteral("Nakrętka"));
            ASSERT_TRUE(rules->save());
        }
        ASSERT_EQ(onDisk(), before);
    }
}

TEST_F(MaterialIndexTest, AnItemKeepsItsOwnNumberWhenSavedAgain)
{
    write({{"A1", "Śruba"}, {"B2", "Nakrętka"}});
    goTo(QStringLiteral("A1"));
    // The cursor stands on A1 in browse state, so A1 is its own number and free to it, while B2
    // belongs to another record.
    EXPECT_FALSE(rules->isNumberTaken(QStringLiteral("A1")));
    EXPECT_TRUE(rules->isNumberTaken(QStringLiteral("B2")));
    ASSERT_TRUE(dm->materials.edit());
    dm->materials.setValue(fld::NAZWA, QStringLiteral("Śruba M8"));
    // The number is checked on this save too, though only the name changed, and it must not find
    // the record itself.
    EXPECT_TRUE(rules->save());
    EXPECT_TRUE(messages.messages().empty()) << qPrintable(messages.texts().join(u'|'));
    EXPECT_EQ(onDisk().value(fld::A1), QStringLiteral("Śruba M8"));
}

// P1 is the product in both SPEC rows and M1 appears only as a component, so just P1 is refused.
// X9 is in no row.
TEST_F(MaterialIndexTest, ProductWithABillOfMaterialsIsNotDeleted)
{
    write({{"P1", "Regał"}, {"M1", "Półka"}, {"M2", "Wspornik"}, {"X9", "Farba"}});
    writeBillOfMaterials(QStringLiteral("P1"), QStringLiteral("M1"));
    writeBillOfMaterials(QStringLiteral("P1"), QStringLiteral("M2"));
    const struct {
        const char *nr;
        bool deleted;
    } cases[] = {
        {"P1", false}, // a product with its bill of materials
        {"M1", true},  // only a component of another product
        {"X9", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nr);
        messages.clear();
        goTo(QLatin1String(c.nr));
        EXPECT_EQ(rules->removeCurrent(), c.deleted);
        EXPECT_EQ(onDisk().contains(QLatin1String(c.nr)), !c.deleted);
        if (c.deleted) {
            EXPECT_TRUE(messages.messages().empty());
            // A deleted item has no warning to check.
            continue;
        }
        ASSERT_EQ(messages.messages().size(), 1u);
        EXPECT_EQ(messages.messages()[0].icon, MessageIcon::Warning);
        EXPECT_EQ(messages.messages()[0].text, QStringLiteral("Brak możliwosci kasowania. Istnieje specyfikacja dla wyrobu."));
    }
}

// The rate is held as ten thousand units per percent, so 230000 gives 23 and 80000 gives 8, padded
// with a space to two characters. With no rate found, fillNewItem leaves SVAT as it is.
TEST_F(MaterialIndexTest, NewItemIsKeptOnTheCardAtTheHighestRate)
{
    // The default dictionary's highest rate, found at start.
    ASSERT_EQ(ctx.highestVatRate, 230000);
    const struct {
        qint64 highest;
        const char *rate;
    } cases[] = {{230000, "23"}, {80000, " 8"}, {0, ""}};
    // Gives each saved item its own number, N1 to N3; a repeated one would be refused as a
    // duplicate.
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rate);
        // Set in the context directly, so the rate dictionary need not change; addNew takes the
        // rate afresh for each item.
        dm->context().highestVatRate = c.highest;
        ASSERT_TRUE(rules->addNew());
        EXPECT_TRUE(dm->materials.logical(fld::KARA));
        EXPECT_EQ(dm->materials.string(fld::SVAT), QLatin1String(c.rate));
        const QString nr = QStringLiteral("N%1").arg(++n);
        dm->materials.setValue(fld::NR, nr);
        ASSERT_TRUE(rules->save());
        Table t;
        ASSERT_TRUE(t.open(fin(QStringLiteral("INDMAT.DB"))));
        ASSERT_TRUE(t.findKey({nr}));
        EXPECT_TRUE(t.logical(fld::KARA));
        EXPECT_EQ(t.string(fld::SVAT), QLatin1String(c.rate));
    }
}

// No comes first because it leaves the file as it was, so the Yes case starts from the same
// record. Margin 50 over 8.00 gives 12.00, which shows whether the price that followed the margin
// is undone or kept along with the typed fields.
TEST_F(MaterialIndexTest, EditedItemIsSavedOnlyWhenTheUserSaysYes)
{
    write({{"A1", "Śruba", "25", "8.00", "10.00"}, {"B2", "Nakrętka"}});
    rules->setConfirmingEdits(true);
    const struct {
        MessageAnswer answer;
        const char *name;
        const char *price;
    } cases[] = {{MessageAnswer::No, "Śruba", "10.00"}, {MessageAnswer::Yes, "Śruba M8", "12.00"}};
    for (const auto &c : cases) {
        messages.clear();
        // The answer must be waiting before save(), since the question comes up inside it.
        messages.queueAnswer(c.answer);
        goTo(QStringLiteral("A1"));
        ASSERT_TRUE(dm->materials.edit());
        dm->materials.setValue(fld::NAZWA, QStringLiteral("Śruba M8"));
        dm->materials.setValue(fld::MARZAP, 50.0); // prices the item at 12.00
        // True for No as well: the post still goes ahead, only with the values read from the file.
        EXPECT_TRUE(rules->save());
        ASSERT_EQ(messages.messages().size(), 1u);
        EXPECT_EQ(messages.messages()[0].text, QStringLiteral("Czy zapisać zmiany ?"));
        EXPECT_EQ(messages.messages()[0].icon, MessageIcon::Warning);
        EXPECT_EQ(messages.messages()[0].buttons, MessageButtons::YesNo);
        EXPECT_EQ(onDisk().value(fld::A1), QString::fromUtf8(c.name));
        EXPECT_EQ(priceOnDisk(QStringLiteral("A1")), money(c.price));
        // The cursor must show the stored name again after No, not the one typed.
        EXPECT_EQ(dm->materials.string(fld::NAZWA), QString::fromUtf8(c.name));
    }
}

// Follows one cursor through the states that decide whether a save asks: confirmation off, a new
// item, the same item after the cursor has left it, an edit without changes, and confirmation off
// again.
TEST_F(MaterialIndexTest, OnlyAnEditedSavedItemIsAskedAbout)
{
    write({{"A1", "Śruba"}, {"B2", "Nakrętka"}});
    // Edits the current item's name, saves it and returns how many messages that save raised.
    // Clearing first keeps earlier ones out of the count.
    auto saveName = [this](const QString &name) {
        messages.clear();
        dm->materials.edit();
        dm->materials.setValue(fld::NAZWA, name);
        EXPECT_TRUE(rules->save());
        return messages.messages().size();
    };

    // Not while no window asks for it.
    goTo(QStringLiteral("A1"));
    EXPECT_EQ(saveName(QStringLiteral("Śruba M6")), 0u);

    rules->setConfirmingEdits(true);
    // A new item, and the same item filled in further while the cursor stays on it.
    messages.clear();
    ASSERT_TRUE(rules->addNew());
    dm->materials.setValue(fld::NR, QStringLiteral("C3"));
    ASSERT_TRUE(rules->save());
    EXPECT_TRUE(messages.messages().empty());
    // Posting the insert made C3 the cursor's new item, so further edits pass without a question
    // while the cursor stays there.
    EXPECT_EQ(saveName(QStringLiteral("Podkładka")), 0u);
    EXPECT_EQ(saveName(QStringLiteral("Podkładka 8")), 0u);

    // Once the cursor has left it, it is a saved item like the others.
    goTo(QStringLiteral("A1"));
    // The stop at A1 cleared the new-item mark, and coming back to C3 does not restore it.
    goTo(QStringLiteral("C3"));
    // No answer is queued for this question. The file contents expected at the end include this
    // name, so the save has to go through.
    EXPECT_EQ(saveName(QStringLiteral("Podkładka 10")), 1u);

    // Saving with nothing changed asks nothing.
    goTo(QStringLiteral("B2"));
    messages.clear();
    ASSERT_TRUE(dm->materials.edit());
    // Nothing was typed, so the record is not modified and the question is skipped.
    EXPECT_TRUE(rules->save());
    EXPECT_TRUE(messages.messages().empty());

    rules->setConfirmingEdits(false);
    goTo(QStringLiteral("B2"));
    // Switching confirmation off removed the before-post handler, so a real change is saved
    // silently.
    EXPECT_EQ(saveName(QStringLiteral("Nakrętka M6")), 0u);
    EXPECT_EQ(onDisk(), (QMap<QString, QString>{{QStringLiteral("A1"), QStringLiteral("Śruba M6")},
                                                {QStringLiteral("B2"), QStringLiteral("Nakrętka M6")},
                                                {QStringLiteral("C3"), QStringLiteral("Podkładka 10")}}));
}

// A search lands on the first item at or after the text. By number, B2 stops at B200, but B21 is
// past it and lands on B250. By name the items run Linka, Łącznik, Nakrętka, Śruba, Wkręt, so lz
// passes Linka and stops at Łącznik.
TEST_F(MaterialIndexTest, SearchesFindTheNearestItemInNumberOrNameOrder)
{
    write({{"A100", "Wkręt"}, {"B200", "Śruba"}, {"C300", "Nakrętka"}, {"B250", "Łącznik"}, {"D400", "Linka"}});
    using Order = MaterialIndex::Order;
    const struct {
        Order order;
        const char *typed;
        const char *found;
    } cases[] = {
        {Order::Number, "B2", "B200"},
        {Order::Number, "B21", "B250"},
        {Order::Number, "A100", "A100"},
        {Order::Name, "ś", "B200"},     // Śruba after Nakrętka, before Wkręt
        {Order::Name, "L", "D400"},     // Linka before Łącznik
        {Order::Name, "lz", "B250"},    // ł sorts after every l
        {Order::Name, "nakr", "C300"},  // case does not matter
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_TRUE(rules->search(c.order, QString::fromUtf8(c.typed)));
        EXPECT_EQ(dm->materials.string(fld::NR), QLatin1String(c.found));
        // A search leaves the index of its order current, and orderOfIndex must lead back from
        // that name to the same order.
        EXPECT_EQ(MaterialIndex::orderOfIndex(dm->materials.indexName()), c.order);
    }
}

TEST_F(MaterialIndexTest, NumbersOfMarkedRecordsComeInTheGivenOrder)
{
    write({{"A1", "Śruba"}, {"B2", "Nakrętka"}, {"C3", "Podkładka"}});
    QList<Bookmark> marks;
    // C3, A1, B2 is neither the number order nor the name order, which would be B2, C3, A1, so the
    // result can only follow the marks.
    for (const char *nr : {"C3", "A1", "B2"}) {
        goTo(QLatin1String(nr));
        marks << dm->materials.bookmark();
    }
    EXPECT_EQ(rules->numbersOf(marks), (QStringList{QStringLiteral("C3"), QStringLiteral("A1"), QStringLiteral("B2")}));
    goTo(QStringLiteral("A1"));
    ASSERT_TRUE(rules->removeCurrent());
    // The mark of A1 is still in the list but its record is gone, so it is passed over and the
    // other two keep their order.
    EXPECT_EQ(rules->numbersOf(marks), (QStringList{QStringLiteral("C3"), QStringLiteral("B2")}));
}

} // namespace
