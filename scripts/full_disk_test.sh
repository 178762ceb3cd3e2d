#!/usr/bin/env bash
# A full disk under every command. Each command of fakturnik-cli is run with the disk filling
# up after a growing number of bytes (a preloaded library refuses further writes with ENOSPC,
# as a full file system does). A command that could not finish must say that the disk is full
# and exit non-zero, and the data, as the program sees it at its next start, must be as before;
# a new tree that could not be made must not block a later `init`.
#
# Usage: scripts/full_disk_test.sh [--cli PATH] [--preload PATH] [--keep]
set -euo pipefail

CLI=build/apps/cli/fakturnik-cli
PRELOAD=build/tests/faults/libqx_full_disk.so
KEEP=0
while [ $# -gt 0 ]; do
  case "$1" in
    --cli) CLI=$2; shift 2 ;;
    --preload) PRELOAD=$2; shift 2 ;;
    --keep) KEEP=1; shift ;;
    *) echo "Nieznana opcja: $1" >&2; exit 2 ;;
  esac
done
# On a server the tables are not written through this machine's file system: there is nothing
# here for a full local disk to refuse but the files beside the tables (skipped, code 77).
if [ -n "${QX_SERWER:-}" ]; then
  echo "Tabele na serwerze: pełny dysk serwera nie jest tu symulowany."
  exit 77
fi
command -v sqlite3 >/dev/null || { echo "Brak programu sqlite3" >&2; exit 2; }
CLI=$(realpath "$CLI")
PRELOAD=$(realpath "$PRELOAD")

WORK=$(mktemp -d "${TMPDIR:-/tmp}/full-disk.XXXXXX")
if [ "$KEEP" = 1 ]; then echo "Dane: $WORK"; else trap 'rm -rf "$WORK"' EXIT; fi
export QX_HOME="$WORK/home"
TREE="$WORK/firma"
"$CLI" init "$TREE" >/dev/null

failures=0
fail() {
  echo "BŁĄD: $*" >&2
  failures=$((failures + 1))
}

# What the tables hold, as the program sees them at its next start.
snapshot() {
  "$CLI" info "$TREE" >/dev/null 2>&1 || true
  find "$TREE" -name '*.DB' | sort | while read -r table; do
    echo "$table"
    # Rows and definitions, in any order: a repair may write the same indexes anew.
    sqlite3 "$table" .dump | sort
  done | md5sum
}

# Runs a command of the tool with the disk full after $1 bytes written under $2.
full_after() {
  local budget=$1 under=$2
  shift 2
  LD_PRELOAD="$PRELOAD" QX_FULL_DISK_AFTER=$budget QX_FULL_DISK_UNDER=$under "$CLI" "$@"
}

# One command under budgets from nothing up to enough: either it finishes, or it says the
# disk is full, fails and leaves the data as they were.
check_command() {
  local what=$1
  shift
  local before budget rc
  for budget in 0 512 4096 16384 65536 262144 1048576 4194304; do
    before=$(snapshot)
    set +e
    full_after "$budget" "$TREE" "$@" >"$WORK/out" 2>"$WORK/err"
    rc=$?
    set -e
    if [ "$rc" -eq 0 ]; then
      grep -q 'Brak miejsca na dysku' "$WORK/err" "$WORK/out" && fail "$what ($budget B): brak miejsca zgłoszony, a kod wyjścia 0"
      continue
    fi
    grep -q 'Brak miejsca na dysku' "$WORK/err" "$WORK/out" \
      || fail "$what ($budget B): kod $rc bez informacji o pełnym dysku: $(head -c 300 "$WORK/err") $(tail -c 300 "$WORK/out")"
    [ "$(snapshot)" = "$before" ] || fail "$what ($budget B): dane zmienione przez nieudane polecenie"
  done
}

printf 'DOKUMENT      RD=AFV ONAZ1=Odbiorca\n' >"$WORK/doc.txt"
for ((i = 1; i <= 200; i++)); do
  printf 'ILOSC=%d CENA=%d,50 SVAT=23 NAZWA=Towar_%d\n' "$i" "$i" "$i" >>"$WORK/doc.txt"
done

check_command add add "$TREE" "$WORK/doc.txt"
check_command parametr parametr "$TREE" 163 "1;2;3;"
check_command naprawa naprawa "$TREE"
check_command info info "$TREE"

# A new tree: a full disk leaves nothing that blocks making it later.
for budget in 0 4096 65536 262144 1048576; do
  fresh="$WORK/nowa-$budget"
  set +e
  full_after "$budget" "$fresh" init "$fresh" >"$WORK/out" 2>"$WORK/err"
  rc=$?
  set -e
  if [ "$rc" -ne 0 ]; then
    grep -q 'Brak miejsca na dysku' "$WORK/err" || fail "init ($budget B): kod $rc bez informacji o pełnym dysku: $(head -c 300 "$WORK/err")"
    "$CLI" init "$fresh" >/dev/null 2>"$WORK/err" || fail "init ($budget B): drzewo po pełnym dysku blokuje nowe: $(head -c 300 "$WORK/err")"
  fi
  "$CLI" info "$fresh" >/dev/null 2>&1 || fail "init ($budget B): utworzone drzewo nie działa"
done

echo "Błędy: $failures"
[ "$failures" = 0 ]
