#!/usr/bin/env bash
# Memory of an export with one very long voucher summary (after a Release
# build into build/): the peak RSS must stay within a small multiple of the
# summary's size, whatever the log switch and the voucher's class.
#
# For the demo installation, makes the first line of one class-91 voucher
# (JZ) or of one class-92 voucher (SK, whose lines wait for their summary
# record) hold a summary of SUMMARY_CHARS characters (Chinese, three bytes
# each in memory, or ASCII), runs the export with /usr/bin/time and prints the
# peak RSS above that of the same export without the long summary, as a
# multiple of the summary's size in memory (its UTF-8 bytes). Exits 1 when a
# run exceeds the target of 4 times the summary.
#
# Environment: BUILD_DIR (default build), SUMMARY_CHARS (10000000),
# BENCH_DATA (BUILD_DIR/bench-data).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(cd "${BUILD_DIR:-build}" && pwd)
CHARS=${SUMMARY_CHARS:-10000000}
DATA=${BENCH_DATA:-$BUILD/bench-data}
TIME=/usr/bin/time
TARGET=4

for tool in "$BUILD/bin/qrvbatch" sqlite3 "$TIME"; do
  command -v "$tool" >/dev/null || { echo "long_summary_bench.sh: $tool is missing" >&2; exit 2; }
done
mkdir -p "$DATA"
DIR="$DATA/long-summary"

# A fresh demo installation; the summary (if any) on the first line of the
# first voucher of the class's type.
setup() {  # type (JZ|SK|none) kind (cjk|ascii) log (Y|N)
  rm -rf "$DIR"
  "$BUILD/bin/qrvbatch" demo "$DIR" --setup-only >/dev/null
  sed -i "s/^    \"Y\",$/    \"$3\",/" "$DIR/entry.json"
  [ "$1" = none ] && return
  local text="replace(hex(zeroblob($CHARS / 2)),'0','a')"
  [ "$2" = cjk ] && text="replace(hex(zeroblob($CHARS / 2)),'00','摘要')"
  sqlite3 "$DIR/server/data/DEMO01.db" "UPDATE ACTTB SET TB010=$text WHERE TB001='$1' AND TB003='0001' AND
    TB002=(SELECT MIN(TB002) FROM ACTTB WHERE TB001='$1');"
}

peak_kib() {  # -> the export's peak RSS in KiB
  QRV_REGISTRY="$DIR/registry.reg" "$TIME" -f '%M' -o "$DIR/rss" "$BUILD/bin/qrvbatch" run "$DIR/entry.json" \
    >"$DIR/export.out" 2>&1 || { echo "long_summary_bench.sh: the export failed:" >&2; cat "$DIR/export.out" >&2; exit 1; }
  cat "$DIR/rss"
}

printf '%-5s %-6s %-4s %12s %10s %10s %8s\n' class text log summary_MiB base_MiB rss_MiB x_summary
status=0
for log in Y N; do
  setup none cjk "$log"
  base=$(peak_kib)
  for type in JZ SK; do
    for kind in cjk ascii; do
      setup "$type" "$kind" "$log"
      rss=$(peak_kib)
      bytes=$CHARS
      [ "$kind" = cjk ] && bytes=$((CHARS * 3))
      ratio=$(awk -v r="$rss" -v b="$base" -v t="$bytes" 'BEGIN {printf "%.2f", (r - b) * 1024 / t}')
      printf '%-5s %-6s %-4s %12.1f %10.1f %10.1f %8s\n' "$type" "$kind" "$log" \
        "$(awk -v t="$bytes" 'BEGIN {print t / 1048576}')" "$(awk -v k="$base" 'BEGIN {print k / 1024}')" \
        "$(awk -v k="$rss" 'BEGIN {print k / 1024}')" "$ratio"
      awk -v x="$ratio" -v t="$TARGET" 'BEGIN {exit !(x > t)}' && status=1
    done
  done
done
echo "(x_summary: peak RSS above the export without the long summary, in summary sizes; target at most $TARGET)"
exit $status
