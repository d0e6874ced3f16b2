#!/usr/bin/env bash
# Hidden visibility on Windows.  PE has none: a DLL exports what its code
# marks dllexport, and GNU ld exports every global symbol only of a DLL
# that marks nothing.  Builds the probe DLL (the kernel and one marked
# wrapper, as a consumer library would) and checks that its export table
# lists the wrapper and no __cosdf symbol; then, as the control that shows
# the check can see them, a DLL of the kernel alone, whose table must list
# __cosdf.
#   pe_exports.sh SOURCE_DIR WORK_DIR OBJDUMP CXX [CXX_FLAGS...]
set -euo pipefail
src=$1 work=$2 objdump=$3
shift 3
cxx=("$@")
rm -rf "$work"
mkdir -p "$work"
build() { # DLL SOURCES...
  local dll=$1
  shift
  "${cxx[@]}" -std=c++20 -O2 -shared -static -I"$src/math" "$@" "$src/math/__cosdf.cpp" -o "$work/$dll"
}
# The names in the export table: the lines after "[Ordinal/Name Pointer] Table".
exports() { "$objdump" -p "$work/$1" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/{/Table/d; s/^.*\] //p}'; }

build probe.dll "$src/tests/visibility/probe.cpp"
exports probe.dll | tee "$work/probe.exports"
grep -qx cosdf_probe_bits "$work/probe.exports" || { echo "FAIL: probe.dll does not export its wrapper"; exit 1; }
if grep -q __cosdf "$work/probe.exports"; then
  echo "FAIL: probe.dll exports kernel symbols"
  exit 1
fi

build unmarked.dll
grep -qx __cosdf <(exports unmarked.dll) || { echo "FAIL: the control DLL does not list __cosdf: the check sees nothing"; exit 1; }
echo "probe.dll exports only cosdf_probe_bits; a DLL that marks nothing exports __cosdf"
