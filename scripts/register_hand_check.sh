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
sums() {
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
# register, columns of net, VAT and gross in the total row (1-based, as the layouts place them)
for spec in "AFV 84 95 106" "CFZ 87 98 108"; do
  read -r rd net vat gross <<<"$spec"
  "$cli" report "$work/firma" --register "$rd" --from 2026.01.01 --to 2026.12.31 --kind rejestr \
    --text "$work/$rd.txt" >/dev/null
  total=$(grep -a '^|RAZEM ' "$work/$rd.txt" | tail -1)
  if [ -z "$total" ]; then
    echo "$rd: no RAZEM row"; status=1; continue
  fi
  i=0
  for field in NETTO VAT KWOTA; do
    cols=($net $vat $gross)
    widths=(10 11 11)
    [ "$rd" = CFZ ] && widths=(10 9 10)
    printed=$(echo "${total:$((cols[i] - 1)):${widths[i]}}" | tr -d ' ')
    expected=$(grosze "$(sums "total($field)" "$rd" | cut -d. -f1)")
    if [ "$printed" != "$expected" ]; then
      echo "$rd $field: printed $printed, the table holds $expected"; status=1
    else
      echo "$rd $field: $printed"
    fi
    i=$((i + 1))
  done
  count=$(sums "count(*)" "$rd")
  rows=$(grep -a -c -E "^\|[0-9]+ *\|" "$work/$rd.txt" || true)
  if [ "$rows" != "$count" ]; then
    echo "$rd: $rows documents printed, $count in the table"; status=1
  fi
done
exit $status
