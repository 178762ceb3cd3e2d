// The yearly sales register of a demo year of 200,000 documents (QX_BENCH_DOCUMENTS) written as
// the uncut text file, as `fakturnik-cli report --kind rejestr` writes it, beside one SQL query
// that reads the same rows: the register's headers of the year joined to their lines, in key
// order, every value the printout uses read from each row. The goal is the printout within 3x
// of the query.
#include "bench/BenchCompany.h"

#include "foundation/core/AppContext.h"
#include "foundation/core/Messages.h"
#include "foundation/printing/TextPrintModule.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/registerprintouts/RegisterReports.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <benchmark/benchmark.h>

namespace {

// An unset or non-numeric variable reads as 0, so it falls back to 200,000 just as a negative one
// does.
int documents()
{
    const int n = qEnvironmentVariableIntValue("QX_BENCH_DOCUMENTS");
    return n > 0 ? n : 200000;
}

// The path is worked out on the first call and kept, so both benchmarks read the same company.
// Callers append "2026/FIN/..." directly and so rely on its ending with a slash.
const QString &company()
{
    static const QString dir = qx::bench::cachedDemoCompany(documents(), 1);
    return dir;
}

// The data module is started once, before the loop; an iteration times only the making of the
// report object and the printing.
void BM_SalesRegisterToTextFile(benchmark::State &state)
{
    qx::ScriptedMessages messages;
    qx::ScopedMessageSink sink(&messages);
    qx::AppContext context = qx::AppContext::forToday(QDate(2026, 12, 31), qx::AppContext::InvoicingProgram);
    context.workingDirectory = company();
    qx::InvoicingDataModule dm(context);
    if (!dm.start()) {
        state.SkipWithError("the data module did not start");
        return;
    }
    // Removed with its contents when the function returns, so the file's size has to be read
    // before that.
    QTemporaryDir out;
    qx::TextPrintModule module;
    module.settings.typWydruku = qx::PrintSettings::drBW;
    module.settings.bufor = true;
    module.exportFileName = out.filePath(QStringLiteral("rejestr.txt"));
    for (auto _ : state) {
        if (!qx::RegisterReports(dm).printRegister(module, QStringLiteral("AFV"),
                                                   {QStringLiteral("2026.01.01"), QStringLiteral("2026.12.31")})) {
            state.SkipWithError("the register was not printed");
            return;
        }
    }
    state.counters["bytes"] = double(QFileInfo(module.exportFileName).size());
}
BENCHMARK(BM_SalesRegisterToTextFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// The floor for the printout: the statement is prepared once, and each iteration times only
// stepping through it and reading its columns.
void BM_OneQueryOfTheSameRows(benchmark::State &state)
{
    const QByteArray headers = (company() + QStringLiteral("2026/FIN/NAGFAKS.DB")).toUtf8();
    const QByteArray lines = (company() + QStringLiteral("2026/FIN/POZFAKS.DB")).toUtf8();
    sqlite3 *db = nullptr;
    // Read-only, so the cached company cannot be changed and a missing file is an error instead of
    // a new empty database.
    if (sqlite3_open_v2(headers.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot open the headers");
        return;
    }
    // Headers and lines are separate database files; attaching the second as p lets one statement
    // join them. If attaching fails, the prepare below reports it, as p.POZFAKS cannot be
    // resolved.
    const QByteArray attach = "ATTACH DATABASE '" + lines + "' AS p";
    sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr);
    // Gives one row per matching line: a header with three lines comes three times, one with none
    // not at all. Dates are text with two-digit months and days, so BETWEEN compares them in
    // calendar order.
    const char *sql =
        "SELECT h.MC, h.NRD, h.DATA, h.DATAS, h.ONIP, h.ONAZ1, h.ONR, h.ZBANK, h.NETTO, h.VAT, h.KWOTA,"
        " l.SVAT, l.WNETTO, l.VAT, l.WBRUTTO"
        " FROM NAGFAKS h JOIN p.POZFAKS l ON l.RD = h.RD AND l.ROK = h.ROK AND l.MC = h.MC AND l.NRD = h.NRD AND l.AUTO = 0"
        " WHERE h.RD = 'AFV' AND h.ROK = '2026' AND h.DATA BETWEEN '2026.01.01' AND '2026.12.31'"
        " ORDER BY h.RD, h.ROK, h.MC, h.NRD, l.POZ";
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        // The message belongs to the connection, so it is taken before the close.
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    qint64 rows = 0;
    for (auto _ : state) {
        // Rewinds the statement so that this iteration starts again at the first row.
        sqlite3_reset(stmt);
        rows = 0;
        qint64 sum = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ++rows;
            // Adding to the sum makes every column be read: the text '2026.03.15' adds its 10
            // bytes, a number adds its value, and NULL adds 0.
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                sum += sqlite3_column_type(stmt, c) == SQLITE_TEXT ? sqlite3_column_bytes(stmt, c)
                                                                   : sqlite3_column_int64(stmt, c);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rows"] = double(rows);
    // The statement goes first, since sqlite3_close refuses a connection that still has one.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}
BENCHMARK(BM_OneQueryOfTheSameRows)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The demo company is prepared by the first benchmark that runs, outside its timed loop.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
