#!/usr/bin/env bash
# What pages do to the application window, with Builder on a small fixture
# project: a link with target _blank under every NewWindow value, a
# script's window.open, window.close() and window.resizeTo(). Observed from
# outside: windows on the X server, their geometry, screen pixels, the
# exit status, and the desktop opener (a stand-in "gio" on PATH). The
# "Allow" case is also the check of a new window's order against WebKit:
# the further host's own start page is on its way when the page's window
# replaces it.
set -euo pipefail
. "$(dirname "$0")/builder-lib.sh"

# The stand-in desktop opener records what it was asked to open.
mkdir -p "$work/bin"
cat > "$work/bin/gio" <<'SH'
#!/bin/sh
echo "$@" >> "$OPENED_LOG"
SH
chmod +x "$work/bin/gio"
export PATH="$work/bin:$PATH" OPENED_LOG="$work/opened.log"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

geometry() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  WX=$X WY=$Y WW=$WIDTH WH=$HEIGHT
}
windows() { xdotool search --onlyvisible --name '^Builder$' 2>/dev/null | wc -l; }

START=D8E0EA POPUP=3C9A3C
# start NEWWINDOW: lays the fixture out with that NewWindow value, starts
# Builder and waits for its start page.
start() {
  rm -rf "$work/app" "$OPENED_LOG"
  mkdir -p "$work/app/Graphics"
  cp -r "$src/tests/fixtures/web/pages" "$work/app/"
  sed "s/@NEWWINDOW@/$1/" "$src/tests/fixtures/web/Config.WEX.in" > "$work/app/Config.WEX"
  # The skin: a plain picture with key-coloured corners.
  convert -size 400x300 xc:'#304560' -fill '#ff00ff' \
    -draw 'rectangle 0,0 5,5' -draw 'rectangle 394,0 399,5' BMP3:"$work/app/Graphics/skin.bmp"
  cp "$build/src/apps/Builder" "$work/app/Builder"
  "$work/app/Builder" &
  pid=$!
  wid="$(find_window_named 60 '^Builder$')" || fail "no window"
  sized() { geometry "$wid"; [ "$WW" = 400 ] && [ "$WH" = 300 ]; }
  wait_for 30 sized || fail "window not sized from the main dialog"
  # The web panel is at 10,10 in the window.
  PX=$((WX + 10)) PY=$((WY + 10))
  wait_for 60 shows $((PX + 5)) $((PY + 200)) "$START" || fail "start page not shown"
}
stop() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
}
click() {
  xdotool mousemove "$1" "$2" click 1
  xdotool mousemove 1 1
}
# Hit areas of the start page (centres).
BLANK_X=50 OPENER_X=140 CLOSER_X=230 SIZER_X=320 HIT_Y=35

step "NewWindow=Same Window: the page opens in the main view"
start "Same Window"
click $((PX + BLANK_X)) $((PY + HIT_Y))
wait_for 30 shows $((PX + 5)) $((PY + 200)) "$POPUP" || fail "Same Window: popup not in the main view"
[ "$(windows)" = 1 ] || fail "Same Window: another window appeared"
stop

step "NewWindow=Cancel: nothing opens"
start "Cancel"
click $((PX + BLANK_X)) $((PY + HIT_Y))
click $((PX + OPENER_X)) $((PY + HIT_Y))
sleep 3
[ "$(px $((PX + 5)) $((PY + 200)))" = "$START" ] || fail "Cancel: the main view left its page"
[ "$(windows)" = 1 ] || fail "Cancel: a window appeared"
[ ! -e "$OPENED_LOG" ] || fail "Cancel: the desktop was asked to open $(cat "$OPENED_LOG")"
stop

step "NewWindow empty: a local page is not handed to the desktop"
# Only http and https addresses go to the desktop's browser; the fixture's
# link is a file.
start ""
click $((PX + BLANK_X)) $((PY + HIT_Y))
sleep 3
[ ! -e "$OPENED_LOG" ] || fail "empty NewWindow: the desktop was asked to open $(cat "$OPENED_LOG")"
[ "$(windows)" = 1 ] || fail "empty NewWindow: a window of ours appeared"
[ "$(px $((PX + 5)) $((PY + 200)))" = "$START" ] || fail "empty NewWindow: the main view left its page"
stop

step "NewWindow=Allow: a second complete host window shows the page"
start "Allow"
click $((PX + OPENER_X)) $((PY + HIT_Y))
two() { [ "$(windows)" = 2 ]; }
wait_for 60 two || fail "Allow: no second window"
second="$(xdotool search --onlyvisible --name '^Builder$' | grep -v "^$wid\$" | head -1)"
# window.open asked for a 200x150 page: the new host gives its web panel
# that size (its skin margins of 20 and 20 stay around it).
second_sized() { geometry "$second"; [ "$WW" = 220 ] && [ "$WH" = 170 ]; }
wait_for 30 second_sized || fail "Allow: second window is ${WW}x$WH, expected 220x170"
wait_for 60 shows $((WX + 10 + 5)) $((WY + 10 + 100)) "$POPUP" || fail "Allow: popup page not in the second window"
kill -0 "$pid" || fail "Allow: the program ended"
stop

step "window.resizeTo sizes the web panel"
start "Cancel"
click $((PX + SIZER_X)) $((PY + HIT_Y))
# The panel is 380x280 in a 400x300 window; 500x200 asked for.
resized() { geometry "$wid"; [ "$WW" = 520 ] && [ "$WH" = 220 ]; }
wait_for 30 resized || fail "resizeTo: window is ${WW}x$WH, expected 520x220"
stop

step "window.close() closes the application"
start "Cancel"
click $((PX + CLOSER_X)) $((PY + HIT_Y))
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "window.close(): still running"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" = 0 ] || fail "window.close(): exit status $status"
echo "PASS"
