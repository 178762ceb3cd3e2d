/*
 * Runs argument lists through CommandLine::parse and compares what it read: company directory,
 * year, command word and key=value pairs. One parameterized test takes its input and expected
 * results from a table of cases, so a new rule of the parser usually needs just a new row. A
 * separate test covers lookup by key and the raw arguments.
 */
#include "foundation/core/CommandLine.h"
#include "qx/FieldNames.h"

#include <gtest/gtest.h>

using qx::CommandLine;
using Word = qx::CommandLine::CommandWord;

namespace {

struct LineCase {
    const char *name;
    QStringList arguments;
    QString companyDirectory;
    bool hasYear;
    bool yearValid;
    // The text given after rok, kept even when it is not a valid year: "17" stays here while
    // yearValid is false.
    QString year;
    // Position, counted from 1, where the command word is looked for: 1 normally, 3 when rok and a
    // year come first. It is set even when no word stands there.
    int commandIndex;
    Word command;
    QMap<QString, QString> values;
};

// GoogleTest finds this through the parameter's namespace, so it must stay beside LineCase; a
// failing case is then shown by its name instead of its bytes.
void PrintTo(const LineCase &c, std::ostream *os) { *os << c.name; }

class CommandLineParse : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineParse, ReadsEveryPart)
{
    const LineCase &c = GetParam();
    const CommandLine line = CommandLine::parse(c.arguments);
    EXPECT_EQ(line.companyDirectory(), c.companyDirectory) << c.name;
    // No separate column is needed: a directory counts as given exactly when the expected text is
    // not empty, so a closing "dr=" takes back an earlier one.
    EXPECT_EQ(line.hasCompanyDirectory(), !c.companyDirectory.isEmpty()) << c.name;
    EXPECT_EQ(line.hasYear(), c.hasYear) << c.name;
    EXPECT_EQ(line.yearValid(), c.yearValid) << c.name;
    EXPECT_EQ(line.year(), c.year) << c.name;
    EXPECT_EQ(line.commandIndex(), c.commandIndex) << c.name;
    EXPECT_EQ(line.command(), c.command) << c.name;
    EXPECT_EQ(line.values(), c.values) << c.name;
}

QString Q(const char *s) { return QString::fromUtf8(s); }

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineParse, ::testing::Values(
    LineCase{"empty", {}, "", false, false, "", 1, Word::None, {}},
    LineCase{"dr with backslashes and underscores", {Q("dr=D:\\Dane_Firmy\\")},
             "D:/Dane Firmy/", false, false, "", 1, Word::None, {}},
    LineCase{"dr without a trailing separator", {Q("dr=/srv/dane_firmy")},
             "/srv/dane firmy/", false, false, "", 1, Word::None, {}},
    LineCase{"upper-case DR after the command", {Q("nowy"), Q("RD=AFV"), Q("DR=C:\\QX\\")},
             "C:/QX/", false, false, "", 1, Word::New, {{"RD", "AFV"}}},
    LineCase{"the last dr wins", {Q("schowek"), Q("dr=C:\\A\\"), Q("Dr=C:\\B_B")},
             "C:/B B/", false, false, "", 1, Word::Clipboard, {}},
    LineCase{"dr first takes the command word's place", {Q("dr=C:\\A\\"), Q("schowek")},
             "C:/A/", false, false, "", 1, Word::None, {}},
    LineCase{"an empty last dr means none", {Q("dr=C:\\A\\"), Q("dr=")},
             "", false, false, "", 1, Word::None, {}},
    LineCase{"rok and a search",
             {Q("rok"), Q("2017"), Q("szukaj"), Q("RD=FV"), Q("ROK=2017"), Q("MC=03"), Q("NRD=12")},
             "", true, true, "2017", 3, Word::Search,
             {{"RD", "FV"}, {"ROK", "2017"}, {"MC", "03"}, {"NRD", "12"}}},
    LineCase{"ROK upper-case and SZUKAJ", {Q("ROK"), Q("2018"), Q("SZUKAJ"), Q("RD=FV_1")},
             "", true, true, "2018", 3, Word::Search, {{"RD", "FV 1"}}},
    LineCase{"new document", {Q("nowy"), Q("RD=AFV")}, "", false, false, "", 1, Word::New, {{"RD", "AFV"}}},
    LineCase{"clipboard", {Q("schowek")}, "", false, false, "", 1, Word::Clipboard, {}},
    LineCase{"keys are case-sensitive", {Q("nowy"), Q("rd=x")}, "", false, false, "", 1, Word::New, {{"rd", "x"}}},
    LineCase{"missing values", {Q("szukaj"), Q("RD="), Q("NRD"), Q("=5")},
             "", false, false, "", 1, Word::Search, {{"RD", ""}}},
    LineCase{"the value keeps later equals signs", {Q("szukaj"), Q("RD=A=B")},
             "", false, false, "", 1, Word::Search, {{"RD", "A=B"}}},
    LineCase{"a year that is not four digits", {Q("rok"), Q("17"), Q("szukaj")},
             "", true, false, "17", 3, Word::Search, {}},
    LineCase{"a year with letters", {Q("rok"), Q("20a7")}, "", true, false, "20a7", 3, Word::None, {}},
    LineCase{"rok alone is a command word, not a year", {Q("rok")}, "", false, false, "", 1, Word::None, {}},
    LineCase{"rok not first is no year", {Q("szukaj"), Q("rok"), Q("2017")},
             "", false, false, "", 1, Word::Search, {}},
    LineCase{"a command word at the wrong place", {Q("rok"), Q("2017"), Q("x"), Q("nowy")},
             "", true, true, "2017", 3, Word::None, {}},
    LineCase{"key=value before the command word is not read", {Q("RD=FV"), Q("szukaj")},
             "", false, false, "", 1, Word::None, {}},
    LineCase{"unknown word", {Q("drukuj")}, "", false, false, "", 1, Word::None, {}}));

TEST(CommandLine, AccessorsForTheMeaningfulKeys)
{
    // Both RD and rd are passed to show that the lower-case key does not replace the value of the
    // upper-case one.
    const CommandLine line = CommandLine::parse(
        {QStringLiteral("szukaj"), QStringLiteral("RD=FV"), QStringLiteral("NRD=12"), QStringLiteral("rd=x")});
    EXPECT_EQ(line.value(qx::fld::RD), "FV");
    EXPECT_EQ(line.value(qx::fld::NRD), "12");
    EXPECT_TRUE(line.contains(qx::fld::RD));
    EXPECT_FALSE(line.contains(qx::fld::MC));
    // A missing key reads as empty text, just as "RD=" would; contains() is what tells the two
    // apart.
    EXPECT_EQ(line.value(qx::fld::MC), "");
    EXPECT_EQ(line.commandText(), "szukaj");
    // The command word is counted along with the three pairs.
    EXPECT_EQ(line.arguments().size(), 4);
}

} // namespace
