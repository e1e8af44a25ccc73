#!/usr/bin/env bash
# A plain configure (every option at its default) needs no optional package:
# with Google Benchmark hidden from CMake it must still succeed.
#   configure_test.sh SOURCE_DIR
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/log" 2>&1; then
  cat "$work/log"
  echo "a plain configure fails without Google Benchmark"
  exit 1
fi
echo "a plain configure succeeds without Google Benchmark"
