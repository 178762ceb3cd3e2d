/*
 * Tests the table store on real files: opening through a Session, structure files, index repair,
 * saving, copying, and two processes working on one table. Opening with a description is what ties
 * these together, as it puts the table on the session's list and writes a .STR file beside it, and
 * IndexRepair later takes the list and rebuilds each table from its .STR file. The order is
 * therefore open with a description, deactivate the session, then repair. Messages meant for the
 * user go to a scripted sink that also supplies the answers.
 */
#include "foundation/core/Messages.h"
#include "foundation/store/Connection.h"
#include "foundation/store/IndexRepair.h"
#include "foundation/startup/Session.h"
#include "foundation/store/StructureFile.h"
#include "foundation/store/StoreInternals.h"
#include "foundation/store/Table.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace qx;

namespace {

// Four field types, a primary key and one index over two fields. The structure text, the index
// names and the counts of fields and indexes expected below all follow from this definition, so a
// change here has to be carried through to them.
TableDef sampleDef()
{
    return TableDef(QStringLiteral("SOPIS"))
        .alpha(QStringLiteral("NAZWA"), 20)
        .memo(QStringLiteral("OPIS"), 240)
        .integer(QStringLiteral("NR"))
        .money(QStringLiteral("KWOTA"))
        .primary(QStringLiteral("NAZWA"))
        .index(QStringLiteral("Ninx"), QStringLiteral("NR;NAZWA"));
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Asks SQLite's own catalogue, so it shows what is in the file rather than what the store
// believes. Indexes that SQLite makes by itself for constraints have a null sql column and are
// left out. Sorting by name puts "ix_" before "pk_", and comparisons rely on that order.
QStringList sqlIndexes(const QString &dbPath)
{
    Table t;
    t.open(dbPath);
    QSqlQuery q(StoreInternals::database(t));
    q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL ORDER BY name"));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

class AccessTest : public ::testing::Test {
protected:
    // The table is made but not opened through the session, so each test begins with no structure
    // file and an empty list of opened tables.
    void SetUp() override
    {
        base = dir.path() + QStringLiteral("SOPIS");
        ASSERT_TRUE(Table::create(base + QStringLiteral(".DB"), sampleDef()));
    }
    test::TempDir dir;
    // The path without an extension, as Session and IndexRepair take it; Table::open() and
    // Table::create() want ".DB" added.
    QString base;
    ScriptedMessages messages;
    ScopedMessageSink sink{&messages};
    // Declared last and so destroyed first, while the sink and the directory still exist.
    Session session;
};

} // namespace

TEST_F(AccessTest, OpenFailureMessagesAndTheOpenedList)
{
    Table missing;
    const QString missingBase = dir.path() + QStringLiteral("BRAK");
    EXPECT_FALSE(session.openTable(missing, missingBase, QStringLiteral("Baza kontrahentów")));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].icon, MessageIcon::Error);
    EXPECT_EQ(messages.messages()[0].text,
              QStringLiteral("Błąd otwarcia bazy : Baza kontrahentów\nBaza : ") + missingBase
                  + QStringLiteral(".DB\nUżyj polecenia Narzędzia/Naprawa indeksów.\n"
                                   "Jeżeli bład się powtórzy odtwórz dane z ARCHIWUM"));

    // Quiet opens say nothing and are not listed.
    messages.clear();
    // Leaving out the description is what makes an open quiet.
    EXPECT_FALSE(session.openTable(missing, missingBase));
    EXPECT_TRUE(messages.messages().empty());

    // A file that is not a table is an opening failure, not a crash.
    QFile junk(dir.file(QStringLiteral("JUNK.DB")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The file exists, so this failure has to come from its content and not from its absence.
    junk.write("this is not a table file at all, just some text that is long enough");
    junk.close();
    Table junkTable;
    EXPECT_FALSE(session.openTable(junkTable, dir.path() + QStringLiteral("JUNK"), QStringLiteral("Śmieci")));
    EXPECT_TRUE(messages.contains(QStringLiteral("Błąd otwarcia bazy : Śmieci")));

    Table ok;
    EXPECT_TRUE(session.openTable(ok, base, QStringLiteral("Słownik dodatkowych opisów.")));
    // Opens with a description are listed even when they fail, in the order they were tried:
    // missing, junk, good. The quiet attempt in between adds nothing, which makes the count 3.
    EXPECT_EQ(session.openedTables(),
              (QStringList{missingBase, dir.path() + QStringLiteral("JUNK"), base}));
    EXPECT_EQ(session.openedCountText(), QStringLiteral("3"));
}

TEST_F(AccessTest, StructureFileIsWrittenOnceByteForByte)
{
    Table t;
    ASSERT_TRUE(session.openTable(t, base));
    EXPECT_FALSE(QFile::exists(base + QStringLiteral(".STR"))) << "quiet opens write no structure file";
    ASSERT_TRUE(session.openTable(t, base, QStringLiteral("Opisy")));

    // Names are padded with spaces to a fixed width, while type, presence and size follow one
    // another without a separator. From the definition, text is type 01, memo 16, integer 03 and
    // money 07, and only text and memo carry a size. The primary key comes first among the
    // indexes, with an empty name. Lines end in CR LF.
    const QByteArray expected = QByteArray("STRUKTURA ZBIORU\r\n")
        + "Pole:NAZWA                                   Typ:01Obecnosc:FALSEWielkosc:20\r\n"
        + "Pole:OPIS                                    Typ:16Obecnosc:FALSEWielkosc:240\r\n"
        + "Pole:NR                                      Typ:03Obecnosc:FALSEWielkosc:0\r\n"
        + "Pole:KWOTA                                   Typ:07Obecnosc:FALSEWielkosc:0\r\n"
        + "INDEKSY\r\n"
        + "Nazwa:                                        Pole:NAZWA                                   \r\n"
        + "Nazwa:Ninx                                    Pole:NR;NAZWA                                \r\n"
        + "KONIEC\r\n";
    EXPECT_EQ(readAll(base + QStringLiteral(".STR")), expected);

    // Never rewritten once it exists.
    QFile f(base + QStringLiteral(".STR"));
    // The extra "#" is a marker: a rewritten file would have lost it.
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("#");
    f.close();
    ASSERT_TRUE(session.openTable(t, base, QStringLiteral("Opisy")));
    EXPECT_TRUE(readAll(base + QStringLiteral(".STR")).endsWith("KONIEC\r\n#"));

    // Read back, the file gives the same description.
    auto def = StructureFile::read(base + QStringLiteral(".STR"));
    // The file still carries the "#" after KONIEC, so reading has to end at that line and ignore
    // what follows.
    ASSERT_TRUE(def);
    EXPECT_EQ(def->fields.size(), 4);
    EXPECT_EQ(def->fields[1].type, FieldType::Memo);
    // Index 0 is the nameless primary key, so the first named index is number 1.
    EXPECT_EQ(def->indexes[1].name, QStringLiteral("Ninx"));
    EXPECT_EQ(def->indexes[1].fields, (QStringList{QStringLiteral("NR"), QStringLiteral("NAZWA")}));
}

// A structure file is read only as the program writes it: what it reads writes back the same.
TEST(StructureFileRead, RefusesFieldsAndIndexesItCouldNotWriteBack)
{
    const QByteArray head = "STRUKTURA ZBIORU\r\n";
    const QByteArray field = "Pole:NR                                      Typ:03Obecnosc:FALSEWielkosc:0\r\n";
    const struct {
        const char *what;
        QByteArray body;
        // Compared with the error text in every case, so a successful read also has to leave the
        // error empty.
        const char *error; // "" when read
    } cases[] = {
        {"a field and an index", field + "INDEKSY\r\nNazwa:                                        Pole:NR\r\nKONIEC\r\n", ""},
        {"a negative size", "Pole:NR                                      Typ:03Obecnosc:FALSEWielkosc:-5\r\nKONIEC\r\n",
         "Nieprawidłowy opis pola w wierszu 2"},
        {"an index field with a space inside",
         field + "INDEKSY\r\nNazwa:Ninx                                    Pole:NR;NR        Pole:ONAZ1;NR     ;\r\nKONIEC\r\n",
         "Nieprawidłowy opis indeksu w wierszu 4"},
        {"index fields padded with spaces",
         field + "INDEKSY\r\nNazwa:Ninx                                    Pole: NR ;NR     ;\r\nKONIEC\r\n", ""},
        {"no end", field, "Brak końca pliku struktury"},
    };
    for (const auto &c : cases) {
        QString error;
        const auto def = StructureFile::parse(head + c.body, &error);
        EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.what;
        // A refused input has no description to write back.
        if (!def)
            continue;
        // Comparison starts from the rendered text, not from the input, because a readable file
        // may be spaced differently from what the program writes. Rendering, reading and rendering
        // again must then change nothing.
        const QByteArray rendered = StructureFile::render(*def);
        const auto again = StructureFile::parse(rendered);
        ASSERT_TRUE(again) << c.what;
        EXPECT_EQ(StructureFile::render(*again), rendered) << c.what;
        // Spaces around a name are padding, not part of it: " NR " is read as "NR". A space left
        // inside would make it a different field name.
        for (const IndexDef &ix : def->indexes)
            for (const QString &f : ix.fields)
                EXPECT_EQ(f, f.trimmed()) << c.what;
    }
}

TEST_F(AccessTest, IndexRepairRebuildsADroppedIndex)
{
    QX_SKIP_ON_SERVER("the indexes and rules of a table file, read with SQLite's own statements");
    Table kept; // a table opened through the session lives as long as the session keeps it
    {
        Table &t = kept;
        ASSERT_TRUE(session.openTable(t, base, QStringLiteral("Opisy")));
        t.append();
        t.setValue(QStringLiteral("NAZWA"), QStringLiteral("Łódź"));
        ASSERT_TRUE(saveTable(t));
        QSqlQuery q(StoreInternals::database(t));
        // Removed with plain SQL, so neither the store nor the structure file knows about it. On
        // disk an index is called "ix_", the table's name and its own name.
        ASSERT_TRUE(q.exec(QStringLiteral("DROP INDEX ix_SOPIS_Ninx")));
    }
    EXPECT_EQ(sqlIndexes(base + QStringLiteral(".DB")), QStringList{QStringLiteral("pk_SOPIS")});
    // The session lets go of its tables before the repair works on the same files.
    session.deactivate();

    QStringList report;
    // The first callback adds a line and the second replaces the last one, as a progress display
    // would. Replacing needs a line to be there already, since last() on an empty list is
    // undefined.
    IndexRepair::run(session.openedTables(), [&](const QString &l) { report << l; },
                     [&](const QString &l) { report.last() = l; });
    // The report is a heading, the listed tables, a second heading, then a result and a detail
    // line for the table. With one table the result is entry 3 and the detail entry 4, which the
    // other repair tests use. Both indexes count as rebuilt although only one was missing.
    EXPECT_EQ(report, (QStringList{QStringLiteral("Bazy danych używane w programie:"), base,
                                   QStringLiteral("Odtwarzanie baz danych używanych w programie:"),
                                   base + QStringLiteral(" naprawiono."),
                                   QStringLiteral("    odtworzono indeksy: 2, reguły: 0"), QStringLiteral("KONIEC")}));
    EXPECT_EQ(sqlIndexes(base + QStringLiteral(".DB")),
              (QStringList{QStringLiteral("ix_SOPIS_Ninx"), QStringLiteral("pk_SOPIS")}));
    Table t;
    ASSERT_TRUE(t.open(base + QStringLiteral(".DB")));
    ASSERT_TRUE(t.setIndex(QStringLiteral("Ninx")));
    // Key values follow the index's field order, NR then NAZWA. NR was never set in this record,
    // and 0 finds it. "ŁÓDŹ" finds "Łódź", so the rebuilt index ignores case for Polish letters
    // too; SQLite's built-in NOCASE folds only ASCII.
    EXPECT_TRUE(t.findKey({0, QStringLiteral("ŁÓDŹ")}));
}

// The repair puts back what the table's description holds beyond the structure file: the
// rules (triggers) a program described for it, and says what it did.
TEST_F(AccessTest, IndexRepairRestoresTheDescribedTriggers)
{
    QX_SKIP_ON_SERVER("the indexes and rules of a table file, read with SQLite's own statements");
    // %T marks the place of the table's name in the trigger text. The rule makes SQLite abort an
    // insert with a negative NR.
    const TableDef described = sampleDef().trigger(
        QStringLiteral("CREATE TRIGGER sopis_nr BEFORE INSERT ON %T WHEN NEW.NR < 0 BEGIN SELECT RAISE(ABORT, 'ujemny'); END"));
    const QString ruled = dir.path() + QStringLiteral("REGULY");
    ASSERT_TRUE(Table::create(ruled + QStringLiteral(".DB"), described));
    Table kept; // a table opened through the session lives as long as the session keeps it
    {
        Table &t = kept;
        ASSERT_TRUE(session.openTable(t, ruled, QStringLiteral("Reguły")));
        QSqlQuery q(StoreInternals::database(t));
        ASSERT_TRUE(q.exec(QStringLiteral("DROP TRIGGER sopis_nr")));
    }
    session.deactivate();
    QStringList report;
    // The last argument looks up the program's own description by path and returns nullopt where
    // there is none. It is needed because a structure file lists only fields and indexes, so the
    // trigger cannot be recovered from it.
    IndexRepair::run({ruled}, [&](const QString &l) { report << l; }, [&](const QString &l) { report.last() = l; },
                     [&](const QString &path) { return path == ruled ? std::optional<TableDef>(described) : std::nullopt; });
    // value() gives an empty string when the report is too short, so a repair that stops early
    // fails the comparison instead of reading past the end.
    EXPECT_EQ(report.value(3), ruled + QStringLiteral(" naprawiono."));
    EXPECT_EQ(report.value(4), QStringLiteral("    odtworzono indeksy: 2, reguły: 1"));
    Table t;
    ASSERT_TRUE(t.open(ruled + QStringLiteral(".DB")));
    t.append();
    t.setValue(QStringLiteral("NAZWA"), QStringLiteral("x"));
    t.setValue(QStringLiteral("NR"), -1);
    // NR is -1, so the save fails only if the trigger really works again, which is more than the
    // count in the report can show.
    EXPECT_FALSE(t.post());
}

// Garbage in an index page: every row is still readable, so the repair builds the table again
// from its rows and keeps the damaged file beside it.
TEST_F(AccessTest, IndexRepairRebuildsADamagedIndexFromTheRows)
{
    QX_SKIP_ON_SERVER("the indexes and rules of a table file, read with SQLite's own statements");
    constexpr int kRows = 3000;
    qint64 indexRoot = 0;
    qint64 pageSize = 0;
    Table kept; // a table opened through the session lives as long as the session keeps it
    {
        Table &t = kept;
        ASSERT_TRUE(session.openTable(t, base, QStringLiteral("Opisy")));
        // One transaction for all the rows avoids a separate commit for each of the 3000.
        ASSERT_TRUE(t.beginTransaction());
        for (int i = 0; i < kRows; ++i) {
            t.append();
            // Numbers are padded to five digits, so row 1234 is "Nazwa 01234". Every name is
            // unique, as the primary key requires, and fits the 20 characters of the field.
            t.setValue(QStringLiteral("NAZWA"), QStringLiteral("Nazwa %1").arg(i, 5, 10, QLatin1Char('0')));
            t.setValue(QStringLiteral("NR"), i);
            ASSERT_TRUE(t.post());
        }
        ASSERT_TRUE(t.commitTransaction());
        // The root page number and the page size together give the place of the index within the
        // file. Both are read now, while the table is still open and sound.
        indexRoot = StoreInternals::scalar(t, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'ix_SOPIS_Ninx'"))->toLongLong();
        pageSize = StoreInternals::scalar(t, QStringLiteral("PRAGMA page_size"))->toLongLong();
    }
    session.deactivate();
    // Page 1 holds the database header and the schema, so an index root has to lie beyond it. A
    // lower number would make the write below hit the wrong place.
    ASSERT_GT(indexRoot, 1);
    {
        QFile f(base + QStringLiteral(".DB"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // SQLite numbers pages from 1, so page N begins at (N - 1) * pageSize. With pages of 4096
        // bytes, page 5 begins at 16384.
        ASSERT_TRUE(f.seek((indexRoot - 1) * pageSize));
        // Exactly one page is overwritten, so the pages holding the rows stay as they were.
        f.write(QByteArray(int(pageSize), char(0x5A)));
    }
    // checkIntegrity() returns a list of problems. It must not be empty here, or the repair below
    // would have nothing to prove.
    EXPECT_FALSE(IndexRepair::checkIntegrity(base).isEmpty());

    QStringList report;
    IndexRepair::run({base}, [&](const QString &l) { report << l; }, [&](const QString &l) { report.last() = l; });
    EXPECT_EQ(report.value(3), base + QStringLiteral(" naprawiono.")) << qPrintable(report.join(QLatin1Char('\n')));
    EXPECT_EQ(IndexRepair::checkIntegrity(base), QStringList());
    Table t;
    ASSERT_TRUE(t.open(base + QStringLiteral(".DB")));
    // Counting the rows shows that none were lost on the way into the new table, which a clean
    // integrity check alone would not tell.
    EXPECT_EQ(t.recordCount(), kRows);
    ASSERT_TRUE(t.setIndex(QStringLiteral("Ninx")));
    EXPECT_TRUE(t.findKey({1234, QStringLiteral("NAZWA 01234")}));
}

TEST_F(AccessTest, IndexRepairRefusesMissingOrTamperedStructureFiles)
{
    {
        Table t;
        // Opened only for its side effect: the description makes the session write the structure
        // file that the cases then alter.
        ASSERT_TRUE(session.openTable(t, base, QStringLiteral("Opisy")));
    }
    const QByteArray good = readAll(base + QStringLiteral(".STR"));
    const QStringList before = sqlIndexes(base + QStringLiteral(".DB"));

    // Each case alters one thing in a good file, so each refusal has one cause. QByteArray(good)
    // makes a copy first, because replace() works in place. Typ:07 to Typ:01 declares the money
    // field as text, "field dropped" describes three fields for a table of four, and "truncated"
    // cuts the text just before KONIEC.
    struct Case {
        const char *what;
        QByteArray content; // empty = file removed
    } cases[] = {
        {"missing", QByteArray()},
        {"unknown index field", QByteArray(good).replace("Pole:NR;NAZWA ", "Pole:NR;XXXXX ")},
        {"renamed field", QByteArray(good).replace("Pole:KWOTA ", "Pole:KWOTX ")},
        {"changed type", QByteArray(good).replace("Typ:07", "Typ:01")},
        {"field dropped", QByteArray(good).replace(
                              "Pole:KWOTA                                   Typ:07Obecnosc:FALSEWielkosc:0\r\n", "")},
        {"injected name", QByteArray(good).replace("Nazwa:Ninx    ", "Nazwa:N\";DROP")},
        {"truncated", good.left(good.indexOf("KONIEC"))},
    };
    for (const Case &c : cases) {
        // The "missing" case needs no file at all, and the others must not start from the text
        // left by the round before.
        QFile::remove(base + QStringLiteral(".STR"));
        if (!c.content.isEmpty()) {
            QFile f(base + QStringLiteral(".STR"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        QString why;
        // The reason is kept and compared with the report's detail line, so both ways into the
        // repair have to refuse for the same cause.
        EXPECT_FALSE(IndexRepair::repairTable(base, &why)) << c.what;
        QStringList report;
        IndexRepair::run({base}, [&](const QString &l) { report << l; }, [&](const QString &l) { report.last() = l; });
        EXPECT_EQ(report.value(3), base + QStringLiteral(" nienaprawiono.")) << c.what;
        EXPECT_EQ(report.value(4), QStringLiteral("    przyczyna: ") + why) << c.what;
        // A refusal must come before anything is dropped: a table that cannot be repaired keeps
        // the indexes it had.
        EXPECT_EQ(sqlIndexes(base + QStringLiteral(".DB")), before) << c.what;
    }
}

TEST_F(AccessTest, ReadOnlyTableIsOfferedTheAttributeChange)
{
    QX_SKIP_ON_SERVER("a table file's permission bits");
    const QString file = base + QStringLiteral(".DB");
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    ASSERT_TRUE(isReadOnlyFile(file));

    // The question is asked inside openTable(), so the answer has to be waiting beforehand.
    messages.queueAnswer(MessageAnswer::Yes);
    Table t;
    ASSERT_TRUE(session.openTable(t, base, QStringLiteral("Opisy")));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].icon, MessageIcon::Warning);
    EXPECT_EQ(messages.messages()[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(messages.messages()[0].text,
              QStringLiteral("Uwaga baza: ") + file
                  + QStringLiteral("\njest w trybie Tylko Do Odczytu\nCzy zmienić automatycznie atrybut Bazy?"));
    // Agreeing changes the file itself, and the save that follows shows that the table was opened
    // for writing afterwards.
    EXPECT_FALSE(isReadOnlyFile(file));
    t.append();
    t.setValue(QStringLiteral("NAZWA"), QStringLiteral("zapis"));
    EXPECT_TRUE(saveTable(t));

    // Answered No, the attributes stay as they are.
    QFile::setPermissions(file, QFileDevice::ReadOwner);
    messages.queueAnswer(MessageAnswer::No);
    Table u;
    session.openTable(u, base, QStringLiteral("Opisy"));
    EXPECT_TRUE(isReadOnlyFile(file));
    // ... and the table stays read-only for this run, even for root, who could write the file.
    const qint64 records = u.recordCount();
    messages.clear();
    u.append();
    u.setValue(QStringLiteral("NAZWA"), QStringLiteral("drugi zapis"));
    EXPECT_FALSE(saveTable(u));
    EXPECT_TRUE(messages.contains(QStringLiteral("tylko do odczytu"))) << qPrintable(messages.texts().join(QLatin1Char('|')));
    // Moves off the failed record, so the count is not taken with it still current.
    u.first();
    EXPECT_EQ(u.recordCount(), records);
    // Write permission is given back so that the temporary directory can be removed; Windows does
    // not delete a read-only file.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(AccessTest, FailingSaveShowsTheErrorAndKeepsTheRecord)
{
    Table t;
    ASSERT_TRUE(session.openTable(t, base, QStringLiteral("Opisy")));
    t.append();
    t.setValue(QStringLiteral("NAZWA"), QStringLiteral("stara"));
    ASSERT_TRUE(saveTable(t));

    // NAZWA holds 20 characters and the first value has 21. The second is the key of another
    // record, saved just below, so renaming "stara" to it breaks the primary key.
    struct Case {
        const char *what;
        QString field;
        QVariant value;
    } cases[] = {
        {"text longer than the field", QStringLiteral("NAZWA"), QStringLiteral("123456789012345678901")},
        {"duplicate key", QStringLiteral("NAZWA"), QStringLiteral("druga")},
    };
    t.append();
    t.setValue(QStringLiteral("NAZWA"), QStringLiteral("druga"));
    ASSERT_TRUE(saveTable(t));
    // The append left the table on "druga", and both cases are meant to change "stara".
    ASSERT_TRUE(t.findKey({QStringLiteral("stara")}));
    for (const Case &c : cases) {
        messages.clear();
        // Needed in each round, because a failed save ends the edit and leaves the table browsing.
        ensureEditing(t);
        t.setValue(c.field, c.value);
        EXPECT_FALSE(saveTable(t)) << c.what;
        ASSERT_EQ(messages.messages().size(), 1u) << c.what;
        EXPECT_TRUE(messages.messages()[0].text.startsWith(QStringLiteral("Błąd zapisu"))) << c.what;
        EXPECT_EQ(t.state(), TableState::Browse) << c.what;
        // The rejected value is gone from the current record too, so the user sees what is stored
        // and not what was typed.
        EXPECT_EQ(t.string(QStringLiteral("NAZWA")), QStringLiteral("stara")) << c.what;
        // A second table object reads the file on its own, so it cannot be misled by values that t
        // still holds in memory.
        Table fresh;
        ASSERT_TRUE(fresh.open(base + QStringLiteral(".DB")));
        EXPECT_TRUE(fresh.findKey({QStringLiteral("stara")})) << c.what;
        EXPECT_EQ(fresh.recordCount(), 2) << c.what;
    }
}

TEST_F(AccessTest, EnsureEditingAndPositions)
{
    Table t;
    ASSERT_TRUE(session.openTable(t, base, QStringLiteral("Opisy")));
    for (const char *name : {"a", "b", "c"}) {
        t.append();
        t.setValue(QStringLiteral("NAZWA"), QString::fromLatin1(name));
        // Gives a = 3, b = 2 and c = 1, so the order by NR is the reverse of the order by name,
        // and a position kept as a mere row count would be wrong after a change of index.
        t.setValue(QStringLiteral("NR"), 3 - int(name[0] - 'a'));
        ASSERT_TRUE(saveTable(t));
    }
    ASSERT_TRUE(t.findKey({QStringLiteral("b")}));
    // Remembering also switches the controls off, and restoring switches them on again, so the two
    // calls belong in pairs.
    const SavedPosition pos = rememberPosition(t);
    EXPECT_TRUE(t.controlsDisabled());
    // Both the index and the current record are changed, so the restore has both to put back.
    t.setIndex(QStringLiteral("Ninx"));
    t.first();
    restorePosition(t, pos);
    EXPECT_FALSE(t.controlsDisabled());
    // An empty index name means the primary key.
    EXPECT_EQ(t.indexName(), QString());
    EXPECT_EQ(t.string(QStringLiteral("NAZWA")), QStringLiteral("b"));

    ensureEditing(t);
    EXPECT_EQ(t.state(), TableState::Edit);
    t.insert();
    ensureEditing(t);
    // A record being inserted already accepts values. Turning it into an edit would lose the fact
    // that it is new.
    EXPECT_EQ(t.state(), TableState::Insert);
    // The new record has no key yet and is dropped unsaved.
    t.cancel();
}

TEST_F(AccessTest, CopyStructureCopiesBlanksAndFirstKey)
{
    Table t;
    ASSERT_TRUE(session.openTable(t, base, QStringLiteral("Opisy")));
    struct Row { const char *name; const char *opis; int nr; } rows[] = {{"0", "zero", 1}, {"1", "jeden", 2}, {"2", "dwa", 3}};
    for (const Row &r : rows) {
        t.append();
        t.setValue(QStringLiteral("NAZWA"), QString::fromLatin1(r.name));
        t.setValue(QStringLiteral("OPIS"), QString::fromLatin1(r.opis));
        t.setValue(QStringLiteral("NR"), r.nr);
        ASSERT_TRUE(saveTable(t));
    }
    // Leaves only the record named "2" visible in the source, to tell apart a copy that reads the
    // table from one that reads the filtered view.
    t.setFilter([](const RecordView &r) { return r.integer(QStringLiteral("NR")) == 3; });

    const QString blanked = dir.file(QStringLiteral("KOPIA.DB"));
    // The arguments after the target ask for the records, name the fields to blank separated by
    // semicolons, and ask for the first record only. NAZWA is not on the list and keeps its
    // values.
    ASSERT_TRUE(copyStructure(t, blanked, true, QStringLiteral("OPIS;NR"), false));
    Table copy;
    ASSERT_TRUE(copy.open(blanked));
    EXPECT_EQ(copy.recordCount(), 3) << "filters of the source do not limit the copy";
    EXPECT_EQ(copy.indexes().size(), 2);
    for (copy.first(); !copy.eof(); copy.next()) {
        EXPECT_TRUE(copy.isNull(QStringLiteral("OPIS")));
        EXPECT_TRUE(copy.isNull(QStringLiteral("NR")));
        EXPECT_FALSE(copy.string(QStringLiteral("NAZWA")).isEmpty());
    }
    EXPECT_EQ(t.recordCount(), 1) << "the source keeps its filter";

    const QString firstKey = dir.file(QStringLiteral("PIERWSZY.DB"));
    // Without the records but with the last flag on, just one is copied: the first by primary key,
    // "0" with "zero", although the source's filter hides it.
    ASSERT_TRUE(copyStructure(t, firstKey, false, QString(), true));
    Table only;
    ASSERT_TRUE(only.open(firstKey));
    EXPECT_EQ(only.recordCount(), 1);
    EXPECT_EQ(only.string(QStringLiteral("OPIS")), QStringLiteral("zero"));

    const QString empty = dir.file(QStringLiteral("PUSTA.DB"));
    ASSERT_TRUE(copyStructure(t, empty, false, QString(), false));
    Table none;
    ASSERT_TRUE(none.open(empty));
    EXPECT_EQ(none.recordCount(), 0);
    // With both flags off the copy has no records, yet all four fields are there.
    EXPECT_EQ(none.fields().size(), 4);
}

// --- two programs on one tree ------------------------------------------------------------------

namespace {

// Runs a helper program as a separate process, because two tables within one process would not
// stand for two programs with their own connections and locks. It waits up to 60 seconds for the
// helper to finish, so its change is in place when the test goes on. Exit code 0 stands for
// success, and the helper's error output is handed over on request.
int runPeer(const QStringList &args, QString *err = nullptr)
{
    QProcess p;
    p.start(QStringLiteral(QX_STORE_PEER), args);
    p.waitForFinished(60000);
    if (err)
        *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitCode();
}

} // namespace

TEST_F(AccessTest, ARecordChangedByAnotherProgramIsNotOverwritten)
{
    Table t;
    ASSERT_TRUE(session.openTable(t, base, QStringLiteral("Opisy")));
    t.append();
    t.setValue(QStringLiteral("NAZWA"), QStringLiteral("wspólny"));
    t.setValue(QStringLiteral("OPIS"), QStringLiteral("pierwotny"));
    ASSERT_TRUE(saveTable(t));

    // The order of these steps is the test: the record is taken for editing first, so the peer's
    // change falls between this program's read and its write.
    ensureEditing(t); // read by this program ...
    ASSERT_EQ(runPeer({QStringLiteral("edit"), base + QStringLiteral(".DB"), QStringLiteral("OPIS"),
                       QStringLiteral("od innego programu")}), 0); // ... changed by the other
    t.setValue(QStringLiteral("OPIS"), QStringLiteral("nasz"));
    EXPECT_FALSE(saveTable(t));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.startsWith(QStringLiteral("Błąd zapisu\nRekord został zmieniony przez inny program")));
    // The window shows what is on disk now, and a second try on fresh data goes through.
    EXPECT_EQ(t.string(QStringLiteral("OPIS")), QStringLiteral("od innego programu"));
    // Editing begins again from the record as it now stands, so the peer's text becomes the new
    // basis and the save finds no conflict.
    ensureEditing(t);
    t.setValue(QStringLiteral("OPIS"), QStringLiteral("nasz"));
    EXPECT_TRUE(saveTable(t));
}

TEST_F(AccessTest, TwoProgramsAppendingAtOnceLoseNothing)
{
    const QString file = base + QStringLiteral(".DB");
    QProcess a, b;
    // Both processes are started before either is waited for, so their writes overlap. Each is
    // asked for 150 records, and 300 at the end means that neither overwrote or dropped the
    // other's.
    a.start(QStringLiteral(QX_STORE_PEER), {QStringLiteral("append"), file, QStringLiteral("NAZWA"), QStringLiteral("a"), QStringLiteral("150")});
    b.start(QStringLiteral(QX_STORE_PEER), {QStringLiteral("append"), file, QStringLiteral("NAZWA"), QStringLiteral("b"), QStringLiteral("150")});
    ASSERT_TRUE(a.waitForFinished(120000));
    ASSERT_TRUE(b.waitForFinished(120000));
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().constData();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().constData();
    Table t;
    ASSERT_TRUE(t.open(file));
    EXPECT_EQ(t.recordCount(), 300);
    if (test::onServer())
        return; // the server keeps its own files whole
    // SQLite answers this check with the single word "ok" when the file is sound. The record count
    // alone would not show damage to an index or a page.
    auto integrity = StoreInternals::scalar(t, QStringLiteral("PRAGMA integrity_check"));
    ASSERT_TRUE(integrity);
    EXPECT_EQ(integrity->toString(), QStringLiteral("ok"));
}

TEST_F(AccessTest, ABusyTableWaitsBrieflyThenReports)
{
    QX_SKIP_ON_SERVER("a table file's write lock held by another program");
    // The limit belongs to Connection as a whole and not to one table, so it is remembered here
    // and put back at the end for the tests that run later.
    const int saved = Connection::busyTimeout();
    // Well below the 1500 asked of the holder, so the save gives up while the lock is still held.
    Connection::setBusyTimeout(300);
    Table t;
    ASSERT_TRUE(session.openTable(t, base, QStringLiteral("Opisy")));

    QProcess holder;
    holder.start(QStringLiteral(QX_STORE_PEER), {QStringLiteral("hold"), base + QStringLiteral(".DB"), QStringLiteral("1500")});
    // The helper prints "locked" once it has the lock. Saving before that could succeed and test
    // nothing.
    ASSERT_TRUE(holder.waitForReadyRead(20000));
    ASSERT_TRUE(holder.readAllStandardOutput().startsWith("locked"));

    t.append();
    t.setValue(QStringLiteral("NAZWA"), QStringLiteral("czeka"));
    EXPECT_FALSE(saveTable(t));
    EXPECT_TRUE(messages.contains(QStringLiteral("jest zajęta przez inny program"))) << qPrintable(messages.texts().join(QLatin1Char('|')));
    // The helper ends after giving up the lock, so waiting for its exit makes sure the next save
    // meets no other writer.
    holder.waitForFinished(20000);

    // Once the other program lets go, the same save goes through.
    t.append();
    // The failed save did not keep the new record, so it is entered again from the start.
    t.setValue(QStringLiteral("NAZWA"), QStringLiteral("czeka"));
    EXPECT_TRUE(saveTable(t));
    Connection::setBusyTimeout(saved);
}
