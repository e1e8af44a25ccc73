#!/usr/bin/env bash
# Shipped code carries no test hook: no product source (everything but tests/)
# names a test variable or a test-only function, and the binaries of the
# product hold no such text. Tests inject faults, pauses and clocks through the
# fault-injecting Env of tests/support instead.
#   no_test_hooks_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
pattern='QRV_TEST_\|ForTesting\|getenv("QRV_TEST'
status=0

# Every file of the tree but the tests, version control and build directories.
found=$(cd "$src" && find . \( -path ./tests -o -path ./.git -o -path './build*' \) -prune -o -type f -print0 |
  xargs -0 grep -In "$pattern" -- || true)
if [ -n "$found" ]; then
  echo "test hooks in product sources:"
  echo "$found"
  status=1
fi

for binary in lib/GLEX07S.so lib/second-build/GLEX07S.so bin/qrvbatch lib/libqrvenv.so lib/qrvservices.so; do
  [ -f "$build/$binary" ] || { echo "no $build/$binary"; status=1; continue; }
  if strings -a "$build/$binary" | grep -q 'QRV_TEST_\|ForTesting'; then
    echo "$binary holds test hooks:"
    strings -a "$build/$binary" | grep 'QRV_TEST_\|ForTesting'
    status=1
  fi
done
[ $status -eq 0 ] && echo "no test hooks in the product's sources and binaries"
exit $status
