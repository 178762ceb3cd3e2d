// The VAT program's monthly work from the command line on a demo company: the import of a
// period's documents and the posting of months, with their refusals.
#include "apps/cli/tests/CliRun.h"
#include "foundation/store/Condition.h"
#include "foundation/store/Table.h"
#include "qx/VatFieldNames.h"
#include "tests/support/TestSupport.h"

#include <QDate>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Every test here works on one demo company that is built once for the suite, so what a test
// changes in it is seen by the tests after it. Commands go through vat(), and the results are
// checked against their text, the files they write or the table files read directly. A test that
// posts the current month has to open it again before it ends.
class CliVat : public ::testing::Test {
protected:
    // The output is kept only after the exit code has passed, so demoOut stays null when the demo
    // command fails. Seed and document count are fixed, but the year is today's, so the figures
    // still move with the calendar and the tests compare sums instead of constants.
    static void SetUpTestSuite()
    {
        company = new qx::test::TempDir;
        const Result r = cli({QStringLiteral("demo"), company->path(), QStringLiteral("--documents"), QStringLiteral("300"),
                              QStringLiteral("--rok"), year(), QStringLiteral("--seed"), QStringLiteral("5")});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        demoOut = new QString(r.out);
    }
    static void TearDownTestSuite()
    {
        delete company;
        delete demoOut;
    }
    // The demo reaches today: its months before this one are posted, this one is open.
    static QString year() { return QString::number(QDate::currentDate().year()); }
    // Gives the period as the commands take it, with the month padded to two digits: in March 2026
    // month(-1) is "2026.02". The offset is added to the month number and the year never changes,
    // so the sum must stay within 1 and 12. Tests that look back one or two months skip early in
    // the year for this reason.
    static QString month(int offset = 0)
    {
        return year() + QLatin1Char('.') + QStringLiteral("%1").arg(QDate::currentDate().month() + offset, 2, 10, QLatin1Char('0'));
    }
    // Puts the company path right after the command name, so the callers pass only what follows
    // it.
    static Result vat(const char *command, const QStringList &more)
    {
        return cli(QStringList{QLatin1String(command), company->path()} + more);
    }
    // Both are static because SetUpTestSuite runs before any fixture object exists, and each test
    // gets a new object.
    static qx::test::TempDir *company;
    static QString *demoOut;
};
qx::test::TempDir *CliVat::company = nullptr;
QString *CliVat::demoOut = nullptr;

TEST_F(CliVat, TheDemoFillsTheRegistersAndImportingTheOpenMonthAgainChangesNothing)
{
    EXPECT_TRUE(demoOut->contains(QStringLiteral("Rejestry VAT: "))) << demoOut->toStdString();
    qx::Table entries;
    // The year is joined to path() with no separator between them, so path() has to end with one.
    ASSERT_TRUE(entries.open(company->path() + year() + QStringLiteral("/VAT/VAT.DB")));
    // A failed count becomes -1, which the next check rejects. The same fallback at the end of the
    // test cannot equal a positive count.
    const qint64 before = entries.count().value_or(-1);
    ASSERT_GT(before, 0);
    // The total could be positive with this register empty, so it is counted by itself.
    EXPECT_GT(entries.count(qx::Condition().equal(qx::fld::RD, QStringLiteral("LKAS"))).value_or(0), 0);

    const Result r = vat("vat-import", {QStringLiteral("--okres"), month()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The three counters matter beside the row count: one entry added and another deleted would
    // leave the number of rows as it was, and a changed entry would not show in it at all.
    EXPECT_TRUE(r.out.contains(QStringLiteral("Dodane: 0\n"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("(zmienione: 0)"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Usunięte: 0\n"))) << r.out.toStdString();
    EXPECT_EQ(entries.count().value_or(-1), before);
}

// The hand check: every month's imported totals per rate equal the documents' lines summed
// with SQL by rate and code, straight from the table files.
TEST_F(CliVat, TheImportedTotalsEqualTheDocumentsSummedWithSql)
{
    QX_SKIP_ON_SERVER("the check reads the table files with sqlite3");
    QProcess check;
    check.start(QStringLiteral("bash"), {qx::test::sourceDir() + QStringLiteral("/scripts/check-vat-import.sh"), company->path(), year()});
    // False means that the script did not start or ran longer than a minute; the test stops here
    // because the exit code would mean nothing then.
    ASSERT_TRUE(check.waitForFinished(60000));
    // Standard output comes first in the joined text, so the check for the opening word looks at
    // the script's result, while its errors still reach the failure message.
    const QString said = QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError());
    EXPECT_EQ(check.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.startsWith(QStringLiteral("Zgodne: "))) << said.toStdString();
}

TEST_F(CliVat, PostingGoesMonthByMonth)
{
    if (QDate::currentDate().month() < 2)
        GTEST_SKIP() << "in January no month before this one is posted";
    // The steps depend on each other: post this month, see the import and the unposting of the
    // month before refused, then unpost and import again. That is why the successful posting is an
    // ASSERT.
    Result r = vat("vat-post", {QStringLiteral("--okres"), month()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Zaksięgowano ") + month())) << r.out.toStdString();
    // A posted month takes no import.
    r = vat("vat-import", {QStringLiteral("--okres"), month()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Okres zamknięty . BRAK mozliwości IMPORTU."))) << r.err.toStdString();
    // The month before cannot be unposted while this one is posted.
    r = vat("vat-post", {QStringLiteral("--okres"), month(-1), QStringLiteral("--unpost")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Miesiąc następny zaksięgowany. BRAK możliwości odksięgowania")))
        << r.err.toStdString();
    // Besides being checked itself, this opens the month again in the shared company, which the
    // import test needs should it run later.
    r = vat("vat-post", {QStringLiteral("--okres"), month(), QStringLiteral("--unpost")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = vat("vat-import", {QStringLiteral("--okres"), month()});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

TEST_F(CliVat, RefusalsSayWhyInPolishAndExitWithOne)
{
    // Each row fails for its own reason: no period at all, a month above 12, a wrong separator, a
    // well-formed period of a year with no data, an unknown option, month 00, and an option that
    // ends the line without its value. The expected text is only a part of the message.
    const struct {
        const char *command;
        QStringList more;
        const char *said;
    } cases[] = {
        {"vat-import", {}, "--okres RRRR.MM"},
        {"vat-import", {QStringLiteral("--okres"), QStringLiteral("2026.13")}, "Nieprawidłowy okres: 2026.13"},
        {"vat-post", {QStringLiteral("--okres"), QStringLiteral("2026-03")}, "Nieprawidłowy okres"},
        {"vat-post", {QStringLiteral("--okres"), QStringLiteral("1999.01")}, "Brak danych roku 1999"},
        {"vat-post", {QStringLiteral("--okres"), month(), QStringLiteral("--cokolwiek")}, "Nieznany argument: --cokolwiek"},
        {"vat7", {QStringLiteral("--okres"), QStringLiteral("2026.00")}, "Nieprawidłowy okres: 2026.00"},
        {"vat7", {QStringLiteral("--okres"), month(), QStringLiteral("--xml")}, "Brak wartości opcji --xml"},
    };
    for (const auto &c : cases) {
        const Result r = vat(c.command, c.more);
        EXPECT_EQ(r.exitCode, 1) << c.said;
        // The messages hold Polish letters, so they are read as UTF-8; the command names are plain
        // ASCII and need no such care.
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.said))) << r.err.toStdString();
    }
}

// The VAT-7 of a month: every position printed, the totals consistent, the file valid, and the
// same figures again on a second run.
TEST_F(CliVat, Vat7PrintsEveryPositionAndWritesAValidFile)
{
    if (QDate::currentDate().month() < 2)
        GTEST_SKIP() << "in January the demo has no month before this one";
    qx::test::TempDir out;
    const QString file = out.file(QStringLiteral("vat7.xml"));
    const Result r = vat("vat7", {QStringLiteral("--okres"), month(-1), QStringLiteral("--xml"), file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The map serves lookups by name, the list keeps the printed order and repeats. A position
    // printed twice would be overwritten in the map but still counted in the list.
    QMap<QString, QString> positions;
    QStringList names;
    for (const QString &line : r.out.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u'\t');
        // Each line must be a name, one tab and a value, so nothing else may be printed to
        // standard output by this command.
        ASSERT_EQ(parts.size(), 2) << line.toStdString();
        names << parts[0];
        positions.insert(parts[0], parts[1]);
    }
    // P10 to P76 makes 76 - 10 + 1 = 67 positions.
    ASSERT_EQ(names.size(), 67);
    EXPECT_EQ(names.first(), QStringLiteral("P10"));
    EXPECT_EQ(names.last(), QStringLiteral("P76"));
    // A missing position or a text that is no number reads as 0, so a sum below can't tell it from
    // a real zero.
    auto value = [&](int p) { return positions.value(QStringLiteral("P%1").arg(p)).toLongLong(); };
    // Output made of zeros would satisfy the equations that follow, so one position has to be
    // positive.
    EXPECT_GT(value(19), 0) << r.out.toStdString();
    EXPECT_EQ(value(41), value(16) + value(18) + value(20) + value(24) + value(26) + value(28) + value(30) + value(33)
                             + value(35) + value(36) + value(37) - value(38) - value(39));
    // With P41 = 1000, P51 = 400 and P52 and P53 at zero, P54 must be 600. With P41 = 300, P51 =
    // 500 and P55 = 0, P56 must be 200. Equal amounts take the second branch, where P56 is just
    // P55.
    if (value(41) > value(51))
        EXPECT_EQ(value(54), value(41) - value(51) - value(52) - value(53));
    else
        EXPECT_EQ(value(56), value(51) - value(41) + value(55));
    EXPECT_EQ(qx::test::schemaErrors(file, QStringLiteral("vat7_18/VAT-7(18)_v1-1E.xsd")), QString());
    // The confirmation is looked for on the error stream; on standard output it would break the
    // parsing of positions above.
    EXPECT_TRUE(r.err.contains(QStringLiteral("Zapis pliku zakończony powodzeniem"))) << r.err.toStdString();

    // This run leaves out --xml, so it also shows that writing the file does not alter the printed
    // figures.
    const Result again = vat("vat7", {QStringLiteral("--okres"), month(-1)});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(again.out, r.out);
}

TEST_F(CliVat, JpkVatOfAMonthValidatesAndItsControlSumsAreTheRows)
{
    if (QDate::currentDate().month() < 2)
        GTEST_SKIP() << "in January the demo has no month before this one";
    qx::test::TempDir out;
    const QString file = out.file(QStringLiteral("jpk.xml"));
    const Result r = vat("jpk-vat", {QStringLiteral("--okres"), month(-1), file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(qx::test::schemaErrors(file, QStringLiteral("jpk_vat_3/Schemat_JPK_VAT(3)_v1-1.xsd")), QString());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(f.readAll());
    // The count relies on the literal tns: prefix and on a tag without attributes; written
    // otherwise, the rows would count as 0 and the next check would fail.
    const int rows = int(xml.count(QStringLiteral("<tns:SprzedazWiersz>")));
    EXPECT_GT(rows, 0);
    // The closing "<" pins the whole number: with 12 rows, a control value of 120 does not match.
    EXPECT_TRUE(xml.contains(QStringLiteral("<tns:LiczbaWierszySprzedazy>%1<").arg(rows)));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Sprzedaż: %1 wierszy").arg(rows))) << r.out.toStdString();

    // The output file is a plain argument here, and leaving it out must be refused.
    const Result missing = vat("jpk-vat", {QStringLiteral("--okres"), month(-1)});
    EXPECT_EQ(missing.exitCode, 1);
}

// The hand check of the declaration: its positions are the registers' amounts of the month
// summed with SQL straight from the table file, rounded to whole złoty.
TEST_F(CliVat, Vat7PositionsAreTheRegistersSumsReadWithSql)
{
    if (QDate::currentDate().month() < 2)
        GTEST_SKIP() << "in January the demo has no month before this one";
    const Result r = vat("vat7", {QStringLiteral("--okres"), month(-1)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QMap<QString, qint64> positions;
    for (const QString &line : r.out.split(u'\n', Qt::SkipEmptyParts))
        positions.insert(line.section(u'\t', 0, 0), line.section(u'\t', 1).toLongLong());
    qx::Table entries;
    ASSERT_TRUE(entries.open(company->path() + year() + QStringLiteral("/VAT/VAT.DB")));
    // MC holds the month alone, as two digits: "2026.02" gives "02". The year is already fixed by
    // the folder of the table.
    const qx::Condition inMonth = qx::Condition().equal(qx::fld::MC, month(-1).right(2));
    // Sums are held in units of 1/10000, so 15000 units are 1.5 and round to 2. Rounding comes
    // once, after the sum: two entries of 0.50 make 1, whereas rounding each one first would make
    // 2. A sum that fails counts as 0.
    auto whole = [&](const QString &field) {
        const qint64 units = entries.sum(field, inMonth).value_or(QVariant()).toLongLong();
        return std::llround(double(units) / 10000.0);
    };
    const struct {
        const char *position, *field;
    } cases[] = {
        {"P10", "NETTOZW"}, {"P13", "NETTO0"}, {"P15", "NETTO3"}, {"P16", "VAT3"},
        {"P17", "NETTO7"},  {"P18", "VAT7"},   {"P19", "NETTO22"}, {"P20", "VAT22"}, {"P22", "NETTOEX"},
    };
    // A missing position and an empty sum are both 0 and would agree, so the total of the compared
    // positions has to be positive for the comparison to prove anything.
    qint64 taxed = 0;
    for (const auto &k : cases) {
        EXPECT_EQ(positions.value(QLatin1String(k.position)), whole(QLatin1String(k.field))) << k.position;
        taxed += positions.value(QLatin1String(k.position));
    }
    EXPECT_GT(taxed, 0) << r.out.toStdString();
}

TEST_F(CliVat, TheRegisterPrintoutOfAMonthIsAPdfWithTheRegistersTotal)
{
    qx::test::TempDir out;
    const QString file = out.file(QStringLiteral("rejestr.pdf"));
    const Result r = vat("vat-report", {QStringLiteral("--register"), QStringLiteral("AFV"), QStringLiteral("--okres"), month(-1),
                                        QStringLiteral("--pdf"), file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    qx::Table entries;
    ASSERT_TRUE(entries.open(company->path() + year() + QStringLiteral("/VAT/VAT.DB")));
    // The same condition selects the rows for the count and for the gross total, so both describe
    // the one register and month that were printed.
    const qx::Condition where = qx::Condition().equal(qx::fld::RD, QStringLiteral("AFV")).equal(qx::fld::MC, month(-1).right(2));
    const qint64 count = entries.count(where).value_or(-1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Zapisy: %1\n").arg(count))) << r.out.toStdString();
    const qx::Money gross = qx::Money::fromUnits(entries.sum(qx::fld::BRUTTO, where).value_or(QVariant()).toLongLong());
    const QString printed = qx::test::pdfText(file, qx::test::PdfText::Layout);
    EXPECT_TRUE(printed.contains(QStringLiteral("Razem miesiąc:")));
    // The printout uses a decimal comma, while formatPlain() gives a point.
    EXPECT_TRUE(printed.contains(gross.formatPlain().replace(u'.', u','))) << gross.formatPlain().toStdString();

    const Result summary = vat("vat-report", {QStringLiteral("--zestawienie"), QStringLiteral("--okres"), month(-1),
                                              QStringLiteral("--pdf"), out.file(QStringLiteral("s.pdf"))});
    ASSERT_EQ(summary.exitCode, 0) << summary.err.toStdString();
    EXPECT_TRUE(QFile::exists(out.file(QStringLiteral("s.pdf"))));

    // An unknown register and one that has no such printout get different messages. The third case
    // leaves out --pdf, and the last one names a folder that this test never creates.
    const struct {
        QStringList args;
        const char *message;
    } refused[] = {
        {{QStringLiteral("--register"), QStringLiteral("ZZZ"), QStringLiteral("--okres"), month(), QStringLiteral("--pdf"), file},
         "Brak rejestru ZZZ"},
        {{QStringLiteral("--register"), QStringLiteral("XMA"), QStringLiteral("--okres"), month(), QStringLiteral("--pdf"), file},
         "nie ma wydruku ewidencji VAT"},
        {{QStringLiteral("--register"), QStringLiteral("AFV"), QStringLiteral("--okres"), month()}, "Podaj rejestr i plik"},
        {{QStringLiteral("--register"), QStringLiteral("AFV"), QStringLiteral("--okres"), month(), QStringLiteral("--pdf"),
          out.file(QStringLiteral("brak/r.pdf"))},
         "Nie można zapisać pliku PDF"},
    };
    for (const auto &k : refused) {
        const Result no = vat("vat-report", k.args);
        EXPECT_EQ(no.exitCode, 1) << k.message;
        EXPECT_TRUE(no.err.contains(QString::fromUtf8(k.message))) << no.err.toStdString();
    }
}

// The audit file with the declaration of a demo month: valid, its control sums the rows, the
// declaration's results printed; a correction says so; the next month carries the surplus of
// the kept declaration over.
TEST_F(CliVat, JpkV7OfAMonthValidatesAndKeepsItsDeclaration)
{
    if (QDate::currentDate().month() < 3)
        GTEST_SKIP() << "the demo needs two months before this one";
    qx::test::TempDir out;
    const QString file = out.file(QStringLiteral("v7.xml"));
    // The earlier month has to go first: its kept declaration supplies the surplus that the second
    // run carries over.
    const Result r = vat("jpk-v7", {QStringLiteral("--okres"), month(-2), file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(qx::test::schemaErrors(file, QStringLiteral("jpk_v7m_3/Schemat_JPK_V7M(3)_v1-0E.xsd")), QString());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(f.readAll());
    const int rows = int(xml.count(QStringLiteral("<tns:SprzedazWiersz>")));
    EXPECT_GT(rows, 0);
    EXPECT_TRUE(xml.contains(QStringLiteral("<tns:LiczbaWierszySprzedazy>%1<").arg(rows)));
    // An ordinary filing is marked 1; the run with --korekta below must be marked 2.
    EXPECT_TRUE(xml.contains(QStringLiteral("<tns:CelZlozenia poz=\"P_7\">1<")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Sprzedaż: %1 wierszy").arg(rows))) << r.out.toStdString();
    // Only lines starting with P_ belong to the declaration; the others, such as the row counts,
    // are passed over.
    QMap<QString, qint64> p;
    for (const QString &line : r.out.split(u'\n', Qt::SkipEmptyParts))
        if (line.startsWith(QStringLiteral("P_")))
            p.insert(line.section(u'\t', 0, 0), line.section(u'\t', 1).toLongLong());
    ASSERT_EQ(p.size(), 8) << r.out.toStdString();
    // A positive P_51 leaves nothing to carry, so P_62 must be 0. Otherwise it is P_53 less P_54:
    // 500 and 200 give 300.
    EXPECT_EQ(p.value(QStringLiteral("P_51")) > 0 ? 0 : p.value(QStringLiteral("P_53")) - p.value(QStringLiteral("P_54")),
              p.value(QStringLiteral("P_62")));

    const QString next = out.file(QStringLiteral("v7-next.xml"));
    const Result n = vat("jpk-v7", {QStringLiteral("--okres"), month(-1), QStringLiteral("--korekta"), next});
    ASSERT_EQ(n.exitCode, 0) << n.err.toStdString();
    EXPECT_EQ(qx::test::schemaErrors(next, QStringLiteral("jpk_v7m_3/Schemat_JPK_V7M(3)_v1-0E.xsd")), QString());
    // P_39 of this month must equal P_62 of the month before; the newline keeps 300 from matching
    // 3000.
    EXPECT_TRUE(n.out.contains(QStringLiteral("P_39\t%1\n").arg(p.value(QStringLiteral("P_62"))))) << n.out.toStdString();
    QFile g(next);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_TRUE(g.readAll().contains("<tns:CelZlozenia poz=\"P_7\">2<"));

    const Result missing = vat("jpk-v7", {QStringLiteral("--okres"), month(-1)});
    EXPECT_EQ(missing.exitCode, 1);
    // The file is given this time, so the refusal can come only from the unknown option.
    const Result unknown = vat("jpk-v7", {QStringLiteral("--okres"), month(-1), QStringLiteral("--roczny"), next});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("Nieznany argument: --roczny"))) << unknown.err.toStdString();
}

} // namespace

namespace {

// VAT-UE from the command line on a new company: "Sumuj" of January and its lines.
class CliVatUe : public ::testing::Test {
protected:
    // Unlike the demo company above, a new one is made for each test, so entries never carry over.
    // A failure here keeps the test body from running.
    void SetUp() override { ASSERT_EQ(cli({QStringLiteral("init"), work.path()}).exitCode, 0); }
    QString year() const { return QString::number(QDate::currentDate().year()); }
    // The period is fixed to January of the current year; entries under another month must stay
    // out of the result.
    Result vatUe(const QStringList &more = {})
    {
        return cli(QStringList{QStringLiteral("vat-ue"), work.path(), QStringLiteral("--okres"), year() + QStringLiteral(".01")} + more);
    }
    // Adds one WDT register entry with the amount in the given field. The counter is static and
    // never reset, so LP and NUMER do not repeat even across tests. The amount must be text that
    // Money can parse, since the result is used unchecked. A failed ASSERT leaves only this
    // helper, not the calling test.
    void entry(qx::Table &t, const char *month, const char *nip, const QString &field, const char *amount)
    {
        static int number = 0;
        t.insert();
        t.setValue(qx::fld::RD, QStringLiteral("WDT"));
        t.setValue(qx::fld::MC, QLatin1String(month));
        t.setValue(qx::fld::LP, ++number);
        t.setValue(qx::fld::NUMER, QStringLiteral("UE/%1").arg(number));
        t.setValue(qx::fld::NIP, QLatin1String(nip));
        t.setMoney(field, *qx::Money::parse(QLatin1String(amount)));
        ASSERT_TRUE(t.post()) << t.lastError().toStdString();
    }
    qx::test::TempDir work;
};

TEST_F(CliVatUe, SumPrintsTheLinesOfThePeriodAndReportsNumbersWithoutACountry)
{
    // A company with no entries is no error: the command succeeds and prints nothing.
    Result r = vatUe();
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QString());
    {
        qx::Table t;
        ASSERT_TRUE(t.open(work.path() + year() + QStringLiteral("/VAT/VAT.DB")));
        // A new company settles VAT-UE monthly: February is another period.
        entry(t, "01", "DE123456789", qx::fld::NETTOWDT, "1000.60");
        // Together with the entry above this makes 1501.30, printed as 1501. Rounding each amount
        // first would give 1001 + 501 = 1502.
        entry(t, "01", "DE123456789", qx::fld::NETTOWDT, "500.70");
        entry(t, "01", "DE123456789", qx::fld::NETTO100, "99.50");
        entry(t, "01", "FR11222333444", qx::fld::NETTOWNT, "10.49");
        entry(t, "01", "123456789", qx::fld::NETTOWDT, "5");
        // Were February taken in, the DE line would show 1502.
        entry(t, "02", "DE123456789", qx::fld::NETTOWDT, "1");
    }
    r = vatUe();
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The whole output is compared, so it also proves that the number without a country is left
    // out. NETTOWDT feeds the A lines, NETTOWNT the B lines and NETTO100 the C lines; 10.49 goes
    // down to 10 and 99.50 up to 100.
    EXPECT_EQ(r.out, QStringLiteral("A\tDE\t123456789\t1501\t0\n"
                                    "B\tFR\t11222333444\t10\t0\n"
                                    "C\tDE\t123456789\t100\t0\n"));
    EXPECT_TRUE(r.err.contains(QStringLiteral("numer VAT \"123456789\" nie zaczyna się od dwuliterowego kodu kraju")))
        << r.err.toStdString();

    // A line typed by hand stays, and is reported, until --zastap.
    {
        qx::Table t;
        ASSERT_TRUE(t.open(work.path() + year() + QStringLiteral("/VAT/VATUE.DB")));
        t.insert();
        // This value puts the line in the January period that vatUe() asks for.
        t.setValue(qx::fld::KWARTAL, 1);
        t.setValue(qx::fld::TYP, QStringLiteral("A"));
        t.setValue(qx::fld::KRAJ, QStringLiteral("IT"));
        t.setValue(qx::fld::NIP, QStringLiteral("01234567890"));
        t.setMoney(qx::fld::KWOTA, *qx::Money::parse(QStringLiteral("70")));
        ASSERT_TRUE(t.post()) << t.lastError().toStdString();
    }
    r = vatUe();
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("A\tIT\t01234567890\t70\t0\n"))) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Pozycja bez zapisów w rejestrze pozostawiona (A IT01234567890)")))
        << r.err.toStdString();
    r = vatUe({QStringLiteral("--zastap")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The other lines are for DE and FR, so "IT" could come only from the typed line.
    EXPECT_FALSE(r.out.contains(QStringLiteral("IT"))) << r.out.toStdString();

    // Calls cli() directly because vatUe() always passes a valid period.
    r = cli({QStringLiteral("vat-ue"), work.path(), QStringLiteral("--okres"), QStringLiteral("2026.13")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Nieprawidłowy okres"))) << r.err.toStdString();
}

TEST_F(CliVatUe, PdfWritesTheWholeFormOddSidesFirstAndRefusesAWrongDate)
{
    {
        qx::Table t;
        ASSERT_TRUE(t.open(work.path() + year() + QStringLiteral("/VAT/VAT.DB")));
        // Seven supplies: the form holds six, the seventh needs annex sheet 1.
        for (int n = 1; n <= 7; ++n)
            entry(t, "01", qPrintable(QStringLiteral("DE10000000%1").arg(n)), qx::fld::NETTOWDT, "100");
    }
    const QString file = work.file(QStringLiteral("vat-ue.pdf"));
    Result r = vatUe({QStringLiteral("--pdf"), file, QStringLiteral("--data"), QStringLiteral("20-02-2026")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Two sides of the form and two of the annex sheet make four pages.
    EXPECT_TRUE(r.out.contains(QStringLiteral("Zapisano 4 stron"))) << r.out.toStdString();
    const QString text = qx::test::pdfText(file, qx::test::PdfText::Layout);
    const QStringList order{QStringLiteral("VAT-UE strona 1/2"), QStringLiteral("VAT-UE/A załącznik nr 1, strona 1/2"),
                            QStringLiteral("VAT-UE strona 2/2"), QStringLiteral("VAT-UE/A załącznik nr 1, strona 2/2")};
    // Each search starts where the last text was found, so the four headings must follow in this
    // order. A heading that is missing gives -1 and fails, and max() keeps the position for the
    // next search.
    qsizetype at = 0;
    for (const QString &s : order) {
        const qsizetype found = text.indexOf(s, at);
        EXPECT_GE(found, at) << s.toStdString();
        at = std::max(at, found);
    }
    EXPECT_TRUE(text.contains(QStringLiteral("20-02-2026")));
    // The seventh number, DE100000007, is looked for without its country code; finding it shows
    // that the supply beyond the six on the form was printed.
    EXPECT_TRUE(text.contains(QStringLiteral("100000007")));

    // The date has the right shape but names no real day, the second case ends before the value of
    // --pdf, and the third points into a folder that was never made.
    const struct {
        QStringList more;
        const char *message;
    } wrong[] = {
        {{QStringLiteral("--pdf"), file, QStringLiteral("--data"), QStringLiteral("30-02-2026")},
         "Nieprawidłowa data wypełnienia deklaracji: 30-02-2026"},
        {{QStringLiteral("--pdf")}, "Brak wartości opcji --pdf"},
        {{QStringLiteral("--pdf"), work.path() + QStringLiteral("brak/katalogu/vat-ue.pdf")}, ""},
    };
    for (const auto &w : wrong) {
        r = vatUe(w.more);
        EXPECT_EQ(r.exitCode, 1) << w.message;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(w.message))) << r.err.toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
}

} // namespace
