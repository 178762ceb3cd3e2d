/*
 * Checks how opening the company table turns an old 30-field FIRMA file into the current layout.
 * The fixture writes the old table and its .STR file into a temporary directory;
 * Session::openTable() then runs the upgrade before it hands the cursor back. Results are read
 * through separate cursors, from the files left in the directory and from the captured messages.
 * The failure cases put one obstacle each between createOld() and openTable(), two of them by
 * giving CompanyUpgrade a renaming function of their own.
 */
#include "foundation/company/CompanyUpgrade.h"
#include "qx/FieldNames.h"
#include "foundation/core/Messages.h"
#include "foundation/startup/FoundationTables.h"
#include "foundation/store/Connection.h"
#include "foundation/startup/Session.h"
#include "foundation/store/StructureFile.h"
#include "foundation/store/Table.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qx;

namespace {

// The 30-field company record of the older programs: bank address, tax office and capital in
// the spare fields, the account number split over three fields.
TableDef oldCompanyLayout()
{
    // The widths matter to the tests: NUM2 and NUM3 take up to 8 and 26 characters, so an account
    // filled to the limit here is longer than the 40 characters of the new NUM1.
    TableDef t(QStringLiteral("FIRMA"));
    t.integer(fld::NR)
        .alpha(QStringLiteral("NIP"), 13)
        .alpha(QStringLiteral("REGON"), 14)
        .alpha(QStringLiteral("SKROT"), 40)
        .alpha(QStringLiteral("NAZWA1"), 60)
        .alpha(QStringLiteral("NAZWA2"), 60)
        .alpha(QStringLiteral("RP"), 1)
        .alpha(QStringLiteral("NAZWISKO"), 40)
        .alpha(QStringLiteral("IMIE"), 30)
        .alpha(QStringLiteral("PESEL"), 11)
        .alpha(QStringLiteral("ULICA"), 40)
        .alpha(QStringLiteral("NUMER"), 10)
        .alpha(QStringLiteral("KOD"), 6)
        .alpha(QStringLiteral("POCZTA"), 40)
        .alpha(QStringLiteral("MIEJSCOWOSC"), 40)
        .alpha(QStringLiteral("EMAIL"), 60)
        .alpha(QStringLiteral("BANK"), 60)
        .alpha(QStringLiteral("NUM1"), 10)
        .alpha(QStringLiteral("NUM2"), 8)
        .alpha(QStringLiteral("NUM3"), 26)
        .alpha(QStringLiteral("ZAPAS1"), 40)
        .alpha(QStringLiteral("ZAPAS2"), 40)
        .alpha(QStringLiteral("ZAPAS3"), 40)
        .alpha(QStringLiteral("ARCHDATA"), 40)
        .alpha(QStringLiteral("ARCHDNI"), 40)
        .alpha(QStringLiteral("OBRDATA"), 5)
        .alpha(QStringLiteral("DR"), 200)
        .logical(fld::LOGO)
        .integer(fld::DRLEWY)
        .integer(fld::DRGORA);
    // NR is the primary key, so readAll() can file the records by it. Ninx on SKROT has to be
    // found on the rebuilt table too.
    t.primary(QStringLiteral("NR")).index(QStringLiteral("Ninx"), QStringLiteral("SKROT"));
    return t;
}

using Values = QList<QPair<QString, QVariant>>;

// Record 1 keeps the tax office and capital in the spare fields; record 2 has them in the
// later ARCHDATA/ARCHDNI, which win.
const Values kOldRecords[] = {
    {{"NR", 1}, {"NIP", "526-10-40-828"}, {"REGON", "012345678"}, {"SKROT", "Kowalski"},
     {"NAZWA1", "Przedsiębiorstwo Handlowe"}, {"NAZWA2", "Jan Kowalski"}, {"RP", "F"},
     {"NAZWISKO", "Kowalski"}, {"IMIE", "Jan"}, {"PESEL", "71020312345"}, {"ULICA", "Długa"},
     {"NUMER", "12"}, {"KOD", "00-950"}, {"POCZTA", "Warszawa"}, {"MIEJSCOWOSC", "Warszawa"},
     {"EMAIL", "biuro@kowalski.pl"}, {"BANK", "PKO BP"}, {"NUM1", "10201026"},
     {"NUM2", "00001234"}, {"NUM3", "5678901234560000"}, {"ZAPAS1", "ul. Puławska 15, Warszawa"},
     {"ZAPAS2", "Urząd Skarbowy Warszawa-Mokotów"}, {"ZAPAS3", "50 000 zł"}, {"ARCHDATA", ""},
     {"ARCHDNI", ""}, {"OBRDATA", "07.01"}, {"DR", "/dane/firma/"}, {"LOGO", 1},
     {"DRLEWY", 5}, {"DRGORA", 2}},
    {{"NR", 2}, {"SKROT", "Nowak"}, {"NUM1", "11602202"}, {"ZAPAS2", "US Kraków-Podgórze"},
     {"ZAPAS3", "10 000 zł"}, {"ARCHDATA", "Pierwszy US w Krakowie"}, {"ARCHDNI", "25 000 zł"}},
};

// One expected value of the rebuilt table; a null QVariant means the field must read as null, not
// merely as empty text. In record 1 the empty ARCHDATA and ARCHDNI let ZAPAS2 and ZAPAS3 supply
// Urzad and KAPITAL. Its account is joined with blanks from 10201026, 0000 1234 and
// 5678901234560000, the eight digits of NUM2 being split into two groups of four.
const struct Expected {
    int record;
    const char *field;
    QVariant value;
} kExpected[] = {
    // copied by name
    {1, "NR", 1},
    {1, "NIP", "526-10-40-828"},
    {1, "REGON", "012345678"},
    {1, "SKROT", "Kowalski"},
    {1, "NAZWA1", "Przedsiębiorstwo Handlowe"},
    {1, "NAZWA2", "Jan Kowalski"},
    {1, "RP", "F"},
    {1, "NAZWISKO", "Kowalski"},
    {1, "IMIE", "Jan"},
    {1, "PESEL", "71020312345"},
    {1, "ULICA", "Długa"},
    {1, "NUMER", "12"},
    {1, "KOD", "00-950"},
    {1, "POCZTA", "Warszawa"},
    {1, "MIEJSCOWOSC", "Warszawa"},
    {1, "EMAIL", "biuro@kowalski.pl"},
    {1, "OBRDATA", "07.01"},
    {1, "DR", "/dane/firma/"},
    {1, "LOGO", 1},
    {1, "DRLEWY", 5},
    {1, "DRGORA", 2},
    // moved
    {1, "BANK", "PKO BP"},
    {1, "ADRES1", "ul. Puławska 15, Warszawa"},
    {1, "NUM1", "10201026 0000 1234 5678901234560000"},
    {1, "Urzad", "Urząd Skarbowy Warszawa-Mokotów"},
    {1, "KAPITAL", "50 000 zł"},
    // new and emptied
    {1, "BANK2", QVariant()},
    {1, "ADRES2", QVariant()},
    {1, "NUM2", QVariant()},
    {1, "BANK3", QVariant()},
    {1, "ADRES3", QVariant()},
    {1, "NUM3", QVariant()},
    {1, "ZAPAS1", QVariant()},
    {1, "ZAPAS2", QVariant()},
    {1, "ZAPAS3", QVariant()},
    {1, "ARCHDATA", QVariant()},
    {1, "ARCHDNI", QVariant()},
    {1, "ZULICA", QVariant()},
    {1, "A11", QVariant()},
    // the later fields win over the spare ones; an account without its other parts has no
    // trailing blanks
    {2, "SKROT", "Nowak"},
    {2, "Urzad", "Pierwszy US w Krakowie"},
    {2, "KAPITAL", "25 000 zł"},
    {2, "NUM1", "11602202"},
    {2, "NIP", QVariant()},
};

// Each test gets a new object with its own directory, session and captured messages. Where an
// upgrade is wanted, createOld() has to come before openTable(); the other tests build their
// starting file themselves.
class CompanyUpgradeTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // No separator is added, so dir.path() has to end in one. base carries no extension: .DB
        // and .STR are appended to it, and CompanyUpgrade derives its working and backup names
        // from it.
        base = dir.path() + QStringLiteral("FIRMA");
        dbFile = base + QStringLiteral(".DB");
        // The default upgrade; two failure cases replace it in the session before the table is
        // opened.
        session.companyUpgrade = CompanyUpgrade();
    }

    // Writes the table and its structure file in the old layout. The field count in .STR later
    // tells how the upgrade ended: the current count after success, still 30 after a failure.
    void createOld()
    {
        ASSERT_TRUE(Table::create(dbFile, oldCompanyLayout()));
        Table t;
        ASSERT_TRUE(t.open(dbFile));
        for (const Values &record : kOldRecords) {
            t.insert();
            // Fields a record does not list are not set. Record 2 gives 7 of the 30, and its NIP
            // is expected to be null after the upgrade as well.
            for (const auto &[field, value] : record)
                ASSERT_TRUE(t.setValue(field, value));
            ASSERT_TRUE(t.post()) << t.lastError().toStdString();
        }
        // This cursor has to be gone before openTable() runs, since another open cursor makes the
        // upgrade give up, as AnotherCursorHasTheFileOpen shows.
        t.close();
        ASSERT_TRUE(StructureFile::write(base + QStringLiteral(".STR"), oldCompanyLayout()));
    }

    // Every record by NR, read through a fresh cursor.
    std::map<int, CompanyUpgrade::OldRecord> readAll()
    {
        std::map<int, CompanyUpgrade::OldRecord> rows;
        Table t;
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and do not
        // compile in a method that returns one.
        EXPECT_TRUE(t.open(dbFile));
        for (t.first(); !t.eof(); t.next()) {
            CompanyUpgrade::OldRecord r;
            for (const FieldDef &f : t.fields())
                r.insert(f.name.toUpper(), t.value(f.name));
            rows[int(t.integer(fld::NR))] = r;
        }
        return rows;
    }

    // Compares the table with kOldRecords, looking at the listed fields only. They are compared as
    // text, so a null and an empty string count as equal here.
    void expectOldDataWhole()
    {
        const auto rows = readAll();
        ASSERT_EQ(rows.size(), std::size(kOldRecords));
        for (const Values &record : kOldRecords) {
            // Relies on NR being the first pair of each record in kOldRecords.
            const int nr = record.front().second.toInt();
            for (const auto &[field, value] : record) {
                EXPECT_EQ(rows.at(nr).value(field).toString(), value.toString())
                    << nr << " " << field.toStdString();
            }
        }
        EXPECT_EQ(Table::describe(dbFile)->fields.size(), oldCompanyLayout().fields.size());
    }

    // Directories are listed too, so one left behind would show. QDir sorts by name unless told
    // otherwise, which gives the order that the comparison expects.
    QStringList filesInDir() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot); }

    // Members are destroyed in reverse order: company and session go first, sink goes before the
    // messages it points to, and dir goes last.
    test::TempDir dir;
    QString base;
    QString dbFile;
    ScriptedMessages messages;
    ScopedMessageSink sink{&messages};
    Session session;
    Table company{QStringLiteral("FIRMA")};
};

TEST_F(CompanyUpgradeTest, OldLayoutGetsEveryFieldAndEveryValueWhereItBelongs)
{
    QX_SKIP_ON_SERVER("an old company file rebuilt beside itself and swapped in");
    createOld();
    // The upgrade happens inside this call; company is closed beforehand and comes back open on
    // the rebuilt file.
    ASSERT_TRUE(session.openTable(company, base, QStringLiteral("Brak danych o firmie")));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();

    ASSERT_TRUE(company.isOpen());
    EXPECT_EQ(company.fields().size(), CompanyUpgrade::currentFieldCount());
    // Names are compared by position, so a field in the wrong place fails even when the set of
    // names is right.
    for (int i = 0; i < CompanyUpgrade::currentFieldCount(); ++i)
        EXPECT_EQ(company.fields()[i].name, FoundationTables::company().fields[i].name);
    ASSERT_NE(company.definition().findIndex(QStringLiteral("Ninx")), nullptr);

    const auto rows = readAll();
    ASSERT_EQ(rows.size(), 2u);
    for (const Expected &e : kExpected) {
        // Upper-cased to match the keys made by readAll(): Urzad is looked up as URZAD. A missing
        // record makes at() throw.
        const QVariant actual = rows.at(e.record).value(QString::fromLatin1(e.field).toUpper());
        // Null is checked apart from the text, because a null and an empty string give equal
        // results from toString().
        EXPECT_EQ(actual.isNull(), e.value.isNull()) << e.record << " " << e.field;
        if (!e.value.isNull()) {
            EXPECT_EQ(actual.toString(), e.value.toString()) << e.record << " " << e.field;
        }
    }

    // The cursor given in was reopened on the new file and still works.
    company.first();
    EXPECT_EQ(company.string(fld::SKROT), QStringLiteral("Kowalski"));
    ensureEditing(company);
    // BANK2 is missing from the old layout, so this write works only if the cursor knows the new
    // fields.
    company.setValue(fld::BANK2, QStringLiteral("mBank"));
    EXPECT_TRUE(saveTable(company));
    // Closed before the directory is listed, since an open table may have further files beside it,
    // such as the -wal file that the last test looks for.
    company.close();

    // Nothing left beside the table but its new structure file.
    EXPECT_EQ(filesInDir(), (QStringList{QStringLiteral("FIRMA.DB"), QStringLiteral("FIRMA.STR")}));
    const auto structure = StructureFile::read(base + QStringLiteral(".STR"));
    ASSERT_TRUE(structure);
    EXPECT_EQ(structure->fields.size(), CompanyUpgrade::currentFieldCount());
}

// A table already in the current layout must pass through openTable() without being written to.
TEST_F(CompanyUpgradeTest, FullLayoutIsLeftUntouched)
{
    ASSERT_TRUE(Table::create(dbFile, FoundationTables::company()));
    {
        Table t;
        ASSERT_TRUE(t.open(dbFile));
        t.insert();
        t.setValue(fld::NR, 1);
        // An upgrade would carry ZAPAS1 to ADRES1 and ARCHDATA to Urzad, so finding both values in
        // place below shows that none ran.
        t.setValue(fld::ZAPAS1, QStringLiteral("1435"));
        t.setValue(fld::ARCHDATA, QStringLiteral("2024.03.01"));
        ASSERT_TRUE(t.post());
    }
    // Taken after the writing cursor has left its block, so that closing it cannot change the time
    // compared below.
    const QDateTime modified = QFileInfo(dbFile).lastModified();

    ASSERT_TRUE(session.openTable(company, base, QStringLiteral("Brak danych o firmie")));
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(QFileInfo(dbFile).lastModified(), modified);
    EXPECT_EQ(company.string(fld::ZAPAS1), QStringLiteral("1435"));
    EXPECT_EQ(company.string(fld::ARCHDATA), QStringLiteral("2024.03.01"));
    EXPECT_FALSE(QFileInfo::exists(CompanyUpgrade::newFilePath(base)));
}

// The file has the old company layout, its definition name FIRMA included, but lies under another
// file name. The layout alone must not set off an upgrade.
TEST_F(CompanyUpgradeTest, UpgradeRunsOnlyForTheCompanyTable)
{
    const QString other = dir.path() + QStringLiteral("KONTRAH");
    ASSERT_TRUE(Table::create(other + QStringLiteral(".DB"), oldCompanyLayout()));
    Table t;
    ASSERT_TRUE(session.openTable(t, other, QStringLiteral("Kontrahenci")));
    EXPECT_EQ(t.fields().size(), oldCompanyLayout().fields.size());
}

// Each way the upgrade can fail before the new file is in place: the old table stays whole,
// open, and the user is told.
struct FailureCase {
    // Becomes part of the test's name, so it has to be a valid identifier and unique in the table.
    const char *name;
    // Runs after createOld() and before openTable(). The last argument is a slot for a cursor that
    // has to stay open after the function returns.
    std::function<void(CompanyUpgradeTest &, Session &, std::unique_ptr<Table> &)> arrange;
    const char *reasonPart;
};

// The parameter is an index into kFailures, not the case itself.
class CompanyUpgradeFailureTest : public CompanyUpgradeTest,
                                  public ::testing::WithParamInterface<int> {};

// The position of an entry matters: the test treats index 1, the record that does not fit, in its
// own way.
const FailureCase kFailures[] = {
    {"NewFileCannotBeCreated",
     [](CompanyUpgradeTest &t, Session &, std::unique_ptr<Table> &) {
         // A directory where the working file goes: neither root nor anyone can create it.
         ASSERT_TRUE(QDir().mkpath(CompanyUpgrade::newFilePath(t.base) + QStringLiteral("/x")));
     },
     "Nie można usunąć pliku roboczego"},
    {"RecordDoesNotFitTheNewLayout",
     [](CompanyUpgradeTest &t, Session &, std::unique_ptr<Table> &) {
         // The joined account number of the second record is longer than the 40 characters
         // of NUM1; the first record, already copied, must not reach the table either.
         Table old;
         ASSERT_TRUE(old.open(t.dbFile));
         ASSERT_TRUE(old.findKey({2}));
         ASSERT_TRUE(old.edit());
         // Both values fill their old fields exactly, so the old table accepts them. Joined they
         // need 8 + 1 + 9 + 1 + 26 = 45 characters, the 9 being NUM2 with its inner blank.
         old.setValue(fld::NUM2, QStringLiteral("12345678"));
         old.setValue(fld::NUM3, QStringLiteral("12345678901234567890123456"));
         ASSERT_TRUE(old.post());
     },
     "NUM1"},
    {"AnotherCursorHasTheFileOpen",
     [](CompanyUpgradeTest &t, Session &, std::unique_ptr<Table> &other) {
         // Handed to the test through the reference, so the cursor is still open when the upgrade
         // tries to swap the files.
         other = std::make_unique<Table>();
         ASSERT_TRUE(other->open(t.dbFile));
     },
     "otwarty w innym programie"},
    {"OldFileCannotBeMovedAside",
     [](CompanyUpgradeTest &t, Session &session, std::unique_ptr<Table> &) {
         const QString file = t.dbFile;
         // Refuses the one rename whose source is the table itself and passes the others on. The
         // path is captured by value because the function outlives this lambda.
         session.companyUpgrade = CompanyUpgrade([file](const QString &from, const QString &to) {
             return from == file ? false : QFile::rename(from, to);
         });
     },
     "Nie można zmienić nazwy pliku"},
    {"NewFileCannotBeMovedIn",
     [](CompanyUpgradeTest &t, Session &session, std::unique_ptr<Table> &) {
         const QString fresh = CompanyUpgrade::newFilePath(t.base);
         // QFile::rename() does not overwrite, so the old table has to be moved aside before the
         // new file can take its name. When this second step fails the old file must go back, and
         // that rename gets through because its source is another path.
         session.companyUpgrade = CompanyUpgrade([fresh](const QString &from, const QString &to) {
             return from == fresh ? false : QFile::rename(from, to);
         });
     },
     "nowym plikiem"},
};

TEST_P(CompanyUpgradeFailureTest, OldTableStaysWholeAndTheUserIsTold)
{
    QX_SKIP_ON_SERVER("an old company file rebuilt beside itself and swapped in");
    const FailureCase &c = kFailures[GetParam()];
    SCOPED_TRACE(c.name);
    createOld();
    std::unique_ptr<Table> other;
    c.arrange(*this, session, other);
    // A failed ASSERT inside arrange leaves only the lambda, so the test has to stop itself here.
    if (HasFatalFailure())
        return;

    // Opening succeeds in spite of the failed upgrade: the user goes on working with the old
    // layout.
    ASSERT_TRUE(session.openTable(company, base, QStringLiteral("Brak danych o firmie")));
    ASSERT_EQ(messages.messages().size(), 1u) << messages.texts().join('|').toStdString();
    const Message &m = messages.messages().front();
    EXPECT_EQ(m.icon, MessageIcon::Error);
    EXPECT_TRUE(m.text.startsWith(QStringLiteral("Nie udało się przebudować danych o firmie")));
    EXPECT_TRUE(m.text.contains(QString::fromUtf8(c.reasonPart))) << m.text.toStdString();
    EXPECT_TRUE(m.text.endsWith(QStringLiteral("Dane o firmie pozostały bez zmian.")));

    // The cursor is open on the old data.
    ASSERT_TRUE(company.isOpen());
    EXPECT_EQ(company.fields().size(), oldCompanyLayout().fields.size());
    other.reset();
    company.close();
    // Index 1 is the case whose arrange step edited record 2, so the count of fields and a value
    // of the untouched record 1 are checked instead. Reordering kFailures means changing this
    // number.
    if (GetParam() != 1) {
        expectOldDataWhole();
    } else {
        EXPECT_EQ(Table::describe(dbFile)->fields.size(), oldCompanyLayout().fields.size());
        EXPECT_EQ(readAll().at(1).value(fld::ZAPAS1).toString(),
                  QStringLiteral("ul. Puławska 15, Warszawa"));
    }
    EXPECT_FALSE(QFileInfo::exists(CompanyUpgrade::backupFilePath(base)));
    // isFile() and not exists(), because NewFileCannotBeCreated puts a directory at this path and
    // it may still be there.
    EXPECT_FALSE(QFileInfo(CompanyUpgrade::newFilePath(base)).isFile());
    EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral(".STR")));
    EXPECT_EQ(StructureFile::read(base + QStringLiteral(".STR"))->fields.size(),
              oldCompanyLayout().fields.size());
}

INSTANTIATE_TEST_SUITE_P(Failures, CompanyUpgradeFailureTest,
                         ::testing::Range(0, int(std::size(kFailures))),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(kFailures[info.param].name);
                         });

TEST_F(CompanyUpgradeTest, LeftoversOfAnInterruptedRunDoNotStopIt)
{
    QX_SKIP_ON_SERVER("an old company file rebuilt beside itself and swapped in");
    createOld();
    // A half-written working file is ours; a backup may be the only copy of something, so it
    // is kept and the new backup takes another name.
    QFile stale(CompanyUpgrade::newFilePath(base));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("half written");
    stale.close();
    // The copy is a complete old table, so its field count can show below that the upgrade did not
    // overwrite it.
    ASSERT_TRUE(QFile::copy(dbFile, CompanyUpgrade::backupFilePath(base)));

    ASSERT_TRUE(session.openTable(company, base, QStringLiteral("Brak danych o firmie")));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    EXPECT_EQ(company.fields().size(), CompanyUpgrade::currentFieldCount());
    EXPECT_TRUE(QFileInfo::exists(CompanyUpgrade::backupFilePath(base)));
    EXPECT_EQ(Table::describe(CompanyUpgrade::backupFilePath(base))->fields.size(),
              oldCompanyLayout().fields.size());
    EXPECT_FALSE(QFileInfo::exists(CompanyUpgrade::newFilePath(base)));
    // With the plain backup name taken, a backup made by this run could be left under the name
    // with 1 added; none may remain after success.
    EXPECT_FALSE(QFileInfo::exists(CompanyUpgrade::backupFilePath(base) + QStringLiteral("1")));
}

// The count is taken after createOld() has closed its cursor. The one extra connection allowed
// while company is open is its own, so those used for reading the old file and filling the new one
// must be closed by then.
TEST_F(CompanyUpgradeTest, NoConnectionIsLeftOpenAfterTheUpgrade)
{
    createOld();
    const int before = Connection::openConnectionCount();
    ASSERT_TRUE(session.openTable(company, base, QStringLiteral("Brak danych o firmie")));
    EXPECT_EQ(Connection::openConnectionCount(), before + 1);
    company.close();
    EXPECT_EQ(Connection::openConnectionCount(), before);
    // SQLite names its write-ahead log this way and removes it when the last connection closes, so
    // a leftover would point to a connection still open.
    EXPECT_FALSE(QFileInfo::exists(dbFile + QStringLiteral("-wal")));
}

} // namespace
