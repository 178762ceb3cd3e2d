// The audit file JPK_FA (4) of a demo year's sales register (AFV, every document of 2026),
// against one SQL pass reading the same rows: the headers of the register's year and their
// lines, every field the file takes, read through SQLite's C interface on the store's own
// connection and turned into Qt values as a writer would take them (the floor; the file itself
// is not written). The goal: the file within 2× of that pass.
// The peak memory of the command as a user runs it (`fakturnik-cli jpk-fa`) on years of 20,000
// and 200,000 documents ("peak_MB"): the file is streamed, so it should not grow with the year.
//   QX_BENCH_DOCUMENTS   the big year's size (default 200,000)
//   QX_CLI               the command-line tool (default: the one built beside this benchmark)
#include "bench/BenchCompany.h"
#include "bench/CliProcess.h"
#include "exchange/JpkFaWriter.h"
#include "foundation/core/Progress.h"
#include "foundation/store/StoreInternals.h"
#include "foundation/store/Table.h"
#include "invoicing/data/InvoicingDataModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

using namespace qx;

int bigYear()
{
    const int n = qEnvironmentVariableIntValue("QX_BENCH_DOCUMENTS");
    return n > 0 ? n : 200000;
}

struct Company {
    AppContext context;
    std::unique_ptr<InvoicingDataModule> dm;
    explicit Company(int documents)
    {
        context = AppContext::forToday(QDate(2026, 12, 31), AppContext::InvoicingProgram);
        context.workingDirectory = bench::cachedDemoCompany(documents, 1);
        dm = std::make_unique<InvoicingDataModule>(context);
        if (!dm->start())
            std::exit(1);
    }
};

void BM_JpkFa4Writer(benchmark::State &state)
{
    Company c(int(state.range(0)));
    QTemporaryDir dir;
    NullProgress progress;
    JpkFaWriter::Summary summary;
    for (auto _ : state) {
        QFile file(dir.filePath(QStringLiteral("JPK_FA.xml")));
        file.open(QIODevice::WriteOnly);
        QString error;
        const auto s = JpkFaWriter::write(*c.dm, {QStringLiteral("AFV"), QDate(2026, 1, 1), QDate(2026, 12, 31), 4, {}}, file,
                                          progress, &error);
        if (!s) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        summary = *s;
    }
    state.counters["invoices"] = summary.invoices;
    state.counters["rows"] = summary.rows;
}

sqlite3 *handleOf(const Table &t)
{
    const QVariant handle = StoreInternals::database(t).driver()->handle();
    return handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3 *const *>(handle.constData())
                                                                          : nullptr;
}

// Reads every row of one statement, each column as the Qt value a writer takes.
qint64 readAll(const Table &t, const QString &sql)
{
    sqlite3 *db = handleOf(t);
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.arg(t.sqlName()).toUtf8();
    if (!db || sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
        return -1;
    sqlite3_bind_text(stmt, 1, "AFV", 3, SQLITE_STATIC);
    sqlite3_bind_text(stmt, 2, "2026", 4, SQLITE_STATIC);
    qint64 rows = 0;
    QVariant sink;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int col = 0; col < sqlite3_column_count(stmt); ++col) {
            if (sqlite3_column_type(stmt, col) == SQLITE_TEXT)
                sink = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, col)),
                                         sqlite3_column_bytes(stmt, col));
            else
                sink = sqlite3_column_int64(stmt, col);
        }
        ++rows;
    }
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(sink);
    return rows;
}

void BM_OneSqlPass(benchmark::State &state)
{
    Company c(int(state.range(0)));
    Table headers, lines;
    headers.open(c.dm->headers.filePath());
    lines.open(c.dm->lines.filePath());
    qint64 h = 0, l = 0;
    for (auto _ : state) {
        h = readAll(headers, QStringLiteral("SELECT MC, NRD, DATA, DATAS, ONAZ1, ONAZ2, OUL, OKOD, OMIEJSC, ONIP, KWOTA, NETTO, "
                                            "VAT, SPZ, TYT2, NRDZ1, WALUTA, L1, B2 FROM \"%1\" WHERE RD=?1 AND ROK=?2 "
                                            "ORDER BY RD, ROK, MC, NRD, AUTO"));
        l = readAll(lines, QStringLiteral("SELECT MC, NRD, AUTO, NAZWA, JM, ILOSC, CENA, L3, WNETTO, VAT, SVAT, DEK FROM \"%1\" "
                                          "WHERE RD=?1 AND ROK=?2 ORDER BY RD, ROK, MC, NRD, AUTO, POZ, KOREKTA"));
    }
    state.counters["headers"] = double(h);
    state.counters["lines"] = double(l);
}

void BM_JpkFa4CommandPeakMemory(benchmark::State &state)
{
    const QString tree = bench::cachedDemoCompany(int(state.range(0)), 1);
    QTemporaryDir dir;
    long peak = 0;
    for (auto _ : state) {
        if (bench::run({"jpk-fa", tree.toLocal8Bit(), "--register", "AFV", "--from", "2026.01.01", "--to", "2026.12.31",
                        "--wersja", "4", dir.filePath(QStringLiteral("JPK_FA.xml")).toLocal8Bit()},
                       &peak)
            != 0) {
            state.SkipWithError("jpk-fa failed");
            return;
        }
    }
    state.counters["peak_MB"] = double(peak) / 1024.0;
    state.counters["file_MB"] = double(QFile(dir.filePath(QStringLiteral("JPK_FA.xml"))).size()) / (1024.0 * 1024.0);
}

} // namespace

BENCHMARK(BM_JpkFa4Writer)->Arg(20000)->Arg(bigYear())->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_OneSqlPass)->Arg(20000)->Arg(bigYear())->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_JpkFa4CommandPeakMemory)->Arg(20000)->Arg(bigYear())->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
