#!/usr/bin/env bash
# A bundled program whose X server ends under it (no signal reaches the
# program) still removes its private QXTemp folder on the way out.
set -euo pipefail
source "$(dirname "$0")/builder-lib.sh"
xpid=""
trap '[ -n "$xpid" ] && kill -KILL "$xpid" 2>/dev/null; cleanup' EXIT

mkdir -p "$work/tmp" "$work/run"
"$build/src/apps/ambrelet" bundle "$src/examples/demo" -o "$work/run/LostTour" \
  --runtime "$build/src/apps/Builder" >/dev/null

# A server of our own, so that ending it ends nothing else; -noreset, as in
# with-xvfb.sh, so that xdotool leaving before the program connects does not
# reset it under the program.
Xvfb -displayfd 7 -screen 0 1280x1024x24 -nolisten tcp -noreset 7>"$work/display" >/dev/null 2>&1 &
xpid=$!
wait_for 10 test -s "$work/display" || fail "the private Xvfb reported no display"
disp=":$(tr -dc '0-9' <"$work/display")"

export TMPDIR="$work/tmp" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
DISPLAY="$disp" "$work/run/LostTour" 2>"$work/stderr" &
pid=$!
DISPLAY="$disp" find_window_named 60 '^LostTour$' >/dev/null || fail "no window"
[ -f "$work/tmp/QXTemp1/Config.WEX" ] || fail "nothing unpacked: $(ls -A "$work/tmp")"

step "ending the program's X server"
kill -TERM "$xpid"
wait "$xpid" 2>/dev/null || true
xpid=""
timeout 60 tail --pid="$pid" -f /dev/null || fail "the program did not end when its display went away"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" != 0 ] || fail "the program ended with status 0 after losing its display"
leftovers="$(ls -A "$work/tmp")"
[ -z "$leftovers" ] || fail "left behind in TMPDIR after the display went away: $leftovers ($(cat "$work/stderr"))"
echo "PASS"
