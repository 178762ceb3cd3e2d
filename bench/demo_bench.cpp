// How fast `fakturnik-cli demo` fills a new company: the whole tree (tables, dictionaries,
// contractors, material index, exchange rates) and N documents with their lines and payments,
// reported as documents per second. QX_BENCH_DEMO_DIR chooses where the trees are made
// (default: the system's temporary directory); each is removed after its run, outside the timing.
#include "tools/demo/DemoData.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

void demo(benchmark::State &state)
{
    const int documents = int(state.range(0));
    const QString base = qEnvironmentVariable("QX_BENCH_DEMO_DIR", QDir::tempPath());
    qint64 lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/qx-demo-XXXXXX"));
        state.ResumeTiming();
        qx::DemoOptions options;
        options.documents = documents;
        options.seed = 1;
        options.year = 2026; // fixed, so every run makes the same data
        QString error;
        const auto summary = qx::DemoData::create(dir->path() + QLatin1Char('/'), options, &error);
        state.PauseTiming();
        if (!summary) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        lines = summary->lines;
        dir.reset();
        state.ResumeTiming();
    }
    state.counters["documents/s"] = benchmark::Counter(double(documents), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["lines"] = double(lines);
}

BENCHMARK(demo)->Arg(20'000)->Arg(200'000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
