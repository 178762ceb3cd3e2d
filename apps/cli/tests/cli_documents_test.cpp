// Documents made from other documents from the command line: convert, copy, and a correction
// written in the clipboard document format.
#include "foundation/store/Condition.h"
#include "foundation/store/Table.h"
#include "qx/FieldNames.h"
#include "apps/cli/tests/CliRun.h"
#include "tests/support/TestSupport.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {


// Runs the command line tool as a separate process on a tree made by init for each test, then
// checks its exit code, its output and the headers it stored. A test feeds document text through
// add, names the results with key, passes those keys to a command through run and reads the
// outcome back with stored. The tree starts without documents, so numbers follow the order of the
// add calls, and moving one changes the keys and totals expected later.
class CliDocuments : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(cli({QStringLiteral("init"), work}).exitCode, 0); }

    // Truncate matters because the same file serves each call: a shorter text would otherwise keep
    // the tail of the longer one before it. The file is closed first so that its bytes are on disk
    // when the tool reads it.
    Result add(const QString &text)
    {
        const QString file = work + QStringLiteral("dokument.txt");
        QFile f(file);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text.toUtf8());
        f.close();
        return cli({QStringLiteral("add"), work, file});
    }
    // For RD FWZ and number 1 in March 2026 this gives "RD=FWZ ROK=2026 MC=03 NRD=1".
    QString key(const char *rd, int nrd) const
    {
        // The registers of a new tree are numbered by month.
        return QStringLiteral("RD=%1 ROK=%2 MC=%3 NRD=%4").arg(QLatin1String(rd), year, month).arg(nrd);
    }
    // Splitting at spaces turns each part of a key into its own argument, so two keys joined by a
    // space become eight. Options in more go last.
    Result run(const QString &command, const QString &keys, const QStringList &more = {})
    {
        return cli(QStringList{command, work} + keys.split(QLatin1Char(' ')) + more);
    }
    // Gives an invalid QVariant when no value is found, which the tests use to show that a
    // document was not made.
    QVariant stored(const char *rd, int nrd, const QString &field) const
    {
        qx::Table t;
        t.open(work + year + QStringLiteral("/FIN/NAGFAKS.DB"));
        return t.firstValue(field, qx::Condition().equal(qx::fld::RD, QLatin1String(rd)).equal(qx::fld::NRD, nrd))
            .value_or(QVariant());
    }

    // Must stay above work, which is initialised from its path. File names are appended to that
    // path directly, so it has to end with a separator.
    qx::test::TempDir dir;
    const QString work = dir.path();
    const QString year = QString::number(QDate::currentDate().year());
    const QString month = QDate::currentDate().toString(QStringLiteral("MM"));
};

TEST_F(CliDocuments, ConvertMakesOneInvoiceOfTheGoodsNotesOfOneBuyer)
{
    ASSERT_EQ(add(QStringLiteral("DOKUMENT      RD=FWZ ONIP=5250001090\nILOSC=3 CENA=10.00 SVAT=23\n")).exitCode, 0);
    ASSERT_EQ(add(QStringLiteral("DOKUMENT      RD=FWZ ONIP=5250001090\nILOSC=1 CENA=5.00 SVAT=23\n")).exitCode, 0);
    ASSERT_EQ(add(QStringLiteral("DOKUMENT      RD=FWZ ONIP=7740001454\nILOSC=1 CENA=5.00 SVAT=23\n")).exitCode, 0);

    // Notes 1 and 3 have different buyers. This runs before the good conversion, while note 1 is
    // not yet tied to an invoice that could cause another refusal.
    Result r = run(QStringLiteral("convert"), key("FWZ", 1) + QLatin1Char(' ') + key("FWZ", 3));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Dokumenty wystawione są dla różnych kontrahentów."))) << qPrintable(r.err);
    EXPECT_TRUE(r.out.isEmpty());

    r = run(QStringLiteral("convert"), key("FWZ", 1) + QLatin1Char(' ') + key("FWZ", 2));
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    // Net is 3 × 10.00 + 1 × 5.00 = 35.00, VAT at 23% is 8.05, and gross is 43.05.
    EXPECT_EQ(r.out, QStringLiteral("1/") + year + QStringLiteral("\t35.00\t8.05\t43.05\n"));
    EXPECT_EQ(stored("FWZ", 1, qx::fld::NRDZ2).toString(), QStringLiteral("AFV ") + year + QStringLiteral(" 1"));
    EXPECT_EQ(stored("FWZ", 2, qx::fld::NRDZ2).toString(), QStringLiteral("AFV ") + year + QStringLiteral(" 1"));

    // Converted before: the question is answered "No" here, and nothing more is made.
    r = run(QStringLiteral("convert"), key("FWZ", 1));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Na podstawie tego dokumentu została wcześniej utworzona faktura :")));
    EXPECT_FALSE(stored("AFV", 2, qx::fld::NRD).isValid());

    // Bad keys are said.
    for (const QString &bad : QStringList{QStringLiteral("NRD=1"), QStringLiteral("RD=FWZ ROK=20 NRD=1"), QStringLiteral("RD=FWZ ROK=") + year,
                                             QStringLiteral("RD=FWZ ROK=%1 MC=%2 NRD=9").arg(year, month)}) {
        // The keys lack RD and ROK, give the year as 20, lack NRD, or name note 9 when three
        // exist.
        r = run(QStringLiteral("convert"), bad);
        EXPECT_EQ(r.exitCode, 1) << qPrintable(bad);
        EXPECT_FALSE(r.err.isEmpty()) << qPrintable(bad);
    }
}

TEST_F(CliDocuments, CopyRaisesPricesOfLinesWithoutAnIndex)
{
    ASSERT_EQ(add(QStringLiteral("DOKUMENT      RD=AFV ONAZ1=Firma_X\nILOSC=1 CENA=100.00 SVAT=23\n")).exitCode, 0);
    Result r = run(QStringLiteral("copy"), key("AFV", 1), {QStringLiteral("--raise"), QStringLiteral("10")});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    // 100.00 raised by 10% is 110.00, with VAT of 25.30.
    EXPECT_EQ(r.out, QStringLiteral("2/") + year + QStringLiteral("\t110.00\t25.30\t135.30\n"));
    EXPECT_EQ(stored("AFV", 2, qx::fld::ONAZ1).toString(), QStringLiteral("Firma X"));

    r = run(QStringLiteral("copy"), key("AFV", 1), {QStringLiteral("--raise"), QStringLiteral("dziesięć")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Błędny procent zmiany ceny."))) << qPrintable(r.err);
    EXPECT_FALSE(stored("AFV", 3, qx::fld::NRD).isValid());
}

// A correction in the clipboard format: NRDZ1 names the invoice, POZ the position corrected.
TEST_F(CliDocuments, AddMakesACorrectionOfTheNamedPositions)
{
    ASSERT_EQ(add(QStringLiteral("DOKUMENT      RD=AFV ONAZ1=Firma_X\nILOSC=3 CENA=2.00 SVAT=23\nILOSC=10 CENA=5.00 SVAT=23\n"))
                  .exitCode,
              0);
    // NRDZ1 runs year, month and number together: invoice 1 of March 2026 is 2026031.
    Result r = add(QStringLiteral("KOREKTA       RD=BFV NRDZ1=") + year + month + QStringLiteral("1\nPOZ=2 ILOSC=8\n"));
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    // Only the difference is printed: position 2 falls from 10 to 8, so −2 × 5.00 = −10.00 net and
    // −2.30 VAT.
    EXPECT_EQ(r.out, QStringLiteral("1/") + year + QStringLiteral("\t-10.00\t-2.30\t-12.30\n"));
    EXPECT_EQ(stored("BFV", 1, qx::fld::ONAZ1).toString(), QStringLiteral("Firma X"));

    // A corrected document that is not there, or a position given twice, refuses the whole.
    for (const QString &bad : QStringList{QStringLiteral("KOREKTA       RD=BFV NRDZ1=") + year + month + QStringLiteral("7\nPOZ=1 ILOSC=1\n"),
                               QStringLiteral("KOREKTA       RD=BFV NRDZ1=") + year + month + QStringLiteral("1\nPOZ=1 ILOSC=1\nPOZ=1 ILOSC=2\n")}) {
        r = add(bad);
        EXPECT_EQ(r.exitCode, 1) << qPrintable(bad);
        EXPECT_FALSE(r.err.isEmpty());
        EXPECT_FALSE(stored("BFV", 2, qx::fld::NRD).isValid());
    }
}

} // namespace
