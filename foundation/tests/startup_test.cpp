/*
 * Runs the program start on real files in a temporary directory and checks what it decides. The
 * usual path is to build a data tree with DataTree, alter its tables where a case needs it, make
 * an AppContext from a fixed date and command line, hand that to a DataModule and call start().
 * The outcome is then read from three places: the context that start() fills in, the tables the
 * module opened, and the messages caught by the fixture's sink. Table changes have to be made
 * before start(), because that is when they take effect.
 */
#include "foundation/core/Messages.h"
#include "qx/FieldNames.h"
#include "foundation/settings/SettingsTable.h"
#include "foundation/startup/DataModule.h"
#include "foundation/startup/DataTree.h"
#include "foundation/startup/FirstStart.h"
#include "foundation/startup/FoundationTables.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qx;

namespace {

class StartupTest : public ::testing::Test {
protected:
    // The date is passed in rather than taken from the clock, so the year rules give the same
    // result on whatever day the tests run. DataModule writes its results into the caller's
    // context, which is why each test declares the context before the module and reads it
    // afterwards.
    AppContext contextFor(const QDate &today, const QStringList &args = {},
                          int program = AppContext::InvoicingProgram)
    {
        AppContext ctx = AppContext::forToday(today, program);
        ctx.workingDirectory = dir.path();
        ctx.commandLine = CommandLine::parse(args);
        return ctx;
    }
    // The same path is given as the working and the company directory, so the plain tree has its
    // company data where the program runs. The function returns void because ASSERT_TRUE leaves it
    // with a bare return.
    void makeTree(const QString &year = QStringLiteral("2026"))
    {
        QString error;
        ASSERT_TRUE(DataTree::create(dir.path(), dir.path(), year, DataTree::foundationYearTables(),
                                     QStringLiteral("Firma Testowa"), &error))
            << qPrintable(error);
    }
    // Edits the record the table stands on right after opening. The value reaches the file at
    // post(), and the local table is gone before the test goes on to start().
    void setCompanyField(const QString &field, const QVariant &value)
    {
        Table t;
        ASSERT_TRUE(t.open(dir.file(QStringLiteral("FIRMA.DB"))));
        ASSERT_TRUE(t.edit());
        t.setValue(field, value);
        ASSERT_TRUE(t.post());
    }

    test::TempDir dir;
    // Declared before the sink that takes its address: members are destroyed in reverse order, so
    // the sink goes first and never outlives its target.
    ScriptedMessages messages;
    ScopedMessageSink sink{&messages};
};

} // namespace

TEST_F(StartupTest, NewTreeStartsInTheCurrentYear)
{
    makeTree(QStringLiteral("2026"));
    AppContext ctx = contextFor(QDate(2026, 3, 10));
    DataModule dm(ctx);
    ASSERT_TRUE(dm.start()) << qPrintable(messages.texts().join(QLatin1Char('|')));
    // An ordinary start is silent, so one unexpected message is enough to fail here.
    EXPECT_TRUE(messages.messages().empty()) << qPrintable(messages.texts().join(QLatin1Char('|')));
    EXPECT_EQ(ctx.companyDirectory, dir.path());
    EXPECT_EQ(ctx.workingYear, QStringLiteral("2026"));
    EXPECT_EQ(ctx.yearList, QStringList{QStringLiteral("2026")});
    EXPECT_TRUE(dm.company.isOpen());
    EXPECT_TRUE(dm.descriptions.isOpen());
    EXPECT_TRUE(dm.parameters.isOpen());
    // This tree has no ledger tables, so the name is the fixed text for "no user" and
    // ledgerPresent stays false.
    EXPECT_EQ(ctx.userName, QStringLiteral("Brak użytkownika"));
    EXPECT_FALSE(ctx.ledgerPresent);
    EXPECT_TRUE(ctx.netPricing);
    // The list holds paths without the .DB extension, and the company table is opened before the
    // others. dir.path() ends with a slash, so names are simply appended to it.
    EXPECT_EQ(dm.session().openedTables().first(), dir.path() + QStringLiteral("FIRMA"));
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("FIRMA.STR"))));

    // A second tree in the same place is refused and the first one is left alone.
    QString error;
    EXPECT_FALSE(DataTree::create(dir.path(), dir.path(), QStringLiteral("2026"), {}, QStringLiteral("X"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(StartupTest, CompanyDirectoryFromCommandLineOrCompanyRecord)
{
    // The company's data in a directory with a space; the working directory only points to it.
    const QString company = dir.path() + QStringLiteral("Dane Firmy/");
    QString error;
    ASSERT_TRUE(DataTree::create(dir.path(), company, QStringLiteral("2026"), DataTree::foundationYearTables(),
                                 QStringLiteral("Firma"), &error)) << qPrintable(error);

    // On the command line an underscore stands for a space: "Dane Firmy/" is passed as
    // "Dane_Firmy/". The second case also turns slashes into backslashes. In the third, the first
    // DR= names a directory that does not exist, which would stop the start if the later one did
    // not replace it.
    struct Case {
        const char *what;
        QStringList args;
    } cases[] = {
        {"company record DR", {}},
        {"dr= with underscores and backslashes",
         {QStringLiteral("dr=") + QString(company).replace(QLatin1Char(' '), QLatin1Char('_')).replace(QLatin1Char('/'), QLatin1Char('\\'))}},
        {"DR= upper case, last one wins", {QStringLiteral("DR=/nonexistent/"), QStringLiteral("DR=") + QString(company).replace(QLatin1Char(' '), QLatin1Char('_'))}},
    };
    for (const Case &c : cases) {
        // One fixture serves all the rounds, so messages from the round before would otherwise
        // show up in this one's failure text.
        messages.clear();
        AppContext ctx = contextFor(QDate(2026, 5, 5), c.args);
        DataModule dm(ctx);
        ASSERT_TRUE(dm.start()) << c.what << qPrintable(messages.texts().join(QLatin1Char('|')));
        // Canonical paths compare the directories themselves, so a difference in spelling such as
        // a trailing slash does not matter.
        EXPECT_EQ(QDir(ctx.companyDirectory).canonicalPath(), QDir(company).canonicalPath()) << c.what;
        EXPECT_TRUE(dm.parameters.isOpen()) << c.what;
        // The year tables lie under the company directory, not under the working directory that
        // points to it.
        EXPECT_TRUE(Table::tableExists(company + QStringLiteral("2026/FIN/SOPIS.DB"))) << c.what;
    }
}

TEST_F(StartupTest, ACompanyDirectoryThatDoesNotExistIsRefusedAndNotMade)
{
    makeTree();
    const QString missing = dir.path() + QStringLiteral("nie ma/");
    AppContext ctx = contextFor(QDate(2026, 5, 5), {QStringLiteral("dr=") + QString(missing).replace(QLatin1Char(' '), QLatin1Char('_'))});
    DataModule dm(ctx);
    EXPECT_FALSE(dm.start());
    EXPECT_TRUE(ctx.stopFlag);
    // Exactly one message means the start ended at this check, before failed table openings could
    // add errors of their own.
    ASSERT_EQ(messages.messages().size(), 1u) << qPrintable(messages.texts().join(QLatin1Char('|')));
    EXPECT_TRUE(messages.messages().front().text.startsWith(QStringLiteral("Katalog danych firmy podany w parametrze dr= nie istnieje")));
    // A mistyped dr= must not leave a new directory behind that would look like a company's data
    // next time.
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(StartupTest, WithoutDrTheWorkingDirectoryIsTheCompanyDirectory)
{
    makeTree();
    // The record would name the same directory as the one expected below, so the test would pass
    // without using the fallback. Blanking DR leaves the working directory as the only source.
    setCompanyField(QStringLiteral("DR"), QString());
    AppContext ctx = contextFor(QDate(2026, 5, 5));
    DataModule dm(ctx);
    ASSERT_TRUE(dm.start());
    EXPECT_EQ(ctx.companyDirectory, dir.path());
}

TEST_F(StartupTest, MissingTablesStopTheProgramWithAClearMessage)
{
    {
        // First round: no tree at all, so the company table is the one that fails. The block
        // destroys this module before a tree is built in the same directory.
        AppContext ctx = contextFor(QDate(2026, 5, 5));
        DataModule dm(ctx);
        EXPECT_FALSE(dm.start());
        EXPECT_TRUE(ctx.stopFlag);
        EXPECT_TRUE(messages.contains(QStringLiteral("Błąd otwarcia bazy : Brak danych o firmie")));
        ASSERT_FALSE(messages.messages().empty());
        // The specific error about the company comes earlier; the general driver error is the last
        // thing the user sees.
        EXPECT_TRUE(messages.messages().back().text.startsWith(QStringLiteral("Błąd sterownika BDE.")));
    }
    makeTree();
    // Dropped from a complete tree, so the company table opens and the settings table is the first
    // obstacle.
    Table::dropTable(dir.file(QStringLiteral("fakturnik.DB")));
    messages.clear();
    AppContext ctx = contextFor(QDate(2026, 5, 5));
    DataModule dm(ctx);
    EXPECT_FALSE(dm.start());
    EXPECT_TRUE(ctx.stopFlag);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].icon, MessageIcon::Error);
    EXPECT_TRUE(messages.messages()[0].text.startsWith(QStringLiteral("Nie można otworzyć tabeli ustawień programu:")));
}

TEST_F(StartupTest, WorkingYearRulesOnARealTree)
{
    // These are bare directories: a year counts by its directory name, and makeTree() adds tables
    // for 2019 only. The cases that land in 2017 and 2018 therefore also show that start() copes
    // with a year that has no tables yet.
    for (const char *year : {"2017", "2018", "2019"})
        QDir().mkpath(dir.path() + QLatin1String(year));
    makeTree(QStringLiteral("2019"));

    // The year normally comes from the date. With 2020 absent, 5 January 2020 falls back to 2019,
    // the last one present. With OBRDATA "07.01" the year begins on 1 July, so 10 March 2019 still
    // belongs to 2018. "rok" takes the next argument as the year, and a further word after it does
    // no harm. The reminder about a missing next year begins on 16 December, that day included.
    struct Case {
        const char *what;
        QDate today;
        QStringList args;
        QString obrdata;
        QString expectedYear;
        QString expectedWarning; // start of the one warning, or empty for none
    } cases[] = {
        {"missing year falls back to the last", QDate(2020, 1, 5), {}, {}, QStringLiteral("2019"),
         QStringLiteral("Brak otwartego roku : 2020\nRok zostanie zmieniony na : 2019")},
        {"fiscal year starting 1 July", QDate(2019, 3, 10), {}, QStringLiteral("07.01"), QStringLiteral("2018"), {}},
        {"rok on the command line", QDate(2019, 6, 1), {QStringLiteral("rok"), QStringLiteral("2017"), QStringLiteral("szukaj")}, {}, QStringLiteral("2017"), {}},
        {"reminder on 16 December", QDate(2019, 12, 16), {}, {}, QStringLiteral("2019"),
         QStringLiteral("Proszę otworzyć nowy rok 2020\nw celu poprawnego działania programu w nowym roku.")},
        {"no reminder on 15 December", QDate(2019, 12, 15), {}, {}, QStringLiteral("2019"), {}},
    };
    for (const Case &c : cases) {
        // Written in every round, blank values too, because the record stays in the file: "07.01"
        // from the second case would otherwise rule the later ones.
        setCompanyField(QStringLiteral("OBRDATA"), c.obrdata);
        messages.clear();
        AppContext ctx = contextFor(c.today, c.args);
        DataModule dm(ctx);
        ASSERT_TRUE(dm.start()) << c.what;
        EXPECT_EQ(ctx.workingYear, c.expectedYear) << c.what;
        EXPECT_EQ(ctx.yearList.size(), 3) << c.what;
        if (c.expectedWarning.isEmpty()) {
            EXPECT_TRUE(messages.messages().empty()) << c.what << qPrintable(messages.texts().join(QLatin1Char('|')));
        } else {
            // Asserted before the element is read, since indexing an empty list is undefined.
            ASSERT_EQ(messages.messages().size(), 1u) << c.what;
            EXPECT_EQ(messages.messages()[0].text, c.expectedWarning) << c.what;
        }
    }
}

TEST_F(StartupTest, FebruaryFollowsTheWorkingYear)
{
    for (const char *year : {"2023", "2024"})
        QDir().mkpath(dir.path() + QLatin1String(year));
    makeTree(QStringLiteral("2024"));
    // Started in 2025 (not a leap year) on a tree whose last year is 2024.
    for (int program : {AppContext::InvoicingProgram, AppContext::VatProgram}) {
        // Both kinds of program are run because they open different tables at start, yet the month
        // lengths have to come out the same.
        AppContext ctx = contextFor(QDate(2025, 1, 10), {}, program);
        DataModule dm(ctx);
        ASSERT_TRUE(dm.start());
        EXPECT_EQ(ctx.workingYear, QStringLiteral("2024"));
        // The list counts from zero, so index 1 is February. The working year 2024 is a leap year
        // and gives 29; going by the start date in 2025 would give 28.
        EXPECT_EQ(ctx.monthLengths.value(1), QStringLiteral("29")) << program;
        // Changing the year has to work out the lengths again, not only reopen the tables: 2023
        // brings February back to 28.
        ASSERT_TRUE(dm.changeYear(QStringLiteral("2023")));
        EXPECT_EQ(ctx.monthLengths.value(1), QStringLiteral("28")) << program;
    }
}

TEST_F(StartupTest, ChangingTheYearReopensEveryTableUnderIt)
{
    makeTree(QStringLiteral("2025"));
    QString error;
    ASSERT_TRUE(DataTree::createYear(dir.path(), QStringLiteral("2026"), DataTree::foundationYearTables(), &error));
    setCompanyField(QStringLiteral("OBRDATA"), QStringLiteral("07.01"));
    // By the fiscal year alone, 1 March 2026 would fall in 2025. The command line overrides that
    // with 2026, so the later change to 2025 goes against what was asked for at start.
    AppContext ctx = contextFor(QDate(2026, 3, 1), {QStringLiteral("rok"), QStringLiteral("2026")});
    DataModule dm(ctx);
    ASSERT_TRUE(dm.start());
    EXPECT_EQ(ctx.workingYear, QStringLiteral("2026"));
    EXPECT_TRUE(dm.descriptions.filePath().contains(QStringLiteral("/2026/FIN/")));

    // The year the user picks stands, whatever the fiscal year and the command line say.
    ASSERT_TRUE(dm.changeYear(QStringLiteral("2025")));
    EXPECT_EQ(ctx.workingYear, QStringLiteral("2025"));
    // The path is checked because isOpen() alone would also be true for a table left open in the
    // old year.
    EXPECT_TRUE(dm.descriptions.filePath().contains(QStringLiteral("/2025/FIN/")));
    EXPECT_TRUE(dm.descriptions.isOpen());
}

TEST_F(StartupTest, LedgerUserAndClosedMonths)
{
    makeTree();
    const QString ledger = dir.path() + QStringLiteral("2026/KSIEGA/");
    QString error;
    // makeTree() does not make the ledger a program start looks for, so the two tables it reads
    // are added by hand under the working year.
    ASSERT_TRUE(DataTree::ensureTable(ledger + QStringLiteral("USER"), FoundationTables::ledgerUser(), &error));
    ASSERT_TRUE(DataTree::ensureTable(ledger + QStringLiteral("SUMA"), FoundationTables::ledgerSums(), &error));
    {
        Table user;
        ASSERT_TRUE(user.open(ledger + QStringLiteral("USER.DB")));
        user.insert();
        user.setValue(fld::NR, 1);
        user.setValue(fld::NAZWISKO, QStringLiteral("Anna Księgowa"));
        ASSERT_TRUE(user.post());
        Table sums;
        ASSERT_TRUE(sums.open(ledger + QStringLiteral("SUMA.DB")));
        // A month is closed when its mark is "*"; a space or an empty text leaves it open. With
        // 01, 03 and 05 marked the result is 5: the highest closed month counts, and the gaps at
        // 02 and 04 do not end the search.
        for (auto [mc, ozn] : {std::pair{"01", "*"}, std::pair{"03", "*"}, std::pair{"04", " "}, std::pair{"05", "*"}, std::pair{"06", ""}}) {
            sums.insert();
            sums.setValue(fld::MC, QString::fromLatin1(mc));
            sums.setValue(fld::OZN, QString::fromLatin1(ozn));
            ASSERT_TRUE(sums.post());
        }
    }
    AppContext ctx = contextFor(QDate(2026, 7, 1));
    DataModule dm(ctx);
    ASSERT_TRUE(dm.start());
    EXPECT_EQ(ctx.userName, QStringLiteral("Anna Księgowa"));
    EXPECT_TRUE(ctx.ledgerPresent);
    EXPECT_EQ(ctx.lastClosedMonth, 5);
}

TEST_F(StartupTest, SettingsDefaultsAreFilledAtStart)
{
    makeTree();
    {
        Table s;
        ASSERT_TRUE(s.open(dir.file(QStringLiteral("fakturnik.DB"))));
        ASSERT_TRUE(s.edit());
        // Cleared fields are null, and null is what start() replaces with defaults.
        s.clearValue(fld::B3);
        s.clearValue(fld::P1);
        s.clearValue(fld::P3);
        // An explicit false is a choice, not a gap, so the filling of defaults must leave it
        // alone.
        s.setValue(fld::NETTO, false);
        ASSERT_TRUE(s.post());
    }
    AppContext ctx = contextFor(QDate(2026, 7, 1));
    DataModule dm(ctx);
    ASSERT_TRUE(dm.start());
    EXPECT_FALSE(ctx.netPricing);
    // Checked apart from the value, because the default has to be stored in the field rather than
    // merely read as false.
    EXPECT_FALSE(dm.settings.isNull(fld::B3));
    EXPECT_FALSE(dm.settings.logical(fld::B3));
    EXPECT_EQ(dm.settings.string(fld::P1), QStringLiteral("MIEJSCE DOSTAWY :"));
    EXPECT_EQ(dm.settings.string(fld::P3), QStringLiteral("0"));

    // The settings survive a write and a new start.
    ProgramSettingsValues v = SettingsTable::read(dm.settings);
    // 257 is 256 + 1, so a field that kept only eight bits would give back 1.
    v.printFlags = 257;
    v.issuer = QStringLiteral("Jan Kowalski");
    v.netPricing = true;
    ASSERT_TRUE(SettingsTable::write(dm.settings, v));
    AppContext again = contextFor(QDate(2026, 7, 1));
    // A second module reads the tables anew, so what it finds comes from the store and not from
    // values held by the first.
    DataModule dm2(again);
    ASSERT_TRUE(dm2.start());
    EXPECT_TRUE(again.netPricing);
    EXPECT_EQ(SettingsTable::read(dm2.settings).printFlags, 257);
    EXPECT_EQ(SettingsTable::read(dm2.settings).issuer, QStringLiteral("Jan Kowalski"));
}

TEST_F(StartupTest, MissingParameterStoreAndDescriptionsAreCreated)
{
    makeTree();
    // Unlike the company and settings tables, whose absence stops the program, these two can be
    // made again during the start.
    Table::dropTable(dir.file(QStringLiteral("BAZA/PARAMETRY.DB")));
    Table::dropTable(dir.file(QStringLiteral("2026/FIN/SOPIS.DB")));
    AppContext ctx = contextFor(QDate(2026, 7, 1));
    DataModule dm(ctx);
    ASSERT_TRUE(dm.start());
    EXPECT_TRUE(dm.parameters.isOpen());
    EXPECT_TRUE(dm.descriptions.isOpen());
    EXPECT_TRUE(dm.session().openedTables().contains(dir.path() + QStringLiteral("BAZA/PARAMETRY")));
    // A newly made store is not empty: it already answers with the default text for this
    // parameter.
    EXPECT_EQ(dm.readParameter(163), QStringLiteral("200-01-;200-03-;721;226;"));
}

TEST_F(StartupTest, VatProgramOpensNoInvoicingSettingsTables)
{
    makeTree();
    AppContext ctx = contextFor(QDate(2026, 7, 1), {}, AppContext::VatProgram);
    DataModule dm(ctx);
    ASSERT_TRUE(dm.start());
    // The same settings member stands on a different file in this program, so code using it cannot
    // assume the invoicing table.
    EXPECT_TRUE(dm.settings.filePath().endsWith(QStringLiteral("VAT.DB")));
    EXPECT_FALSE(dm.parameters.isOpen());
    EXPECT_FALSE(dm.descriptions.isOpen());
}

// The first start on an empty working directory: "Tak" creates the tree the program then starts
// on; "Nie" ends the program with one message that says why, and nothing is opened or made.
TEST_F(StartupTest, FirstStartOnAnEmptyDirectoryAsksToCreateTheCompany)
{
    // The order matters, as both rounds share one directory: "No" leaves it empty, which is what
    // the "Yes" round needs to be asked at all.
    const struct {
        MessageAnswer answer;
        FirstStart::Outcome outcome;
    } cases[] = {{MessageAnswer::No, FirstStart::Outcome::Declined}, {MessageAnswer::Yes, FirstStart::Outcome::Created}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer == MessageAnswer::Yes ? "Tak" : "Nie");
        messages.clear();
        AppContext ctx = contextFor(QDate(2026, 3, 10));
        DataModule dm(ctx);
        // Queued before the call, because the question is asked and answered inside
        // offerNewTree().
        messages.queueAnswer(c.answer);
        EXPECT_EQ(FirstStart::offerNewTree(dm, ctx), c.outcome);
        ASSERT_GE(messages.messages().size(), 1u);
        EXPECT_TRUE(messages.messages()[0].text.endsWith(QStringLiteral("Czy utworzyć nowe dane firmy?")));
        if (c.outcome == FirstStart::Outcome::Declined) {
            ASSERT_EQ(messages.messages().size(), 2u) << qPrintable(messages.texts().join(QLatin1Char('|')));
            EXPECT_EQ(messages.messages()[1].icon, MessageIcon::Information);
            EXPECT_TRUE(messages.messages()[1].text.startsWith(
                QStringLiteral("Program nie może pracować bez danych firmy i zostanie zamknięty.")));
            EXPECT_TRUE(DataTree::isEmptyWorkingDirectory(dir.path())) << "nothing was made";
            continue;
        }
        EXPECT_EQ(messages.messages().size(), 1u) << qPrintable(messages.texts().join(QLatin1Char('|')));
        ASSERT_TRUE(dm.start()) << qPrintable(messages.texts().join(QLatin1Char('|')));
        // The tree now exists, so no question is due, and no answer has been queued for one.
        EXPECT_EQ(FirstStart::offerNewTree(dm, ctx), FirstStart::Outcome::NotNeeded) << "asked once only";
    }
}
