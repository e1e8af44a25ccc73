#!/usr/bin/env bash
# Whole-run export benchmark (./dev bench, after a Release build into build/).
#
# For each size (voucher lines) and with the run log on and off, runs in turn
#   (a) the export: build/bin/qrvbatch run ENTRY (plug-in build/lib/GLEX07S.so)
#   (b) the baseline, what a user would do by hand: the sqlite3 shell dumping
#       the account, balance and voucher statements of the export with their
#       columns as stored (the shell prints numbers with 15 significant
#       digits itself), tab-separated with CR LF, through iconv to GBK files
# and prints the median wall time of each, their ratio, the export's peak
# RSS, the bytes it wrote (four files, plus the run log when on) and how the
# export's time grows from one size to the next.
#
# Environment: BUILD_DIR (default build), BENCH_RUNS (5), BENCH_RUNS_LARGE
# (runs of the sizes of 5,000,000 lines and more; BENCH_RUNS), BENCH_SIZES
# ("500000 1000000 10000000"), BENCH_ACCOUNTS (1000), BENCH_LINES (5 lines
# per voucher), BENCH_SHAPE (year: data shaped like a real year; uniform:
# the plain data of earlier figures), BENCH_DATA (BUILD_DIR/bench-data;
# generated ledgers are kept there and reused).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=$(cd "${BUILD_DIR:-build}" && pwd)
RUNS=${BENCH_RUNS:-5}
RUNS_LARGE=${BENCH_RUNS_LARGE:-$RUNS}
SIZES=${BENCH_SIZES:-"500000 1000000 10000000"}
ACCOUNTS=${BENCH_ACCOUNTS:-1000}
K=${BENCH_LINES:-5}
SHAPE=${BENCH_SHAPE:-year}
DATA=${BENCH_DATA:-$BUILD/bench-data}
YEAR=2003
TIME=/usr/bin/time

for tool in "$BUILD/bin/qrvbatch" "$BUILD/bin/ledger_gen" "$BUILD/lib/GLEX07S.so" "$BUILD/lib/qrvservices.so"; do
  [ -e "$tool" ] || { echo "run_bench.sh: $tool is missing; build first (./dev build)" >&2; exit 2; }
done
for tool in sqlite3 iconv "$TIME"; do
  command -v "$tool" >/dev/null || { echo "run_bench.sh: $tool is not installed" >&2; exit 2; }
done
mkdir -p "$DATA"

VOUCHER_SQL="SELECT MQ003,TB005,TB004,TB007,TA001,TA002,TA007,TA004,TA003,TA008,TA017,TB010,TB019,TB015,TB006,\
TB013,TB014 FROM ACTTA LEFT JOIN ACTTB ON TA001=TB001 AND TA002=TB002 LEFT JOIN CMSMQ ON TA001=MQ001 \
WHERE TA010='Y' AND TA011='Y' ORDER BY MQ003,TA003,TB001,TB002,TB003;"
ACCOUNT_SQL="SELECT MA001,MA002,MA003,MA019,MA022,MA018,MA021,MA023,MA009  FROM ACTMA ACTMA WHERE MA022>=1 \
ORDER BY MA002,MA001;"
BALANCE_SQL="SELECT A.MA001 MA001,SUM(MB004) MB004,SUM(MB005) MB005  FROM ACTMA A  LEFT JOIN ACTMA B ON \
SUBSTRING(B.MA002,1,LENGTH(A.MA002))=A.MA002 LEFT JOIN ACTMB AS ACTMB ON MB001=B.MA001 AND MB002='$YEAR' AND \
MB003='00'  WHERE A.MA008='1' AND (B.MA008='2' OR B.MA008='3')  AND A.MA016='Y' AND A.MA010='Y'  \
GROUP BY A.MA001  UNION SELECT MA001 ,SUM(MB004) MB004,SUM(MB005) MB005  FROM ACTMA ACTMA  LEFT JOIN ACTMB AS \
ACTMB ON MB001=MA001 AND MB002='$YEAR' AND MB003='00'  WHERE (MA008='2' OR MA008='3')   GROUP BY MA001 ORDER BY MA001;"

# The installation of one size, generated once and kept (log switch on).
installation() {  # lines -> prints the installation directory
  local lines=$1 dir="$DATA/lines-$1-accounts-$ACCOUNTS-k-$K-$SHAPE"
  if [ ! -f "$dir/.complete" ]; then
    echo "Generating $lines voucher lines ($((lines / K)) vouchers, $ACCOUNTS accounts) in $dir" >&2
    rm -rf "$dir"
    "$BUILD/bin/ledger_gen" "$dir" --accounts "$ACCOUNTS" --vouchers $((lines / K)) --lines "$K" --shape "$SHAPE" --log Y \
      --lib-dir "$BUILD/lib" >/dev/null
    # The same queue entry with the log switch off.
    sed 's/^    "Y",$/    "N",/' "$dir/entry.json" >"$dir/entry-nolog.json"
    grep -q '^    "N",$' "$dir/entry-nolog.json" || { echo "run_bench.sh: cannot find the log switch in $dir/entry.json" >&2; exit 2; }
    touch "$dir/.complete"
  fi
  echo "$dir"
}

median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
maximum() { sort -n | tail -1; }

run_export() {  # dir entry timefile
  local dir=$1 entry=$2 out="$1/server/S_DATA/ADMIN"
  rm -f "$out"/*.TXT "$dir/server/BatchLog/0001A.htm"
  if ! QRV_REGISTRY="$dir/registry.reg" "$TIME" -f '%e %M' -o "$3" "$BUILD/bin/qrvbatch" run "$entry" \
      >"$dir/export.out" 2>&1; then
    echo "run_bench.sh: the export failed:" >&2
    cat "$dir/export.out" >&2
    exit 1
  fi
}

run_baseline() {  # dir timefile
  local db="$1/server/data/DEMO01.db" out="$1/baseline"
  mkdir -p "$out"
  local script
  script=$(printf '%s\n' ".mode tabs" '.separator "\t" "\r\n"' \
    ".once |iconv -f UTF-8 -t GBK > '$out/accounts.txt'" "$ACCOUNT_SQL" \
    ".once |iconv -f UTF-8 -t GBK > '$out/balances.txt'" "$BALANCE_SQL" \
    ".once |iconv -f UTF-8 -t GBK > '$out/vouchers.txt'" "$VOUCHER_SQL")
  if ! "$TIME" -f '%e %M' -o "$2" sqlite3 -batch -bail "$db" <<<"$script" >"$out/sqlite.out" 2>&1; then
    echo "run_bench.sh: the baseline failed:" >&2
    cat "$out/sqlite.out" >&2
    exit 1
  fi
}

bytes_written() {  # dir log(Y|N)
  local files=("$1"/server/S_DATA/ADMIN/*.TXT)
  [ "$2" = Y ] && files+=("$1/server/BatchLog/0001A.htm")
  cat "${files[@]}" | wc -c
}

printf '%-9s %-4s %10s %10s %7s %10s %12s %9s %4s\n' lines log export_s sqlite3_s ratio rss_MiB bytes growth runs
declare -A previous
for lines in $SIZES; do
  dir=$(installation "$lines")
  runs=$RUNS
  [ "$lines" -ge 5000000 ] && runs=$RUNS_LARGE
  for log in Y N; do
    entry="$dir/entry.json"
    [ "$log" = N ] && entry="$dir/entry-nolog.json"
    : >"$dir/times-export" && : >"$dir/times-baseline"
    for ((r = 1; r <= runs; r++)); do
      run_export "$dir" "$entry" "$dir/t"
      cat "$dir/t" >>"$dir/times-export"
      run_baseline "$dir" "$dir/t"
      cat "$dir/t" >>"$dir/times-baseline"
    done
    ex=$(cut -d' ' -f1 "$dir/times-export" | median)
    base=$(cut -d' ' -f1 "$dir/times-baseline" | median)
    rss=$(cut -d' ' -f2 "$dir/times-export" | maximum)
    bytes=$(bytes_written "$dir" "$log")
    ratio=$(awk -v a="$ex" -v b="$base" 'BEGIN {printf (b > 0) ? "%.2f" : "-", a / b}')
    growth=-
    if [ -n "${previous[$log]:-}" ]; then
      growth=$(awk -v a="$ex" -v b="${previous[$log]}" 'BEGIN {printf (b > 0) ? "%.2f" : "-", a / b}')
    fi
    previous[$log]=$ex
    printf '%-9s %-4s %10s %10s %7s %10.1f %12s %9s %4s\n' "$lines" "$log" "$ex" "$base" "$ratio" \
      "$(awk -v k="$rss" 'BEGIN {print k / 1024}')" "$bytes" "$growth" "$runs"
  done
done
echo "(medians of the runs; rss: the export's peak; growth: export time over that of the size before)"
