#!/usr/bin/env bash
# A bundled program whose X server ends under it (no signal reaches the
# program) still removes its private QXTemp folder on the way out.
set -euo pipefail
src="${AMBRELET_SOURCE_DIR:?}"
build="${AMBRELET_BUILD_DIR:?}"
work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mkdir -p "$work/tmp" "$work/run"
"$build/src/apps/ambrelet" bundle "$src/examples/demo" -o "$work/run/LostTour" \
  --runtime "$build/src/apps/Builder" >/dev/null

# A server of our own, so that ending it ends nothing else.
Xvfb -displayfd 7 -screen 0 1280x1024x24 -nolisten tcp 7>"$work/display" >/dev/null 2>&1 &
xpid=$!
pids+=("$xpid")
for _ in $(seq 1 200); do [ -s "$work/display" ] && break; sleep 0.05; done
disp=":$(tr -dc '0-9' <"$work/display")"
[ "$disp" != ":" ] || fail "the private Xvfb reported no display"

export TMPDIR="$work/tmp" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
DISPLAY="$disp" "$work/run/LostTour" 2>"$work/stderr" &
app=$!
pids+=("$app")
DISPLAY="$disp" timeout 60 xdotool search --sync --onlyvisible --name '^LostTour$' >/dev/null || fail "no window"
[ -f "$work/tmp/QXTemp1/Config.WEX" ] || fail "nothing unpacked: $(ls -A "$work/tmp")"

kill -TERM "$xpid"
wait "$xpid" 2>/dev/null || true
status=0
timeout 60 tail --pid="$app" -f /dev/null || fail "the program did not end when its display went away"
wait "$app" || status=$?
[ "$status" != 0 ] || fail "the program ended with status 0 after losing its display"
pids=()
leftovers="$(ls -A "$work/tmp")"
[ -z "$leftovers" ] || fail "left behind in TMPDIR after the display went away: $leftovers ($(cat "$work/stderr"))"
echo "PASS"
