#!/usr/bin/env bash
# Runs the store benchmarks and prints how many times slower the cursor is than plain SQL on
# each pair (time per record, cursor / plain). Extra arguments go to store_bench, for example
# --benchmark_filter=scan or --benchmark_repetitions=3.
#   QX_BENCH_RECORDS  records in the benchmark table (default 1000000)
#   QX_BENCH_CACHE    where the generated table is kept (default /tmp/qx-bench-cache)
#   STORE_BENCH       the executable (default build-bench/bench/store_bench beside this folder)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
exe="${STORE_BENCH:-$here/../build-bench/bench/store_bench}"
if [[ ! -x "$exe" ]]; then
    echo "store_bench not found at $exe; build it with:" >&2
    echo "  cmake -S $here/.. -B $here/../build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release" >&2
    echo "  cmake --build $here/../build-bench --target store_bench" >&2
    exit 1
fi

out="$(mktemp --suffix=.json)"
trap 'rm -f "$out"' EXIT
"$exe" --benchmark_out="$out" --benchmark_out_format=json "$@"

python3 - "$out" <<'PY'
import json, sys

runs = json.load(open(sys.argv[1]))["benchmarks"]
# With repetitions, compare the medians; otherwise the single runs.
if any(r.get("aggregate_name") == "median" for r in runs):
    runs = [r for r in runs if r.get("aggregate_name") == "median"]
else:
    runs = [r for r in runs if r.get("run_type", "iteration") == "iteration"]

rate = {}
for r in runs:
    if "error_occurred" in r and r["error_occurred"]:
        continue
    name = r.get("run_name", r["name"]).replace("/real_time", "")
    pair, _, side = name.rpartition("/")
    rate.setdefault(pair, {})[side] = r.get("items_per_second")

# plain_all_fields fetches every field as the cursor does through Qt's query class; c_api and
# c_api_all_fields read the same through SQLite's C interface: the real floor.
fmt = lambda v: f"{v:,.0f}" if v else "-"
ratio = lambda c, p: f"{p / c:.2f}x" if c and p else "-"
print()
print(f"{'pair':22} {'cursor rec/s':>13} {'plain rec/s':>13} {'C API rec/s':>13} {'/plain':>8} {'/plain all':>11} {'/C API':>8} {'/C API all':>11}")
for pair, sides in rate.items():
    c, p, a = sides.get("cursor"), sides.get("plain"), sides.get("plain_all_fields")
    k, ka = sides.get("c_api"), sides.get("c_api_all_fields")
    print(f"{pair:22} {fmt(c):>13} {fmt(p):>13} {fmt(k):>13} {ratio(c, p):>8} {ratio(c, a):>11} {ratio(c, k):>8} {ratio(c, ka):>11}")
print("(cursor/x: time per record of the cursor over that of x; 2.00x = twice as slow)")
PY
