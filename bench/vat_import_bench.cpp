// The VAT program's import of one month of invoicing documents ("Import danych z programu
// FAKTURA", `fakturnik-cli vat-import`) on demo years of 20,000 and 200,000 documents: the first
// import of March (its entries removed before each pass) and the import of March again over the
// entries it made. Goals: the second import costs no more than the first, and both grow with the
// month's documents (the counter "documents"), not with the year.
//   QX_BENCH_DOCUMENTS   the big year's size (default 200,000)
#include "bench/BenchCompany.h"
#include "foundation/core/Messages.h"
#include "foundation/core/Progress.h"
#include "foundation/store/Table.h"
#include "vatregister/data/VatDataModule.h"
#include "vatregister/import/InvoiceImport.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace qx;

int bigYear()
{
    const int n = qEnvironmentVariableIntValue("QX_BENCH_DOCUMENTS");
    return n > 0 ? n : 200000;
}

struct Company {
    AppContext context;
    std::unique_ptr<VatDataModule> dm;
    explicit Company(int documents)
    {
        context = AppContext::forToday(QDate(2026, 12, 31), AppContext::VatProgram);
        context.workingDirectory = bench::cachedDemoCompany(documents, 1);
        context.commandLine = CommandLine::parse({QStringLiteral("rok"), QStringLiteral("2026")});
        dm = std::make_unique<VatDataModule>(context);
        if (!dm->start())
            std::exit(1);
    }
    void clearMonth()
    {
        if (!dm->workingEntries.removeWhere(Condition().equal(QStringLiteral("MC"), QStringLiteral("03"))))
            std::exit(1);
    }
    InvoiceImport::Result import()
    {
        NullProgress progress;
        const auto r = InvoiceImport(*dm).run(QStringLiteral("03"), progress);
        if (!r)
            std::exit(1);
        return *r;
    }
};

void BM_VatImportMonth(benchmark::State &state)
{
    Company c(int(state.range(0)));
    InvoiceImport::Result r;
    for (auto _ : state) {
        state.PauseTiming();
        c.clearMonth();
        state.ResumeTiming();
        r = c.import();
    }
    state.counters["documents"] = r.made;
}

void BM_VatReimportMonth(benchmark::State &state)
{
    Company c(int(state.range(0)));
    c.clearMonth();
    c.import();
    InvoiceImport::Result r;
    for (auto _ : state)
        r = c.import();
    state.counters["documents"] = r.updated;
    state.counters["changed"] = r.changed;
}

BENCHMARK(BM_VatImportMonth)->Arg(20000)->Arg(bigYear())->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VatReimportMonth)->Arg(20000)->Arg(bigYear())->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The data module's questions (none are expected) are answered "No" and not shown.
    ScriptedMessages quiet(MessageAnswer::No);
    ScopedMessageSink sink(&quiet);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
