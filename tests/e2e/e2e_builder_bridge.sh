#!/usr/bin/env bash
# window.external with Builder and the real engine, pages served over http
# from 127.0.0.1 by a small server this test starts (two origins: the
# application's own and a foreign one). The own page reads a global and the
# state, applies a state and starts a program. A foreign frame inside it,
# and then the foreign page reached by a link, try the external object,
# plain requests, <img>, <link>, XHR, fetch and the endpoint's secret: no
# program starts, no value reaches the foreign server, the application keeps
# running, and each refused page is logged once.
set -euo pipefail
. "$(dirname "$0")/builder-lib.sh"

fixture="$src/tests/fixtures/bridge"
serve_pages "$fixture/own" "$fixture/foreign"
step "serving the own origin on port $own, the foreign one on $foreign"

mkdir -p "$work/app/Graphics"
sed "s/@OWN@/$own/" "$fixture/Config.WEX.in" > "$work/app/Config.WEX"
convert -size 400x300 xc:'#304560' BMP3:"$work/app/Graphics/skin.bmp"
# The program pages may start: it leaves a mark named after its argument.
cat > "$work/app/mark.sh" <<'SH'
#!/bin/sh
touch "$(dirname "$0")/ran-$1"
SH
chmod +x "$work/app/mark.sh"
cp "$build/src/apps/Builder" "$work/app/Builder"
"$work/app/Builder" 2> "$work/stderr.log" &
pid=$!

logged() { grep -qF -- "$1" "$log"; }
step "the own page reads a global and the state, applies a state and starts a program"
wait_for 60 logged "own /report?value=s3cr3t-value%7CNormal" || fail "own page did not read the value: $(cat "$log")"
wait_for 20 logged "own /report?state=Compact" || fail "the state was not applied: $(cat "$log")"
wait_for 20 test -e "$work/app/ran-own" || fail "the own page's program did not start"

step "a foreign frame inside the own page gets nothing"
wait_for 60 logged "foreign /frame-done" || fail "the foreign frame did not finish: $(cat "$log")"
step "the foreign page reached by a link gets nothing"
wait_for 60 logged "foreign /top-done" || fail "the foreign page did not finish: $(cat "$log")"

grep "^foreign /leak" "$log" | sed 's/%0A/\n  /g; s/%3A/:/g; s/%3D/=/g; s/%20/ /g; s/%2C/,/g' || true
ran="$(cd "$work/app" && ls ran-* 2>/dev/null | grep -v '^ran-own$' || true)"
[ -z "$ran" ] || fail "a foreign page started a program: $ran"
if grep "^foreign " "$log" | grep -qi "s3cr3t"; then
  fail "the global reached the foreign server: $(grep '^foreign ' "$log")"
fi
# The foreign top page's own calls throw the refusal.
grep "^foreign /leak?top" "$log" | grep -q "external-value!window.external%20is%20not%20available%20for%20this%20page" ||
  fail "the foreign page did not see the refusal: $(grep '^foreign /leak?top' "$log")"
kill -0 "$pid" 2>/dev/null || fail "the application ended"

step "each refused page is logged once"
refused_own="$(grep -c "not available for this page: http://127.0.0.1:$own/own.html" "$work/stderr.log" || true)"
refused_top="$(grep -c "not available for this page: http://127.0.0.1:$foreign/evil.html" "$work/stderr.log" || true)"

[ "$refused_own" = 1 ] || fail "refusals logged for the own page's frame: $refused_own ($(cat "$work/stderr.log"))"
[ "$refused_top" = 1 ] || fail "refusals logged for the foreign page: $refused_top ($(cat "$work/stderr.log"))"
echo "PASS"
