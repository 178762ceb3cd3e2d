#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and
# runs the whole test suite there (on files, then on a throwaway PostgreSQL server, as
# scripts/test.sh does). A developer runs it before closing an issue; any sanitizer report
# fails the run. Extra arguments go to ctest (e.g. -R store).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(cd .. && pwd)}
BUILD=build-asan
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
    -DCMAKE_C_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
fi
cmake --build "$BUILD" -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
# Qt's own plugins are not built with the sanitizer: leaks in them are not ours to find.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
server=$(mktemp -d "${TMPDIR:-/tmp}/qx-pg.XXXXXX")
trap 'bash scripts/pg-server.sh stop "$server"' EXIT
QX_TEST_SERWER=$(QX_PG_PORT=54339 bash scripts/pg-server.sh start "$server")
export QX_TEST_SERWER
# The full-disk test preloads its own library, which the sanitizer's runtime must come before.
ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)" -E full_disk_test "$@"
QX_SERWER=$QX_TEST_SERWER ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)" -E full_disk_test "$@"
