/*
 * Runs Table cursors against real database files in a temporary directory and checks what they
 * show and what they write. The CursorTest fixture creates and opens a fresh KONTR table before
 * each of its tests; a test fills it through add() and then walks, searches, narrows or edits it.
 * The position lives in the table itself, so a test places the cursor before it reads a field, and
 * the order of calls in a test matters. Where the file's content is in question, a second Table is
 * opened on the same path, so the values do not come from the cursor that wrote them. Three tests
 * stand outside the fixture: two for Polish collation and one for field lookup by name.
 */
#include "foundation/core/Messages.h"
#include "foundation/store/PolishCollation.h"
#include "foundation/startup/Session.h"
#include "foundation/store/StoreInternals.h"
#include "foundation/store/Record.h"
#include "foundation/store/Table.h"
#include "tests/support/TestSupport.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace qx;

namespace {

// The order of the fields counts: the paging tests read column 0 as NR and column 1 as NAZWA, and
// ValuesKeepTheirTypes checks types by position. A field put in the middle shifts those numbers.
// The primary key and the two named indexes make up the three that describe() must report.
TableDef contractorsDef()
{
    return TableDef(QStringLiteral("KONTR"))
        .integer(QStringLiteral("NR"))
        .alpha(QStringLiteral("NAZWA"), 40)
        .alpha(QStringLiteral("NIP"), 13)
        .money(QStringLiteral("SALDO"))
        .number(QStringLiteral("ILOSC"))
        .logical(QStringLiteral("AKTYWNY"))
        .memo(QStringLiteral("OPIS"), 240)
        .primary(QStringLiteral("NR"))
        .index(QStringLiteral("Ninx"), QStringLiteral("NAZWA"))
        .index(QStringLiteral("Kinx"), QStringLiteral("NIP;NR"));
}

class CursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept in a member because several tests open a second Table on the same file.
        path = dir.file(QStringLiteral("KONTR.DB"));
        // A fatal failure in SetUp() makes the test framework skip the test body, so no test runs
        // on a table that was not created or opened.
        ASSERT_TRUE(Table::create(path, contractorsDef()));
        ASSERT_TRUE(table.open(path));
    }
    // Writes one record and leaves it posted. The assertion at the end returns from this helper
    // only: a refused post is recorded as a failure, but the calling test goes on. ILOSC, AKTYWNY
    // and OPIS are not set here, while SALDO is always given a value, 0 by default.
    void add(qint64 nr, const QString &name, const QString &nip = {}, qint64 saldoUnits = 0)
    {
        table.append();
        table.setValue(QStringLiteral("NR"), nr);
        table.setValue(QStringLiteral("NAZWA"), name);
        table.setValue(QStringLiteral("NIP"), nip);
        // The amount is passed in units, the same whole number that money().units() gives back
        // later.
        table.setValue(QStringLiteral("SALDO"), saldoUnits);
        ASSERT_TRUE(table.post()) << qPrintable(table.lastError());
    }
    // Moves the cursor: it starts from the first record of the current order and leaves the table
    // at its end.
    QStringList names()
    {
        QStringList list;
        for (table.first(); !table.eof(); table.next())
            list << table.string(QStringLiteral("NAZWA"));
        return list;
    }
    // Walks from the last record to the first but prepends each name, so a correct walk gives the
    // same list as names() and both can be compared with one expected order. It leaves the table
    // at its beginning.
    QStringList namesBackwards()
    {
        QStringList list;
        for (table.last(); !table.bof(); table.prior())
            list.prepend(table.string(QStringLiteral("NAZWA")));
        return list;
    }

    // Declared before the table on purpose of order: members are destroyed in reverse, so the
    // table goes before the directory that holds its file.
    test::TempDir dir;
    QString path;
    Table table;
};

} // namespace

// The sort key exists twice, as an SQL expression and as a C++ function. Each sample goes through
// both and the results must be equal, otherwise the order the database gives and the order the C++
// code expects would part.
TEST(PolishCollation, SqlExpressionAgreesWithCpp)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("T.DB"));
    ASSERT_TRUE(Table::create(path, TableDef(QStringLiteral("T")).alpha(QStringLiteral("A"), 40)));
    // Serves only as an open database to run the expression on; no record is ever added to it.
    Table t;
    ASSERT_TRUE(t.open(path));
    // The samples mix cases, spaces and digits, and include a null string and a letter that is not
    // Polish.
    const QStringList samples = {QStringLiteral("Łódź"), QStringLiteral("żółć"), QStringLiteral("ZAŻÓŁĆ gęślą jaźń"),
                                 QStringLiteral("abc 12"), QString(), QStringLiteral("Ąę ĆŃ ŚŹŻ"),
                                 QStringLiteral("Müller")};
    for (const QString &s : samples) {
        // The expression is built around a placeholder where a column name could stand, and the
        // sample is bound to it, so no table row is needed.
        auto sqlKey = StoreInternals::scalar(t, QStringLiteral("SELECT ") + polishSortKeySql(QStringLiteral("?")), {s});
        ASSERT_TRUE(sqlKey.has_value());
        EXPECT_EQ(sqlKey->toString(), polishSortKey(s)) << qPrintable(s);
    }
}

// Accented letters count as letters of their own, after the plain one. "Azja" therefore comes
// before "ąb" even though z follows b: the first letter already decides. In the same way "lz"
// precedes "Łódź", and "Źródło" precedes "Żaba" because ź comes before ż.
TEST(PolishCollation, OrdersAsAPolishReader)
{
    // Each entry sorts before the next one.
    const QStringList ordered = {QStringLiteral("a"),     QStringLiteral("Azja"),  QStringLiteral("ąb"),
                                 QStringLiteral("B"),     QStringLiteral("Lwów"),  QStringLiteral("lz"),
                                 QStringLiteral("Łódź"),  QStringLiteral("łza"),   QStringLiteral("M"),
                                 QStringLiteral("Oz"),    QStringLiteral("Ósmy"),  QStringLiteral("Sz"),
                                 QStringLiteral("Śląsk"), QStringLiteral("Zz"),    QStringLiteral("Źródło"),
                                 QStringLiteral("Żaba"),  QStringLiteral("żbik")};
    // Only neighbours are compared, which makes 16 pairs for the 17 entries. The bound is written
    // as i + 1 < size so that the last entry is not paired with one past the end.
    for (int i = 0; i + 1 < ordered.size(); ++i)
        EXPECT_LT(comparePolish(ordered[i], ordered[i + 1]), 0) << qPrintable(ordered[i]) << " < "
                                                                << qPrintable(ordered[i + 1]);
    // Case makes no difference, for letters outside ASCII too.
    EXPECT_EQ(comparePolish(QStringLiteral("łódź"), QStringLiteral("ŁÓDŹ")), 0);
}

// With no records the beginning and the end are both true at once. Moving either way must be
// harmless, and edit() must refuse because there is no current record to change.
TEST_F(CursorTest, EmptyTableIsAtBothEnds)
{
    table.first();
    EXPECT_TRUE(table.eof());
    EXPECT_TRUE(table.bof());
    EXPECT_TRUE(table.isEmpty());
    EXPECT_EQ(table.recordCount(), 0);
    table.next();
    table.prior();
    EXPECT_TRUE(table.eof());
    EXPECT_FALSE(table.edit());
}

TEST_F(CursorTest, WalksBothWaysAcrossBatchBoundaries)
{
    ASSERT_TRUE(table.beginTransaction());
    // Records go in from 1000 down to 1, the reverse of the key order. A walk that yields 1, 2, 3
    // and so on therefore shows the order of the primary key and not that of insertion.
    for (int i = 1000; i >= 1; --i)
        add(i, QStringLiteral("Firma %1").arg(i, 4, 10, QLatin1Char('0')));
    ASSERT_TRUE(table.commitTransaction());
    EXPECT_EQ(table.recordCount(), 1000);

    QList<qint64> forward;
    for (table.first(); !table.eof(); table.next())
        forward << table.integer(QStringLiteral("NR"));
    // The size is asserted before the loop below indexes the list, so a short walk fails here
    // instead of reading past its end.
    ASSERT_EQ(forward.size(), 1000);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(forward[i], i + 1);

    QList<qint64> backward;
    for (table.last(); !table.bof(); table.prior())
        backward << table.integer(QStringLiteral("NR"));
    ASSERT_EQ(backward.size(), 1000);
    EXPECT_EQ(backward.first(), 1000);
    EXPECT_EQ(backward.last(), 1);

    // Back and forth in the middle of a batch keeps the order.
    table.first();
    // Starting on NR 1, 300 steps forward reach 301, and 299 steps back from there reach 2.
    for (int i = 0; i < 300; ++i)
        table.next();
    EXPECT_EQ(table.integer(QStringLiteral("NR")), 301);
    for (int i = 0; i < 299; ++i)
        table.prior();
    EXPECT_EQ(table.integer(QStringLiteral("NR")), 2);
    // The first step reaches NR 1 and the second finds nothing before it. That second step sets
    // bof() but leaves record 1 current, so its fields can still be read.
    table.prior();
    table.prior();
    EXPECT_TRUE(table.bof());
    EXPECT_EQ(table.integer(QStringLiteral("NR")), 1);
}

// A scan reads its records into the storage of records it went past: every value must still be
// the record's own (shorter and longer text, Polish letters, empty and missing fields, numbers),
// and a value someone kept must not change when its record's storage is read into again.
TEST_F(CursorTest, ScansReadEveryRecordWhole)
{
    // What one record should hold. The marker -1 cannot be mistaken for a real amount: negative
    // amounts occur only where nr % 5 is 2, and the smallest such nr is 2.
    struct Expected {
        QString name; // null: the field is empty
        qint64 saldo; // -1: the field is empty
        double ilosc;
    };
    // The content follows from the number alone, so the writing loop and the checks share it
    // without storing anything. Neighbours differ in length and in missing fields: 5 has no name
    // and no amount, 6 a long name and 600, 7 Polish letters and -7, 8 the short "X8" and 0, 9 an
    // empty name and 9. A leftover from another record would show.
    auto expectedOf = [](int nr) -> Expected {
        switch (nr % 5) {
        case 0: return {QString(), -1, nr * 0.5};
        case 1: return {QStringLiteral("Przedsiebiorstwo %1 ABCDEFGHIJKLMNOP").arg(nr), nr * 100, 0.0};
        case 2: return {QStringLiteral("Łódź %1 – źdźbło").arg(nr), -nr, 1.25};
        case 3: return {QStringLiteral("X%1").arg(nr), 0, -2.0};
        // An empty text that is not null: the name is written, and must read back as present
        // though empty, unlike case 0, where the field is never set.
        default: return {QLatin1String(""), nr, 3.0};
        }
    };
    const int n = 1500; // more than the cursor keeps at once
    ASSERT_TRUE(table.beginTransaction());
    for (int nr = 1; nr <= n; ++nr) {
        const Expected e = expectedOf(nr);
        table.append();
        table.setValue(QStringLiteral("NR"), nr);
        // Leaving a field unset is what makes it null in the record.
        if (!e.name.isNull())
            table.setValue(QStringLiteral("NAZWA"), e.name);
        // Case 2 has negative amounts that are real, so the sign alone cannot tell whether to
        // write. For nr 7 the amount -7 is written; for nr 5 the marker -1 is not.
        if (e.saldo >= 0 || nr % 5 == 2)
            table.setValue(QStringLiteral("SALDO"), e.saldo);
        table.setValue(QStringLiteral("ILOSC"), e.ilosc);
        ASSERT_TRUE(table.post()) << qPrintable(table.lastError());
    }
    ASSERT_TRUE(table.commitTransaction());

    // Takes the record number from the cursor and works out the rest from it, so it fits walks in
    // either direction. A failed assertion leaves only this lambda, not the walk; the trace adds
    // the name of the pass to the message.
    auto check = [&](const char *pass) {
        SCOPED_TRACE(pass);
        const int nr = int(table.integer(QStringLiteral("NR")));
        const Expected e = expectedOf(nr);
        ASSERT_EQ(table.isNull(QStringLiteral("NAZWA")), e.name.isNull()) << nr;
        // A null and an empty QString compare equal, so this line cannot tell them apart; the
        // isNull() comparison before it does.
        ASSERT_EQ(table.string(QStringLiteral("NAZWA")), e.name.isNull() ? QString() : e.name) << nr;
        ASSERT_EQ(table.isNull(QStringLiteral("SALDO")), e.saldo == -1 && nr % 5 != 2) << nr;
        if (!table.isNull(QStringLiteral("SALDO")))
            ASSERT_EQ(table.money(QStringLiteral("SALDO")).units(), e.saldo) << nr;
        ASSERT_EQ(table.value(QStringLiteral("NR")).typeId(), QMetaType::LongLong);
        // The type must stay a double even for whole values such as 0.0 and -2.0, which occur in
        // cases 1 and 3.
        ASSERT_EQ(table.value(QStringLiteral("ILOSC")).typeId(), QMetaType::Double);
        ASSERT_DOUBLE_EQ(table.number(QStringLiteral("ILOSC")), e.ilosc) << nr;
    };

    table.first();
    // The name of record 1 is kept both as a string and as a variant. Qt shares text buffers
    // between copies, so the later passes must not overwrite a buffer that one of these still
    // refers to.
    const QString kept = table.string(QStringLiteral("NAZWA"));
    const QVariant keptValue = table.value(QStringLiteral("NAZWA"));
    ASSERT_EQ(kept, expectedOf(1).name);
    // The second pass starts with storage that the first one has already filled.
    for (int pass = 0; pass < 2; ++pass) {
        int count = 0;
        for (table.first(); !table.eof(); table.next(), ++count) {
            ASSERT_EQ(table.integer(QStringLiteral("NR")), count + 1);
            check("forward");
        }
        EXPECT_EQ(count, n);
    }
    int count = 0;
    for (table.last(); !table.bof(); table.prior(), ++count) {
        // The count starts at 0, so the walk must show 1500, 1499 and so on down to 1.
        ASSERT_EQ(table.integer(QStringLiteral("NR")), n - count);
        check("backward");
    }
    EXPECT_EQ(count, n);
    EXPECT_EQ(kept, expectedOf(1).name);
    EXPECT_EQ(keptValue.toString(), expectedOf(1).name);

    // Fields are named in any case.
    table.first();
    for (const QString &name : {QStringLiteral("NAZWA"), QStringLiteral("nazwa"), QStringLiteral("Nazwa"), QStringLiteral("nAZWA")})
        EXPECT_EQ(table.string(name), expectedOf(1).name) << qPrintable(name);
    EXPECT_TRUE(table.hasField(QStringLiteral("ilosc")));
    EXPECT_FALSE(table.hasField(QStringLiteral("NAZWA2")));
    // Asking for a field that does not exist gives an invalid variant and no failure.
    EXPECT_FALSE(table.value(QStringLiteral("NAZWA2")).isValid());
}

// A long read-only pass asks for a few fields: the others are not read, the order and ranges
// of the indexes still hold, and nothing is written from a record read in part.
TEST_F(CursorTest, APassOverSomeFieldsReadsThoseAndRefusesChanges)
{
    // Names run against the numbers: NR 1 is "Firma 599" and NR 600 is "Firma 000". NIP takes the
    // values 0 to 6 in turn, so each NIP is shared by many records.
    for (int nr = 1; nr <= 600; ++nr)
        add(nr, QStringLiteral("Firma %1").arg(600 - nr, 3, 10, QLatin1Char('0')), QStringLiteral("%1").arg(nr % 7),
            nr * 10000);
    ASSERT_TRUE(table.setIndex(QStringLiteral("Kinx")));
    // Only the first field of the compound index is given, so the range holds every record with
    // NIP "3", ordered by NR within it: 3, 10, 17 and so on up to 598.
    table.setRange({QStringLiteral("3")}, {QStringLiteral("3")});
    // The restriction is set after the index and range and leaves both in force. The field name is
    // given in lower case and still matches.
    ASSERT_TRUE(table.readOnlyFields({QStringLiteral("saldo")}));
    qint64 count = 0, previous = 0;
    for (table.first(); !table.eof(); table.next(), ++count) {
        const qint64 nr = table.integer(QStringLiteral("NR")); // an index field: always read
        EXPECT_GT(nr, previous);
        previous = nr;
        EXPECT_EQ(nr % 7, 3);
        EXPECT_EQ(table.money(QStringLiteral("SALDO")).units(), nr * 10000);
        EXPECT_TRUE(table.isNull(QStringLiteral("ILOSC")));
    }
    // From 3 to 598 in steps of 7 there are 595 / 7 = 85 steps, hence 86 records.
    EXPECT_EQ(count, 86);
    // NAZWA is in no index of this order but in another one: read as well.
    table.first();
    // The first record of the range is NR 3, and 600 - 3 gives 597.
    EXPECT_EQ(table.string(QStringLiteral("NAZWA")), QStringLiteral("Firma 597"));
    EXPECT_FALSE(table.edit());
    EXPECT_TRUE(table.lastError().contains(QStringLiteral("części pól"))) << qPrintable(table.lastError());
    // Starting a new record is possible in this state, but posting it must fail. The record then
    // stays pending until cancel() drops it.
    table.insert();
    table.setValue(QStringLiteral("NR"), 1000);
    EXPECT_FALSE(table.post());
    table.cancel();
    // An unknown field name is refused.
    EXPECT_FALSE(table.readOnlyFields({QStringLiteral("NIEMA")}));

    // Every field again: the same record whole, and it can be changed.
    ASSERT_TRUE(table.readOnlyFields({}));
    // The index and the range outlive the change of fields, so the first record is NR 3 again and
    // not NR 1.
    table.first();
    EXPECT_EQ(table.integer(QStringLiteral("NR")), 3);
    ASSERT_TRUE(table.edit());
    table.setValue(QStringLiteral("ILOSC"), 2.5);
    ASSERT_TRUE(table.post()) << qPrintable(table.lastError());
    // 3 * 10000 units, unchanged by a post that set only ILOSC.
    EXPECT_EQ(table.money(QStringLiteral("SALDO")).units(), 30000);
    EXPECT_DOUBLE_EQ(table.number(QStringLiteral("ILOSC")), 2.5);
}

// Field names are found by where their text lives: a name made anew at a place another name
// had before is still found by what it says.
TEST(FieldLayout, NamesAreFoundByTheirTextWhereverItLives)
{
    FieldLayout layout;
    const QStringList names = {QStringLiteral("NR"), QStringLiteral("NAZWA"), QStringLiteral("NIP"),
                               QStringLiteral("SALDO"), QStringLiteral("ILOSC"), QStringLiteral("OPIS")};
    QList<FieldDef> fields;
    for (const QString &n : names)
        fields << FieldDef{n, FieldType::Alpha, 10, false};
    // Fields of the second list are numbered on after those of the first: with six names at 0 to
    // 5, WARTOSC gets 6.
    layout.setFields(fields, {FieldDef{QStringLiteral("WARTOSC"), FieldType::Money, 0, false}});
    // Several rounds repeat the same lookups, so answers given after earlier lookups, hits and
    // misses alike, are checked as well.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < names.size(); ++i) {
            // A fresh copy each time: the allocator tends to hand out the same place again.
            const QString copy = QString(names[i].data(), names[i].size());
            EXPECT_EQ(layout.indexOf(copy), i) << qPrintable(copy);
            EXPECT_EQ(layout.indexOf(names[i]), i);
            EXPECT_EQ(layout.indexOf(names[i].toLower()), i);
            // A copy of the following name, looked up while the first copy is still alive. The
            // remainder wraps the last name round to the first: for i = 5 the expected position is
            // 0.
            const QString other = QString(names[(i + 1) % names.size()].data(), names[(i + 1) % names.size()].size());
            EXPECT_EQ(layout.indexOf(other), (i + 1) % names.size());
            // A name that is not in the layout gives -1, even right after lookups that succeeded.
            EXPECT_EQ(layout.indexOf(QStringLiteral("NIEMA%1").arg(i)), -1);
        }
        EXPECT_EQ(layout.indexOf(QStringLiteral("wartosc")), 6);
    }
}

TEST_F(CursorTest, SecondaryIndexOrdersPolishTextIgnoringCase)
{
    const QStringList inserted = {QStringLiteral("Żabka"), QStringLiteral("łąka"),  QStringLiteral("Lipa"),
                                  QStringLiteral("ala"),   QStringLiteral("Ósemka"), QStringLiteral("Zorza"),
                                  QStringLiteral("Ćma"),   QStringLiteral("Cebula"), QStringLiteral("ŁOSOŚ"),
                                  QStringLiteral("Mak")};
    // NR follows the order of insertion, which is not alphabetical, so the expected list can only
    // come from the name index.
    for (int i = 0; i < inserted.size(); ++i)
        add(i + 1, inserted[i]);
    ASSERT_TRUE(table.setIndex(QStringLiteral("Ninx")));
    // "łąka" comes before "ŁOSOŚ" because ą sorts before o and the capitals do not count. Both
    // follow "Lipa", since ł comes after l.
    const QStringList expected = {QStringLiteral("ala"),    QStringLiteral("Cebula"), QStringLiteral("Ćma"),
                                  QStringLiteral("Lipa"),   QStringLiteral("łąka"),   QStringLiteral("ŁOSOŚ"),
                                  QStringLiteral("Mak"),    QStringLiteral("Ósemka"), QStringLiteral("Zorza"),
                                  QStringLiteral("Żabka")};
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(namesBackwards(), expected);
}

TEST_F(CursorTest, KeySearchesAndLocate)
{
    // NIP "222" belongs to records 2 and 4, which the compound index searches below depend on.
    add(1, QStringLiteral("Kowalski"), QStringLiteral("111"));
    add(2, QStringLiteral("Łukasiewicz"), QStringLiteral("222"));
    add(3, QStringLiteral("Lis"), QStringLiteral("333"));
    add(4, QStringLiteral("Nowak"), QStringLiteral("222"));

    ASSERT_TRUE(table.setIndex(QStringLiteral("Ninx")));
    // Exact search on a case-insensitive index.
    EXPECT_TRUE(table.findKey({QStringLiteral("łukasiewicz")}));
    EXPECT_EQ(table.integer(QStringLiteral("NR")), 2);
    // A failed exact search leaves the position alone.
    EXPECT_FALSE(table.findKey({QStringLiteral("Łuk")}));
    EXPECT_EQ(table.integer(QStringLiteral("NR")), 2);
    // Nearest: "Ł" lands after every "L".
    table.findNearest({QStringLiteral("Ł")});
    EXPECT_EQ(table.string(QStringLiteral("NAZWA")), QStringLiteral("Łukasiewicz"));
    // No name begins with "Lz". The order is Kowalski, Lis, Łukasiewicz, Nowak, and the search
    // stops at the first entry not before the key, which is Łukasiewicz.
    table.findNearest({QStringLiteral("Lz")});
    EXPECT_EQ(table.string(QStringLiteral("NAZWA")), QStringLiteral("Łukasiewicz"));
    // When every entry sorts before the key there is nothing to stop at, and the table is at its
    // end.
    table.findNearest({QStringLiteral("Zzz")});
    EXPECT_TRUE(table.eof());

    // Compound index: NIP then NR.
    ASSERT_TRUE(table.setIndex(QStringLiteral("Kinx")));
    // Values are given in the order of the index fields. The NR is needed here to reach the second
    // of the two records with NIP "222".
    EXPECT_TRUE(table.findKey({QStringLiteral("222"), 4}));
    EXPECT_EQ(table.string(QStringLiteral("NAZWA")), QStringLiteral("Nowak"));
    // With fewer values than the index has fields, only the leading ones are compared, and the
    // first match in index order wins: NR 2, although the cursor stood on NR 4.
    EXPECT_TRUE(table.findKey({QStringLiteral("222")}));
    EXPECT_EQ(table.integer(QStringLiteral("NR")), 2);

    // Locate, exact, case-insensitive and partial.
    struct Case {
        QString value;
        int options;
        qint64 expected; // 0 = not found
    } cases[] = {
        {QStringLiteral("Lis"), 0, 3},
        {QStringLiteral("lis"), 0, 0},
        {QStringLiteral("lis"), Table::CaseInsensitive, 3},
        {QStringLiteral("Łuk"), Table::PartialKey, 2},
        {QStringLiteral("łUK"), Table::PartialKey | Table::CaseInsensitive, 2},
        {QStringLiteral("Luk"), Table::PartialKey | Table::CaseInsensitive, 0},
    };
    // Unlike findKey() on the name index, locate() minds case unless told otherwise, so "lis"
    // alone finds nothing. "Luk" fails even without regard to case, because ł is a different
    // letter from l and not an accented form of it. The search works on NAZWA although the current
    // index does not contain that field.
    for (const Case &c : cases) {
        const bool found = table.locate({QStringLiteral("NAZWA")}, {c.value}, c.options);
        EXPECT_EQ(found, c.expected != 0) << qPrintable(c.value);
        if (found)
            EXPECT_EQ(table.integer(QStringLiteral("NR")), c.expected) << qPrintable(c.value);
    }
    EXPECT_TRUE(table.locate({QStringLiteral("NIP"), QStringLiteral("NR")}, {QStringLiteral("222"), 4}));
    EXPECT_EQ(table.string(QStringLiteral("NAZWA")), QStringLiteral("Nowak"));
}

TEST_F(CursorTest, RangesFiltersAndCounts)
{
    for (int i = 1; i <= 600; ++i)
        add(i, QStringLiteral("F%1").arg(i), QString::number(i % 3));
    // No index has been chosen, so the range applies to the primary key. Both ends belong to it:
    // 100 to 199 gives 100 records.
    table.setRange({100}, {199});
    EXPECT_EQ(table.recordCount(), 100);
    table.first();
    EXPECT_EQ(table.integer(QStringLiteral("NR")), 100);
    table.last();
    EXPECT_EQ(table.integer(QStringLiteral("NR")), 199);
    // Record 200 exists, but the range ends at 199, and stepping past its last record counts as
    // the end of the table.
    table.next();
    EXPECT_TRUE(table.eof());

    // Filter inside a range; counts and walks agree.
    table.setFilter([](const RecordView &r) { return r.integer(QStringLiteral("NR")) % 10 == 0; });
    // Range and filter apply together: 100, 110, ..., 190.
    EXPECT_EQ(table.recordCount(), 10);
    QList<qint64> seen;
    for (table.first(); !table.eof(); table.next())
        seen << table.integer(QStringLiteral("NR"));
    EXPECT_EQ(seen.size(), 10);
    EXPECT_EQ(seen.first(), 100);
    EXPECT_EQ(seen.last(), 190);

    // A sparse filter over the whole table still finds records past many batches.
    table.cancelRange();
    // This replaces the earlier filter instead of adding to it: 577 is not a multiple of 10, so
    // both together would leave nothing.
    table.setFilter([](const RecordView &r) { return r.integer(QStringLiteral("NR")) == 577; });
    EXPECT_EQ(table.recordCount(), 1);
    table.first();
    EXPECT_EQ(table.integer(QStringLiteral("NR")), 577);
    table.clearFilter();
    EXPECT_EQ(table.recordCount(), 600);

    // Range on the compound index by its first field only.
    table.setIndex(QStringLiteral("Kinx"));
    table.setRange({QStringLiteral("1")}, {QStringLiteral("1")});
    // NIP "1" belongs to 1, 4, ..., 598, a third of the 600 records.
    EXPECT_EQ(table.recordCount(), 200);
}

TEST_F(CursorTest, MasterDetailFollowsTheMaster)
{
    const QString linesPath = dir.file(QStringLiteral("LINES.DB"));
    ASSERT_TRUE(Table::create(linesPath, TableDef(QStringLiteral("LINES"))
                                             .integer(QStringLiteral("NR"))
                                             .integer(QStringLiteral("LP"))
                                             .alpha(QStringLiteral("TOWAR"), 20)
                                             .primary(QStringLiteral("NR;LP"))));
    add(1, QStringLiteral("A"));
    add(2, QStringLiteral("B"));
    add(3, QStringLiteral("C"));
    Table lines;
    ASSERT_TRUE(lines.open(linesPath));
    // Record 1 gets three lines, record 2 none and record 3 one, so each step of the master must
    // show a different count.
    for (int nr : {1, 1, 1, 3})
    {
        lines.append();
        lines.setValue(QStringLiteral("NR"), nr);
        // The number grows with the table, which keeps the pair NR and LP unique.
        lines.setValue(QStringLiteral("LP"), lines.recordCount() + 1);
        lines.setValue(QStringLiteral("TOWAR"), QStringLiteral("T"));
        ASSERT_TRUE(lines.post());
    }
    // Linked only after the lines are written, because from here on the link limits what the table
    // shows and supplies NR for new records. The steps below move only the master; the details
    // follow without any call on them.
    lines.setMasterLink(&table, {QStringLiteral("NR")});
    table.first();
    EXPECT_EQ(lines.recordCount(), 3);
    table.next();
    EXPECT_EQ(lines.recordCount(), 0);
    EXPECT_TRUE(lines.eof());
    table.next();
    EXPECT_EQ(lines.recordCount(), 1);
    // A new detail record takes the master's key.
    lines.append();
    lines.setValue(QStringLiteral("LP"), 10);
    ASSERT_TRUE(lines.post());
    // NR was not set by hand: it comes from master record 3, which is current.
    EXPECT_EQ(lines.integer(QStringLiteral("NR")), 3);
    EXPECT_EQ(lines.recordCount(), 2);
}

TEST_F(CursorTest, AMasterBeingInsertedHasNoDetails)
{
    const QString linesPath = dir.file(QStringLiteral("LINES.DB"));
    ASSERT_TRUE(Table::create(linesPath, TableDef(QStringLiteral("LINES"))
                                             .integer(QStringLiteral("NR"))
                                             .integer(QStringLiteral("LP"))
                                             .alpha(QStringLiteral("TOWAR"), 20)
                                             .primary(QStringLiteral("NR;LP"))));
    add(1, QStringLiteral("A"));
    Table lines;
    ASSERT_TRUE(lines.open(linesPath));
    for (int lp : {1, 2}) {
        lines.append();
        lines.setValue(QStringLiteral("NR"), 1);
        lines.setValue(QStringLiteral("LP"), lp);
        ASSERT_TRUE(lines.post());
    }
    lines.setMasterLink(&table, {QStringLiteral("NR")});
    table.first();
    ASSERT_EQ(lines.recordCount(), 2);
    int moves = 0;
    // The lambda holds a reference to a local counter, while the table belongs to the fixture and
    // outlives this function. The returned number is what takes the listener off again at the end.
    const int listener = table.addScrollListener([&moves] { ++moves; });

    // The new master record is the current one: the details of the one before are not its.
    table.insert();
    EXPECT_EQ(moves, 1) << "watchers hear of the new current record";
    // The new master has no key yet, so no line can match, although two lines exist for the record
    // that was current before.
    EXPECT_EQ(lines.recordCount(), 0);
    EXPECT_TRUE(lines.isEmpty());
    table.setValue(QStringLiteral("NR"), 2);
    table.setValue(QStringLiteral("NAZWA"), QStringLiteral("B"));
    ASSERT_TRUE(table.post());
    EXPECT_EQ(lines.recordCount(), 0) << "the written record has no lines yet";
    lines.append();
    lines.setValue(QStringLiteral("LP"), 1);
    ASSERT_TRUE(lines.post());
    // Once the master is posted with NR 2, a new line takes that number.
    EXPECT_EQ(lines.integer(QStringLiteral("NR")), 2);

    // A new record given up: the details are those of the record the cursor returns to.
    table.first();
    ASSERT_EQ(table.integer(QStringLiteral("NR")), 1);
    table.insert();
    EXPECT_EQ(lines.recordCount(), 0);
    table.cancel();
    // cancel() alone brings back record 1 and its two lines; no further move is needed.
    EXPECT_EQ(lines.recordCount(), 2);
    table.removeScrollListener(listener);
}

TEST_F(CursorTest, BookmarksCalculatedFieldsAndChangeHooks)
{
    // A table of its own, because the calculated field and its handler are set up here before the
    // file is opened. It works on the same file as the fixture's table.
    Table calc;
    calc.addCalculatedField({QStringLiteral("OPISNR"), FieldType::Alpha, 60});
    int calcRuns = 0;
    // The handler fills the calculated field through setValue() while the table is only being
    // browsed; no edit() is needed for that.
    calc.setCalcHandler([&calcRuns](Table &t) {
        ++calcRuns;
        t.setValue(QStringLiteral("OPISNR"),
                   QStringLiteral("%1 (%2)").arg(t.string(QStringLiteral("NAZWA"))).arg(t.integer(QStringLiteral("NR"))));
    });
    add(1, QStringLiteral("Alfa"));
    add(2, QStringLiteral("Beta"));
    ASSERT_TRUE(calc.open(path));
    calc.last();
    const Bookmark mark = calc.bookmark();
    EXPECT_EQ(calc.string(QStringLiteral("OPISNR")), QStringLiteral("Beta (2)"));
    EXPECT_EQ(calc.string(QStringLiteral("OPISNR")), QStringLiteral("Beta (2)"));
    // The count covers open(), last() and both reads together, so the second read must use the
    // value computed for the first.
    EXPECT_EQ(calcRuns, 1); // computed once per record shown
    calc.first();
    EXPECT_EQ(calc.string(QStringLiteral("OPISNR")), QStringLiteral("Alfa (1)"));
    ASSERT_TRUE(calc.gotoBookmark(mark));
    EXPECT_EQ(calc.integer(QStringLiteral("NR")), 2);

    QStringList changed;
    // The rule itself sets another field. NIP has no rule of its own, so the chain stops there and
    // the list holds NAZWA once.
    calc.addChangeRule(QStringLiteral("NAZWA"), [&changed](Table &t, const QString &field) {
        changed << field;
        t.setValue(QStringLiteral("NIP"), QStringLiteral("auto"));
        return RuleOutcome::ok();
    });
    ASSERT_TRUE(calc.edit());
    calc.setValue(QStringLiteral("NAZWA"), QStringLiteral("Gamma"));
    EXPECT_EQ(changed, QStringList{QStringLiteral("NAZWA")});
    EXPECT_EQ(calc.string(QStringLiteral("NIP")), QStringLiteral("auto"));
    // Computed anew from the value being edited, before anything is posted; the earlier "Beta (2)"
    // must not linger.
    EXPECT_EQ(calc.string(QStringLiteral("OPISNR")), QStringLiteral("Gamma (2)"));
    ASSERT_TRUE(calc.post());
    // The change was made through the other table. After the refresh this one must find the
    // written name under the same key.
    table.refresh();
    ASSERT_TRUE(table.findKey({2}));
    EXPECT_EQ(table.string(QStringLiteral("NAZWA")), QStringLiteral("Gamma"));
}

TEST_F(CursorTest, FieldRulesRunInTheirOrderAndTheirOutcomesGoToTheReporter)
{
    // Two rules of one field run in the order they were added, the second seeing what the first
    // did; their messages are reported, not shown, and wait when nobody takes them.
    QStringList runs;
    // Writes the new name in capitals into NIP, so that the second rule can show whether it ran
    // after this one.
    table.addChangeRule(QStringLiteral("NAZWA"), [&runs](Table &t, const QString &) {
        runs << QStringLiteral("pierwsza");
        t.setValue(QStringLiteral("NIP"), t.string(QStringLiteral("NAZWA")).toUpper());
        return RuleOutcome::warning(QStringLiteral("uwaga"));
    });
    // The field is named in lower case here and still gets the rule, next to the first.
    table.addChangeRule(QStringLiteral("nazwa"), [&runs](Table &t, const QString &) {
        runs << QStringLiteral("druga:") + t.string(QStringLiteral("NIP"));
        return t.string(QStringLiteral("NAZWA")).isEmpty() ? RuleOutcome::error(QStringLiteral("pusta"))
                                                            : RuleOutcome::ok();
    });
    add(1, QStringLiteral("alfa"));
    ASSERT_TRUE(table.edit());
    // add() sets NAZWA too and so has already run both rules. The record of those runs and their
    // messages are cleared, so that the checks below count only the next change.
    runs.clear();
    table.takeOutcomes();

    // A warning does not stop the change: setValue() still reports success.
    ASSERT_TRUE(table.setValue(QStringLiteral("NAZWA"), QStringLiteral("beta")));
    EXPECT_EQ(runs, (QStringList{QStringLiteral("pierwsza"), QStringLiteral("druga:BETA")}));
    std::vector<RuleOutcome> waiting = table.takeOutcomes();
    // Only the warning waits. The second rule returned ok(), which leaves nothing to take, and
    // taking the outcomes empties the list.
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].kind, RuleOutcome::Kind::Warning);
    EXPECT_EQ(waiting[0].text, QStringLiteral("uwaga"));
    EXPECT_TRUE(table.takeOutcomes().empty());

    QStringList reported;
    // With a reporter in place messages go straight to it and none is left waiting.
    table.setOutcomeReporter([&reported](const RuleOutcome &o) { reported << o.text; });
    // An empty name draws the warning from the first rule and the error from the second, in that
    // order. Even with the error, setValue() returns true.
    ASSERT_TRUE(table.setValue(QStringLiteral("NAZWA"), QString()));
    EXPECT_EQ(reported, (QStringList{QStringLiteral("uwaga"), QStringLiteral("pusta")}));
    EXPECT_TRUE(table.takeOutcomes().empty());
    // Another field has no rules.
    ASSERT_TRUE(table.setValue(QStringLiteral("NIP"), QStringLiteral("x")));
    EXPECT_EQ(reported.size(), 2);
}

TEST_F(CursorTest, BeforePostHookFillsFieldsOfWhatIsWrittenOnly)
{
    // The hook sees the record about to be written and may still fill it; a browse post
    // (nothing pending) does not call it.
    int runs = 0;
    // Setting a field from inside the hook belongs to the same write: it neither starts another
    // post nor calls the hook again.
    table.setBeforePostHandler([&runs](Table &t) {
        ++runs;
        t.setValue(QStringLiteral("NIP"), t.string(QStringLiteral("NAZWA")).toUpper());
    });
    add(1, QStringLiteral("alfa"));
    EXPECT_EQ(runs, 1);
    ASSERT_TRUE(table.edit());
    table.setValue(QStringLiteral("NAZWA"), QStringLiteral("beta"));
    ASSERT_TRUE(table.post());
    EXPECT_EQ(runs, 2);
    // Nothing has changed since the last post, so this call succeeds and the count stays at 2.
    ASSERT_TRUE(table.post());
    EXPECT_EQ(runs, 2);
    Table other;
    ASSERT_TRUE(other.open(path));
    ASSERT_TRUE(other.findKey({1}));
    // Read through a second table, which shows that the value the hook set reached the file and
    // not just the first cursor.
    EXPECT_EQ(other.string(QStringLiteral("NIP")), QStringLiteral("BETA"));
}

TEST_F(CursorTest, AnEditKnowsWhetherItChangedAnythingAndCanBeTakenBack)
{
    add(1, QStringLiteral("Alfa"), QString(), 500);
    // Each case starts from the same record, since the changes of the one before are taken back.
    // Whether a record counts as modified depends on comparing values: setting the amount to 500
    // again is no change, and neither is an empty text over a NIP that was null.
    const struct {
        const char *what;
        const char *field;
        QVariant value;
        bool modified;
    } cases[] = {
        {"same text", "NAZWA", QStringLiteral("Alfa"), false},
        {"empty text for a blank one", "NIP", QString(QLatin1String("")), false},
        {"other text", "NAZWA", QStringLiteral("Beta"), true},
        {"same amount", "SALDO", 500, false},
        {"other amount", "SALDO", 501, true},
        {"amount cleared", "SALDO", QVariant(), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(table.edit());
        table.setValue(QLatin1String(c.field), c.value);
        EXPECT_EQ(table.isModified(), c.modified);
        // Puts back the values the edit began with. The checks after it cover both fields that the
        // cases change visibly, and integer() on the money field gives its units.
        table.revertEdits();
        EXPECT_FALSE(table.isModified());
        EXPECT_EQ(table.string(QStringLiteral("NAZWA")), QStringLiteral("Alfa"));
        EXPECT_EQ(table.integer(QStringLiteral("SALDO")), 500);
        // Closes the edit with nothing changed, so the next case can begin with edit() again.
        ASSERT_TRUE(table.post());
    }
}

TEST_F(CursorTest, ValuesKeepTheirTypes)
{
    table.append();
    table.setValue(QStringLiteral("NR"), 7);
    // A negative amount, to check that the sign survives storage.
    table.setMoney(QStringLiteral("SALDO"), Money::fromUnits(-12345));
    table.setValue(QStringLiteral("ILOSC"), 0.1);
    table.setValue(QStringLiteral("AKTYWNY"), true);
    table.setValue(QStringLiteral("OPIS"), QStringLiteral("wiersz 1\nwiersz 2 ąę"));
    ASSERT_TRUE(table.post());
    Table other;
    ASSERT_TRUE(other.open(path));
    EXPECT_EQ(other.money(QStringLiteral("SALDO")), Money::fromUnits(-12345));
    EXPECT_DOUBLE_EQ(other.number(QStringLiteral("ILOSC")), 0.1);
    EXPECT_TRUE(other.logical(QStringLiteral("AKTYWNY")));
    // NAZWA was never set and must come back as null rather than as an empty text.
    EXPECT_TRUE(other.isNull(QStringLiteral("NAZWA")));
    EXPECT_EQ(other.string(QStringLiteral("OPIS")), QStringLiteral("wiersz 1\nwiersz 2 ąę"));
    // The file says what each field is, for a person with the sqlite3 tool too.
    auto def = Table::describe(path);
    ASSERT_TRUE(def);
    EXPECT_EQ(def->fields.size(), 7);
    // Positions follow the definition at the top: 1 is NAZWA, 3 SALDO, 5 AKTYWNY and 6 OPIS.
    EXPECT_EQ(def->fields[1].type, FieldType::Alpha);
    EXPECT_EQ(def->fields[1].size, 40);
    EXPECT_EQ(def->fields[3].type, FieldType::Money);
    EXPECT_EQ(def->fields[5].type, FieldType::Logical);
    EXPECT_EQ(def->fields[6].type, FieldType::Memo);
    EXPECT_EQ(def->indexes.size(), 3);
}

TEST_F(CursorTest, DeleteMovesToTheNextRecord)
{
    for (int i = 1; i <= 5; ++i)
        add(i, QStringLiteral("R%1").arg(i));
    ASSERT_TRUE(table.findKey({3}));
    ASSERT_TRUE(table.remove());
    EXPECT_EQ(table.integer(QStringLiteral("NR")), 4);
    table.last();
    ASSERT_TRUE(table.remove());
    // Record 5 was the last, so there is no next one to move to and the cursor falls back to 4.
    // Records 1, 2 and 4 remain.
    EXPECT_EQ(table.integer(QStringLiteral("NR")), 4);
    EXPECT_EQ(table.recordCount(), 3);
}

TEST_F(CursorTest, PrimaryKeyIsUnique)
{
    add(1, QStringLiteral("A"));
    table.append();
    table.setValue(QStringLiteral("NR"), 1);
    EXPECT_FALSE(table.post());
    EXPECT_TRUE(table.lastError().contains(QStringLiteral("o takim kluczu"))) << qPrintable(table.lastError());
    // A failed post leaves the new record pending; cancel() gives it up before the records are
    // counted.
    table.cancel();
    EXPECT_EQ(table.recordCount(), 1);
}

TEST_F(CursorTest, PagesForGridsFromEitherEnd)
{
    ASSERT_TRUE(table.beginTransaction());
    // NR and name add up to 1001: NR 1 is "N1000" and NR 1000 is "N0001".
    for (int i = 1; i <= 1000; ++i)
        add(i, QStringLiteral("N%1").arg(1001 - i, 4, 10, QLatin1Char('0')));
    ASSERT_TRUE(table.commitTransaction());
    table.setIndex(QStringLiteral("Ninx")); // names run backwards against NR
    struct Case {
        qint64 offset;
        int count;
        qint64 firstNr;
        int expectedSize;
    } cases[] = {{0, 10, 1000, 10}, {995, 10, 5, 5}, {600, 3, 400, 3}, {999, 1, 1, 1}, {1000, 5, 0, 0}};
    // In name order the row at offset k has NR 1000 - k. Offset 995 leaves only five rows of the
    // ten asked for, NR 5 down to 5 - 5 + 1 = 1. Offset 1000 lies just past the end and gives an
    // empty page, so first() and last() are not called for it.
    for (const Case &c : cases) {
        const Table::Page page = table.readRows(c.offset, c.count);
        ASSERT_EQ(page.values.size(), c.expectedSize) << c.offset;
        if (c.expectedSize > 0) {
            EXPECT_EQ(page.values.first()[0].toLongLong(), c.firstNr) << c.offset;
            EXPECT_EQ(page.values.last()[0].toLongLong(), c.firstNr - c.expectedSize + 1) << c.offset;
        }
    }
    // The cursor did not move, and knows where it stands.
    table.findKey({QStringLiteral("N0250")});
    // Positions count from 0, so "N0250" stands at 249.
    EXPECT_EQ(table.currentPosition(), 249);
    table.setRange({QStringLiteral("N0100")}, {QStringLiteral("N0199")});
    // Offsets count from the start of the range: row 10 after "N0100" is "N0110".
    EXPECT_EQ(table.readRows(10, 1).values.first()[1].toString(), QStringLiteral("N0110"));
    table.findKey({QStringLiteral("N0150")});
    EXPECT_EQ(table.currentPosition(), 50);
    table.setFilter([](const RecordView &r) { return r.integer(QStringLiteral("NR")) % 2 == 0; });
    // An even NR means an odd number in the name, as the two add up to 1001. That leaves N0101,
    // N0103, ..., N0199.
    EXPECT_EQ(table.readRows(0, 100).values.size(), 50);
    ASSERT_TRUE(table.locate({QStringLiteral("NAZWA")}, {QStringLiteral("N0111")})); // NR 890
    // The filter counts in positions too: 101, 103, 105, 107 and 109 come before 111.
    EXPECT_EQ(table.currentPosition(), 5);
}

TEST_F(CursorTest, ConditionWorksWithRangesPagesAndPositions)
{
    ASSERT_TRUE(table.beginTransaction());
    for (int i = 1; i <= 900; ++i)
        add(i, QStringLiteral("F%1").arg(i, 4, 10, QLatin1Char('0')), QString::number(i % 3), i * 100);
    ASSERT_TRUE(table.commitTransaction());
    // The amount is NR * 100, so at least 30000 means NR 300 or more. Of those, NIP "1" keeps the
    // numbers that leave 1 when divided by 3, and the first is 301.
    ASSERT_TRUE(table.setCondition(Condition().equal(QStringLiteral("NIP"), QStringLiteral("1")).atLeast(QStringLiteral("SALDO"), 30000)));
    EXPECT_EQ(table.recordCount(), 200); // 301, 304, ..., 898
    table.first();
    EXPECT_EQ(table.integer(QStringLiteral("NR")), 301);
    table.last();
    EXPECT_EQ(table.integer(QStringLiteral("NR")), 898);
    QList<qint64> walked;
    for (table.first(); !table.eof(); table.next())
        walked << table.integer(QStringLiteral("NR"));
    EXPECT_EQ(walked.size(), 200);
    // The range narrows the condition further instead of replacing it.
    table.setRange({400}, {500});
    EXPECT_EQ(table.recordCount(), 34); // 400, 403, ..., 499
    EXPECT_EQ(table.readRows(1, 1).values.first()[0].toLongLong(), 403);
    ASSERT_TRUE(table.findKey({406}));
    // 400 and 403 come before it, so the position counts only records that pass both the range and
    // the condition.
    EXPECT_EQ(table.currentPosition(), 2);
    // The record exists and lies within the range, but 405 divides by 3, so its NIP is "0".
    EXPECT_FALSE(table.findKey({405})) << "outside the condition";
    table.setIndex(QStringLiteral("Ninx")); // drops the range, keeps the condition
    EXPECT_EQ(table.recordCount(), 200);
    table.clearCondition();
    EXPECT_EQ(table.recordCount(), 900);
}
