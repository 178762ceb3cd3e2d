// `fakturnik-cli add` of one document of 1,000 and 10,000 lines, run as the user runs it (a new
// process on a company tree made beforehand, not timed). Reported: the time of the command and
// its peak memory (maximum resident set, "peak_MB"); the time per 1,000 lines shows whether the
// work grows with the lines alone.
//   QX_CLI  the command-line tool (default: the one built beside this benchmark)

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "CliProcess.h"

#include <cstdio>
#include <cstdlib>
#include <vector>


namespace {

using qx::bench::cliPath;
using qx::bench::run;

QByteArray documentOf(int lines)
{
    QByteArray text("DOKUMENT      RD=AFV ONAZ1=Odbiorca_testowy\n");
    text.reserve(lines * 48);
    for (int i = 1; i <= lines; ++i)
        text += "ILOSC=" + QByteArray::number(i % 7 + 1) + " CENA=" + QByteArray::number(i % 997 + 1) + ",25 SVAT="
            + (i % 3 ? "23" : "8") + " NAZWA=Towar_" + QByteArray::number(i) + '\n';
    return text;
}

void BM_AddDocument(benchmark::State &state)
{
    const int lines = int(state.range(0));
    const QByteArray document = documentOf(lines);
    long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QByteArray tree = QDir(dir.path()).filePath(QStringLiteral("firma")).toLocal8Bit();
        const QByteArray file = QDir(dir.path()).filePath(QStringLiteral("dokument.txt")).toLocal8Bit();
        if (run({"init", tree}, nullptr) != 0) {
            state.SkipWithError("init failed");
            break;
        }
        if (FILE *f = std::fopen(file.constData(), "wb")) {
            std::fwrite(document.constData(), 1, size_t(document.size()), f);
            std::fclose(f);
        }
        state.ResumeTiming();
        if (run({"add", tree, file}, &peak) != 0) {
            state.SkipWithError("add failed");
            break;
        }
    }
    state.counters["peak_MB"] = double(peak) / 1024.0;
    state.counters["lines"] = lines;
}
BENCHMARK(BM_AddDocument)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
