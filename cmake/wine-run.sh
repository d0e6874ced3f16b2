#!/bin/sh
# Runs a Windows program under wine64, headless and in a temporary prefix of
# its own that is removed afterwards, with wine's own messages off:
#   wine-run.sh PROGRAM.exe [ARGS...]
# The exit status is the program's.
set -eu
prefix=$(mktemp -d "${TMPDIR:-/tmp}/cosdf-wine.XXXXXX")
cleanup() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT
unset DISPLAY WAYLAND_DISPLAY
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
set +e
wine "$@" 2>"$prefix.stderr"
status=$?
set -e
# wine reports setting up the new prefix on stderr; the program's own
# messages are kept.
grep -v -e '^wine: ' "$prefix.stderr" >&2 || true
rm -f "$prefix.stderr"
exit $status
