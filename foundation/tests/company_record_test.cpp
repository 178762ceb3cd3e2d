/*
 * Tests the company record and its fixed lists: filling empty address fields from the one the user
 * has just left, starting the single record, taxpayer kinds, voivodeships, the logo file and the
 * tax office codes. The record tests work on a real table in a temporary directory. There a record
 * is posted, completeAddress changes it in the edit state, and saveTable writes it; a second
 * cursor on the same file shows what is stored at each stage. The list and logo tests need no
 * table.
 */
#include "foundation/company/CompanyRecord.h"
#include "foundation/company/TaxOffices.h"
#include "qx/FieldNames.h"
#include "foundation/core/Messages.h"
#include "foundation/startup/FoundationTables.h"
#include "foundation/startup/Session.h"
#include "foundation/store/Table.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qx;

namespace {

using Values = QList<QPair<QString, QString>>;

class CompanyRecordTest : public ::testing::Test {
protected:
    // Table::create fails when the file exists, so the table has to start in a fresh directory. A
    // failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        file = dir.file(QStringLiteral("FIRMA.DB"));
        ASSERT_TRUE(Table::create(file, FoundationTables::company()));
        ASSERT_TRUE(company.open(file));
    }

    // Posts one record and leaves the cursor on it in the browse state, so a later change of state
    // comes from the code under test. A failed ASSERT in here ends this helper but not the calling
    // test.
    void addRecord(const Values &values)
    {
        company.insert();
        company.setValue(fld::NR, 1);
        for (const auto &[field, value] : values)
            company.setValue(field, value);
        ASSERT_TRUE(company.post());
        company.first();
    }

    // Members are destroyed in reverse order, so the cursor goes before the directory that holds
    // its file. Keep dir declared first.
    test::TempDir dir;
    QString file;
    Table company;
};

// Fields filled from POCZTA when they are empty, in the order completeAddress reports them. The
// lists are compared in order, so rearranging the names here breaks the tests.
const QStringList kPostOfficeTargets = {"ZPOCZTA", "POWIAT", "GMINA", "MIEJSCOWOSC",
                                        "ZPOWIAT", "ZGMINA", "ZMIEJSCOWOSC"};

struct CompletionCase {
    const char *name;
    Values before;   // the record as it is when the field is left (the left field included)
    QString left;    // the field the user leaves
    Values expected; // fields checked afterwards
    // The exact list returned, without the fields that already had text. With MIEJSCOWOSC and
    // ZGMINA typed beforehand, the seven targets of POCZTA shrink to five.
    QStringList filled;
};

// The names become part of the test names, so they must be unique and hold just letters, digits or
// underscores. One row gives the left field in lower case, since field names match whatever their
// case, while the returned list has the upper-case name.
const CompletionCase kCompletion[] = {
    {"PostOfficeOfAnEmptyRecordFillsBothAddresses",
     {{"POCZTA", "Kraków"}},
     "POCZTA",
     {{"ZPOCZTA", "Kraków"}, {"POWIAT", "Kraków"}, {"GMINA", "Kraków"}, {"MIEJSCOWOSC", "Kraków"},
      {"ZPOWIAT", "Kraków"}, {"ZGMINA", "Kraków"}, {"ZMIEJSCOWOSC", "Kraków"}},
     kPostOfficeTargets},
    {"PostOfficeLeavesATownAlreadyTyped",
     {{"POCZTA", "Wieliczka"}, {"MIEJSCOWOSC", "Sułków"}, {"ZGMINA", "Biskupice"}},
     "POCZTA",
     {{"MIEJSCOWOSC", "Sułków"}, {"ZGMINA", "Biskupice"}, {"POWIAT", "Wieliczka"},
      {"ZMIEJSCOWOSC", "Wieliczka"}},
     {"ZPOCZTA", "POWIAT", "GMINA", "ZPOWIAT", "ZMIEJSCOWOSC"}},
    {"FieldOfBlanksCountsAsEmpty",
     {{"POCZTA", "Gdańsk"}, {"ZPOCZTA", "   "}},
     "POCZTA",
     {{"ZPOCZTA", "Gdańsk"}},
     kPostOfficeTargets},
    {"StreetFillsOnlyItsTwin",
     {{"ULICA", "Długa"}},
     "ULICA",
     {{"ZULICA", "Długa"}, {"POWIAT", ""}, {"ZMIEJSCOWOSC", ""}},
     {"ZULICA"}},
    {"HomeValueIsNeverOverwritten",
     {{"ULICA", "Długa"}, {"ZULICA", "Krótka"}},
     "ULICA",
     {{"ZULICA", "Krótka"}},
     {}},
    {"TownFillsItsTwinButNotThePostOffice",
     {{"MIEJSCOWOSC", "Sopot"}},
     "MIEJSCOWOSC",
     {{"ZMIEJSCOWOSC", "Sopot"}, {"POCZTA", ""}, {"ZPOCZTA", ""}},
     {"ZMIEJSCOWOSC"}},
    {"VoivodeshipAndPostCodeToo",
     {{"WOJEWODZTWO", "POMORSKIE"}},
     "wojewodztwo",
     {{"ZWOJEWODZTWO", "POMORSKIE"}},
     {"ZWOJEWODZTWO"}},
    {"EmptySeatFieldFillsNothing",
     {{"ZPOWIAT", "gdański"}},
     "POCZTA",
     {{"ZPOCZTA", ""}, {"POWIAT", ""}, {"ZPOWIAT", "gdański"}},
     {}},
};

class AddressCompletionTest : public CompanyRecordTest, public ::testing::WithParamInterface<int> {};

TEST_P(AddressCompletionTest, FillsOnlyEmptyFields)
{
    const CompletionCase &c = kCompletion[GetParam()];
    addRecord(c.before);
    const QStringList filled = CompanyRecord::completeAddress(company, c.left);
    // The edit state is entered even when nothing gets filled, as in the rows with an empty left
    // field or a home value already typed.
    EXPECT_EQ(company.state(), TableState::Edit);
    for (const auto &[field, value] : c.expected)
        EXPECT_EQ(company.string(field).trimmed(), value) << field.toStdString();
    EXPECT_EQ(filled, c.filled);
    for (const auto &[field, value] : c.before) {
        // A field of blanks counts as empty and may be filled, so the check for untouched values
        // passes over it.
        if (!value.trimmed().isEmpty()) {
            EXPECT_EQ(company.string(field), value) << "overwritten " << field.toStdString();
        }
    }

    // Nothing is written until the window saves.
    Table other;
    // This cursor reads the stored record and does not see the pending edit of the first one, so
    // the filled fields must still be blank here.
    ASSERT_TRUE(other.open(file));
    for (const QString &field : filled)
        EXPECT_TRUE(other.string(field).trimmed().isEmpty()) << field.toStdString();
    EXPECT_TRUE(saveTable(company));
    // The second cursor holds the row it read before the save and has to read it again to see the
    // new values.
    other.refresh();
    for (const QString &field : filled)
        EXPECT_EQ(other.string(field), company.string(field)) << field.toStdString();
}

// The range ends before the size of the array, so a row added to kCompletion is run without a
// change here.
INSTANTIATE_TEST_SUITE_P(Cases, AddressCompletionTest, ::testing::Range(0, int(std::size(kCompletion))),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(kCompletion[info.param].name);
                         });

TEST_F(CompanyRecordTest, LeavingAnotherFieldChangesNothing)
{
    // ULICA has text and ZULICA is empty, so copying would be possible; leaving ZULICA must still
    // not start it, because filling goes from ULICA to ZULICA and not back.
    addRecord({{"NIP", "5261040828"}, {"ZULICA", ""}, {"ULICA", "Długa"}});
    for (const char *field : {"NIP", "ZULICA", "EMAIL", "WWW", "ZPOCZTA"}) {
        EXPECT_TRUE(CompanyRecord::completeAddress(company, QString::fromLatin1(field)).isEmpty()) << field;
        // Unlike a left field that has targets, these do not even open the record for editing, so
        // there is nothing to save or cancel.
        EXPECT_EQ(company.state(), TableState::Browse) << field;
    }
}

TEST_F(CompanyRecordTest, EmptyTableGetsItsOneRecord)
{
    // A record is typed into a company table that has none yet.
    ASSERT_TRUE(company.isEmpty());
    // With no record to edit, beginEdit has to start a new one. The test never sets NR, yet finds
    // 1 in it after saving.
    ASSERT_TRUE(CompanyRecord::beginEdit(company));
    company.setValue(fld::POCZTA, QStringLiteral("Łódź"));
    EXPECT_EQ(CompanyRecord::completeAddress(company, QStringLiteral("POCZTA")), kPostOfficeTargets);
    EXPECT_TRUE(saveTable(company));
    EXPECT_EQ(company.recordCount(), 1);
    company.first();
    EXPECT_EQ(company.integer(fld::NR), 1);
    EXPECT_EQ(company.string(fld::ZMIEJSCOWOSC), QStringLiteral("Łódź"));
}

// Both calls must turn down a closed table through their results, false and an empty list.
TEST_F(CompanyRecordTest, ClosedTableIsNotTouched)
{
    company.close();
    EXPECT_FALSE(CompanyRecord::beginEdit(company));
    EXPECT_TRUE(CompanyRecord::completeAddress(company, QStringLiteral("POCZTA")).isEmpty());
}

TEST(CompanyRecordLists, TaxpayerKindKeepsTheFirstCharacter)
{
    // The stored code is matched without regard to case or a leading blank, so " F" gives 1; an
    // empty or unknown code gives -1, meaning no choice.
    const struct {
        QString stored;
        int index;
    } cases[] = {{"P", 0}, {"F", 1}, {"f", 1}, {" F", 1}, {"", -1}, {"X", -1}};
    for (const auto &c : cases)
        EXPECT_EQ(CompanyRecord::taxpayerKindIndex(c.stored), c.index) << c.stored.toStdString();
    EXPECT_EQ(CompanyRecord::taxpayerKindCode(QStringLiteral("F - Osoba Fizyczna")), QStringLiteral("F"));
    EXPECT_EQ(CompanyRecord::taxpayerKindCode(QStringLiteral("P - Osoba Prawna")), QStringLiteral("P"));
    // Goes from the choice to its code, to its index and back to the choice, so a kind added to
    // the list must also be known to taxpayerKindIndex.
    for (const QString &choice : CompanyRecord::taxpayerKinds())
        EXPECT_EQ(CompanyRecord::taxpayerKinds().at(
                      CompanyRecord::taxpayerKindIndex(CompanyRecord::taxpayerKindCode(choice))),
                  choice);
}

TEST(CompanyRecordLists, VoivodeshipsAreTheSixteenInTheirOrder)
{
    const QStringList &list = CompanyRecord::voivodeships();
    // The size is asserted first because the element checks below would read outside a shorter
    // list.
    ASSERT_EQ(list.size(), 16);
    EXPECT_EQ(list.front(), QStringLiteral("DOLNOŚLĄSKIE"));
    EXPECT_EQ(list.at(4), QStringLiteral("ŁÓDZKIE"));
    EXPECT_EQ(list.back(), QStringLiteral("ZACHODNIPOMORSKIE"));
}

TEST(CompanyRecordLogo, SizeLineAndFileWhateverTheCase)
{
    // The line is compared character by character, including both blanks after the colon.
    EXPECT_EQ(CompanyRecord::logoSizeLine(600, 300), QStringLiteral("Wymiar rysuknku :  600 / 300"));
    EXPECT_EQ(CompanyRecord::logoSizeLine(0, 0), QStringLiteral("Wymiar rysuknku :  0 / 0"));

    test::TempDir dir;
    EXPECT_TRUE(CompanyRecord::logoFilePath(dir.path()).isEmpty());
    // The file stays empty: it is found by its name, and the path comes back with the name's case
    // as it is on disk.
    QFile upper(dir.file(QStringLiteral("LOGO.BMP")));
    ASSERT_TRUE(upper.open(QIODevice::WriteOnly));
    upper.close();
    EXPECT_EQ(CompanyRecord::logoFilePath(dir.path()), dir.file(QStringLiteral("LOGO.BMP")));
    EXPECT_TRUE(CompanyRecord::logoHelpLines(dir.path()).contains(dir.path()));
}

} // namespace

namespace qx {
namespace {

// Codes are text, so the leading zero of "0202" counts. Blanks around a code are ignored, but a
// shorter or longer one such as "100" or "10080" does not match 1008.
TEST(TaxOffices, TheCodeListNamesTheOfficesAndKnowsNoOther)
{
    const struct {
        const char *code;
        const char *name; // "" for none
    } cases[] = {
        {"0202", "URZĄD SKARBOWY W BOLESŁAWCU"}, // the first on the list
        {"1008", "PIERWSZY URZĄD SKARBOWY ŁÓDŹ-BAŁUTY"},
        {" 1008 ", "PIERWSZY URZĄD SKARBOWY ŁÓDŹ-BAŁUTY"},
        {"1471", "PIERWSZY MAZOWIECKI URZĄD SKARBOWY W WARSZAWIE"},
        {"9999", ""}, {"0000", ""}, {"100", ""}, {"10080", ""}, {"", ""}, {"abcd", ""},
    };
    for (const auto &k : cases) {
        EXPECT_EQ(TaxOffices::name(QString::fromUtf8(k.code)), QString::fromUtf8(k.name)) << k.code;
        // A code is known exactly when it has a name, so the empty name in a row also stands for
        // the expected false.
        EXPECT_EQ(TaxOffices::isKnown(QString::fromUtf8(k.code)), *k.name != '\0') << k.code;
    }
    // The total changes with the list, so adding or removing an office means changing this number
    // too.
    EXPECT_EQ(TaxOffices::count(), 400);
}

} // namespace
} // namespace qx
