#include "bench/BenchCompany.h"

#include "tools/demo/DemoData.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

namespace qx::bench {

QString cachedDemoCompany(int documents, int seed)
{
    QString cache = qEnvironmentVariable("QX_BENCH_CACHE");
    if (cache.isEmpty())
        cache = QStringLiteral("/tmp/qx-bench-cache");
    const QString dir = QStringLiteral("%1/demo-v2-%2-seed%3/").arg(cache).arg(documents).arg(seed);
    if (QFileInfo::exists(dir + QStringLiteral("FIRMA.DB")))
        return dir;
    // Generated beside and renamed into place, so an interrupted run leaves no half company.
    const QString part = dir.chopped(1) + QStringLiteral(".part/");
    QDir(part).removeRecursively();
    DemoOptions options;
    options.documents = documents;
    options.seed = seed;
    options.year = 2026;
    // The VAT registers stay empty: the benchmarks that use them fill what they measure.
    options.vatRegisters = false;
    QString error;
    std::fprintf(stderr, "Generating a demo company of %d documents...\n", documents);
    if (!DemoData::create(part, options, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        std::exit(1);
    }
    QDir().rename(part.chopped(1), dir.chopped(1));
    return dir;
}

} // namespace qx::bench
