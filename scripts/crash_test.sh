#!/usr/bin/env bash
# A writer killed at random moments. Documents of random length are added with
# `fakturnik-cli add` and the writer is killed (SIGKILL) at a random moment of its run, again
# and again. Afterwards, once the program has started on the tree again:
#   - every table file passes SQLite's integrity check;
#   - every header's totals are the sums of its lines;
#   - every document has all the lines its file gave (no half document), no line is without
#     its header;
#   - the numbers of each register and month run from 1 without a gap or a repeat, the
#     register's counter stands at the last one, and every number a writer reported is there.
#
# Usage: scripts/crash_test.sh [--runs N] [--lines MAX] [--cli PATH] [--keep]
#   --runs N     writers to kill (default 100; the test suite runs a short version)
#   --lines MAX  the longest document (default 300 lines)
#   --cli PATH   the fakturnik-cli to test (default build/apps/cli/fakturnik-cli)
#   --keep       keep the data tree for a look afterwards
set -euo pipefail

RUNS=100
MAX_LINES=300
CLI=build/apps/cli/fakturnik-cli
KEEP=0
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) RUNS=$2; shift 2 ;;
    --lines) MAX_LINES=$2; shift 2 ;;
    --cli) CLI=$2; shift 2 ;;
    --keep) KEEP=1; shift ;;
    *) echo "Nieznana opcja: $1" >&2; exit 2 ;;
  esac
done
command -v sqlite3 >/dev/null || { echo "Brak programu sqlite3" >&2; exit 2; }
# With QX_SERWER the tables are on a PostgreSQL server: the writer is killed in the middle of
# its transaction there, and the checks ask the server.
SERVER=${QX_SERWER:-}
[ -x "$CLI" ] || { echo "Brak programu $CLI" >&2; exit 2; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/crash-test.XXXXXX")
if [ "$KEEP" = 1 ]; then
  echo "Dane: $WORK"
else
  trap 'rm -rf "$WORK"' EXIT
fi
TREE="$WORK/firma"
export QX_HOME="$WORK/home"
"$CLI" init "$TREE" >/dev/null
FIN="$TREE/$(date +%Y)/FIN"

# A document of n lines; the order number field carries n for the check.
document() {
  local n=$1 file=$2 i
  {
    printf 'DOKUMENT      RD=AFV ONAZ1=Odbiorca_%d NRZAM=L%d\n' "$RANDOM" "$n"
    for ((i = 1; i <= n; i++)); do
      printf 'ILOSC=%d CENA=%d,%02d SVAT=23 NAZWA=Towar_%d\n' $((RANDOM % 9 + 1)) $((RANDOM % 5000 + 1)) $((RANDOM % 100)) "$i"
    done
  } >"$file"
}

# How long an uninterrupted writer takes, so that the kills fall anywhere in its run.
document "$MAX_LINES" "$WORK/doc.txt"
start=$(date +%s%N)
"$CLI" add "$TREE" "$WORK/doc.txt" >>"$WORK/reported" 2>/dev/null
span_ms=$(( ($(date +%s%N) - start) / 1000000 + 20 ))

killed=0
finished=1
for ((run = 1; run <= RUNS; run++)); do
  document $((RANDOM % MAX_LINES + 1)) "$WORK/doc.txt"
  "$CLI" add "$TREE" "$WORK/doc.txt" >"$WORK/out" 2>/dev/null &
  pid=$!
  delay=$(( (RANDOM * 32768 + RANDOM) % span_ms ))
  sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
  if kill -9 "$pid" 2>/dev/null; then
    killed=$((killed + 1))
  fi
  if { wait "$pid"; } 2>/dev/null; then
    finished=$((finished + 1))
    cat "$WORK/out" >>"$WORK/reported"
  fi
done

# The next start finishes or takes back what a killed writer left.
"$CLI" info "$TREE" >/dev/null

# The same checks on a server: the program's own verification (lines without their document,
# numbering gaps and repeats, totals that are not the sums of the lines) and three questions
# to the server in its own SQL.
server_checks() {
  "$CLI" info "$TREE" >"$WORK/info" 2>&1 || fail "info: $(cat "$WORK/info")"
  "$CLI" weryfikacja "$TREE" >"$WORK/verify" 2>&1 || fail "weryfikacja: $(cat "$WORK/verify")"
  local prefix schema
  prefix=$(sed -n 's/^Przedrostek=//p' "$TREE/SERWER.INI")
  schema="${prefix:+$prefix/}$(date +%Y)/FIN"
  pq() { psql "$SERVER" -X -q -At -F ' ' -c "SET search_path TO \"$schema\", qx" -c "$1"; }
  local same='l."RD" = h."RD" AND l."ROK" = h."ROK" AND coalesce(l."MC", '"''"') = coalesce(h."MC", '"''"') AND l."NRD" = h."NRD"'
  bad=$(pq "SELECT h.\"RD\", h.\"NRD\", h.\"NRZAM\" FROM \"NAGFAKS\" h WHERE
      'L' || (SELECT count(*) FROM \"POZFAKS\" l WHERE $same AND l.\"AUTO\" = 0) IS DISTINCT FROM h.\"NRZAM\"")
  [ -z "$bad" ] || fail "dokumenty bez części pozycji: $bad"
  bad=$(pq "SELECT max(h.\"NRD\"), r.\"NR\" FROM \"NAGFAKS\" h JOIN \"RD\" r ON r.\"RD\" = h.\"RD\"
      WHERE h.\"RD\" = 'AFV' GROUP BY r.\"NR\", r.\"NR1\", r.\"NR2\", r.\"NR3\", r.\"NR4\", r.\"NR5\", r.\"NR6\",
        r.\"NR7\", r.\"NR8\", r.\"NR9\", r.\"NR10\", r.\"NR11\", r.\"NR12\", h.\"MC\"
      HAVING max(h.\"NRD\") <> CASE coalesce(h.\"MC\", '') WHEN '' THEN r.\"NR\" ELSE
        (ARRAY[r.\"NR1\", r.\"NR2\", r.\"NR3\", r.\"NR4\", r.\"NR5\", r.\"NR6\", r.\"NR7\",
        r.\"NR8\", r.\"NR9\", r.\"NR10\", r.\"NR11\", r.\"NR12\"])[h.\"MC\"::int] END")
  [ -z "$bad" ] || fail "licznik rejestru różny od ostatniego numeru: $bad"
  while IFS=$'\t' read -r printed _; do
    [ -n "$printed" ] || continue
    number=${printed%%/*}
    [ -n "$(pq "SELECT 1 FROM \"NAGFAKS\" WHERE \"RD\" = 'AFV' AND \"NRD\" = $number")" ] || fail "brak zgłoszonego dokumentu $printed"
  done <"$WORK/reported"
  documents=$(pq "SELECT count(*) FROM \"NAGFAKS\"")
  echo "Serwer: przerwane zapisy: $killed z $RUNS, dokumenty: $documents (zakończone: $finished), błędy: $failures"
  [ "$failures" = 0 ]
}

failures=0
fail() {
  echo "BŁĄD: $*" >&2
  failures=$((failures + 1))
}
if [ -n "$SERVER" ]; then
  server_checks
  exit $?
fi

while IFS= read -r -d '' table; do
  result=$(sqlite3 "$table" 'PRAGMA integrity_check;' 2>&1 || true)
  [ "$result" = ok ] || fail "$table: $result"
done < <(find "$TREE" -name '*.DB' -print0)

query() {
  sqlite3 -separator ' ' "$FIN/NAGFAKS.DB" "ATTACH '$FIN/POZFAKS.DB' AS p; ATTACH '$FIN/RD.DB' AS r; $1"
}
same_document="l.RD = h.RD AND l.ROK = h.ROK AND ifnull(l.MC, '') = ifnull(h.MC, '') AND l.NRD = h.NRD"

bad=$(query "SELECT h.RD, h.NRD FROM NAGFAKS h WHERE
    h.NETTO IS NOT (SELECT ifnull(sum(WNETTO), 0) FROM p.POZFAKS l WHERE $same_document AND l.AUTO = 0)
    OR h.VAT IS NOT (SELECT ifnull(sum(VAT), 0) FROM p.POZFAKS l WHERE $same_document AND l.AUTO = 0)
    OR h.KWOTA IS NOT (SELECT ifnull(sum(WBRUTTO), 0) FROM p.POZFAKS l WHERE $same_document AND l.AUTO = 0);")
[ -z "$bad" ] || fail "nagłówki, których sumy nie zgadzają się z pozycjami: $bad"

bad=$(query "SELECT h.RD, h.NRD, h.NRZAM FROM NAGFAKS h WHERE
    'L' || (SELECT count(*) FROM p.POZFAKS l WHERE $same_document AND l.AUTO = 0) IS NOT h.NRZAM;")
[ -z "$bad" ] || fail "dokumenty bez części pozycji: $bad"

bad=$(query "SELECT l.RD, l.NRD, count(*) FROM p.POZFAKS l WHERE NOT EXISTS
    (SELECT 1 FROM NAGFAKS h WHERE $same_document) GROUP BY l.RD, l.ROK, l.MC, l.NRD;")
[ -z "$bad" ] || fail "pozycje bez nagłówka: $bad"

bad=$(query "SELECT RD, ROK, MC, count(*), count(DISTINCT NRD), min(NRD), max(NRD) FROM NAGFAKS
    GROUP BY RD, ROK, MC HAVING count(*) <> max(NRD) OR count(DISTINCT NRD) <> count(*) OR min(NRD) <> 1;")
[ -z "$bad" ] || fail "numeracja z luką lub powtórzeniem: $bad"

bad=$(query "SELECT h.RD, h.MC, max(h.NRD), r.* FROM NAGFAKS h JOIN r.RD r ON r.RD = h.RD GROUP BY h.RD, h.MC
    HAVING max(h.NRD) <> CASE ifnull(h.MC, '') WHEN '' THEN r.NR ELSE
      (SELECT CASE CAST(h.MC AS INTEGER) WHEN 1 THEN NR1 WHEN 2 THEN NR2 WHEN 3 THEN NR3 WHEN 4 THEN NR4
         WHEN 5 THEN NR5 WHEN 6 THEN NR6 WHEN 7 THEN NR7 WHEN 8 THEN NR8 WHEN 9 THEN NR9 WHEN 10 THEN NR10
         WHEN 11 THEN NR11 ELSE NR12 END) END;")
[ -z "$bad" ] || fail "licznik rejestru różny od ostatniego numeru: $bad"

# Every number a writer printed before it ended is on file.
while IFS=$'\t' read -r printed _; do
  [ -n "$printed" ] || continue
  number=${printed%%/*}
  [ -n "$(query "SELECT 1 FROM NAGFAKS WHERE RD = 'AFV' AND NRD = $number;")" ] || fail "brak zgłoszonego dokumentu $printed"
done <"$WORK/reported"

journals=$(find "$FIN" -name 'NAGFAKS.zapis.*' | wc -l)
[ "$journals" = 0 ] || fail "pozostały niedokończone zapisy: $journals"

documents=$(query "SELECT count(*) FROM NAGFAKS;")
echo "Przerwane zapisy: $killed z $RUNS, dokumenty: $documents (zakończone: $finished), błędy: $failures"
[ "$failures" = 0 ]
