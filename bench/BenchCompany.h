#pragma once

#include <QString>

namespace qx::bench {

// A demo company of the given size and seed, generated once and kept in the benchmark cache
// (QX_BENCH_CACHE, default /tmp/qx-bench-cache) so later runs start at once. Returns its
// working directory (ending with "/"); a failure to generate ends the program with a message.
QString cachedDemoCompany(int documents, int seed);

} // namespace qx::bench
