#!/usr/bin/env bash
# The hand check of the VAT import on a company in table files: for every register and month of
# a year, the imported entries' sums per rate and column equal the documents' lines summed with
# SQL (sqlite3) by rate and declaration code, straight from the invoicing tables.
#   scripts/check-vat-import.sh DIR YEAR
# Checked: domestic rates (S.00: 23/22, 8/7, 5/3, 0, zw), export (S.12), supplies abroad (S.10,
# S.14), intra-community supply (S.11), purchases whose code is VXP1 or blank (other purchases,
# 100 % deduction) and the gross. A margin invoice's net is its gross less the tax. Exit code 1
# and the differing rows when they differ.
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "Użycie: $0 KATALOG ROK" >&2
  exit 2
fi
dir=${1%/}
year=$2
fin="$dir/$year/FIN"
vat="$dir/$year/VAT/VAT.DB"
for f in "$fin/NAGFAKS.DB" "$fin/POZFAKS.DB" "$vat"; do
  [ -f "$f" ] || { echo "Brak pliku $f" >&2; exit 1; }
done
case "$year" in (*[!0-9]*|'') echo "Nieprawidłowy rok: $year" >&2; exit 2;; esac

entries=$(sqlite3 -readonly "$vat" "
SELECT RD, MC,
  coalesce(sum(NETTO22),0), coalesce(sum(VAT22),0), coalesce(sum(NETTO7),0), coalesce(sum(VAT7),0),
  coalesce(sum(NETTO3),0), coalesce(sum(VAT3),0), coalesce(sum(NETTO0),0), coalesce(sum(NETTOZW),0),
  coalesce(sum(NETTOEX),0), coalesce(sum(NETTOP),0), coalesce(sum(NETTOWDT),0),
  coalesce(sum(NETTOZ),0), coalesce(sum(VATZ),0), coalesce(sum(BRUTTO),0)
FROM VAT WHERE coalesce(NRKOMP,'') <> '' GROUP BY RD, MC ORDER BY RD, MC;")

documents=$(sqlite3 -readonly "$fin/NAGFAKS.DB" "
ATTACH '$fin/POZFAKS.DB' AS p;
WITH l AS (
  SELECT h.RD AS RD, substr(h.A3, 6, 2) AS MC, coalesce(l.DEK,'') AS DEK,
         upper(trim(coalesce(l.SVAT,''))) AS R,
         CASE WHEN substr(h.RD,1,1) = 'X' THEN coalesce(l.WBRUTTO,0) - coalesce(l.VAT,0)
              ELSE coalesce(l.WNETTO,0) END AS N,
         coalesce(l.WNETTO,0) AS WN, coalesce(l.VAT,0) AS V, coalesce(l.WBRUTTO,0) AS G
  FROM NAGFAKS h JOIN p.POZFAKS l ON l.RD = h.RD AND l.ROK = h.ROK AND coalesce(l.MC,'') = coalesce(h.MC,'')
                               AND l.NRD = h.NRD AND l.AUTO = 0
  WHERE substr(h.A3, 1, 5) = '$year.' AND substr(h.RD,1,1) IN ('A','B','C','D','I','J','K','L','M','N','O','W','X')
)
SELECT RD, MC,
  sum(CASE WHEN DEK='S.00' AND R IN ('22','23') THEN N ELSE 0 END), sum(CASE WHEN DEK='S.00' AND R IN ('22','23') THEN V ELSE 0 END),
  sum(CASE WHEN DEK='S.00' AND R IN ('7','8') THEN N ELSE 0 END),   sum(CASE WHEN DEK='S.00' AND R IN ('7','8') THEN V ELSE 0 END),
  sum(CASE WHEN DEK='S.00' AND R IN ('3','5') THEN N ELSE 0 END),   sum(CASE WHEN DEK='S.00' AND R IN ('3','5') THEN V ELSE 0 END),
  sum(CASE WHEN (DEK='S.00' AND R='0') OR DEK='S.13' THEN N ELSE 0 END),
  sum(CASE WHEN DEK='S.00' AND R='ZW' THEN N ELSE 0 END),
  sum(CASE WHEN DEK='S.12' THEN N ELSE 0 END),
  sum(CASE WHEN DEK IN ('S.10','S.14') THEN N ELSE 0 END),
  sum(CASE WHEN DEK='S.11' THEN N ELSE 0 END),
  sum(CASE WHEN substr(RD,1,1) IN ('C','D') AND DEK IN ('VXP1','') AND V <> 0 THEN WN ELSE 0 END),
  sum(CASE WHEN substr(RD,1,1) IN ('C','D') AND DEK IN ('VXP1','') THEN V ELSE 0 END),
  sum(G)
FROM l GROUP BY RD, MC ORDER BY RD, MC;")

if [ "$entries" = "$documents" ]; then
  echo "Zgodne: $(printf '%s\n' "$entries" | grep -c . || true) rejestrów-miesięcy roku $year"
  exit 0
fi
echo "Niezgodne sumy (rejestr|miesiąc|NETTO22|VAT22|NETTO7|VAT7|NETTO3|VAT3|NETTO0|NETTOZW|NETTOEX|NETTOP|NETTOWDT|NETTOZ|VATZ|BRUTTO):"
diff <(printf '%s\n' "$entries") <(printf '%s\n' "$documents") | sed 's/^</rejestr VAT:/; s/^>/dokumenty: /' || true
exit 1
