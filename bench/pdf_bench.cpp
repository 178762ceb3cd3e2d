// The graphic invoice printout of a demo year as PDFs, through the command line as a user runs
// it: `fakturnik-cli print DIR --from 2026.01.01 --to 2026.12.31 --register AFV --pdf FOLDER`
// on a demo company whose sales register holds about 1,000 documents (made beforehand with
// `fakturnik-cli demo`, not timed). Reported: documents (files written) per second of the
// command and its peak memory (maximum resident set, "peak_MB").
//   QX_CLI                the command-line tool (default: the one built beside this benchmark)
//   QX_BENCH_PDF_DOCUMENTS  the demo's size (default 2,250: about 1,000 in the sales register)

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "CliProcess.h"

#include <vector>


namespace {

using qx::bench::cliPath;
using qx::bench::run;

void BM_PdfsOfADemoYear(benchmark::State &state)
{
    QTemporaryDir dir;
    const QByteArray tree = QDir(dir.path()).filePath(QStringLiteral("firma")).toLocal8Bit();
    const QByteArray documents = qgetenv("QX_BENCH_PDF_DOCUMENTS").isEmpty() ? QByteArray("2250") : qgetenv("QX_BENCH_PDF_DOCUMENTS");
    if (run({"demo", tree, "--documents", documents, "--rok", "2026", "--seed", "1"}, nullptr) != 0) {
        state.SkipWithError("demo failed");
        return;
    }
    long peak = 0;
    int written = 0;
    int round = 0;
    for (auto _ : state) {
        const QString folder = QDir(dir.path()).filePath(QStringLiteral("pdf%1").arg(round++));
        if (run({"print", tree, "--from", "2026.01.01", "--to", "2026.12.31", "--register", "AFV", "--pdf", folder.toLocal8Bit()},
                &peak)
            != 0) {
            state.SkipWithError("print failed");
            break;
        }
        state.PauseTiming();
        written = int(QDir(folder).entryList(QDir::Files).size());
        QDir(folder).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["documents"] = written;
    state.counters["documents/s"] = benchmark::Counter(double(written), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_MB"] = double(peak) / 1024.0;
}
BENCHMARK(BM_PdfsOfADemoYear)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
