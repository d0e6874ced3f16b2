#!/bin/sh
# Renders a report page in Debian's headless Chromium and checks what a
# reader sees: the page printed to PDF, its text extracted, must hold every
# PHRASE (whitespace runs count as one space), and the page must have made
# no request beyond file: and data: URLs (Chromium's network log).  A
# screenshot is left in WORK for a person to look at.
#
#   page_in_chromium.sh [--insert-external-image] [--delete-csp] CHROMIUM PDFTOTEXT PAGE WORK PHRASE...
#
# The two options damage a copy of the page, for the controls: an image from
# another host, which the page's Content-Security-Policy must block, and the
# policy deleted, so that the request is made and must be seen.
set -eu

insert_image=no delete_csp=no
while :; do
  case $1 in
  --insert-external-image) insert_image=yes; shift ;;
  --delete-csp) delete_csp=yes; shift ;;
  *) break ;;
  esac
done
chromium=$1 pdftotext=$2 page=$3 work=$4
shift 4
for tool in "$chromium" "$pdftotext"; do
  [ -x "$tool" ] && [ -f "$tool" ] || { echo "FAIL: $tool is not a program"; exit 1; }
done
[ -f "$page" ] || { echo "FAIL: no page at $page"; exit 1; }

mkdir -p "$work"
rm -f "$work/page.pdf" "$work/page.txt" "$work/page.words" "$work/net.json" "$work/screenshot.png" "$work/chromium.log"
cp "$page" "$work/page.html"
if [ $insert_image = yes ]; then
  sed -i 's|<h1>|<img src="http://127.0.0.1:9/cosdf-control.png" alt=""><h1>|' "$work/page.html"
fi
if [ $delete_csp = yes ]; then
  sed -i 's|<meta http-equiv="Content-Security-Policy"[^>]*>||' "$work/page.html"
fi

# Chromium's own profile in WORK, and none of its background services (its
# own requests would not be the page's anyway: those are told apart below).
# --no-sandbox: CI runs this as root, which Chromium's sandbox refuses; the
# page is the report's own.
render() {
  rm -rf "$work/profile"
  timeout 120 "$chromium" --headless --no-sandbox --disable-gpu --user-data-dir="$work/profile" --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync --disable-extensions \
    --disable-default-apps --disable-features=SpellCheck,Translate,MediaRouter,OptimizationHints \
    "$@" "file://$work/page.html" >>"$work/chromium.log" 2>&1 || {
    echo "FAIL: Chromium did not render the page (exit $?):"
    tail -n 20 "$work/chromium.log"
    exit 1
  }
}
render --no-pdf-header-footer --log-net-log="$work/net.json" --print-to-pdf="$work/page.pdf"
render --window-size=1400,2400 --screenshot="$work/screenshot.png"

"$pdftotext" "$work/page.pdf" "$work/page.txt"
tr -s ' \n\t\f' '    ' <"$work/page.txt" >"$work/page.words"
missing=0
for phrase in "$@"; do
  if ! grep -q -F -- "$phrase" "$work/page.words"; then
    echo "FAIL: the rendered page does not show \"$phrase\""
    missing=1
  fi
done

# Each network event is a line of the log.  A request the page made carries
# the page's network isolation key (file://); Chromium's own do not.
grep -q '"constants"' "$work/net.json" || { echo "FAIL: no network log from Chromium"; exit 1; }
requests=$(grep '"network_isolation_key":"file://' "$work/net.json" | grep -o '"url":"[^"]*"' |
  sed 's/^"url":"//; s/"$//' | grep -v -e '^file:' -e '^data:' | sort -u || true)
if [ -n "$requests" ]; then
  echo "FAIL: the page requested $requests"
  missing=1
fi

[ $missing = 0 ] || exit 1
echo "PASS: Chromium shows every phrase, and the page requested nothing (screenshot: $work/screenshot.png)"
