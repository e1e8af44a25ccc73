#!/usr/bin/env bash
# The export from a PostgreSQL server against what a database administrator
# would do by hand (./dev bench server, after a Release build into build/;
# needs the packages postgresql and odbc-postgresql).
#
# Starts a PostgreSQL server of its own (Unix socket only; as root it runs as
# the system user postgres) whose data directory is kept in BENCH_DATA, so
# that each generated ledger is loaded once (ledger_gen --postgresql, one
# database per ledger) and reused by later runs. For each case it times in
# turn, log off:
#   libpq     the export through the native PostgreSQL driver (DRIVER POSTGRESQL)
#   odbc      the export through psqlODBC, as the demo sets it up
#             (UseDeclareFetch=1;Fetch=1000)
#   baseline  psql running "COPY (statement) TO STDOUT" | iconv -f UTF-8 -t GBK
#             for the account, balance and voucher statements of the export
# and prints the median wall time and the largest peak RSS of each, and each
# one's time over the baseline's. The four files of the libpq export are
# compared with those of the same ledger exported from SQLite (generated
# beside, shared with run_bench.sh). Then one more libpq export runs with the
# server logging every statement's duration, and the log's breakdown (time
# per kind of statement) is printed.
#
# Environment: BUILD_DIR (default build), BENCH_RUNS (3), BENCH_RUNS_LARGE
# (runs of the cases of 5,000,000 lines and more; 1), BENCH_CASES (LINES:ACCOUNTS
# pairs, "1000000:1000 1000000:5000 10000000:1000"), BENCH_LINES (5 lines per
# voucher), BENCH_SHAPE (year), BENCH_VARIANTS ("libpq odbc baseline"),
# BENCH_COMPARE (1: compare the files with SQLite's), BENCH_DATA
# (BUILD_DIR/bench-data).
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
BUILD=$(cd "${BUILD_DIR:-build}" && pwd)
RUNS=${BENCH_RUNS:-3}
RUNS_LARGE=${BENCH_RUNS_LARGE:-1}
CASES=${BENCH_CASES:-"1000000:1000 1000000:5000 10000000:1000"}
K=${BENCH_LINES:-5}
SHAPE=${BENCH_SHAPE:-year}
VARIANTS=${BENCH_VARIANTS:-"libpq odbc baseline"}
COMPARE=${BENCH_COMPARE:-1}
DATA=${BENCH_DATA:-$BUILD/bench-data}
YEAR=2003
TIME=/usr/bin/time
PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
DRIVER=$(ls /usr/lib/*/odbc/psqlodbcw.so 2>/dev/null | head -1)

for tool in "$BUILD/bin/qrvbatch" "$BUILD/bin/ledger_gen" "$TIME" "$PGBIN/initdb" "$DRIVER"; do
  [ -e "$tool" ] || { echo "postgresql_bench.sh: $tool is missing (build first; apt-get install postgresql odbc-postgresql)" >&2; exit 2; }
done
command -v iconv >/dev/null || { echo "postgresql_bench.sh: iconv is not installed" >&2; exit 2; }
mkdir -p "$DATA"
DATA=$(cd "$DATA" && pwd)

as_server_user() { if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }

# The server: its data directory and socket are kept; it runs while the
# script does.
SERVER="$DATA/postgresql"
LOG="$SERVER/server.log"
mkdir -p "$SERVER"
[ "$(id -u)" = 0 ] && chown postgres: "$SERVER"
if [ ! -f "$SERVER/data/PG_VERSION" ]; then
  as_server_user "$PGBIN/initdb" -D "$SERVER/data" -A trust -U postgres -E UTF8 --no-locale >/dev/null
fi
as_server_user "$PGBIN/pg_ctl" -D "$SERVER/data" status >/dev/null 2>&1 ||
  as_server_user "$PGBIN/pg_ctl" -D "$SERVER/data" -w -l "$LOG" \
    -o "-c listen_addresses='' -c unix_socket_directories='$SERVER' -p 5432" start >/dev/null
WORK=$(mktemp -d)
cleanup() {
  as_server_user "$PGBIN/pg_ctl" -D "$SERVER/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT
psql_on() {  # database psql-arguments...
  local db=$1
  shift
  "$PGBIN/psql" -X -q -v ON_ERROR_STOP=1 -h "$SERVER" -U postgres -d "$db" "$@"
}

# The statements of kind 4 over schema $1 (the company database).
account_sql() {
  echo "SELECT MA001,MA002,MA003,MA019,MA022,MA018,MA021,MA023,MA009  FROM $1.ACTMA ACTMA WHERE MA022>=1 \
ORDER BY MA002 COLLATE \"C\" NULLS FIRST,MA001 COLLATE \"C\" NULLS FIRST"
}
balance_sql() {
  echo "SELECT MA001,MB004,MB005 FROM (SELECT A.MA001 MA001,SUM(MB004) MB004,SUM(MB005) MB005  FROM $1.ACTMA A \
 LEFT JOIN $1.ACTMA B ON SUBSTRING(B.MA002,1,LENGTH(A.MA002))=A.MA002 LEFT JOIN $1.ACTMB AS ACTMB ON MB001=B.MA001 \
AND MB002='$YEAR' AND MB003='00'  WHERE A.MA008='1' AND (B.MA008='2' OR B.MA008='3')  AND A.MA016='Y' AND \
A.MA010='Y'  GROUP BY A.MA001  UNION SELECT MA001 ,SUM(MB004) MB004,SUM(MB005) MB005  FROM $1.ACTMA ACTMA  LEFT \
JOIN $1.ACTMB AS ACTMB ON MB001=MA001 AND MB002='$YEAR' AND MB003='00'  WHERE (MA008='2' OR MA008='3')   GROUP BY \
MA001) BALANCE ORDER BY MA001 COLLATE \"C\" NULLS FIRST"
}
voucher_sql() {
  local o='COLLATE "C" NULLS FIRST'
  echo "SELECT MQ003,TB005,TB004,TB007,TA001,TA002,TA007,TA004,TA003,TA008,TA017,TB010,TB019,TB015,TB006,TB013,\
TB014,TB003 FROM $1.ACTTA ACTTA LEFT JOIN $1.ACTTB ACTTB ON TA001=TB001 AND TA002=TB002 LEFT JOIN $1.CMSMQ CMSMQ ON \
TA001=MQ001 WHERE TA010='Y' AND TA011='Y' ORDER BY MQ003 $o,TA003 $o,TB001 $o,TB002 $o,TB003 $o"
}

# The SQLite installation of a ledger (as run_bench.sh makes it), generated
# once.
sqlite_installation() {  # lines accounts -> prints the directory
  local dir="$DATA/lines-$1-accounts-$2-k-$K-$SHAPE"
  if [ ! -f "$dir/.complete" ]; then
    echo "Generating $1 voucher lines ($2 accounts) in $dir" >&2
    rm -rf "$dir"
    "$BUILD/bin/ledger_gen" "$dir" --accounts "$2" --vouchers $(($1 / K)) --lines "$K" --shape "$SHAPE" --log Y \
      --lib-dir "$BUILD/lib" >/dev/null || { echo "postgresql_bench.sh: generating the ledger failed" >&2; exit 1; }
    sed 's/^    "Y",$/    "N",/' "$dir/entry.json" >"$dir/entry-nolog.json"
    touch "$dir/.complete"
  fi
  echo "$dir"
}

# The installation of a ledger on the server, loaded once: database
# qrv_LINES_ACCOUNTS; registry.reg reaches it through psqlODBC,
# registry-libpq.reg through libpq.
server_installation() {  # lines accounts -> prints the directory
  local dir="$DATA/pg-lines-$1-accounts-$2-k-$K-$SHAPE" db="qrv_$1_$2"
  if [ ! -f "$dir/.complete" ]; then
    echo "Loading $1 voucher lines ($2 accounts) into PostgreSQL database $db" >&2
    rm -rf "$dir"
    psql_on postgres -c "DROP DATABASE IF EXISTS $db" -c "CREATE DATABASE $db ENCODING 'UTF8' TEMPLATE template0"
    "$TIME" -f '%e' -o "$WORK/load" "$BUILD/bin/ledger_gen" "$dir" --accounts "$2" --vouchers $(($1 / K)) \
      --lines "$K" --shape "$SHAPE" --log Y --lib-dir "$BUILD/lib" \
      --postgresql "DRIVER=$DRIVER;Servername=$SERVER;Port=5432;Database=$db;UID=postgres" >/dev/null ||
      { echo "postgresql_bench.sh: loading the ledger failed" >&2; exit 1; }
    psql_on "$db" -c "VACUUM ANALYZE"
    echo "  loaded in $(cat "$WORK/load") s" >&2
    sed 's/^    "Y",$/    "N",/' "$dir/entry.json" >"$dir/entry-nolog.json"
    grep -q '^    "N",$' "$dir/entry-nolog.json" || { echo "postgresql_bench.sh: no log switch in $dir/entry.json" >&2; exit 2; }
    sed -e 's/^"DRIVER"="ODBC"/"DRIVER"="POSTGRESQL"/' \
      -e "s|^\"CONNECTION STRING\"=.*|\"CONNECTION STRING\"=\"host=$SERVER port=5432\"\r|" \
      "$dir/registry.reg" >"$dir/registry-libpq.reg"
    touch "$dir/.complete"
  fi
  echo "$dir"
}

median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
maximum() { sort -n | tail -1; }

run_export() {  # dir registry entry timefile
  rm -f "$1"/server/S_DATA/ADMIN/*.TXT
  if ! QRV_REGISTRY="$2" "$TIME" -f '%e %M' -o "$4" "$BUILD/bin/qrvbatch" run "$3" >"$WORK/export.out" 2>&1; then
    echo "postgresql_bench.sh: the export in $1 ($2) failed:" >&2
    cat "$WORK/export.out" >&2
    exit 1
  fi
}

run_baseline() {  # database schema timefile
  local out="$WORK/baseline" what
  mkdir -p "$out"
  for what in account balance voucher; do
    echo "COPY ($("${what}_sql" "$2")) TO STDOUT" >"$WORK/$what.sql"
  done
  cat >"$WORK/baseline.sh" <<EOF
set -eo pipefail
for what in account balance voucher; do
  "$PGBIN/psql" -X -q -h "$SERVER" -U postgres -d "$1" -f "$WORK/\$what.sql" | iconv -f UTF-8 -t GBK >"$out/\$what.txt"
done
EOF
  if ! "$TIME" -f '%e %M' -o "$3" bash "$WORK/baseline.sh" >"$WORK/baseline.out" 2>&1; then
    echo "postgresql_bench.sh: the baseline failed:" >&2
    cat "$WORK/baseline.out" >&2
    exit 1
  fi
}

# Time per kind of statement in the server's log from byte offset $1 on: the
# phase (statement, or parse/bind/execute of the extended protocol) and the
# first word of the statement; a cursor's first block apart from the others.
log_breakdown() {
  tail -c +"$(($1 + 1))" "$LOG" | awk '
    /duration: [0-9.]+ ms/ {
      match($0, /duration: [0-9.]+ ms/); d = substr($0, RSTART + 10, RLENGTH - 13) + 0
      rest = substr($0, RSTART + RLENGTH)
      sub(/^ +/, "", rest)
      phase = rest; sub(/[ :].*/, "", phase)
      stmt = rest; sub(/^[^:]*: */, "", stmt); split(stmt, w, /[ (;]/); word = toupper(w[1])
      if (word == "") word = "-"
      # A block of a cursor: the first waits for the plan of the statement
      # to produce its first rows (for a sort: the whole sort); the rest read on.
      if (match(stmt, /FETCH FORWARD [0-9]+ FROM [a-z_0-9]+/)) {
        cursor = substr(stmt, RSTART, RLENGTH); sub(/.* FROM /, "", cursor); cursor = $4 cursor
        word = (cursor in seen) ? "FETCH(next)" : "FETCH(first)"; seen[cursor] = 1
      }
      key = phase " " word; t[key] += d; n[key]++; total += d
    }
    END {
      for (k in t) printf "  %-24s %8d %10.1f ms\n", k, n[k], t[k] | "sort -k4 -g -r"
      close("sort -k4 -g -r")
      printf "  %-24s %8s %10.1f ms\n", "(all)", "", total
    }'
}

printf '%-9s %-8s %-9s %9s %9s %8s %5s\n' lines accounts what wall_s rss_MiB x_base runs
for case in $CASES; do
  lines=${case%%:*} accounts=${case##*:}
  dir=$(server_installation "$lines" "$accounts")
  db="qrv_${lines}_${accounts}"
  schema=DEMO01  # ledger_gen's company database
  runs=$RUNS
  [ "$lines" -ge 5000000 ] && runs=$RUNS_LARGE
  for v in $VARIANTS; do : >"$WORK/times-$v"; done
  for ((r = 1; r <= runs; r++)); do
    for v in $VARIANTS; do
      case $v in
        libpq) run_export "$dir" "$dir/registry-libpq.reg" "$dir/entry-nolog.json" "$WORK/t" ;;
        odbc) run_export "$dir" "$dir/registry.reg" "$dir/entry-nolog.json" "$WORK/t" ;;
        baseline) run_baseline "$db" "$schema" "$WORK/t" ;;
        *) echo "postgresql_bench.sh: unknown variant $v" >&2; exit 2 ;;
      esac
      cat "$WORK/t" >>"$WORK/times-$v"
    done
  done
  base=-
  [ -s "$WORK/times-baseline" ] && base=$(cut -d' ' -f1 "$WORK/times-baseline" | median)
  for v in $VARIANTS; do
    wall=$(cut -d' ' -f1 "$WORK/times-$v" | median)
    rss=$(cut -d' ' -f2 "$WORK/times-$v" | maximum)
    ratio=$(awk -v a="$wall" -v b="$base" 'BEGIN {printf (b > 0) ? "%.2f" : "-", a / b}')
    printf '%-9s %-8s %-9s %9s %9.1f %8s %5s\n' "$lines" "$accounts" "$v" "$wall" \
      "$(awk -v k="$rss" 'BEGIN {print k / 1024}')" "$ratio" "$runs"
  done
  # The files of the server against SQLite's (of a libpq export, log off).
  if [ "$COMPARE" = 1 ]; then
    run_export "$dir" "$dir/registry-libpq.reg" "$dir/entry-nolog.json" "$WORK/t"
    sqlite_dir=$(sqlite_installation "$lines" "$accounts")
    run_export "$sqlite_dir" "$sqlite_dir/registry.reg" "$sqlite_dir/entry-nolog.json" "$WORK/t"
    same=
    for f in GLEX07.TXT KMDM.TXT NCYE.TXT PZ.TXT; do
      n=$(diff "$sqlite_dir/server/S_DATA/ADMIN/$f" "$dir/server/S_DATA/ADMIN/$f" | grep -c '^<' || true)
      [ "$n" = 0 ] || same="$same $f: $n lines differ;"
    done
    echo "  the four files against SQLite's ($(cut -d' ' -f1 "$WORK/t") s there): ${same:- the same}"
  fi
  # Where the server's time goes, from its own log (one libpq export).
  psql_on "$db" -c "ALTER DATABASE $db SET log_min_duration_statement = 0"
  offset=$(stat -c %s "$LOG")
  run_export "$dir" "$dir/registry-libpq.reg" "$dir/entry-nolog.json" "$WORK/t"
  psql_on "$db" -c "ALTER DATABASE $db RESET log_min_duration_statement"
  echo "  the server's log of one libpq export ($(cut -d' ' -f1 "$WORK/t") s with the log): statements, time"
  log_breakdown "$offset"
done
echo "(medians of the runs, log off; rss: the largest peak; x_base: wall time over the baseline's)"
