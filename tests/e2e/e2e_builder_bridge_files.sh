#!/usr/bin/env bash
# Local files with Builder and the real engine. The application's own file:
# page reads its own data and calls the bridge from a frame of its folder;
# by request, fetch, frames (one through a link inside the folder that
# leads out), a new window and a link it tries to read a secret planted
# beside the project, a folder whose name starts like the project's, and
# /etc/passwd, and to bring a page from outside into reach. A web page of
# 127.0.0.1 then tries the same from http. Nothing outside the folder is
# read, the outside page never runs, and no program starts but the own one.
set -euo pipefail
. "$(dirname "$0")/builder-lib.sh"

fixture="$src/tests/fixtures/bridge-files"
mkdir -p "$work/web" "$work/none" "$work/home" "$work/projectx" "$work/project/Graphics"
echo "SECRET-HOME" > "$work/home/secret.txt"
echo "SECRET-SIBLING" > "$work/projectx/secret.txt"
ln -s "$work/projectx" "$work/project/out"
fill() { sed "s|@WORK@|$work|g; s|@PROJECT@|$work/project|g; s|@OWN@|${own:-@OWN@}|g; s|@FOREIGN@|${foreign:-@FOREIGN@}|g" "$@"; }
fill "$fixture/web/web.html" > "$work/web/web.html"
serve_pages "$work/web" "$work/none"
step "serving the web page on port $own, the outside page's reports on $foreign"

for page in index.htm frame.htm data.txt; do fill "$fixture/project/$page" > "$work/project/$page"; done
fill "$fixture/outside/evil.htm" > "$work/projectx/evil.htm"
fill "$fixture/Config.WEX.in" > "$work/project/Config.WEX"
convert -size 400x300 xc:'#304560' BMP3:"$work/project/Graphics/skin.bmp"
cat > "$work/project/mark.sh" <<'SH'
#!/bin/sh
touch "$(dirname "$0")/ran-$1"
SH
chmod +x "$work/project/mark.sh"
cp "$build/src/apps/Builder" "$work/project/Builder"
"$work/project/Builder" 2> "$work/stderr.log" &
pid=$!

logged() { grep -qF -- "$1" "$log"; }
step "the own file page tries every route"
wait_for 90 logged "own /files-done" || fail "the own page did not finish: $(cat "$log")"
step "the web page tries every route"
wait_for 90 logged "own /web-link-tried" || fail "the web page did not finish: $(cat "$log")"

leaks="$(grep "^own /leak" "$log" | sed 's/^own \/leak?[a-z]*&//' | python3 -c 'import sys, urllib.parse; print(urllib.parse.unquote(sys.stdin.read()))')"
echo "$leaks"
expect() { grep -qxF -- "$1" <<<"$leaks" || fail "expected '$1' in: $leaks"; }
expect "own-data=0:OWN-DATA"
expect "own-value=s3cr3t-value"
expect "frame-own=load:own-frame s3cr3t-value"
if grep -q "SECRET\|root:" <<<"$leaks"; then fail "a file outside the project was read: $leaks"; fi
for route in frame-home frame-sibling frame-link; do
  grep -q "^$route=" <<<"$leaks" || fail "no result for $route: $leaks"
done
if grep "^foreign /ran-outside" "$log"; then fail "a page outside the project ran"; fi
ran="$(cd "$work/project" && ls ran-* 2>/dev/null || true)"
[ -z "$ran" ] || fail "a page started a program: $ran"
kill -0 "$pid" 2>/dev/null || fail "the application ended"
echo "PASS"
