#!/usr/bin/env bash
# Fails when code outside the table engine speaks SQL, or the engine speaks to the user: statements, SQLite's own functions, the
# engine's private index columns (_V_..., _K_..., rowid) or its raw access (QSqlQuery, scalar,
# StoreInternals). Only foundation/store and the store's own tests (foundation/tests/store_*,
# foundation/tests/peer) may. The benchmarks compare the store with plain queries and are not
# checked.
#   scripts/check-store-sql.sh [SOURCE_ROOT]
set -uo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root" || exit 2

patterns=(
  '\b(SELECT|INSERT INTO|DELETE FROM|UPDATE +"?[A-Za-z_]+"? +SET|CREATE +(TABLE|INDEX|TRIGGER|UNIQUE)|DROP +(TABLE|INDEX|TRIGGER)|PRAGMA|ORDER BY|GROUP BY|LIMIT [0-9?])\b'
  '(^|[^.>:A-Za-z0-9_])(ifnull|coalesce|total|substr|group_concat|julianday|strftime|sqlite3_[a-z_]+) *\('
  '\bsqlite_(master|schema|sequence)\b'
  '\b_[VK]_[A-Za-z0-9]'
  '\browid\b'
  '\b(QSqlQuery|QSqlDatabase|QSqlRecord|StoreInternals|setSqlFilter|sqlName)\b'
  '(\.|->)scalar\('
  'foundation/store/(IndexColumns|PolishCollation|StoreInternals)\.h'
)

files=$(find invoicing foundation apps vatregister tests tools -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null \
          | grep -v -E '^foundation/store/|^foundation/tests/store_[^/]*$|^foundation/tests/peer/' | sort)

status=0
for pattern in "${patterns[@]}"; do
  [ -z "$files" ] && break
  # shellcheck disable=SC2086
  hits=$(grep -nE "$pattern" $files)
  if [ -n "$hits" ]; then
    echo "$hits"
    status=1
  fi
done
if [ $status -ne 0 ]; then
  echo "SQL or the store's private names outside foundation/store (lines above): ask the table through Table and Condition." >&2
fi

# The table engine reports and the caller decides: it asks no questions and shows no messages
# (the open-table and save routines that do are foundation/startup/Session).
engine=$(find foundation/store -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort)
if [ -n "$engine" ]; then
  # shellcheck disable=SC2086
  hits=$(grep -nE 'foundation/core/Messages\.h|\b(showError|showWarning|showInformation|askYesNo|showMessage)\(' $engine)
  if [ -n "$hits" ]; then
    echo "$hits"
    echo "The table engine shows a message or asks (lines above): report the failure and let the caller decide." >&2
    status=1
  fi
fi
exit $status
