// The main window's grid on a demo company of 200,000 documents: opening the largest register,
// jumping to its last row and sorting it by amount. The model must read a few pages, never the
// whole register. QX_BENCH_DOCUMENTS sets the number of documents, QX_BENCH_CACHE where the demo
// company is kept between runs.
#include "bench/BenchCompany.h"
#include "foundation/core/Messages.h"
#include "tools/demo/DemoData.h"
#include "invoicing/documentindex/DocumentIndex.h"
#include "invoicing/documentindex/ui/DocumentIndexWindow.h"
#include "foundation/store/StoreInternals.h"

#include <QApplication>
#include <QDir>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

// Filled by main before any benchmark runs, because each Fixture copies it into its context.
QString g_dir;
int g_documents = 200000;


// A data module opened on the cached company, with the date fixed at the last day of 2026 so that
// runs do not depend on the calendar. Benchmarks build it before their loop, so starting it is not
// timed.
struct Fixture {
    qx::AppContext ctx;
    std::unique_ptr<qx::InvoicingDataModule> dm;
    Fixture()
    {
        ctx = qx::AppContext::forToday(QDate(2026, 12, 31), qx::AppContext::InvoicingProgram);
        ctx.workingDirectory = g_dir;
        dm = std::make_unique<qx::InvoicingDataModule>(ctx);
        dm->start();
    }
};

// The register with the most documents of the year.
QString largestRegister(qx::InvoicingDataModule &dm)
{
    QSqlQuery q(qx::StoreInternals::database(dm.headers));
    // Counts the headers per register code and takes the largest group; an empty table gives an
    // empty code.
    q.exec(QStringLiteral("SELECT RD FROM NAGFAKS GROUP BY RD ORDER BY count(*) DESC LIMIT 1"));
    return q.next() ? q.value(0).toString() : QString();
}

// Reads every column of up to 40 rows, as painting a screen would. The end is clipped to the row
// count: from row 980 of 1,000 it reads 980 to 999.
void readScreen(qx::DocumentIndexModel &model, int firstRow)
{
    for (int row = firstRow; row < std::min(firstRow + 40, model.rowCount()); ++row)
        for (int column = 0; column < model.columnCount(); ++column)
            benchmark::DoNotOptimize(model.data(model.index(row, column)));
}

// The index and the model are made anew in each iteration, so the page count reported belongs to
// the last opening alone.
void BM_OpenLargestRegister(benchmark::State &state)
{
    Fixture f;
    const QString code = largestRegister(*f.dm);
    qint64 rows = 0;
    int pages = 0;
    for (auto _ : state) {
        qx::DocumentIndex index(*f.dm);
        index.chooseRegister(code);
        index.setMonth(QStringLiteral("13"));
        qx::DocumentIndexModel model(*f.dm);
        rows = model.rowCount();
        readScreen(model, std::max(0, int(rows) - 40)); // the window opens on the last document
        pages = model.pagesFetched();
    }
    state.counters["rows"] = double(rows);
    state.counters["pages_read"] = pages;
}

// One model serves all iterations. Each reloads it and reads both the first and the last 40 rows,
// so the time covers two screens, not the jump alone.
void BM_JumpToLastRow(benchmark::State &state)
{
    Fixture f;
    qx::DocumentIndex index(*f.dm);
    index.chooseRegister(largestRegister(*f.dm));
    index.setMonth(QStringLiteral("13"));
    qx::DocumentIndexModel model(*f.dm);
    readScreen(model, 0);
    for (auto _ : state) {
        model.reload();
        readScreen(model, 0);
        readScreen(model, model.rowCount() - 40);
    }
    state.counters["rows"] = double(model.rowCount());
}

void BM_SortByAmount(benchmark::State &state)
{
    Fixture f;
    qx::DocumentIndex index(*f.dm);
    index.chooseRegister(largestRegister(*f.dm));
    index.setMonth(QStringLiteral("13"));
    qx::DocumentIndexModel model(*f.dm);
    bool byAmount = false;
    for (auto _ : state) {
        // Flipping first makes every iteration change the order: amount, number, amount and so on.
        // The reported time is therefore an average over both directions.
        byAmount = !byAmount;
        index.setOrder(byAmount ? qx::DocumentIndex::Order::Amount : qx::DocumentIndex::Order::Number);
        model.reload();
        // Puts the headers' current record mid-screen: position 5000 reads from row 4980, while
        // position 7 would give -13 and is raised to 0.
        readScreen(model, std::max<qint64>(0, f.dm->headers.currentPosition() - 20));
    }
    state.counters["rows"] = double(model.rowCount());
}

BENCHMARK(BM_OpenLargestRegister)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JumpToLastRow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SortByAmount)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, which picks its platform plugin then;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("QX_BENCH_DOCUMENTS"))
        g_documents = qEnvironmentVariableIntValue("QX_BENCH_DOCUMENTS");
    g_dir = qx::bench::cachedDemoCompany(g_documents, 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
