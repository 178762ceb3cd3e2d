/*
 * Checks how the working year is chosen from today's date, the year directories, the fiscal start
 * and the command line, and which warnings come with the choice. Most choices are rows of one
 * table, each copied into a WorkingYearInput and compared with the expected year, command index
 * and warnings. The remaining tests cover a start year that differs from today's, the normalising
 * of the fiscal start, and the directory listing on a real temporary directory.
 */
#include "foundation/core/WorkingYear.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using qx::CommandLine;
using qx::WorkingYear;
using qx::WorkingYearInput;

namespace {

const QString MissingYear2020 =
    QStringLiteral("Brak otwartego roku : 2020\nRok zostanie zmieniony na : 2019");
const QString OpenYear2020 =
    QStringLiteral("Proszę otworzyć nowy rok 2020\nw celu poprawnego działania programu w nowym roku.");

struct YearCase {
    const char *name;
    QString today;
    QStringList years;
    QString fiscalStart;
    QStringList arguments;
    QString expectedYear;
    // Position, counted from 1, of the first argument left after "rok" and its year. It is 1
    // without "rok"; for "rok 2017 szukaj" it is 3, and "rok 2019" also gives 3, one past the last
    // argument.
    int expectedCommandIndex;
    // Compared as a whole list, so both the wording and the order of the warnings count.
    QStringList expectedWarnings;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// YearCase. A failing case is then printed by its name.
void PrintTo(const YearCase &c, std::ostream *os) { *os << c.name; }

class WorkingYearChoose : public ::testing::TestWithParam<YearCase> {};

TEST_P(WorkingYearChoose, PicksYearAndWarns)
{
    const YearCase &c = GetParam();
    WorkingYearInput input;
    input.today = c.today;
    // "2019.03.10" gives "2019", the start year before any fiscal shift.
    input.startYear = c.today.left(4);
    input.yearList = c.years;
    input.fiscalStart = c.fiscalStart;
    input.commandLine = CommandLine::parse(c.arguments);

    const qx::WorkingYearChoice choice = WorkingYear::choose(input);
    EXPECT_EQ(choice.workingYear, c.expectedYear) << c.name;
    EXPECT_EQ(choice.commandIndex, c.expectedCommandIndex) << c.name;
    EXPECT_EQ(choice.warnings, c.expectedWarnings) << c.name;
}

const QStringList Y17to19 = {QStringLiteral("2017"), QStringLiteral("2018"), QStringLiteral("2019")};
const QStringList Y18to19 = {QStringLiteral("2018"), QStringLiteral("2019")};
const QStringList Y19to20 = {QStringLiteral("2019"), QStringLiteral("2020")};

// A date before the fiscal start belongs to the year before: 2019.03.10 with "07.01" gives 2018,
// while 2019.07.01 itself gives 2019. An unusable fiscal start shifts nothing. A year without a
// directory falls back to the last of the list, not to the nearest: 2018 with 2019 and 2020
// present gives 2020. The reminder to open the next year begins on 16 December. A year after "rok"
// is taken without the fiscal shift, and even a bad one uses up both arguments, so the index is
// still 3.
INSTANTIATE_TEST_SUITE_P(Cases, WorkingYearChoose, ::testing::Values(
    YearCase{"current year exists", "2019.03.10", Y17to19, "", {}, "2019", 1, {}},
    YearCase{"missing year falls back to the last", "2020.01.05", Y17to19, "", {}, "2019", 1, {MissingYear2020}},
    YearCase{"16 December without next year", "2019.12.16", Y17to19, "", {}, "2019", 1, {OpenYear2020}},
    YearCase{"15 December is still quiet", "2019.12.15", Y17to19, "", {}, "2019", 1, {}},
    YearCase{"16 December with next year", "2019.12.16", Y19to20, "", {}, "2019", 1, {}},
    YearCase{"fiscal year from July", "2019.03.10", Y17to19, "07.01", {}, "2018", 1, {}},
    YearCase{"fiscal year written short", "2019.03.10", Y17to19, "7.1", {}, "2018", 1, {}},
    YearCase{"fiscal year already started", "2019.07.01", Y17to19, "07.01", {}, "2019", 1, {}},
    YearCase{"fiscal year from January", "2019.03.10", Y17to19, "01.01", {}, "2019", 1, {}},
    YearCase{"fiscal shift into a missing year", "2019.03.10", Y19to20, "07.01", {}, "2020", 1,
             {QStringLiteral("Brak otwartego roku : 2018\nRok zostanie zmieniony na : 2020")}},
    YearCase{"garbage fiscal start", "2019.03.10", Y17to19, "lipiec", {}, "2019", 1, {}},
    YearCase{"fiscal start out of range", "2019.03.10", Y17to19, "13.01", {}, "2019", 1, {}},
    YearCase{"empty fiscal start", "2019.03.10", Y17to19, "  ", {}, "2019", 1, {}},
    YearCase{"rok on the command line", "2019.03.10", Y17to19, "", {"rok", "2017", "szukaj"}, "2017", 3, {}},
    YearCase{"rok beats the fiscal shift", "2019.03.10", Y17to19, "07.01", {"rok", "2019"}, "2019", 3, {}},
    YearCase{"rok naming a missing year", "2019.03.10", Y17to19, "", {"rok", "2015"}, "2019", 3,
             {QStringLiteral("Brak otwartego roku : 2015\nRok zostanie zmieniony na : 2019")}},
    YearCase{"rok with a bad year", "2019.03.10", Y17to19, "", {"rok", "17", "szukaj"}, "2019", 3,
             {QStringLiteral("Nieprawidłowy rok w wierszu poleceń : 17\nRok musi mieć cztery cyfry, np. 2019.")}},
    YearCase{"no year directories: no warnings", "2019.12.20", {}, "", {}, "2019", 1, {}},
    YearCase{"both warnings in order", "2020.12.20", Y18to19, "", {}, "2019", 1,
             {QStringLiteral("Brak otwartego roku : 2020\nRok zostanie zmieniony na : 2019"),
              QStringLiteral("Proszę otworzyć nowy rok 2021\nw celu poprawnego działania programu w nowym roku.")}}));

TEST(WorkingYearChoose, RepeatedStartKeepsTheChosenYear)
{
    // After the year change window the start year is the chosen one, not today's.
    WorkingYearInput input;
    input.today = QStringLiteral("2019.03.10");
    // Today's date would give 2019, so a result of 2017 shows that startYear leads and not the
    // date.
    input.startYear = QStringLiteral("2017");
    input.yearList = Y17to19;
    EXPECT_EQ(WorkingYear::choose(input).workingYear, "2017");
}

TEST(WorkingYear, FiscalStartMonthDay)
{
    EXPECT_EQ(WorkingYear::fiscalStartMonthDay(QStringLiteral("07.01")), "07.01");
    // Single digits are padded, so the result can be compared as text with the "mm.dd" part of a
    // date.
    EXPECT_EQ(WorkingYear::fiscalStartMonthDay(QStringLiteral("7.1")), "07.01");
    EXPECT_EQ(WorkingYear::fiscalStartMonthDay(QStringLiteral(" 10.15 ")), "10.15");
    // From here on each value breaks one rule and gives an empty text: month 0, day 32, a
    // separator other than a point, a three-digit month, and no value at all.
    EXPECT_EQ(WorkingYear::fiscalStartMonthDay(QStringLiteral("0.1")), "");
    EXPECT_EQ(WorkingYear::fiscalStartMonthDay(QStringLiteral("07.32")), "");
    EXPECT_EQ(WorkingYear::fiscalStartMonthDay(QStringLiteral("07-01")), "");
    EXPECT_EQ(WorkingYear::fiscalStartMonthDay(QStringLiteral("007.01")), "");
    EXPECT_EQ(WorkingYear::fiscalStartMonthDay(QString()), "");
}

TEST(WorkingYear, ListsOnlyFourDigitYearDirectories)
{
    QTemporaryDir company;
    ASSERT_TRUE(company.isValid());
    QDir dir(company.path());
    // The names are created out of order to show that the listing sorts them. "201" is too short,
    // "2019-kopia" has text after the year, and "3000" has four digits but still must not be
    // listed, while "1999" must.
    for (const char *name : {"2019", "2017", "2018", "BAZA", "ARCHIWUM", "2019-kopia", "1999", "3000", "201"})
        ASSERT_TRUE(dir.mkdir(QString::fromLatin1(name)));
    QFile file(dir.filePath(QStringLiteral("2020")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)); // a file named like a year is not a year directory
    file.close();

    EXPECT_EQ(WorkingYear::listYearDirectories(company.path() + QLatin1Char('/')),
              QStringList({"1999", "2017", "2018", "2019"}));
    // A directory that does not exist gives an empty list, the same as one without years.
    EXPECT_EQ(WorkingYear::listYearDirectories(company.path() + QStringLiteral("/brak/")), QStringList());
}

} // namespace
