// A company on a database server from the command line: made there, moved there and back, and
// written by several programs at once.
#include "apps/cli/tests/CliRun.h"
#include "foundation/store/ServerStore.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// table path -> "records checksum", as migrate prints them.
QMap<QString, QString> checks(const QString &out)
{
    QMap<QString, QString> map;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.size() == 3)
            map.insert(parts[0], parts[1] + QLatin1Char(' ') + parts[2]);
    }
    return map;
}

TEST(CliServer, InitMakesTheCompanyOnTheServerAndRefusesASecondOne)
{
    QX_NEEDS_SERVER(server);
    qx::test::TempDir dir;
    const QString work = dir.path() + QStringLiteral("firma/");
    Result r = cli({QStringLiteral("init"), work, QStringLiteral("--nazwa"), QStringLiteral("Serwerowa"),
                    QStringLiteral("--server"), server->url()});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    EXPECT_TRUE(r.out.contains(QStringLiteral("tabele na serwerze"))) << qPrintable(r.out);
    EXPECT_TRUE(QFile::exists(work + qx::ServerStore::settingsFileName()));
    EXPECT_FALSE(QFile::exists(work + QStringLiteral("FIRMA.DB"))) << "the tables are on the server";

    r = cli({QStringLiteral("info"), work});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Firma: Serwerowa"))) << qPrintable(r.out);
    EXPECT_TRUE(r.out.contains(QStringLiteral("wszystkie poprawne"))) << qPrintable(r.out);

    // A second company into the same database would mix two firms' books: refused, nothing left.
    const QString other = dir.path() + QStringLiteral("druga/");
    r = cli({QStringLiteral("init"), other, QStringLiteral("--server"), server->url()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("zawiera już dane firmy"))) << qPrintable(r.err);
    EXPECT_FALSE(QDir(other).exists() && !QDir(other).isEmpty());
    r = cli({QStringLiteral("info"), work});
    EXPECT_TRUE(r.out.contains(QStringLiteral("Firma: Serwerowa"))) << qPrintable(r.out);

    // A password in the address is never taken.
    r = cli({QStringLiteral("init"), other, QStringLiteral("--server"), QStringLiteral("postgresql://jan:tajne@serwer/firma")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("hasła"))) << qPrintable(r.err);
}

TEST(CliServer, MigrateToTheServerAndBackKeepsEveryRecord)
{
    QX_SKIP_ON_SERVER("the company must start in files");
    QX_NEEDS_SERVER(server);
    qx::test::TempDir dir;
    const QString work = dir.path() + QStringLiteral("firma/");
    ASSERT_EQ(cli({QStringLiteral("demo"), work, QStringLiteral("--documents"), QStringLiteral("120"), QStringLiteral("--rok"),
                   QStringLiteral("2026")})
                  .exitCode,
              0);
    const QStringList before = QDir(work).entryList({QStringLiteral("*.DB")}, QDir::Files);

    Result there = cli({QStringLiteral("migrate"), work, QStringLiteral("--to-server"), server->url()});
    ASSERT_EQ(there.exitCode, 0) << qPrintable(there.err);
    EXPECT_TRUE(there.out.contains(QStringLiteral("sumy kontrolne zgodne"))) << qPrintable(there.out);
    const auto onServer = checks(there.out);
    EXPECT_TRUE(onServer.contains(QStringLiteral("FIRMA.DB")));
    EXPECT_TRUE(onServer.contains(QStringLiteral("2026/FIN/NAGFAKS.DB")));
    // The source is left as it was: its files are all there, beside the server's settings.
    EXPECT_EQ(QDir(work).entryList({QStringLiteral("*.DB")}, QDir::Files), before);
    EXPECT_TRUE(QFile::exists(work + qx::ServerStore::settingsFileName()));

    // The company now works on the server: every table opens and verifies clean.
    Result r = cli({QStringLiteral("info"), work});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    EXPECT_TRUE(r.out.contains(QStringLiteral("wszystkie poprawne"))) << qPrintable(r.out);
    r = cli({QStringLiteral("weryfikacja"), work});
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.out + r.err);

    // Moving it twice is refused.
    r = cli({QStringLiteral("migrate"), work, QStringLiteral("--to-server"), server->url()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("jest już na serwerze"))) << qPrintable(r.err);

    Result back = cli({QStringLiteral("migrate"), work, QStringLiteral("--to-files")});
    ASSERT_EQ(back.exitCode, 0) << qPrintable(back.err);
    EXPECT_EQ(checks(back.out), onServer) << "the same records and checksums both ways";
    EXPECT_TRUE(back.out.contains(QStringLiteral("Dawne pliki tabel przeniesiono"))) << qPrintable(back.out);
    EXPECT_FALSE(QFile::exists(work + qx::ServerStore::settingsFileName()));
    r = cli({QStringLiteral("weryfikacja"), work});
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.out + r.err);
}

// Three programs add documents to one register at the same time: every number is given once,
// from 1 without a gap, and every document's totals are the sums of its lines.
TEST(CliServer, ThreeWritersAtOnceGiveEachNumberOnce)
{
    qx::test::TempDir dir;
    const QString work = dir.path() + QStringLiteral("firma/");
    ASSERT_EQ(cli({QStringLiteral("init"), work}).exitCode, 0);
    const int rounds = 6;
    const int writers = 3;
    QSet<QString> numbers;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::unique_ptr<QProcess>> running;
        for (int w = 0; w < writers; ++w) {
            const QString file = dir.path() + QStringLiteral("dok%1.txt").arg(w);
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("DOKUMENT      RD=AFV ONAZ1=Pisarz_%1\n").arg(w).toUtf8());
            for (int line = 0; line < 5 + w * 7; ++line)
                f.write(QStringLiteral("ILOSC=%1 CENA=%2,10 SVAT=23 NAZWA=Towar_%3\n").arg(line + 1).arg(w + 3).arg(line).toUtf8());
            f.close();
            auto p = std::make_unique<QProcess>();
            p->start(QStringLiteral(QX_CLI), {QStringLiteral("add"), work, file});
            running.push_back(std::move(p));
        }
        for (auto &p : running) {
            ASSERT_TRUE(p->waitForFinished(60000));
            const QString out = QString::fromUtf8(p->readAllStandardOutput());
            ASSERT_EQ(p->exitCode(), 0) << qPrintable(QString::fromUtf8(p->readAllStandardError()));
            const QString number = out.section(QLatin1Char('\t'), 0, 0).section(QLatin1Char('/'), 0, 0).trimmed();
            EXPECT_FALSE(numbers.contains(number)) << "number given twice: " << qPrintable(number);
            numbers.insert(number);
        }
    }
    QSet<QString> expected;
    for (int n = 1; n <= rounds * writers; ++n)
        expected.insert(QString::number(n));
    EXPECT_EQ(numbers, expected);
    const Result r = cli({QStringLiteral("weryfikacja"), work});
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.out + r.err);
}

} // namespace
