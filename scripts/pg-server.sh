#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests and the demo: a new cluster in a temporary
# folder, reached only through a Unix socket in that folder, run by an unprivileged user.
#   scripts/pg-server.sh start FOLDER   creates and starts it; prints the address to use
#   scripts/pg-server.sh restart FOLDER restarts it (every connection is cut)
#   scripts/pg-server.sh stop FOLDER    stops it and removes the folder
# The address names the database "qx" (created empty) and the cluster's own superuser; the
# cluster trusts local socket connections, so no password exists anywhere.
set -euo pipefail
action=${1:?start|stop}
folder=${2:?folder}
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -x "$bin/initdb" ] || { echo "Brak serwera PostgreSQL (pakiet postgresql)." >&2; exit 1; }
port=${QX_PG_PORT:-54329}

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

case "$action" in
start)
  mkdir -p "$folder"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$folder"
  as_owner "$bin/initdb" -D "$folder/data" -U qx --auth=trust -E UTF8 --locale=C --no-sync >"$folder/initdb.log" 2>&1 \
    || { cat "$folder/initdb.log" >&2; exit 1; }
  # Throwaway data: no fsync, small shared memory, connections for parallel test processes.
  as_owner "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 60 \
    -o "-k $folder -c listen_addresses='' -p $port -F -c max_connections=400 -c shared_buffers=64MB -c full_page_writes=off -c synchronous_commit=off" \
    start >/dev/null || { cat "$folder/server.log" >&2; exit 1; }
  "$bin/psql" -h "$folder" -p "$port" -U qx -d postgres -q -c "CREATE DATABASE qx" >/dev/null
  echo "postgresql:///qx?host=$folder&port=$port&user=qx"
  ;;
restart)
  as_owner "$bin/pg_ctl" -D "$folder/data" -m fast -w -t 60 restart >/dev/null
  ;;
stop)
  if [ -d "$folder/data" ]; then
    as_owner "$bin/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$folder"
  ;;
*)
  echo "start|stop" >&2
  exit 2
  ;;
esac
