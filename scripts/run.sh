#!/usr/bin/env bash
# Sets up the machine, builds, creates a demo company on first run and starts fakturnik on it.
# The demo tree lives in $QX_HOME (default: ~/.local/share/QX-demo); pass program arguments
# through, e.g.  scripts/run.sh rok 2026
#   scripts/run.sh --server   the same demo with its tables on a local throwaway PostgreSQL
#                             server (in $QX_HOME-serwer, stopped when the program closes)
#   scripts/run.sh --vat      the VAT program on the same demo company (also after --server)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
export QX_HOME=${QX_HOME:-$HOME/.local/share/QX-demo}
CLI=./build/apps/cli/fakturnik-cli
PROGRAM=./build/apps/fakturnik/fakturnik
if [ "${1:-}" = "--vat" ]; then
  shift
  PROGRAM=./build/apps/vat/VAT
fi
if [ "${1:-}" = "--server" ]; then
  shift
  if [ "${1:-}" = "--vat" ]; then
    shift
    PROGRAM=./build/apps/vat/VAT
  fi
  home="$QX_HOME-serwer"
  pg="$home/pg"
  bash scripts/pg-server.sh stop "$pg"
  url=$(bash scripts/pg-server.sh start "$pg")
  trap 'bash scripts/pg-server.sh stop "$pg"' EXIT
  rm -rf "$home/firma"
  "$CLI" demo "$home/firma" --documents 5000 --nazwa "Hurtownia Demo Sp. z o.o." --server "${url/\/qx\?/\/demo?}"
  export QX_HOME="$home/firma"
  "$PROGRAM" "$@"
  exit $?
fi
if [ ! -f "$QX_HOME/FIRMA.DB" ]; then
  "$CLI" demo "$QX_HOME" --documents 5000 --nazwa "Hurtownia Demo Sp. z o.o."
fi
exec "$PROGRAM" "$@"
