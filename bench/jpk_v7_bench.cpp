// The audit file with the declaration (JPK_V7M (3)) for the largest month of demo years of
// 20,000 and 200,000 documents: the month's invoicing documents imported into the registers of
// a copy of the demo company once, then the file computed and written in memory ("rows" is the
// month's sales and purchase rows). The peak memory of the command as a user runs it
// (`fakturnik-cli jpk-v7`, "peak_MB"): the rows of one month are held, not the year's.
//   QX_BENCH_DOCUMENTS   the big year's size (default 200,000)
//   QX_CLI               the command-line tool (default: the one built beside this benchmark)
#include "bench/BenchCompany.h"
#include "bench/CliProcess.h"
#include "foundation/core/Messages.h"
#include "foundation/core/Progress.h"
#include "foundation/store/Table.h"
#include "vatregister/data/VatDataModule.h"
#include "vatregister/import/InvoiceImport.h"
#include "vatregister/jpkv7/JpkV7Writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>

namespace {

using namespace qx;

int bigYear()
{
    const int n = qEnvironmentVariableIntValue("QX_BENCH_DOCUMENTS");
    return n > 0 ? n : 200000;
}

bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + QDir(from).relativeFilePath(source);
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

// A copy of the demo company (the shared cache stays as it is) with its largest month imported.
struct Company {
    QTemporaryDir dir;
    AppContext context;
    std::unique_ptr<VatDataModule> dm;
    int month = 0;
    qint64 documents = 0;
    explicit Company(int size)
    {
        const QString tree = dir.path() + QLatin1Char('/');
        if (!copyTree(bench::cachedDemoCompany(size, 1), tree))
            std::exit(1);
        context = AppContext::forToday(QDate(2026, 12, 31), AppContext::VatProgram);
        context.workingDirectory = tree;
        context.commandLine = CommandLine::parse({QStringLiteral("rok"), QStringLiteral("2026")});
        dm = std::make_unique<VatDataModule>(context);
        if (!dm->start())
            std::exit(1);
        Table headers;
        if (!headers.open(context.yearDirectory() + QStringLiteral("FIN/NAGFAKS.DB")))
            std::exit(1);
        for (int m = 1; m <= 12; ++m) {
            const auto n = headers.count(Condition().equal(QStringLiteral("A3"), QStringLiteral("2026.%1").arg(m, 2, 10, QLatin1Char('0'))));
            if (n && *n > documents) {
                documents = *n;
                month = m;
            }
        }
        if (month < 2) // the file is written from February 2026
            month = 2;
        NullProgress progress;
        if (!InvoiceImport(*dm).run(QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')), progress))
            std::exit(1);
    }
    QString period() const { return QStringLiteral("2026.%1").arg(month, 2, 10, QLatin1Char('0')); }
};

// The companies made, by size; emptied before the application object goes.
std::map<int, std::unique_ptr<Company>> companies;

Company &company(int size)
{
    auto &c = companies[size];
    if (!c)
        c = std::make_unique<Company>(size);
    return *c;
}

void BM_JpkV7Month(benchmark::State &state)
{
    Company &c = company(int(state.range(0)));
    JpkV7Writer::Options o;
    o.month = c.month;
    JpkV7Writer::Summary summary;
    qint64 bytes = 0;
    for (auto _ : state) {
        QString error;
        const auto file = JpkV7Writer::document(*c.dm, o, &summary, &error);
        if (!file) {
            state.SkipWithError(qPrintable(error.left(300)));
            return;
        }
        bytes = file->size();
    }
    state.counters["rows"] = summary.salesRows + summary.purchaseRows;
    state.counters["documents"] = double(c.documents);
    state.counters["file_MB"] = double(bytes) / (1024.0 * 1024.0);
}

void BM_JpkV7MonthCommand(benchmark::State &state)
{
    Company &c = company(int(state.range(0)));
    const QString out = c.dir.path() + QStringLiteral("/JPK_V7M.xml");
    long peak = 0;
    for (auto _ : state) {
        if (bench::run({"jpk-v7", c.dir.path().toUtf8(), "--okres", c.period().toUtf8(), out.toUtf8()}, &peak) != 0) {
            state.SkipWithError("fakturnik-cli jpk-v7 failed");
            return;
        }
    }
    state.counters["peak_MB"] = double(peak) / 1024.0;
}

BENCHMARK(BM_JpkV7Month)->Arg(20000)->Arg(bigYear())->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JpkV7MonthCommand)->Arg(20000)->Arg(bigYear())->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ScriptedMessages quiet(MessageAnswer::No);
    ScopedMessageSink sink(&quiet);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    companies.clear();
    return 0;
}
