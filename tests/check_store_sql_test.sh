#!/usr/bin/env bash
# The check for SQL outside the table engine: passes on the tree, fails on each kind of planted
# line in business code, and lets the engine itself speak SQL.
#   tests/check_store_sql_test.sh SOURCE_ROOT
set -uo pipefail
root=$(cd "${1:-"$(dirname "$0")/.."}" && pwd)
check="$root/scripts/check-store-sql.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for d in invoicing foundation apps vatregister tests tools; do
  [ -d "$root/$d" ] && cp -r "$root/$d" "$work/$d"
done

failures=0
expect() { # expected-status what file line
  local expected=$1 what=$2 file=$3 line=$4
  # A planted line needs a real file of the tree: a file that moved would leave a stray copy.
  if [ ! -f "$work/$file" ]; then
    echo "FAILED: $what: $file is not in the tree"
    failures=$((failures + 1))
    return
  fi
  cp "$work/$file" "$work/$file.orig"
  printf '%s\n' "$line" >> "$work/$file"
  bash "$check" "$work" > "$work/out" 2>&1
  local status=$?
  mv "$work/$file.orig" "$work/$file"
  if { [ "$expected" = pass ] && [ $status -ne 0 ]; } || { [ "$expected" = fail ] && [ $status -eq 0 ]; }; then
    echo "FAILED: $what: expected the check to $expected, it exited $status"
    cat "$work/out"
    failures=$((failures + 1))
  elif [ "$expected" = fail ] && ! grep -q "^$file:" "$work/out"; then
    echo "FAILED: $what: the report does not name $file"
    cat "$work/out"
    failures=$((failures + 1))
  fi
}

bash "$check" "$work" > "$work/out" 2>&1 || { echo "FAILED: the tree itself does not pass"; cat "$work/out"; failures=$((failures + 1)); }

expect fail "a statement"          invoicing/documentindex/DocumentIndex.cpp 'auto n = t.count(QStringLiteral("SELECT count(*) FROM NAGFAKS"));'
expect fail "a raw scalar"         invoicing/documentindex/DocumentIndex.cpp 'auto n = dm_.headers.scalar(text);'
expect fail "a SQLite function"    invoicing/documents/InvoiceRules.cpp 'const QString s = QStringLiteral("ifnull(KWOTA,0)");'
expect fail "an index column"      foundation/contractors/ContractorCatalog.cpp 'const QString c = QStringLiteral("_V_NR = ?");'
expect fail "a sort key column"    apps/cli/main.cpp           'const char *k = "_K_NAZWA";'
expect fail "a row id"             foundation/ui/TableModel.cpp 'qint64 rowid = 0;'
expect fail "a query class"        vatregister/PurchaseVatCode.cpp '#include <QSqlQuery>'
expect fail "the store internals"  tools/demo/tests/demo_data_test.cpp '#include "foundation/store/StoreInternals.h"'
expect fail "a text filter"        invoicing/data/InvoicingDataModule.cpp 'headers.setSqlFilter(text);'
expect fail "a message from the engine" foundation/store/Table.cpp 'void f() { showError(QStringLiteral("x")); }'
expect fail "the engine asking"     foundation/store/Condition.h '#include "foundation/core/Messages.h"'
expect pass "the engine itself"    foundation/store/Table.cpp  'const char *sql = "SELECT rowid FROM t WHERE ifnull(_V_A,0) > 0";'
expect pass "the store's own tests" foundation/tests/store_cursor_test.cpp 'const char *sql = "SELECT rowid FROM t";'
expect pass "C++ substr"           foundation/core/Decimal.cpp 'std::string s = text.substr(0, 1);'

if [ $failures -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "check-store-sql: all cases passed"
