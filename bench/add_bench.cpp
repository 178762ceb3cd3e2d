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

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

QByteArray cliPath()
{
    const QByteArray fromEnvironment = qgetenv("QX_CLI");
    return fromEnvironment.isEmpty() ? QByteArray(QX_CLI) : fromEnvironment;
}

// Runs the tool; its exit code and peak memory in kilobytes.
int run(const std::vector<QByteArray> &args, long *peakKb)
{
    std::vector<char *> argv;
    const QByteArray cli = cliPath();
    argv.push_back(const_cast<char *>(cli.constData()));
    for (const QByteArray &a : args)
        argv.push_back(const_cast<char *>(a.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, cli.constData(), &quiet, nullptr, argv.data(), environ) != 0)
        return -1;
    posix_spawn_file_actions_destroy(&quiet);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (peakKb)
        *peakKb = usage.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
