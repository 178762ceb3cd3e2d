// Numbering one new document: the cost must not grow with the register's size. Two yearly
// registers share one headers file, one with 100,000 documents and one with 1,000; each
// iteration saves a new unnumbered header (not timed) and numbers it (timed): the counter read
// under the register file's write lock, the real highest number, the number written into the
// header and the counter. The number is written with synchronous=FULL, so most of the time is
// the disk's flush, the same for both registers.
//   QX_BENCH_DOCUMENTS  documents of the big register (default 100000)

#include "foundation/core/Messages.h"
#include "foundation/startup/Session.h"
#include "invoicing/registers/DocumentNumbering.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/documents/NewDocument.h"
#include "foundation/store/StoreInternals.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace qx;

namespace {

const QString kBigRegister = QStringLiteral("ADU");
const QString kSmallRegister = QStringLiteral("AMA");

struct Tree {
    QTemporaryDir dir;
    AppContext context;
    std::unique_ptr<InvoicingDataModule> dm;
    std::unique_ptr<DocumentNumbering> numbering;
};
Tree *g_tree = nullptr;

bool execOrReport(QSqlQuery &q)
{
    if (q.exec())
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
    return false;
}

// A yearly register with `count` numbered documents, written with plain SQL in one transaction.
bool addRegister(InvoicingDataModule &dm, const QString &code, qint64 count, qint64 &nextAuto)
{
    if (!StoreInternals::scalar(dm.registers, QStringLiteral("INSERT INTO \"RD\" (\"RD\", \"NAZWA\", \"WZOR\", \"NR\", \"L1\", \"L2\", \"L3\", \"L4\") "
                                            "VALUES (?, ?, '[NRD]/[ROK]', ?, 1, 0, 1, 0)"),
                             {code, QString(QStringLiteral("Rejestr ") + code), count}))
        return false;
    if (!dm.headers.beginTransaction())
        return false;
    QSqlQuery q(StoreInternals::database(dm.headers));
    q.prepare(QStringLiteral("INSERT INTO \"NAGFAKS\" (\"RD\", \"ROK\", \"MC\", \"NRD\", \"AUTO\", \"DATA\", \"ONAZ1\", \"KWOTA\") "
                             "VALUES (?, ?, '', ?, ?, ?, ?, ?)"));
    for (qint64 n = 1; n <= count; ++n) {
        q.addBindValue(code);
        q.addBindValue(dm.context().workingYear);
        q.addBindValue(n);
        q.addBindValue(nextAuto++);
        q.addBindValue(QStringLiteral("%1.%2.%3")
                           .arg(dm.context().workingYear)
                           .arg(1 + (n * 12) / (count + 1), 2, 10, QLatin1Char('0'))
                           .arg(1 + n % 28, 2, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("Kontrahent %1").arg(n % 5000));
        q.addBindValue(qint64(1000000 + (n * 7919) % 50000000));
        if (!execOrReport(q)) {
            dm.headers.rollbackTransaction();
            return false;
        }
    }
    q.finish();
    return dm.headers.commitTransaction();
}

bool makeTree(Tree &tree, qint64 bigCount)
{
    if (!tree.dir.isValid())
        return false;
    const QString path = tree.dir.path() + QLatin1Char('/');
    tree.context = AppContext::forToday(QDate(2026, 4, 15), AppContext::InvoicingProgram);
    tree.context.workingDirectory = path;
    tree.dm = std::make_unique<InvoicingDataModule>(tree.context);
    QString error;
    if (!tree.dm->createTree(path, path, QStringLiteral("2026"), QStringLiteral("Benchmark"), &error)
        || !tree.dm->start()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    qint64 nextAuto = 1;
    if (!addRegister(*tree.dm, kBigRegister, bigCount, nextAuto)
        || !addRegister(*tree.dm, kSmallRegister, 1000, nextAuto))
        return false;
    tree.dm->registers.refresh();
    tree.numbering = std::make_unique<DocumentNumbering>(*tree.dm);
    return true;
}

void BM_NumberNewDocument(benchmark::State &state, const QString &registerCode)
{
    InvoicingDataModule &dm = *g_tree->dm;
    dm.selectDocuments(registerCode, QStringLiteral("13"), false);
    qint64 last = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!NewDocument::insertHeader(dm, registerCode) || !saveTable(dm.headers)) {
            state.SkipWithError("the new header was not saved");
            break;
        }
        state.ResumeTiming();
        const qint64 number = g_tree->numbering->assign(dm.headers);
        if (number <= last) {
            state.SkipWithError("the number did not follow the last one");
            break;
        }
        last = number;
        benchmark::DoNotOptimize(number);
    }
    state.counters["documents"] = double(last);
}

// The highest number alone: one look-up on the primary index, without the disk's flush.
void BM_LastNumber(benchmark::State &state, const QString &registerCode)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(g_tree->numbering->lastNumber(registerCode, QStringLiteral("2026"), QString()));
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    // Questions would stop an unattended run; numbering here must never ask one.
    ScriptedMessages messages(MessageAnswer::No);
    ScopedMessageSink sink(&messages);

    const char *env = std::getenv("QX_BENCH_DOCUMENTS");
    const qint64 bigCount = env ? std::max<qint64>(1000, std::atoll(env)) : 100000;
    Tree tree;
    if (!makeTree(tree, bigCount))
        return 1;
    g_tree = &tree;

    const std::string big = "register_" + std::to_string(bigCount);
    benchmark::RegisterBenchmark(("BM_NumberNewDocument/" + big).c_str(), BM_NumberNewDocument, kBigRegister)
        ->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_NumberNewDocument/register_1000", BM_NumberNewDocument, kSmallRegister)
        ->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark(("BM_LastNumber/" + big).c_str(), BM_LastNumber, kBigRegister)
        ->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_LastNumber/register_1000", BM_LastNumber, kSmallRegister)
        ->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    g_tree = nullptr;
    if (!messages.messages().empty()) {
        std::fprintf(stderr, "unexpected messages: %s\n", qPrintable(messages.texts().join(QLatin1Char('|'))));
        return 1;
    }
    return 0;
}
