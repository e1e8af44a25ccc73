#!/usr/bin/env bash
# Benchmark of `qrvbatch validate` (after a Release build into build/): on the
# files of one large export, the median time of validating them against the
# time of reading them: their bytes (cat), their lines (wc -l), their records
# split into fields (awk) and their text decoded (iconv from GBK), with the
# CPU time (user + system) and the peak RSS of each.
#
# Environment: BUILD_DIR (default build), BENCH_RUNS (5), BENCH_LINES (voucher
# lines of the generated ledger, 10000000), BENCH_ACCOUNTS (5000),
# BENCH_DATA (BUILD_DIR/bench-data; the generated installation and its
# export are kept there and reused).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(cd "${BUILD_DIR:-build}" && pwd)
RUNS=${BENCH_RUNS:-5}
LINES=${BENCH_LINES:-10000000}
ACCOUNTS=${BENCH_ACCOUNTS:-5000}
K=4
DATA=${BENCH_DATA:-$BUILD/bench-data}
TIME=/usr/bin/time

for tool in "$BUILD/bin/qrvbatch" "$BUILD/bin/ledger_gen" "$BUILD/lib/GLEX07S.so" "$TIME"; do
  [ -e "$tool" ] || { echo "validate_bench.sh: $tool is missing; build first (./dev build)" >&2; exit 2; }
done

dir="$DATA/validate-lines-$LINES-accounts-$ACCOUNTS-k-$K"
files="$dir/server/S_DATA/ADMIN"
if [ ! -f "$dir/.complete" ]; then
  echo "Generating $LINES voucher lines ($((LINES / K)) vouchers, $ACCOUNTS accounts) in $dir" >&2
  rm -rf "$dir"
  mkdir -p "$DATA"
  "$BUILD/bin/ledger_gen" "$dir" --accounts "$ACCOUNTS" --vouchers $((LINES / K)) --lines "$K" --log N \
    --lib-dir "$BUILD/lib" >/dev/null
  echo "Exporting" >&2
  QRV_REGISTRY="$dir/registry.reg" "$BUILD/bin/qrvbatch" run "$dir/entry.json" >"$dir/export.out" 2>&1 ||
    { cat "$dir/export.out" >&2; exit 1; }
  touch "$dir/.complete"
fi

median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

# Each command RUNS times, alternating; "elapsed cpu rss" per run.
: >"$dir/t-validate"; : >"$dir/t-cat"; : >"$dir/t-wc"; : >"$dir/t-awk"; : >"$dir/t-iconv"
for ((r = 1; r <= RUNS; r++)); do
  "$TIME" -f '%e %U %S %M' -a -o "$dir/t-validate" "$BUILD/bin/qrvbatch" validate "$files" >"$dir/validate.out" ||
    { echo "validate_bench.sh: the export's files do not validate:" >&2; tail -20 "$dir/validate.out" >&2; exit 1; }
  (cd "$files" && "$TIME" -f '%e %U %S %M' -a -o "$dir/t-cat" cat ./*.TXT >/dev/null)
  (cd "$files" && "$TIME" -f '%e %U %S %M' -a -o "$dir/t-wc" wc -l ./*.TXT >/dev/null)
  (cd "$files" && "$TIME" -f '%e %U %S %M' -a -o "$dir/t-awk" awk -F'\t' '{n += NF} END {print n}' ./*.TXT >/dev/null)
  (cd "$files" && "$TIME" -f '%e %U %S %M' -a -o "$dir/t-iconv" sh -c 'cat ./*.TXT | iconv -c -f GBK -t UTF-8' >/dev/null)
done

printf 'files: %s lines, %s bytes in %s\n' "$(cat "$files"/*.TXT | wc -l)" "$(cat "$files"/*.TXT | wc -c)" "$files"
printf '%-10s %10s %10s %10s\n' command elapsed_s cpu_s rss_MiB
for c in validate cat wc awk iconv; do
  printf '%-10s %10s %10s %10s\n' "$c" "$(cut -d' ' -f1 "$dir/t-$c" | median)" \
    "$(awk '{print $2 + $3}' "$dir/t-$c" | median)" "$(cut -d' ' -f4 "$dir/t-$c" | sort -n | tail -1 | awk '{printf "%.1f", $1 / 1024}')"
done
echo "(medians of $RUNS runs; cpu = user + system; $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg))"
