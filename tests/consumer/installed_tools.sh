#!/usr/bin/env bash
# The tools as a user installs them: a build of the tools alone, without
# the tests, installed into a prefix; then the build tree is deleted and the
# prefix moved, and the installed report must still pass, reading its data,
# proof templates and kernel source from the prefix and writing into the
# folder it runs in.
#
#   installed_tools.sh SOURCE_DIR WORK_DIR
set -euo pipefail
src=$1 work=$2
rm -rf "$work"
mkdir -p "$work/run"
build=$work/build
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOSDF_BUILD_TESTING=OFF \
  -DCOSDF_BUILD_TOOLS=ON -DCOSDF_BUILD_BENCHMARKS=OFF >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; exit 1; }
cmake --build "$build" --parallel 2 --target cosdf cosdf-report cosdf-eval cosdf-digests >"$work/build.log" 2>&1 ||
  { cat "$work/build.log"; exit 1; }
cmake --install "$build" --prefix "$work/prefix" >/dev/null
rm -rf "$build"
mv "$work/prefix" "$work/moved"
for tool in cosdf-report cosdf-eval cosdf-digests; do
  test -x "$work/moved/bin/$tool" || { echo "FAIL: $tool is not installed"; exit 1; }
done

cd "$work/run"
"$work/moved/bin/cosdf-report" --quick --threads 2 | tee report.txt
grep -q "^Discriminating arguments: .*($work/moved/share/cosdf/conformance/discriminating.txt and negations)" \
  report.txt || { echo "FAIL: the installed report did not read the installed data"; exit 1; }
test -f summary.json || { echo "FAIL: no summary.json in the folder the report ran in"; exit 1; }
"$work/moved/bin/cosdf-eval" 0.5 | grep -q "^__cosdf  0x3F60A940 " ||
  { echo "FAIL: the installed cosdf-eval"; exit 1; }
echo "PASS: the installed tools run without the build tree"
