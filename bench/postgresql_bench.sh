#!/usr/bin/env bash
# The export from PostgreSQL against the export from SQLite on the same
# generated ledger (after a Release build into build/; needs the packages
# postgresql and odbc-postgresql).
#
# Starts a PostgreSQL server of its own in a temporary directory (Unix socket
# only; as root it runs as the system user postgres), loads the generated
# ledger into it with ledger_gen --postgresql, then times BENCH_RUNS exports
# from each database in turn and prints the median wall time and the peak RSS
# of each. The four files of both exports are compared.
#
# Environment: BUILD_DIR (default build), BENCH_RUNS (3), BENCH_LINES_TOTAL
# (voucher lines, 1000000), BENCH_ACCOUNTS (5000), BENCH_LINES (4 lines per
# voucher), BENCH_DATA (BUILD_DIR/bench-data; the SQLite ledger is kept there
# and shared with run_bench.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(cd "${BUILD_DIR:-build}" && pwd)
RUNS=${BENCH_RUNS:-3}
LINES=${BENCH_LINES_TOTAL:-1000000}
ACCOUNTS=${BENCH_ACCOUNTS:-5000}
K=${BENCH_LINES:-4}
DATA=${BENCH_DATA:-$BUILD/bench-data}
TIME=/usr/bin/time
PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
DRIVER=$(ls /usr/lib/*/odbc/psqlodbcw.so 2>/dev/null | head -1)

for tool in "$BUILD/bin/qrvbatch" "$BUILD/bin/ledger_gen" "$TIME" "$PGBIN/initdb" "$DRIVER"; do
  [ -e "$tool" ] || { echo "postgresql_bench.sh: $tool is missing (build first; apt-get install postgresql odbc-postgresql)" >&2; exit 2; }
done
mkdir -p "$DATA"

as_server_user() { if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }

SERVER=$(mktemp -d /tmp/qrvpgbench.XXXXXX)
[ "$(id -u)" = 0 ] && chown postgres: "$SERVER"
WORK=$(mktemp -d)
cleanup() {
  as_server_user "$PGBIN/pg_ctl" -D "$SERVER/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$SERVER" "$WORK"
}
trap cleanup EXIT
as_server_user "$PGBIN/initdb" -D "$SERVER/data" -A trust -U postgres -E UTF8 --no-locale >/dev/null
as_server_user "$PGBIN/pg_ctl" -D "$SERVER/data" -w -l "$SERVER/server.log" \
  -o "-c listen_addresses='' -c unix_socket_directories='$SERVER' -p 5432" start >/dev/null
"$PGBIN/psql" -X -q -h "$SERVER" -U postgres -d postgres -c "CREATE DATABASE qrv ENCODING 'UTF8' TEMPLATE template0"
CONNECTION="DRIVER=$DRIVER;Servername=$SERVER;Port=5432;Database=qrv;UID=postgres"

SQLITE_DIR="$DATA/lines-$LINES-accounts-$ACCOUNTS-k-$K"
if [ ! -f "$SQLITE_DIR/.complete" ]; then
  echo "Generating $LINES voucher lines in $SQLITE_DIR" >&2
  rm -rf "$SQLITE_DIR"
  "$BUILD/bin/ledger_gen" "$SQLITE_DIR" --accounts "$ACCOUNTS" --vouchers $((LINES / K)) --lines "$K" --log Y \
    --lib-dir "$BUILD/lib" >/dev/null
  touch "$SQLITE_DIR/.complete"
fi
PG_DIR="$WORK/postgresql"
echo "Loading $LINES voucher lines into PostgreSQL" >&2
"$TIME" -f '%e' -o "$WORK/load" "$BUILD/bin/ledger_gen" "$PG_DIR" --accounts "$ACCOUNTS" \
  --vouchers $((LINES / K)) --lines "$K" --log Y --lib-dir "$BUILD/lib" --postgresql "$CONNECTION" >/dev/null

median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

run_export() {  # dir timefile
  rm -f "$1"/server/S_DATA/ADMIN/*.TXT
  if ! QRV_REGISTRY="$1/registry.reg" "$TIME" -f '%e %M' -o "$2" "$BUILD/bin/qrvbatch" run "$1/entry.json" \
      >"$WORK/export.out" 2>&1; then
    echo "postgresql_bench.sh: the export in $1 failed:" >&2
    cat "$WORK/export.out" >&2
    exit 1
  fi
}

: >"$WORK/sqlite" && : >"$WORK/pg"
for ((r = 1; r <= RUNS; r++)); do
  run_export "$SQLITE_DIR" "$WORK/t" && cat "$WORK/t" >>"$WORK/sqlite"
  run_export "$PG_DIR" "$WORK/t" && cat "$WORK/t" >>"$WORK/pg"
done
same=yes
for f in GLEX07.TXT KMDM.TXT NCYE.TXT PZ.TXT; do
  cmp -s "$SQLITE_DIR/server/S_DATA/ADMIN/$f" "$PG_DIR/server/S_DATA/ADMIN/$f" || same="no ($f differs)"
done
printf '%-10s %10s %10s\n' database export_s rss_MiB
for db in sqlite pg; do
  printf '%-10s %10s %10.1f\n' "$([ $db = pg ] && echo postgresql || echo sqlite)" \
    "$(cut -d' ' -f1 "$WORK/$db" | median)" "$(cut -d' ' -f2 "$WORK/$db" | sort -n | tail -1 | awk '{print $1 / 1024}')"
done
echo "($LINES voucher lines, $ACCOUNTS accounts; medians of $RUNS runs, log on; loading into PostgreSQL took $(cat "$WORK/load") s; same files: $same)"
