#!/usr/bin/env bash
# A hand check of the register printout on a demo year: the grand totals of the "RAZEM" row
# that `fakturnik-cli report` writes must be the sums of the documents' NETTO, VAT and KWOTA
# that the standard sqlite3 tool reads from the header file, for a sales and a purchase register.
#   scripts/register_hand_check.sh FAKTURNIK_CLI [DOCUMENTS]
set -euo pipefail
cli=${1:?fakturnik-cli}
documents=${2:-3000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cli" demo "$work/firma" --documents "$documents" --rok 2026 --seed 7 >/dev/null

# Money is kept in ten-thousandths of a złoty; the printout shows it rounded to the grosz.
# With QX_SERWER the tables are on a PostgreSQL server, asked with its own client.
sums() {
  if [ -n "${QX_SERWER:-}" ]; then
    local prefix expression
    prefix=$(sed -n 's/^Przedrostek=//p' "$work/firma/SERWER.INI")
    expression=$(echo "$1" | sed -E 's/total\(([A-Z]+)\)/coalesce(sum("\1"), 0)/')
    psql "$QX_SERWER" -X -q -At -c "SET search_path TO \"${prefix:+$prefix/}2026/FIN\"" \
      -c "SELECT $expression FROM \"NAGFAKS\" WHERE \"RD\" = '$2' AND \"DATA\" BETWEEN '2026.01.01' AND '2026.12.31';"
    return
  fi
  sqlite3 "$work/firma/2026/FIN/NAGFAKS.DB" \
    "SELECT $1 FROM NAGFAKS WHERE RD = '$2' AND DATA BETWEEN '2026.01.01' AND '2026.12.31';"
}
grosze() { # ten-thousandths to "1234,56"
  local v=$1 sign=""
  [ "${v#-}" != "$v" ] && sign="-" && v=${v#-}
  local g=$(( (v + 50) / 100 ))
  printf '%s%d,%02d' "$sign" $((g / 100)) $((g % 100))
}

status=0
for rd in AFV CFZ; do
  "$cli" report "$work/firma" --register "$rd" --from 2026.01.01 --to 2026.12.31 --kind rejestr \
    --text "$work/$rd.txt" >/dev/null
  # The last "RAZEM" row: its last three cells are the grand net, VAT and gross.
  total=$(grep -a '^|RAZEM ' "$work/$rd.txt" | tail -1 | tr -d '\r')
  if [ -z "$total" ]; then
    echo "$rd: no RAZEM row"; status=1; continue
  fi
  i=3
  for field in NETTO VAT KWOTA; do
    printed=$(echo "$total" | awk -F'|' -v i=$i '{ gsub(/ /, "", $(NF - i)); print $(NF - i) }')
    expected=$(grosze "$(sums "total($field)" "$rd" | cut -d. -f1)")
    if [ "$printed" != "$expected" ]; then
      echo "$rd $field: printed $printed, the table holds $expected"; status=1
    else
      echo "$rd $field: $printed"
    fi
    i=$((i - 1))
  done
  count=$(sums "count(*)" "$rd")
  rows=$(grep -a -c -E '^\|[0-9]+ *\|' "$work/$rd.txt" || true)
  if [ "$rows" != "$count" ]; then
    echo "$rd: $rows documents printed, $count in the table"; status=1
  fi
done
exit $status
