#!/usr/bin/env bash
# Sets up the machine, builds, creates a demo company on first run and starts fakturnik on it.
# The demo tree lives in $QX_HOME (default: ~/.local/share/QX-demo); pass program arguments
# through, e.g.  scripts/run.sh rok 2026
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
export QX_HOME=${QX_HOME:-$HOME/.local/share/QX-demo}
if [ ! -f "$QX_HOME/FIRMA.DB" ]; then
  ./build/apps/cli/fakturnik-cli demo "$QX_HOME" --documents 5000 --nazwa "Hurtownia Demo Sp. z o.o."
fi
exec ./build/apps/fakturnik/fakturnik "$@"
