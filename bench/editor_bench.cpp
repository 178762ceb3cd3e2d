// Entering lines into one document, one after another, as the editor does: each line is
// calculated, saved and the header totals recomputed. Measured per line at several document
// sizes, in a year with few documents and in one with many (QX_BENCH_DOCUMENTS, default 20,000),
// to show that a line's cost does not grow with the year and stays reasonable with the lines.
// The goods variant types a material index number into each line, which takes the item's data
// and price and values the line at the warehouse card's purchase price.
#include "bench/BenchCompany.h"
#include "qx/FieldNames.h"
#include "foundation/core/Messages.h"
#include "tools/demo/DemoData.h"
#include "invoicing/documents/DocumentSession.h"
#include "invoicing/data/InvoicingDataModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {


// Adds `lines` lines to a new document; the time per line of the last `measured` lines is what
// the benchmark reports.
void BM_EnterLines(benchmark::State &state)
{
    const int documents = int(state.range(0));
    const int lines = int(state.range(1));
    const bool goods = state.range(2) != 0;
    const QString company = qx::bench::cachedDemoCompany(documents, 3);
    for (auto _ : state) {
        state.PauseTiming();
        // A copy of the company for each run: the document is entered into a fresh year.
        QTemporaryDir scratch;
        QDir().mkpath(scratch.path());
        QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), company + QStringLiteral("."), scratch.path()});
        qx::AppContext ctx = qx::AppContext::forToday(QDate(2026, 12, 31), qx::AppContext::InvoicingProgram);
        ctx.workingDirectory = scratch.path() + QLatin1Char('/');
        qx::InvoicingDataModule dm(ctx);
        dm.start();
        qx::DocumentSession session(dm);
        session.create(QStringLiteral("AFV"));
        QStringList items;
        for (dm.materials.first(); !dm.materials.eof(); dm.materials.next())
            items << dm.materials.string(qx::fld::NR);
        auto enter = [&](int i) {
            session.addLine();
            if (goods && !items.isEmpty())
                session.setLineField(qx::fld::INDEKS, items.at(i % items.size()));
            session.setLineField(qx::fld::ILOSC, 1 + i % 7);
            if (!goods)
                session.setLineMoney(qx::fld::CENA, qx::Money::fromUnits(123400 + i));
        };
        const int warm = lines - std::min(lines, 100);
        for (int i = 0; i < warm; ++i)
            enter(i);
        state.ResumeTiming();
        for (int i = warm; i < lines; ++i)
            enter(i);
    }
    state.SetItemsProcessed(state.iterations() * std::min<int64_t>(lines, 100));
    state.counters["documents_in_year"] = documents;
    state.counters["lines_in_document"] = lines;
    state.counters["goods"] = goods;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A document of more than 500 lines is warned about at every line; the warnings are kept
    // out of the report.
    qx::ScriptedMessages quiet;
    qx::ScopedMessageSink sink(&quiet);
    const int many = qEnvironmentVariableIsSet("QX_BENCH_DOCUMENTS") ? qEnvironmentVariableIntValue("QX_BENCH_DOCUMENTS") : 20000;
    for (int goods : {0, 1})
        for (int documents : {300, many})
            for (int lines : {100, 500, 1000})
                benchmark::RegisterBenchmark(goods ? "BM_EnterGoodsLines" : "BM_EnterLines", BM_EnterLines)
                    ->Args({documents, lines, goods})
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(1)
                    ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
