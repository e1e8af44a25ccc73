#!/usr/bin/env bash
# The installed tree: `cmake --install` into a temporary prefix, then the demo
# run by the installed qrvbatch from a working directory of its own. The host
# must find its plug-in and the services library under the prefix (not in the
# build tree) and create ./qrv-demo in the working directory.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
host=$prefix/bin/qrvbatch
libdir=$(dirname "$(find "$prefix" -name GLEX07S.so -print -quit)")
[ -x "$host" ] || { echo "no $host"; exit 1; }
case $libdir in "$prefix"/lib*/qrv) ;; *) echo "plug-in not in <prefix>/lib/qrv: $libdir"; exit 1 ;; esac
[ -f "$libdir/qrvservices.so" ] || { echo "no services library in $libdir"; exit 1; }
# The product's libraries and nothing else: libraries built for the tests
# stay in the build tree.
expected="GLEX07S.so Verezevuzi.so libPicStore.so libqrvenv.so qrvservices.so second-build/GLEX07S.so"
[ -f "$build/lib/libqrvui.so" ] && expected="$expected libqrvui.so"
installed=$(cd "$libdir" && find . -name '*.so*' | sed 's|^\./||' | sort | xargs)
expected=$(tr ' ' '\n' <<<"$expected" | sort | xargs)
[ "$installed" = "$expected" ] || { echo "libraries in $libdir: $installed; expected: $expected"; exit 1; }
[ -f "$prefix/share/man/man1/qrvbatch.1" ] || { echo "no manual page"; exit 1; }
"$host" --version | grep -q '^qrvbatch [0-9]' || { echo "no version"; exit 1; }

mkdir "$work/run"
(cd "$work/run" && "$host" demo) > "$work/out" 2>&1 || { cat "$work/out"; echo "demo failed"; exit 1; }
grep -q "Commits: 1 Records, RollBacks: 0 Records" "$work/out" || { cat "$work/out"; exit 1; }
demo=$work/run/qrv-demo
[ -s "$demo/server/S_DATA/ADMIN/PZ.TXT" ] || { echo "no voucher file in $demo"; exit 1; }
[ -s "$demo/server/BatchLog/0001A.htm" ] || { echo "no run log in $demo"; exit 1; }
# The services the run started are the installed ones.
grep -q "$libdir/qrvservices.so" "$demo/registry.reg" || { echo "registry does not name $libdir"; exit 1; }
echo "installed demo ran from $prefix"
