#!/usr/bin/env bash
# The demo bundled into one executable: it unpacks into a private QXTemp
# folder, shows the same window and start page under its own name, and
# leaves no temporary folder behind when its exit button ends it.
set -euo pipefail
. "$(dirname "$0")/builder-lib.sh"

mkdir -p "$work/tmp" "$work/run"
"$build/src/apps/ambrelet" bundle "$src/examples/demo" -o "$work/run/MyTour" --runtime "$build/src/apps/Builder" >/dev/null
export TMPDIR="$work/tmp" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
"$work/run/MyTour" &
pid=$!
wid="$(find_window_named 60 '^MyTour$')" || fail "no window titled MyTour"
ls -d "$work/tmp"/QXTemp* >/dev/null 2>&1 || fail "no QXTemp folder while running"
[ "$(stat -c %a "$work/tmp"/QXTemp*)" = 700 ] || fail "QXTemp folder is not private"
sized() {
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  [ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ]
}
wait_for 30 sized || fail "window ${WIDTH}x$HEIGHT"
wait_for 60 shows $((X + 12 + 6)) $((Y + 92 + 6)) E8EEF4 || fail "start page not rendered from the payload"
[ "$(px "$X" "$Y")" = 000000 ] || fail "outline not applied"
# The exit button (top right of the normal skin).
xdotool mousemove $((X + 762 + 16)) $((Y + 6 + 16)) click 1
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "still running after the exit button"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" = 0 ] || fail "exit status $status"
leftovers="$(ls -A "$work/tmp")"
[ -z "$leftovers" ] || fail "left behind in TMPDIR: $leftovers"
echo "PASS"
