// The files for the tax office and the e-invoice system from the command line: jpk-fa, ksef-xml
// and ksef-import on a demo company, each file checked by xmllint against the official schema.
#include "apps/cli/tests/CliRun.h"
#include "foundation/store/Condition.h"
#include "foundation/store/Table.h"
#include "qx/FieldNames.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Exports invoices of a demo company to XML, checks the files against their schemas, and imports
// one back as a purchase. The company is built once and shared by the tests through a static
// pointer, while each test gets its own output directory. The import test adds a document to that
// shared company, so register sizes are compared with a count taken beforehand and not with fixed
// numbers.
class CliExchange : public ::testing::Test {
protected:
    // The year is fixed at 2026 because the table path, the date ranges and the keys in the tests
    // all name it.
    static void SetUpTestSuite()
    {
        company = new qx::test::TempDir;
        const Result r = cli({QStringLiteral("demo"), company->path(), QStringLiteral("--documents"), QStringLiteral("400"),
                              QStringLiteral("--rok"), QStringLiteral("2026"), QStringLiteral("--seed"), QStringLiteral("3")});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    static void TearDownTestSuite() { delete company; }
    // Gives -1 when the count yields no value, so a failed read cannot pass for an empty register.
    int headers(const char *rd) const
    {
        qx::Table t;
        t.open(company->path() + QStringLiteral("2026/FIN/NAGFAKS.DB"));
        return int(t.count(qx::Condition().equal(qx::fld::RD, QLatin1String(rd))).value_or(-1));
    }
    // Static because SetUpTestSuite runs before any fixture object exists. It is freed after the
    // last test of the suite.
    static qx::test::TempDir *company;
    qx::test::TempDir out;
};
qx::test::TempDir *CliExchange::company = nullptr;

TEST_F(CliExchange, JpkFaOfAYearValidatesInBothVersions)
{
    // Ties each --wersja value to the schema its output must satisfy.
    const struct {
        const char *version, *schema;
    } cases[] = {{"4", "jpk_fa_4/Schemat_JPK_FA(4)_v1-0.xsd"}, {"1", "jpk_fa_1/Schemat_JPK_FA(1)_v1-0.xsd"}};
    for (const auto &c : cases) {
        // A file name per version keeps the second pass from validating what the first one wrote.
        const QString file = out.file(QStringLiteral("JPK_FA_%1.xml").arg(QLatin1String(c.version)));
        const Result r = cli({QStringLiteral("jpk-fa"), company->path(), QStringLiteral("--register"), QStringLiteral("AFV"),
                              QStringLiteral("--from"), QStringLiteral("2026.01.01"), QStringLiteral("--to"),
                              QStringLiteral("2026.12.31"), QStringLiteral("--wersja"), QLatin1String(c.version), file});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("Faktury: "))) << r.out.toStdString();
        // schemaErrors gives an empty text when the file is valid.
        EXPECT_EQ(qx::test::schemaErrors(file, QLatin1String(c.schema)), QString()) << c.version;
    }
}

TEST_F(CliExchange, RefusalsSayWhyInPolishAndExitWithOne)
{
    const QString file = out.file(QStringLiteral("JPK_FA.xml"));
    // In turn: a month 13, an unknown version, a register that does not exist, and an input file
    // that was not created. The text in said is only a fragment of the message, kept as UTF-8 for
    // its Polish letters.
    const struct {
        QStringList args;
        const char *said;
    } cases[] = {
        {{QStringLiteral("jpk-fa"), company->path(), QStringLiteral("--register"), QStringLiteral("AFV"), QStringLiteral("--from"),
          QStringLiteral("2026.13.01"), QStringLiteral("--to"), QStringLiteral("2026.12.31"), file},
         "Nieprawidłowa data"},
        {{QStringLiteral("jpk-fa"), company->path(), QStringLiteral("--register"), QStringLiteral("AFV"), QStringLiteral("--from"),
          QStringLiteral("2026.01.01"), QStringLiteral("--to"), QStringLiteral("2026.12.31"), QStringLiteral("--wersja"),
          QStringLiteral("2"), file},
         "Nieznana wersja"},
        {{QStringLiteral("jpk-fa"), company->path(), QStringLiteral("--register"), QStringLiteral("ZZZ"), QStringLiteral("--from"),
          QStringLiteral("2026.01.01"), QStringLiteral("--to"), QStringLiteral("2026.12.31"), file},
         "rejestru"},
        {{QStringLiteral("ksef-import"), company->path(), QStringLiteral("--register"), QStringLiteral("CFZ"),
          out.file(QStringLiteral("brak.xml"))},
         "Nie można odczytać pliku"},
    };
    for (const auto &c : cases) {
        const Result r = cli(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.said;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.said))) << r.err.toStdString();
        // The three jpk-fa cases share this path, so a file left by any of them would show here.
        EXPECT_FALSE(QFile::exists(file));
    }
}

TEST_F(CliExchange, EInvoiceWrittenAndReadBackAsAPurchase)
{
    qx::Table t;
    ASSERT_TRUE(t.open(company->path() + QStringLiteral("2026/FIN/NAGFAKS.DB")));
    // Equal bounds narrow the table to the AFV register, so first lands on a sales invoice.
    t.setRange({QStringLiteral("AFV")}, {QStringLiteral("AFV")});
    t.first();
    ASSERT_FALSE(t.eof());
    const QString key = QStringLiteral("RD=AFV ROK=2026 MC=%1 NRD=%2").arg(t.string(qx::fld::MC)).arg(t.integer(qx::fld::NRD));
    // Kept as text because the import's output is compared with it at the end. Key and amount are
    // both taken before the table is closed.
    const QString gross = t.money(qx::fld::KWOTA).formatPlain();
    t.close();
    const QString file = out.file(QStringLiteral("faktura.xml"));
    Result r = cli(QStringList{QStringLiteral("ksef-xml"), company->path()} + key.split(u' ') + QStringList{file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(qx::test::schemaErrors(file, QStringLiteral("ksef_fa_3/schemat_FA(3)_v1-0E.xsd")), QString());

    const int before = headers("CFZ");
    QFile broken(out.file(QStringLiteral("zla.xml")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Well-formed XML with an empty root element: it can be parsed, but lacks the content the
    // schema demands.
    broken.write("<Faktura xmlns=\"http://crd.gov.pl/wzor/2025/06/25/13775/\"/>");
    broken.close();
    // The good file comes first on purpose. A tool that registered files one by one would already
    // have added it before meeting the bad one, and the count would differ.
    r = cli({QStringLiteral("ksef-import"), company->path(), QStringLiteral("--register"), QStringLiteral("CFZ"), file, broken.fileName()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("schematem"))) << r.err.toStdString();
    EXPECT_EQ(headers("CFZ"), before) << "a bad file among them leaves the register as it was";

    r = cli({QStringLiteral("ksef-import"), company->path(), QStringLiteral("--register"), QStringLiteral("CFZ"), file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Exactly one more, which also shows that the refused run left nothing behind to block the
    // same file.
    EXPECT_EQ(headers("CFZ"), before + 1);
    EXPECT_TRUE(r.out.trimmed().endsWith(gross)) << r.out.toStdString();
}

} // namespace
