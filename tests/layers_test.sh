#!/usr/bin/env bash
# The layering check refuses an include that points up and one of tests/ from
# product code, and lets a downward include and a test's include pass.
set -euo pipefail
source_dir=$1
check=$source_dir/cmake/check_layers.cmake
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

write() { mkdir -p "$(dirname "$tree/$1")"; printf '%s\n' "$2" >"$tree/$1"; }
run_check() { cmake -DSOURCE_DIR="$tree" -DSTAMP="$tree/stamp" -P "$check" 2>&1; }

write platform/os.h '// nothing'
write batch/batch_module.h '#include "platform/os.h"'
write batch/batch_module_test.cc '#include "tests/support/test_job.h"'
run_check >/dev/null || { echo "a downward include was refused"; run_check; exit 1; }

write platform/os.cc '#include "batch/batch_module.h"'
if out=$(run_check); then echo "an upward include passed"; exit 1; fi
grep -q "platform/os.cc: includes batch/batch_module.h: layer platform may not include layer batch" <<<"$out" ||
  { echo "unexpected report: $out"; exit 1; }

rm "$tree/platform/os.cc"
write batch/run.cc '#include "tests/support/test_job.h"'
if out=$(run_check); then echo "a product include of tests/ passed"; exit 1; fi
grep -q "no product file includes tests/" <<<"$out" || { echo "unexpected report: $out"; exit 1; }
echo ok
