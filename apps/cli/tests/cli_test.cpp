#include "foundation/store/Table.h"
#include "tests/support/TestSupport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct Result {
    int exitCode;
    QString out;
    QString err;
};

Result cli(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(QX_CLI), args);
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

TEST(Cli, InitMakesATreeThatStartsAndAnswers)
{
    qx::test::TempDir dir;
    const QString work = dir.path() + QStringLiteral("firma/");
    const QString year = QString::number(QDate::currentDate().year());
    Result r = cli({QStringLiteral("init"), work, QStringLiteral("--nazwa"), QStringLiteral("Piekarnia Łan")});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    for (const QString &file : QStringList{QStringLiteral("FIRMA.DB"), QStringLiteral("fakturnik.DB"), QStringLiteral("VAT.DB"),
                                QStringLiteral("BAZA/PARAMETRY.DB"), year + QStringLiteral("/FIN/SOPIS.DB")})
        EXPECT_TRUE(QFile::exists(work + file)) << qPrintable(file);

    r = cli({QStringLiteral("info"), work});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Firma: Piekarnia Łan"))) << qPrintable(r.out);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Rok: ") + year)) << qPrintable(r.out);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Katalog firmy: ") + work)) << qPrintable(r.out);

    // A second init refuses and leaves the first tree alone.
    r = cli({QStringLiteral("init"), work});
    EXPECT_NE(r.exitCode, 0);
    r = cli({QStringLiteral("info"), work});
    EXPECT_TRUE(r.out.contains(QStringLiteral("Firma: Piekarnia Łan")));
}

TEST(Cli, StartUpRulesApplyToEveryCommand)
{
    qx::test::TempDir dir;
    const QString work = dir.path() + QStringLiteral("praca/");
    const QString company = dir.path() + QStringLiteral("Dane Firmy/");
    ASSERT_EQ(cli({QStringLiteral("init"), work}).exitCode, 0);
    ASSERT_EQ(cli({QStringLiteral("init"), company, QStringLiteral("--nazwa"), QStringLiteral("Inna")}).exitCode, 0);
    QDir().mkpath(company + QStringLiteral("2019"));

    // As on the programs' command line, "rok" counts only as the first two arguments.
    Result r = cli({QStringLiteral("info"), work, QStringLiteral("rok"), QStringLiteral("2019"),
                    QStringLiteral("dr=") + QString(company).replace(QLatin1Char(' '), QLatin1Char('_'))});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Firma: Inna"))) << qPrintable(r.out);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Rok: 2019"))) << qPrintable(r.out);
    // The 2019 directory has no tables yet: opening them is reported, the command still answers.
    EXPECT_TRUE(r.err.contains(QStringLiteral("Błąd otwarcia bazy")) || r.err.isEmpty());
}

TEST(Cli, RepairAndParameters)
{
    qx::test::TempDir dir;
    const QString work = dir.path();
    ASSERT_EQ(cli({QStringLiteral("init"), work}).exitCode, 0);
    Result r = cli({QStringLiteral("parametr"), work, QStringLiteral("163")});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("200-01-;200-03-;721;226;"));
    r = cli({QStringLiteral("parametr"), work, QStringLiteral("163"), QStringLiteral("1;2;3;")});
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("1;2;3;"));
    EXPECT_EQ(cli({QStringLiteral("parametr"), work, QStringLiteral("999")}).exitCode, 2);

    r = cli({QStringLiteral("naprawa"), work});
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.out + r.err);
    EXPECT_TRUE(r.out.contains(work + QStringLiteral("FIRMA naprawiono."))) << qPrintable(r.out);
    EXPECT_TRUE(r.out.trimmed().endsWith(QStringLiteral("KONIEC")));
}

TEST(Cli, DemoFillsANewCompanyAndRefusesAnExistingOne)
{
    qx::test::TempDir dir;
    const QString work = dir.path() + QStringLiteral("demo/");
    Result r = cli({QStringLiteral("demo"), work, QStringLiteral("--documents"), QStringLiteral("200"),
                    QStringLiteral("--seed"), QStringLiteral("3"), QStringLiteral("--rok"), QStringLiteral("2025"),
                    QStringLiteral("--nazwa"), QStringLiteral("Hurtownia Żuraw")});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Dokumenty: 200 "))) << qPrintable(r.out);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Czas: "))) << qPrintable(r.out);
    {
        qx::Table headers;
        ASSERT_TRUE(headers.open(work + QStringLiteral("2025/FIN/NAGFAKS.DB")));
        EXPECT_EQ(headers.recordCount(), 200);
    }
    r = cli({QStringLiteral("info"), work, QStringLiteral("rok"), QStringLiteral("2025")});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Firma: Hurtownia Żuraw"))) << qPrintable(r.out);

    // A directory with a company is left alone.
    r = cli({QStringLiteral("demo"), work, QStringLiteral("--rok"), QStringLiteral("2025")});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("są już dane firmy"))) << qPrintable(r.err);

    // Bad values are named in Polish and create nothing.
    const QString fresh = dir.path() + QStringLiteral("nowa/");
    const QList<std::pair<QStringList, QString>> bad = {
        {{QStringLiteral("--documents"), QStringLiteral("dużo")}, QStringLiteral("Nieprawidłowa liczba dokumentów: dużo")},
        {{QStringLiteral("--documents"), QStringLiteral("-5")}, QStringLiteral("Nieprawidłowa liczba dokumentów: -5")},
        {{QStringLiteral("--rok"), QStringLiteral("25")}, QStringLiteral("Nieprawidłowy rok: 25")},
        {{QStringLiteral("--seed"), QStringLiteral("x")}, QStringLiteral("Nieprawidłowy zarodek losowania: x")},
        {{QStringLiteral("--documents")}, QStringLiteral("Brak wartości opcji --documents")},
    };
    for (const auto &[options, message] : bad) {
        r = cli(QStringList{QStringLiteral("demo"), fresh} + options);
        EXPECT_EQ(r.exitCode, 2) << qPrintable(options.join(u' '));
        EXPECT_TRUE(r.err.contains(message)) << qPrintable(r.err);
        EXPECT_FALSE(QFile::exists(fresh + QStringLiteral("FIRMA.DB")));
    }
}
