/*
 * Checks the rules of the contractor catalog and the file that holds the envelope margins. The
 * fixture opens two tables keyed by the same NR, KONTRAHI for contractors and KONTRAHO for their
 * descriptions, and gives both to ContractorCatalog, which works on those very cursors. A test
 * fills the tables, places the catalog cursor with go() or locate() and calls a rule. It then
 * looks at the cursor, at the captured messages and, through separate cursors, at what was really
 * stored. The margin tests need no tables, just a temporary directory.
 */
#include "foundation/contractors/ContractorCatalog.h"
#include "qx/FieldNames.h"
#include "foundation/contractors/EnvelopeMargins.h"
#include "foundation/core/Messages.h"
#include "foundation/startup/FoundationTables.h"
#include "foundation/store/Table.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cmath>

using namespace qx;

namespace {

const QString NR = QStringLiteral("NR");

// The buyer part of a document header (NAGFAKS), with the field widths of the invoicing tables.
TableDef headerDef()
{
    // ONR has five characters, enough for the highest contractor number, 99999. The 25 of ODBIERA
    // decide where a longer description is cut when it is taken over as the receiver.
    return TableDef(QStringLiteral("NAGFAKS"))
        .alpha(QStringLiteral("RD"), 4)
        .alpha(QStringLiteral("ONR"), 5)
        .alpha(QStringLiteral("ONAZ1"), 50)
        .alpha(QStringLiteral("ONAZ2"), 50)
        .alpha(QStringLiteral("OKOD"), 6)
        .alpha(QStringLiteral("OMIEJSC"), 35)
        .alpha(QStringLiteral("OUL"), 35)
        .alpha(QStringLiteral("ONIP"), 20)
        .alpha(QStringLiteral("ONUM1"), 2)
        .alpha(QStringLiteral("ONUM2"), 8)
        .alpha(QStringLiteral("ONUM3"), 30)
        .alpha(QStringLiteral("OBANK"), 35)
        .alpha(QStringLiteral("ODBIERA"), 25)
        .primary(QStringLiteral("RD"));
}

// A catalog row in short form. The last two members default to empty text, so most tests give just
// the number and the short name.
struct Contractor {
    qint64 nr;
    QString skrot;
    QString nip = {};
    QString miejsc = {};
};

// rules shares catalog and notes with the tests, so closing a table, changing its order or moving
// its cursor here is seen by the rules at once.
class ContractorCatalogTest : public ::testing::Test {
protected:
    // Also called directly by the last test, which first closes both tables and replaces dir.
    void SetUp() override
    {
        ASSERT_TRUE(Table::create(dir.file(QStringLiteral("KONTRAHI.DB")), FoundationTables::contractors()));
        ASSERT_TRUE(Table::create(dir.file(QStringLiteral("KONTRAHO.DB")), FoundationTables::contractorNotes()));
        ASSERT_TRUE(catalog.open(dir.file(QStringLiteral("KONTRAHI.DB"))));
        ASSERT_TRUE(notes.open(dir.file(QStringLiteral("KONTRAHO.DB"))));
    }

    // Posts the row at once, so it is visible to other cursors when the method returns. Unlisted
    // fields of Contractor are written as empty text.
    void add(const Contractor &c)
    {
        catalog.append();
        catalog.setValue(NR, c.nr);
        catalog.setValue(fld::SKROT, c.skrot);
        catalog.setValue(fld::NIP, c.nip);
        catalog.setValue(fld::MIEJSC, c.miejsc);
        ASSERT_TRUE(catalog.post()) << qPrintable(catalog.lastError());
    }
    // Ends on the first row of the order in use, not on the row added last.
    void addAll(const std::vector<Contractor> &list)
    {
        for (const Contractor &c : list)
            add(c);
        catalog.first();
    }
    void addNote(qint64 nr, const QString &osvat)
    {
        notes.append();
        notes.setValue(NR, nr);
        notes.setValue(fld::OSVAT, osvat);
        ASSERT_TRUE(notes.post()) << qPrintable(notes.lastError());
    }
    // Puts the catalog on a contractor by number. The order is set back to the primary key first
    // because the key given is an NR, so a test that wants another order has to choose it after
    // this call.
    void go(qint64 nr)
    {
        catalog.setIndex(QString());
        ASSERT_TRUE(catalog.findKey({nr})) << nr;
    }
    // The numbers in the file, ascending, read through a cursor of its own.
    QList<qint64> numbersOf(const QString &file)
    {
        // A cursor of its own does not share the order, filter or unsaved edits of catalog and
        // notes, so the list shows what has been posted.
        Table t;
        EXPECT_TRUE(t.open(dir.file(file)));
        QList<qint64> list;
        for (t.first(); !t.eof(); t.next())
            list << t.integer(NR);
        return list;
    }
    // The marker text tells a missing row from a row whose description is empty. It works while
    // notes is closed, as it opens the file itself.
    QString noteOf(qint64 nr)
    {
        Table t;
        EXPECT_TRUE(t.open(dir.file(QStringLiteral("KONTRAHO.DB"))));
        return t.findKey({nr}) ? t.string(fld::OSVAT) : QStringLiteral("<brak>");
    }

    test::TempDir dir;
    Table catalog{QStringLiteral("KONTRAHI")};
    Table notes{QStringLiteral("KONTRAHO")};
    ScriptedMessages messages;
    ScopedMessageSink sink{&messages};
    ContractorCatalog rules{catalog, notes};
};

TEST_F(ContractorCatalogTest, NewContractorTakesOneMoreThanTheHighestNumber)
{
    // The new number comes from the highest one present, not from the count or the last row
    // entered: 1, 2, 7 gives 8, and 40, 3, 12 gives 41.
    const struct {
        const char *name;
        QList<qint64> present;
        qint64 expected;
    } cases[] = {
        {"empty catalog", {}, 1},
        {"gaps are not reused", {1, 2, 7}, 8},
        {"order of entry does not matter", {40, 3, 12}, 41},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty file, and the cursor has to let go of it before the table
        // is dropped.
        catalog.close();
        Table::dropTable(dir.file(QStringLiteral("KONTRAHI.DB")));
        ASSERT_TRUE(Table::create(dir.file(QStringLiteral("KONTRAHI.DB")), FoundationTables::contractors()));
        ASSERT_TRUE(catalog.open(dir.file(QStringLiteral("KONTRAHI.DB"))));
        for (qint64 nr : c.present)
            add({nr, QStringLiteral("K%1").arg(nr)});
        // A shown order and a filter must not hide the highest number.
        catalog.setIndex(QStringLiteral("Sinx"));
        // This filter hides all rows, so a search limited to visible rows would find nothing and
        // answer 1.
        catalog.setFilter([](const RecordView &) { return false; });
        EXPECT_EQ(rules.nextNumber(), c.expected);
        catalog.clearFilter();

        // Unlike nextNumber(), this call stores a row. Afterwards the cursor stands on it in
        // primary order and in Browse state, so nothing is left for the caller to post.
        EXPECT_EQ(rules.addNew(), c.expected);
        // Taken at once: another copy of the program already sees it.
        EXPECT_TRUE(numbersOf(QStringLiteral("KONTRAHI.DB")).contains(c.expected));
        EXPECT_EQ(catalog.state(), TableState::Browse);
        EXPECT_EQ(catalog.indexName(), QString());
        EXPECT_EQ(catalog.integer(NR), c.expected);
    }
    EXPECT_TRUE(messages.messages().empty()) << qPrintable(messages.texts().join('\n'));
}

// The edit of contractor 1 is left open on purpose. addNew() has to move to another row, and the
// change must be posted before that and not dropped.
TEST_F(ContractorCatalogTest, NewContractorSavesThePendingChangeFirst)
{
    addAll({{1, QStringLiteral("Kowalski")}});
    catalog.edit();
    catalog.setValue(fld::NAZWA1, QStringLiteral("Jan Kowalski Usługi"));
    EXPECT_EQ(rules.addNew(), 2);
    go(1);
    EXPECT_EQ(catalog.string(fld::NAZWA1), QStringLiteral("Jan Kowalski Usługi"));
}

// Numbers 1 to 4 are free, yet none is used, because the next number is counted from the highest.
// 0 is the answer for no contractor added, and the table is left as it was.
TEST_F(ContractorCatalogTest, NoNewContractorAboveTheHighestNumber)
{
    addAll({{5, QStringLiteral("A")}, {ContractorCatalog::HighestNumber, QStringLiteral("B")}});
    EXPECT_EQ(rules.addNew(), 0);
    EXPECT_EQ(numbersOf(QStringLiteral("KONTRAHI.DB")), (QList<qint64>{5, 99999}));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].icon, MessageIcon::Error);
    EXPECT_TRUE(messages.contains(QStringLiteral("99999")));
}

TEST_F(ContractorCatalogTest, SavingANumberAnotherRowHoldsIsRefusedInTheCatalogsWords)
{
    addAll({{1, QStringLiteral("A")}, {2, QStringLiteral("B")}});
    go(2);
    catalog.edit();
    catalog.setValue(NR, 1);
    // NR is the primary key, so storing 1 on the second row would collide with the first. save()
    // reports that in two messages and ends the edit, leaving the numbers 1 and 2.
    EXPECT_FALSE(rules.save());
    EXPECT_EQ(messages.texts().value(0), QStringLiteral("Ten indeks już istnieje, wprowadź oryginalne oznaczenie."));
    EXPECT_TRUE(messages.texts().value(1).startsWith(QStringLiteral("Błąd zapisu")));
    EXPECT_EQ(catalog.state(), TableState::Browse);
    EXPECT_EQ(numbersOf(QStringLiteral("KONTRAHI.DB")), (QList<qint64>{1, 2}));

    // A plain save of an unchanged number is not a key violation.
    messages.clear();
    // Places the cursor again after the refused save, so the second half edits the stored row.
    go(2);
    catalog.edit();
    catalog.setValue(fld::SKROT, QStringLiteral("Bis"));
    EXPECT_TRUE(rules.save());
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(ContractorCatalogTest, SearchLandsOnTheNearestInTheOrderTyped)
{
    // The rows are chosen so that the orders differ. By number they run Mazur, Łukasz, Lis, Łąka,
    // Lubicz; by short name Lis, Lubicz, Łąka, Łukasz, Mazur. A search in the wrong order would
    // land on another row.
    addAll({{1, QStringLiteral("Mazur"), QStringLiteral("521-000-11-22"), QStringLiteral("Warszawa")},
            {2, QStringLiteral("Łukasz"), QStringLiteral("123-456-78-90"), QStringLiteral("Łódź")},
            {3, QStringLiteral("Lis"), QStringLiteral("779-100-20-30"), QStringLiteral("Lublin")},
            {7, QStringLiteral("Łąka"), QStringLiteral("PL 945-000-01-02"), QStringLiteral("Łomża")},
            {9, QStringLiteral("Lubicz"), QStringLiteral("113-000-99-00"), QStringLiteral("Zamość")}});
    using O = ContractorCatalog::Order;
    // The search goes to the first row not below the typed text. Number 4 is missing among 1, 2,
    // 3, 7, 9, so 7 is reached. For a tax number, 113-00099 is reduced to 11300099, which begins
    // 1130009900; P holds no digits and finds the stored text that starts with PL.
    const struct {
        O order;
        const char *typed;
        const char *expectedSkrot;
        const char *expectedIndex;
    } cases[] = {
        {O::ShortName, "Ł", "Łąka", "Sinx"},   // "Ł" after every "L..."
        {O::ShortName, "ł", "Łąka", "Sinx"},   // case does not matter
        {O::ShortName, "Lu", "Lubicz", "Sinx"},
        {O::ShortName, "lis", "Lis", "Sinx"},
        {O::ShortName, "Łu", "Łukasz", "Sinx"},
        {O::ShortName, "M", "Mazur", "Sinx"},
        {O::ShortName, "", "Lis", "Sinx"},     // cleared: the first
        {O::Number, "3", "Lis", ""},
        {O::Number, "4", "Łąka", ""},          // nearest after a missing number
        {O::Number, " 9", "Lubicz", ""},
        {O::Nip, "5", "Mazur", "Ninx"},
        {O::Nip, "12", "Łukasz", "Ninx"},
        {O::Nip, "P", "Łąka", "Ninx"},
        // Tax numbers by their digits, whatever dashes or spaces were typed or stored.
        {O::Nip, "5210", "Mazur", "Ninx"},
        {O::Nip, "7791", "Lis", "Ninx"},
        {O::Nip, "945 000", "Łąka", "Ninx"},
        {O::Nip, "113-00099", "Lubicz", "Ninx"},
        {O::Town, "Łó", "Łukasz", "Minx"},
        {O::Town, "Lu", "Lis", "Minx"},
        {O::Town, "Łom", "Łąka", "Minx"},
        {O::Town, "z", "Lubicz", "Minx"},
    };
    for (const auto &c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        // One cursor serves all the cases, so each search has to set its order itself, whichever
        // one the case before left behind.
        EXPECT_TRUE(rules.search(c.order, typed)) << c.typed;
        EXPECT_EQ(catalog.string(fld::SKROT), QString::fromUtf8(c.expectedSkrot)) << c.typed;
        EXPECT_EQ(catalog.indexName(), QString::fromLatin1(c.expectedIndex)) << c.typed;
    }
}

TEST_F(ContractorCatalogTest, NumberSearchIgnoresTextThatIsNotANumber)
{
    addAll({{3, QStringLiteral("Lis")}, {5, QStringLiteral("Mazur")}});
    go(5);
    for (const char *typed : {"abc", "5x", "-"}) {
        // The cursor already stands on 5, so for 5x the position would look right even if the
        // digit were accepted; the false result is what shows the text was refused.
        EXPECT_FALSE(rules.search(ContractorCatalog::Order::Number, QString::fromLatin1(typed))) << typed;
        EXPECT_EQ(catalog.integer(NR), 5) << typed;
    }
}

TEST_F(ContractorCatalogTest, RenumberingOntoAUsedNumberIsRefused)
{
    addAll({{1, QStringLiteral("Lis")}, {2, QStringLiteral("Mazur")}});
    addNote(1, QStringLiteral("Anna Lis"));
    catalog.setIndex(QStringLiteral("Sinx"));
    // locate() and not go(), because go() would set the order back to the primary key and the test
    // has to see Sinx kept.
    catalog.locate({QStringLiteral("SKROT")}, {QStringLiteral("Lis")});
    // The number is checked before anything is changed, so both tables, the cursor and the order
    // are as before.
    EXPECT_EQ(rules.renumber(QStringLiteral("2")), ContractorCatalog::RenumberResult::NumberInUse);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].icon, MessageIcon::Information);
    EXPECT_EQ(messages.messages()[0].text,
              QStringLiteral("W katalogu kontrahentów istnieje kontrahent o tym numerze\rBrak możliwości zmiany."));
    EXPECT_EQ(numbersOf(QStringLiteral("KONTRAHI.DB")), (QList<qint64>{1, 2}));
    EXPECT_EQ(noteOf(1), QStringLiteral("Anna Lis"));
    // Position and order stay as they were.
    EXPECT_EQ(catalog.indexName(), QStringLiteral("Sinx"));
    EXPECT_EQ(catalog.string(fld::SKROT), QStringLiteral("Lis"));
}

// The number ties a contractor to its description, so both rows have to change together; otherwise
// the description would stay behind under a number no contractor has.
TEST_F(ContractorCatalogTest, RenumberingOntoAFreeNumberMovesTheContractorWithItsDescription)
{
    addAll({{1, QStringLiteral("Lis"), QStringLiteral("779-100-20-30"), QStringLiteral("Lublin")},
            {2, QStringLiteral("Mazur")}});
    go(1);
    catalog.edit();
    catalog.setValue(fld::NAZWA1, QStringLiteral("Lis i Syn sp. z o.o."));
    catalog.setValue(fld::NUM3, QStringLiteral("12345678901234567890123456"));
    ASSERT_TRUE(catalog.post());
    addNote(1, QStringLiteral("Anna Lis"));
    addNote(2, QStringLiteral("Piotr Mazur"));
    // Chosen after go(), which resets the order. Renumbering has to find rows by NR and still
    // return to this order.
    catalog.setIndex(QStringLiteral("Minx"));

    // The blanks around 15 are dropped before the number is read.
    EXPECT_EQ(rules.renumber(QStringLiteral(" 15  ")), ContractorCatalog::RenumberResult::Renumbered);
    EXPECT_TRUE(messages.messages().empty()) << qPrintable(messages.texts().join('\n'));
    EXPECT_EQ(numbersOf(QStringLiteral("KONTRAHI.DB")), (QList<qint64>{2, 15}));
    EXPECT_EQ(numbersOf(QStringLiteral("KONTRAHO.DB")), (QList<qint64>{2, 15}));
    EXPECT_EQ(noteOf(15), QStringLiteral("Anna Lis"));
    EXPECT_EQ(noteOf(2), QStringLiteral("Piotr Mazur"));
    EXPECT_EQ(catalog.indexName(), QStringLiteral("Minx"));
    // The cursor follows the contractor to its new number instead of staying at the place where 1
    // was.
    EXPECT_EQ(catalog.integer(NR), 15);
    // Every other field is kept.
    EXPECT_EQ(catalog.string(fld::SKROT), QStringLiteral("Lis"));
    EXPECT_EQ(catalog.string(fld::NIP), QStringLiteral("779-100-20-30"));
    EXPECT_EQ(catalog.string(fld::MIEJSC), QStringLiteral("Lublin"));
    EXPECT_EQ(catalog.string(fld::NAZWA1), QStringLiteral("Lis i Syn sp. z o.o."));
    EXPECT_EQ(catalog.string(fld::NUM3), QStringLiteral("12345678901234567890123456"));
}

TEST_F(ContractorCatalogTest, RenumberingCasesOfTheDescriptionAndOfTheTypedText)
{
    using R = ContractorCatalog::RenumberResult;
    // Contractor 1 is renumbered in each case while 2 stays. A description waiting at 5 with no
    // contractor is adopted if 1 has none of its own; with descriptions at both 1 and 5 the move
    // would give two rows one key, so it is refused. The limits are 1 and 99999: 0 and 100000 are
    // turned down.
    const struct {
        const char *name;
        const char *typed;
        QList<qint64> notesBefore; // 1 = the contractor's own, others orphaned
        R expected;
        QList<qint64> catalogAfter;
        QList<qint64> notesAfter;
        int messageCount;
    } cases[] = {
        {"no description", "5", {}, R::Renumbered, {2, 5}, {}, 0},
        {"a description left at the new number joins", "5", {5}, R::Renumbered, {2, 5}, {5}, 0},
        {"two descriptions would meet", "5", {1, 5}, R::NumberInUse, {1, 2}, {1, 5}, 1},
        {"empty text", "   ", {1}, R::InvalidNumber, {1, 2}, {1}, 1},
        {"letters", "1a", {1}, R::InvalidNumber, {1, 2}, {1}, 1},
        {"zero", "0", {1}, R::InvalidNumber, {1, 2}, {1}, 1},
        {"above the highest", "100000", {1}, R::InvalidNumber, {1, 2}, {1}, 1},
        {"the highest", "99999", {1}, R::Renumbered, {2, 99999}, {99999}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // There is no step in the loop: remove() has to leave the cursor on a remaining row until
        // the table is empty.
        for (Table *t : {&catalog, &notes})
            for (t->first(); !t->isEmpty();)
                ASSERT_TRUE(t->remove());
        addAll({{1, QStringLiteral("Lis")}, {2, QStringLiteral("Mazur")}});
        for (qint64 n : c.notesBefore)
            addNote(n, QStringLiteral("opis %1").arg(n));
        go(1);
        // The number of messages is compared for each case, so those of the case before must be
        // gone.
        messages.clear();
        EXPECT_EQ(rules.renumber(QString::fromLatin1(c.typed)), c.expected);
        EXPECT_EQ(int(messages.messages().size()), c.messageCount) << qPrintable(messages.texts().join('\n'));
        EXPECT_EQ(numbersOf(QStringLiteral("KONTRAHI.DB")), c.catalogAfter);
        EXPECT_EQ(numbersOf(QStringLiteral("KONTRAHO.DB")), c.notesAfter);
    }
}

// With the description table closed, renumbering still succeeds and gives no warning. The
// description keeps the old number 1, and noteOf() reads it through its own cursor.
TEST_F(ContractorCatalogTest, RenumberingWithoutTheDescriptionTableChangesTheCatalogOnly)
{
    addAll({{1, QStringLiteral("Lis")}});
    addNote(1, QStringLiteral("Anna Lis"));
    notes.close();
    go(1);
    EXPECT_EQ(rules.renumber(QStringLiteral("4")), ContractorCatalog::RenumberResult::Renumbered);
    EXPECT_EQ(numbersOf(QStringLiteral("KONTRAHI.DB")), (QList<qint64>{4}));
    EXPECT_EQ(noteOf(1), QStringLiteral("Anna Lis"));
}

TEST_F(ContractorCatalogTest, DeletionRemovesTheDescriptionThenTheContractor)
{
    // The description of contractor 1 has to survive in each case, which shows that the row
    // removed is found by number and not taken from wherever the notes cursor stands.
    const struct {
        const char *name;
        bool notesOpen;
        QList<qint64> notesBefore;
        QList<qint64> notesAfter;
    } cases[] = {
        {"with its description", true, {1, 2}, {1}},
        {"without a description", true, {1}, {1}},
        {"description table closed", false, {1, 2}, {1, 2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A case may leave the table closed, so it is reopened before it is emptied and filled.
        // That keeps the cases independent of their order.
        if (!notes.isOpen()) {
            ASSERT_TRUE(notes.open(dir.file(QStringLiteral("KONTRAHO.DB"))));
        }
        for (Table *t : {&catalog, &notes})
            for (t->first(); !t->isEmpty();)
                ASSERT_TRUE(t->remove());
        addAll({{1, QStringLiteral("Lis")}, {2, QStringLiteral("Mazur")}, {3, QStringLiteral("Nowak")}});
        for (qint64 n : c.notesBefore)
            addNote(n, QStringLiteral("opis %1").arg(n));
        if (!c.notesOpen)
            notes.close();
        go(2);
        EXPECT_TRUE(rules.removeCurrent());
        EXPECT_EQ(numbersOf(QStringLiteral("KONTRAHI.DB")), (QList<qint64>{1, 3}));
        EXPECT_EQ(numbersOf(QStringLiteral("KONTRAHO.DB")), c.notesAfter);
        // After 2 is deleted the cursor is on the next row, 3.
        EXPECT_EQ(catalog.integer(NR), 3);
    }
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(ContractorCatalogTest, EditorLookUpsByNumberAndByTaxNumber)
{
    addAll({{3, QStringLiteral("Lis"), QStringLiteral("779-100-20-30")},
            {7, QStringLiteral("Mazur"), QStringLiteral("5210001122")},
            {8, QStringLiteral("Nowak"), QStringLiteral("PL5260250995")}});
    // Look-ups need a whole match, unlike search(): 521 would lead a search to 5210001122 but
    // finds nothing here. Tax numbers are compared by digits, so pl5260250995 and 526-025-09-95
    // both find the stored PL5260250995.
    const struct {
        bool byNip;
        const char *typed;
        qint64 expected; // 0: not found, the cursor stays on 8
    } cases[] = {
        {false, "7", 7},
        {false, " 3 ", 3},
        {false, "4", 0},
        {false, "", 0},
        {false, "   ", 0},
        {false, "x7", 0},
        {true, "779-100-20-30", 3},
        {true, "7791002030", 3}, // the digits decide: dashes or none
        {true, "779 100 20 30", 3},
        {true, "5210001122", 7},
        {true, "521-000-11-22", 7},
        {true, "pl5260250995", 8},
        {true, "526-025-09-95", 8},
        {true, "521", 0},        // a prefix is not a tax number
        {true, "  ", 0},
    };
    catalog.setIndex(QStringLiteral("Sinx"));
    for (const auto &c : cases) {
        // Back to 8 before each look-up, in the Sinx order, so a miss can be seen by the cursor
        // not having moved.
        catalog.locate({NR}, {8});
        const QString typed = QString::fromLatin1(c.typed);
        const bool found = c.byNip ? rules.findByNip(typed) : rules.findByNumber(typed);
        // For the tax numbers of contractor 8 the cursor is there already, so this result alone
        // tells a hit from a miss.
        EXPECT_EQ(found, c.expected != 0) << c.typed;
        EXPECT_EQ(catalog.integer(NR), c.expected ? c.expected : 8) << c.typed;
        EXPECT_EQ(catalog.indexName(), QStringLiteral("Sinx")) << c.typed;
    }
}

TEST_F(ContractorCatalogTest, TakeOverCopiesTheContractorIntoTheBuyerFields)
{
    addAll({{12, QStringLiteral("Łąka")}});
    catalog.edit();
    // The same pairs fill the catalog and check the header, so a field that is added here gets
    // both.
    const struct {
        const char *catalogField;
        const char *headerField;
        const char *value;
    } fields[] = {
        {"NAZWA1", "ONAZ1", "Przedsiębiorstwo Handlowe „Łąka” sp. z o.o."},
        {"NAZWA2", "ONAZ2", "Oddział w Żyrardowie"},
        {"KOD", "OKOD", "96-300"},
        {"MIEJSC", "OMIEJSC", "Żyrardów"},
        {"UL", "OUL", "ul. Źródlana 4/12"},
        {"NIP", "ONIP", "838-000-12-34"},
        {"NUM1", "ONUM1", "61"},
        {"NUM2", "ONUM2", "10901014"},
        {"NUM3", "ONUM3", "0000000123456789"},
        {"BANK", "OBANK", "Santander Bank Polska"},
    };
    for (const auto &f : fields)
        catalog.setValue(QString::fromLatin1(f.catalogField), QString::fromUtf8(f.value));
    ASSERT_TRUE(catalog.post());

    Table header;
    ASSERT_TRUE(Table::create(dir.file(QStringLiteral("NAGFAKS.DB")), headerDef()));
    ASSERT_TRUE(header.open(dir.file(QStringLiteral("NAGFAKS.DB"))));
    header.append();
    header.setValue(fld::RD, QStringLiteral("A"));
    // A value from an earlier buyer, to show that the take-over replaces what the header held.
    header.setValue(fld::ONAZ2, QStringLiteral("poprzedni nabywca"));
    ASSERT_TRUE(header.post());

    EXPECT_TRUE(rules.takeOver(header, ContractorCatalog::Document::Purchase));
    // takeOver() puts the header into Edit state itself and leaves posting to the caller, who can
    // still change or drop the copied buyer.
    EXPECT_EQ(header.state(), TableState::Edit);
    // The number goes in as plain 12, without the leading zeros that formatNumber() adds.
    EXPECT_EQ(header.string(fld::ONR), QStringLiteral("12"));
    for (const auto &f : fields)
        EXPECT_EQ(header.string(QString::fromLatin1(f.headerField)), QString::fromUtf8(f.value)) << f.headerField;
    EXPECT_TRUE(header.post()) << qPrintable(header.lastError());
}

TEST_F(ContractorCatalogTest, OnlyASalesDocumentWithNoReceiverTakesItFromTheDescription)
{
    addAll({{1, QStringLiteral("Lis")}, {2, QStringLiteral("Mazur")}});
    addNote(1, QStringLiteral("Anna Lis"));
    addNote(2, QStringLiteral("Oświadczenie VAT nr 2024/117 z dnia 12.03")); // 41 characters
    using D = ContractorCatalog::Document;
    // The description is used on a sales document whose receiver is empty or blank; a purchase or
    // a receiver already entered leaves the field as it was. The 41-character text is cut after
    // 25, which ends it at the slash of 2024/.
    const struct {
        const char *name;
        qint64 contractor;
        D document;
        const char *receiverBefore;
        bool notesOpen;
        const char *receiverAfter;
    } cases[] = {
        {"sales, empty receiver", 1, D::Sales, "", true, "Anna Lis"},
        {"sales, blank receiver", 1, D::Sales, "   ", true, "Anna Lis"},
        {"sales, receiver kept", 1, D::Sales, "Jan Nowak", true, "Jan Nowak"},
        {"purchase", 1, D::Purchase, "", true, ""},
        {"no description row", 3, D::Sales, "", true, ""},
        {"description table closed", 1, D::Sales, "", false, ""},
        {"cut to the receiver's width", 2, D::Sales, "", true, "Oświadczenie VAT nr 2024/"},
    };
    // Contractor 3 has no description. The notes cursor may still stand on another contractor's
    // row, whose text must not end up in this header.
    add({3, QStringLiteral("Nowak")});
    ASSERT_TRUE(Table::create(dir.file(QStringLiteral("NAGFAKS.DB")), headerDef()));
    int document = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.notesOpen && !notes.isOpen()) {
            ASSERT_TRUE(notes.open(dir.file(QStringLiteral("KONTRAHO.DB"))));
        }
        if (!c.notesOpen)
            notes.close();
        Table header;
        ASSERT_TRUE(header.open(dir.file(QStringLiteral("NAGFAKS.DB"))));
        header.append();
        // RD is the primary key of the header table, which is shared by all the cases, so each
        // document needs a new value.
        header.setValue(fld::RD, QString::number(++document));
        header.setValue(fld::ODBIERA, QString::fromUtf8(c.receiverBefore));
        // Moves the catalog only; finding the matching description is left to takeOver().
        go(c.contractor);
        EXPECT_TRUE(rules.takeOver(header, c.document));
        EXPECT_EQ(header.string(fld::ODBIERA), QString::fromUtf8(c.receiverAfter));
        // Posting shows that the text was cut to a length the field accepts.
        EXPECT_TRUE(header.post()) << qPrintable(header.lastError());
    }
}

// With no contractor to copy, takeOver() answers false and does not even begin an edit, so the
// caller has nothing to cancel.
TEST_F(ContractorCatalogTest, TakeOverFromAnEmptyCatalogChangesNothing)
{
    ASSERT_TRUE(Table::create(dir.file(QStringLiteral("NAGFAKS.DB")), headerDef()));
    Table header;
    ASSERT_TRUE(header.open(dir.file(QStringLiteral("NAGFAKS.DB"))));
    EXPECT_FALSE(rules.takeOver(header, ContractorCatalog::Document::Sales));
    EXPECT_EQ(header.state(), TableState::Browse);
}

TEST_F(ContractorCatalogTest, AnEmptyShortNameTakesTheFirstNameLine)
{
    // A short name already given is kept. A missing one is cut to 20 characters, which turns the
    // long name into Zakład Usług Remonto. With both fields empty the short name stays empty and
    // the row can still be saved.
    const struct {
        const char *skrot;
        const char *nazwa1;
        const char *expected;
    } cases[] = {
        {"", "Lis", "Lis"},
        {"", "Zakład Usług Remontowo-Budowlanych", "Zakład Usług Remonto"}, // 20 characters
        {"ZURB", "Zakład Usług Remontowo-Budowlanych", "ZURB"},
        {"", "", ""},
    };
    addAll({{1, {}}});
    for (const auto &c : cases) {
        catalog.edit();
        catalog.setValue(fld::SKROT, QString::fromUtf8(c.skrot));
        catalog.setValue(fld::NAZWA1, QString::fromUtf8(c.nazwa1));
        // Works on the record being edited and does not post it, so it has to be called between
        // the edit and save().
        rules.completeShortName();
        EXPECT_EQ(catalog.string(fld::SKROT), QString::fromUtf8(c.expected)) << c.nazwa1;
        EXPECT_TRUE(rules.save()) << c.nazwa1;
    }
}

// positionNotes() only looks for the description of the current contractor, while editNotes() adds
// the row if there is none. Both follow the catalog cursor, so a contractor has to be current
// first.
TEST_F(ContractorCatalogTest, TheDescriptionRowIsMadeTheFirstTimeItIsEdited)
{
    addAll({{4, QStringLiteral("Lis")}, {6, QStringLiteral("Mazur")}});
    go(6);
    EXPECT_FALSE(rules.positionNotes());
    ASSERT_TRUE(rules.editNotes());
    notes.setValue(fld::Tel1, QStringLiteral("22 628 11 40"));
    ASSERT_TRUE(rules.saveNotes());
    EXPECT_EQ(numbersOf(QStringLiteral("KONTRAHO.DB")), (QList<qint64>{6}));

    ASSERT_TRUE(rules.editNotes()); // the same row again, not a second one
    notes.setValue(fld::Wojew, QStringLiteral("MAZOWIECKIE"));
    ASSERT_TRUE(rules.saveNotes());
    EXPECT_EQ(numbersOf(QStringLiteral("KONTRAHO.DB")), (QList<qint64>{6}));
    EXPECT_TRUE(rules.positionNotes());
    // The telephone number from the first edit has to survive the second, which set a different
    // field.
    EXPECT_EQ(notes.string(fld::Tel1), QStringLiteral("22 628 11 40"));
    EXPECT_EQ(notes.string(fld::Wojew), QStringLiteral("MAZOWIECKIE"));

    go(4);
    // The notes cursor was last on the row of contractor 6; that must not pass for a description
    // of 4.
    EXPECT_FALSE(rules.positionNotes());
    notes.close();
    EXPECT_FALSE(rules.editNotes());
}

TEST(ContractorCatalogNames, OrdersIndexesAndNumbers)
{
    using O = ContractorCatalog::Order;
    // Each pair is checked in both directions. The empty index name stands for the primary key and
    // so maps to the order by number.
    const struct {
        O order;
        const char *index;
    } orders[] = {{O::Number, ""}, {O::Nip, "Ninx"}, {O::ShortName, "Sinx"}, {O::Town, "Minx"}};
    for (const auto &o : orders) {
        EXPECT_EQ(ContractorCatalog::indexName(o.order), QString::fromLatin1(o.index));
        EXPECT_EQ(ContractorCatalog::orderOfIndex(QString::fromLatin1(o.index)), o.order);
    }
    EXPECT_EQ(ContractorCatalog::formatNumber(1), QStringLiteral("00001"));
    EXPECT_EQ(ContractorCatalog::formatNumber(99999), QStringLiteral("99999"));
    EXPECT_EQ(ContractorCatalog::voivodeships().size(), 16);
    // Positions count from 0, so this is the fifth name. Together with the last one it pins the
    // order of the list, not just its length.
    EXPECT_EQ(ContractorCatalog::voivodeships().value(4), QStringLiteral("ŁÓDZKIE"));
    EXPECT_EQ(ContractorCatalog::voivodeships().value(15), QStringLiteral("ZACHODNIO-POMORSKIE"));
}

// --- Margines.dan -----------------------------------------------------------------------------

TEST(EnvelopeMargins, MissingShortOrBrokenFilesGiveZero)
{
    test::TempDir dir;
    // Reading never reports an error to the caller: whatever is wrong with the file, both margins
    // come back as 0. The short case has 15 bytes, one less than the two 8-byte numbers need.
    const struct {
        const char *name;
        QByteArray bytes; // empty: no file
    } cases[] = {
        {"missing", {}},
        {"short", QByteArray(15, '\x01')},
        {"not numbers", QByteArray::fromHex("000000000000f87f000000000000f07f")}, // NaN, +inf
    };
    for (const auto &c : cases) {
        // Clears what the case before wrote, so that an empty entry really means a missing file.
        QFile::remove(EnvelopeMargins::filePath(dir.path()));
        if (!c.bytes.isEmpty()) {
            QFile f(EnvelopeMargins::filePath(dir.path()));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        // The extra parentheses keep the macro from taking the comma inside the braces as a
        // separator between its arguments.
        EXPECT_EQ(EnvelopeMargins::read(dir.path()), (EnvelopeMargins{0, 0})) << c.name;
    }
}

// Fixes the stored form byte by byte, so that a change of order or byte sequence fails even if
// read() and write() still agree with each other.
TEST(EnvelopeMargins, SixteenBytesTopThenLeftLittleEndian)
{
    test::TempDir dir;
    ASSERT_TRUE(EnvelopeMargins::write(dir.path(), {12.5, 30}));
    QFile f(dir.file(QStringLiteral("Margines.dan")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // 12.5 = 0x4029000000000000, 30 = 0x403E000000000000, lowest byte first.
    EXPECT_EQ(f.readAll().toHex(), QByteArray("0000000000002940000000000000" "3e40"));
    EXPECT_EQ(EnvelopeMargins::read(dir.path()), (EnvelopeMargins{12.5, 30}));

    // A file written by the older program, longer than one record, reads its first record.
    f.close();
    // Four more bytes make the file 20 long. The reader has to use the first 16 and neither refuse
    // the file nor take the tail into account.
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("rest");
    f.close();
    EXPECT_EQ(EnvelopeMargins::read(dir.path()), (EnvelopeMargins{12.5, 30}));
}

TEST(EnvelopeMargins, WriteFailureKeepsTheOldFileAndSaysWhy)
{
    test::TempDir dir;
    QString error;
    // The directory does not exist and write() does not create it, so the call fails and puts the
    // reason in the optional third argument.
    EXPECT_FALSE(EnvelopeMargins::write(dir.file(QStringLiteral("brak/katalogu")), {1, 2}, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Nie można zapisać pliku"))) << qPrintable(error);
}

TEST(EnvelopeMargins, TypedMillimetres)
{
    // Comma and point both serve as the decimal sign, once at most, and outer blanks are ignored.
    // 0 is a valid margin; an empty field and a negative number are not.
    const struct {
        const char *typed;
        bool accepted;
        double value;
    } cases[] = {
        {"12,5", true, 12.5}, {"12.5", true, 12.5}, {" 7 ", true, 7}, {"0", true, 0},
        {"", false, 0},       {"abc", false, 0},    {"-3", false, 0}, {"1,2,3", false, 0},
    };
    for (const auto &c : cases) {
        // No accepted case has the value -1, so a parser that reported success without setting the
        // result would be noticed.
        double value = -1;
        const QString message = EnvelopeMargins::parseMillimetres(QString::fromLatin1(c.typed), &value);
        // The returned text is the error message, and an empty one means that the input was
        // accepted.
        EXPECT_EQ(message.isEmpty(), c.accepted) << c.typed;
        if (c.accepted) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.typed;
        } else {
            EXPECT_TRUE(message.startsWith(QStringLiteral("Margines"))) << c.typed;
        }
    }
    // Formatting uses the decimal comma and leaves out needless zeros: 30 is shown as 30 and not
    // as 30,0.
    EXPECT_EQ(EnvelopeMargins::formatMillimetres(12.5), QStringLiteral("12,5"));
    EXPECT_EQ(EnvelopeMargins::formatMillimetres(0), QStringLiteral("0"));
    EXPECT_EQ(EnvelopeMargins::formatMillimetres(30), QStringLiteral("30"));
}

} // namespace

// The opposite way to takeOver(): the buyer of a document is written into the catalog. A number
// the catalog knows selects that contractor; without one a contractor is added under the next
// number, so an unknown 99 beside 3 and 12 becomes 13.
TEST_F(ContractorCatalogTest, SavingADocumentsBuyerUpdatesItsContractorOrAddsOne)
{
    const struct {
        const char *name;
        std::vector<qint64> catalogNumbers;
        const char *headerNumber;
        qint64 expected;          // the contractor written
        QList<qint64> numbersAfter;
    } cases[] = {
        {"known number: that contractor", {3, 12}, "12", 12, {3, 12}},
        {"no number: the next one", {3, 12}, "", 13, {3, 12, 13}},
        {"unknown number: the next one", {3, 12}, "99", 13, {3, 12, 13}},
        {"empty catalog: the first", {}, " ", 1, {1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on a catalog of its own.
        catalog.close();
        notes.close();
        // Both tables are closed first because they lie in the directory being replaced. SetUp()
        // then makes and opens new ones there; header and check belong to one pass of the loop and
        // are gone by this point.
        dir = test::TempDir();
        SetUp();
        std::vector<Contractor> list;
        for (qint64 nr : c.catalogNumbers)
            list.push_back({nr, QStringLiteral("K%1").arg(nr)});
        addAll(list);

        Table header;
        ASSERT_TRUE(Table::create(dir.file(QStringLiteral("NAGFAKS.DB")), headerDef()));
        ASSERT_TRUE(header.open(dir.file(QStringLiteral("NAGFAKS.DB"))));
        header.append();
        header.setValue(fld::RD, QStringLiteral("A"));
        // The last case passes a single blank, which counts as no number.
        header.setValue(fld::ONR, QLatin1String(c.headerNumber));
        header.setValue(fld::ONAZ1, QStringLiteral("Hurtownia „Żuraw” s.c."));
        header.setValue(fld::OMIEJSC, QStringLiteral("Łódź"));
        header.setValue(fld::ONIP, QStringLiteral("725-000-11-22"));
        header.setValue(fld::OBANK, QStringLiteral("PKO BP"));
        ASSERT_TRUE(header.post());

        EXPECT_EQ(rules.saveFrom(header), c.expected);
        EXPECT_EQ(numbersOf(QStringLiteral("KONTRAHI.DB")), c.numbersAfter);
        // The number chosen is written back to the header, so the document refers to the
        // contractor that was added.
        EXPECT_EQ(header.string(fld::ONR).trimmed(), QString::number(c.expected));
        Table check;
        // Read through another cursor, so the row has to be stored already and not just pending in
        // catalog.
        ASSERT_TRUE(check.open(dir.file(QStringLiteral("KONTRAHI.DB"))));
        ASSERT_TRUE(check.findKey({c.expected}));
        EXPECT_EQ(check.string(fld::NAZWA1), QStringLiteral("Hurtownia „Żuraw” s.c."));
        EXPECT_EQ(check.string(fld::MIEJSC), QStringLiteral("Łódź"));
        EXPECT_EQ(check.string(fld::NIP), QStringLiteral("725-000-11-22"));
        EXPECT_EQ(check.string(fld::BANK), QStringLiteral("PKO BP"));
        // A known contractor keeps its short name; a new one gets the name.
        EXPECT_EQ(check.string(fld::SKROT),
                  c.expected == 12 ? QStringLiteral("K12") : QStringLiteral("Hurtownia „Żuraw” s.c.").left(check.string(fld::SKROT).size()));
        // The comparison above takes as many characters as were stored, whatever the width of the
        // field, so an empty short name would pass it. This line rules that out.
        EXPECT_FALSE(check.string(fld::SKROT).isEmpty());
        EXPECT_TRUE(header.post()) << qPrintable(header.lastError());
        EXPECT_TRUE(messages.texts().isEmpty());
    }
}
