#!/usr/bin/env bash
# The doors beside window.external, with Builder and the real engine and
# pages served from two origins of 127.0.0.1. The own page opens Save as
# and goes on while it is open; it moves the window; a foreign frame on it tries to close, move and resize it by every
# way a frame has and gets nothing (and the refusal message from its own
# window.external); an own frame calls through its top page. The own page
# applies a state whose start page is the foreign site and still calls;
# its beforeunload and pagehide handlers still call while it is left; the
# next own page calls under "default-src 'self'"; the state's foreign start
# page is refused.
set -euo pipefail
. "$(dirname "$0")/builder-lib.sh"

fixture="$src/tests/fixtures/bridge-doors"
serve_pages "$fixture/own" "$fixture/foreign"
step "serving the own origin on port $own, the foreign one on $foreign"

app="$work/app"
mkdir -p "$app/Graphics"
sed "s/@OWN@/$own/; s/@FOREIGN@/$foreign/" "$fixture/Config.WEX.in" > "$app/Config.WEX"
convert -size 400x300 xc:'#304560' BMP3:"$app/Graphics/skin.bmp"
cat > "$app/mark.sh" <<'SH'
#!/bin/sh
touch "$(dirname "$0")/ran-$1"
SH
chmod +x "$app/mark.sh"
cp "$build/src/apps/Builder" "$app/Builder"
"$app/Builder" 2> "$work/stderr.log" &
pid=$!

logged() { grep -qF -- "$1" "$log"; }
decoded() { python3 -c 'import sys, urllib.parse; print(urllib.parse.unquote(sys.stdin.read()))' < "$log"; }
# has TEXT: the decoded log holds TEXT (grep reads it all: no broken pipe).
has() { decoded | grep -F -- "$1" > /dev/null; }

step "Save as opens after the call has returned; the page goes on while it is open"
dialog="$(find_window_named 60 '^Save as$')" || fail "no Save as dialog"
wait_for 30 logged "own /report?after-save" || fail "the page waits for the dialog: $(decoded)"
xdotool search --onlyvisible --name '^Save as$' >/dev/null || fail "the dialog closed by itself"
dialog_gone() {
  xdotool windowfocus --sync "$dialog" key Escape 2>/dev/null || true
  ! xdotool search --onlyvisible --name '^Save as$' >/dev/null 2>&1
}
wait_for 30 dialog_gone || fail "the dialog did not close"

step "the foreign frame and the own frame have tried"
wait_for 60 logged "own /report?frame=foreign" || fail "the foreign frame did not finish: $(decoded)"
wait_for 60 logged "own /report?frame=own-frame" || fail "the own frame did not answer: $(decoded)"
has "frame=foreign Error:window.external is not available for this page" ||
  fail "the foreign frame's window.external did not give the refusal: $(decoded)"
has "frame=own-frame s3cr3t-value" || fail "the own frame could not call: $(decoded)"
kill -0 "$pid" 2>/dev/null || fail "a frame closed the application"
wid="$(find_window_named 20 '^Builder$')" || fail "no window"
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$X,$Y" = "120,90" ] || fail "the window is at $X,$Y, not where the own page moved it (120,90)"
[ "$WIDTH,$HEIGHT" = "400,300" ] || fail "a frame resized the window to ${WIDTH}x$HEIGHT"

step "a state with a foreign start page changes nothing: the own page still calls"
wait_for 30 logged "own /report?after-state=Elsewhere%20s3cr3t-value" || fail "the own page lost the bridge: $(decoded)"

step "calls from beforeunload and pagehide run while the page is left"
wait_for 30 logged "own /report?csp=" || fail "the next page did not load: $(decoded)"
wait_for 20 test -e "$app/ran-beforeunload" || fail "the beforeunload call did not run"
wait_for 20 test -e "$app/ran-pagehide" || fail "the pagehide call did not run"

step "the own page under default-src 'self' calls"
has "csp=csp s3cr3t-value" || fail "the bridge failed under the policy: $(decoded)"
wait_for 20 test -e "$app/ran-csp" || fail "the command under the policy did not run"

step "the state's foreign start page is refused"
wait_for 60 logged "foreign /start-done" || fail "the foreign start page did not finish: $(decoded)"
has "start-done?refused:window.external is not available for this page" ||
  fail "the foreign start page was answered: $(decoded)"
ran="$(cd "$app" && ls ran-* | grep -v -e '^ran-beforeunload$' -e '^ran-pagehide$' -e '^ran-csp$' || true)"
[ -z "$ran" ] || fail "a foreign page started a program: $ran"
kill -0 "$pid" 2>/dev/null || fail "the application ended"
echo "PASS"
