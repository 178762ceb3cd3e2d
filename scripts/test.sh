#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test twice: with the tables in files, then with
# every table on a throwaway PostgreSQL server (started here, stopped at the end, also when a
# test fails).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
BUILD_DIR=${BUILD_DIR:-build}

server=$(mktemp -d "${TMPDIR:-/tmp}/qx-pg.XXXXXX")
trap 'bash scripts/pg-server.sh stop "$server"' EXIT
# The tests that need a server of their own (creating companies, moving one there and back)
# use it in both runs.
QX_TEST_SERWER=$(bash scripts/pg-server.sh start "$server")
export QX_TEST_SERWER

echo "== Tabele w plikach =="
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)"
echo "== Tabele na serwerze PostgreSQL =="
QX_SERWER=$QX_TEST_SERWER ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)"
echo "== Odczyt plików z zewnątrz pod fuzzerem (krótko) =="
FUZZ_SEED=1 bash scripts/fuzz.sh 10
