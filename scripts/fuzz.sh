#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/, clang with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs each for SECONDS (default 300), two at a
# time, starting from the seed files in fuzz/corpus/<target>/. A crash, a hang (one input over
# 10 s), a sanitizer report or a broken property fails the run; the input that did it is kept
# in build-fuzz/artifacts/<target>/ and named here. CI runs it for a few seconds per target
# with a fixed seed (FUZZ_SEED), so that a run is repeatable.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-300}
BUILD=build-fuzz
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(cd .. && pwd)}
if [ ! -f "$BUILD/build.ninja" ]; then
  CXX=clang++ cmake -S fuzz -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
fi
cmake --build "$BUILD" -j "$(nproc)" >/dev/null

targets=(amounts clipboard_text structure_file ksef_invoice)
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
run() {
  local t=$1
  local corpus="$BUILD/corpus/$t" artifacts="$BUILD/artifacts/$t"
  mkdir -p "$corpus" "$artifacts"
  "$BUILD/fuzz_$t" ${FUZZ_SEED:+-seed=$FUZZ_SEED} -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$corpus" "fuzz/corpus/$t" >"$BUILD/$t.log" 2>&1
}
failed=0
pids=()
for t in "${targets[@]}"; do
  run "$t" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$(nproc)" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done

for t in "${targets[@]}"; do
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$BUILD/$t.log" | grep -o '[0-9]*$' || echo 0)
  cover=$(grep -o 'cov: [0-9]*' "$BUILD/$t.log" | tail -1 | grep -o '[0-9]*' || echo 0)
  found=$(ls "$BUILD/artifacts/$t" | head -1)
  if [ -n "$found" ]; then
    echo "fuzz_$t: BŁĄD po $runs próbach; wejście: $BUILD/artifacts/$t/$found"
    grep -m5 -E 'ERROR|property broken|runtime error' "$BUILD/$t.log" || true
    failed=1
  else
    echo "fuzz_$t: $runs prób w ${SECONDS_EACH} s, pokrycie $cover krawędzi, bez błędów"
  fi
done
exit $failed
