#!/usr/bin/env bash
# Live reload of a page against a navigation to it, in the same window:
# "ambrelet run" shows a page that navigates to itself five times (each
# load is a navigation sample: from the moment the page asks for it to the
# next page's load event), then the script saves the page five times (each
# edit sample: from the rename of the new file to the reloaded page's load
# event). The pages take their times from their own clock and hand them
# out through the script bridge (Exec Program of a script that writes a
# line). Needs a display; without one, run it as
#   tests/e2e/with-xvfb.sh bench/reload_page.sh
# Build first (Builder, ambrelet); AMBRELET_BUILD_DIR names another build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${AMBRELET_BUILD_DIR:-$root/build}"
work="$(mktemp -d)"
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

app="$work/app"
mkdir -p "$app/Graphics" "$app/pages"
printf 'Qk06AAAAAAAAADYAAAAoAAAAAQAAAAEAAAABABgAAAAAAAQAAAAAAAAAAAAAAAAAAAAAAAAAAAD/AA==' | base64 -d >"$app/Graphics/skin.bmp"
cat >"$app/stamp.sh" <<'SH'
#!/bin/sh
echo "$*" >>"$(dirname "$0")/../stamps.txt"
SH
chmod +x "$app/stamp.sh"
: >"$work/stamps.txt"
page() { # page VERSION
  cat >"$work/page.htm" <<HTML
<!DOCTYPE html><html><head><title>bench</title><script>
function report(t) { window.external.QX2Command("Main Dialog, Exec Program, <_currentdir_>/stamp.sh " + t); }
addEventListener('load', function () {
  var n = Number(location.search.substring(1)) || 0;
  report('load $1 ' + n + ' ' + Date.now());
  if (n < 5) setTimeout(function () { report('go ' + Date.now()); location.href = 'page.htm?' + (n + 1); }, 300);
});</script></head><body style="background:#8FB0D0"><h1>Version $1</h1><p>$(printf 'text %.0s' $(seq 1 200))</p></body></html>
HTML
  mv "$work/page.htm" "$app/pages/page.htm"
}
page 0
printf 'Vellumkite=V3.0\r\nReload bench\r\nObject=MainDialog\r\nWidth=500\r\nHeight=400\r\nNormalState=Normal\r\nend\r\nObject=Web\r\nStartpage=file://<_currentdir_>/pages/page.htm\r\nend\r\nObject=State\r\nName=Normal\r\nObject=Web\r\nWidth=500\r\nHeight=400\r\nend\r\nendState\r\n' >"$app/Config.WEX"

"$build/src/apps/ambrelet" run --runtime "$build/src/apps/Builder" "$app" 2>"$work/run.log" &
pid=$!
wait_line() { # wait_line PATTERN: up to 60 s
  for _ in $(seq 1 600); do
    grep -q "$1" "$work/stamps.txt" && return 0
    kill -0 "$pid" 2>/dev/null || { echo "Builder ended: $(cat "$work/run.log")" >&2; exit 1; }
    sleep 0.1
  done
  echo "no '$1' within 60 s: $(cat "$work/stamps.txt")" >&2
  exit 1
}
wait_line '^load 0 5 '
navigations=$(awk '$1 == "go" { go = $2 } $1 == "load" && $3 > 0 { print $4 - go }' "$work/stamps.txt")
edits=""
for v in 1 2 3 4 5; do
  sleep 0.5
  saved=$(date +%s%3N)
  page "$v"
  wait_line "^load $v "
  loaded=$(grep "^load $v " "$work/stamps.txt" | head -1 | cut -d' ' -f4)
  edits="$edits $((loaded - saved))"
done
median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
nav=$(echo $navigations | median)
edit=$(echo $edits | median)
echo "navigation to the page (ms):" $navigations "  median $nav"
echo "page edit to reloaded page (ms):" $edits "  median $edit"
awk -v e="$edit" -v n="$nav" 'BEGIN { printf "page edit / navigation: %.2f (goal: at most 1.5)\n", (n > 0 ? e / n : 0) }'
