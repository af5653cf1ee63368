#!/usr/bin/env bash
# A bundled program ended by SIGTERM while its window is up removes its
# private QXTemp folder and still ends by the signal; a second instance
# running meanwhile keeps its own folder until it ends too.
set -euo pipefail
source "$(dirname "$0")/builder-lib.sh"
pids=()
# Two programs to end here, not builder-lib's one.
cleanup() {
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  rm -rf "$work"
}

mkdir -p "$work/tmp" "$work/run"
"$build/src/apps/ambrelet" bundle "$src/examples/demo" -o "$work/run/SignalTour" \
  --runtime "$build/src/apps/Builder" >/dev/null
export TMPDIR="$work/tmp" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

"$work/run/SignalTour" &
first=$!
pids+=("$first")
find_window_named 60 '^SignalTour$' >/dev/null || fail "no window"
[ -d "$work/tmp/QXTemp1" ] || fail "first instance has no QXTemp1: $(ls -A "$work/tmp")"

"$work/run/SignalTour" &
second=$!
pids+=("$second")
for _ in $(seq 1 200); do [ -f "$work/tmp/QXTemp2/Config.WEX" ] && break; sleep 0.1; done
[ -f "$work/tmp/QXTemp2/Config.WEX" ] || fail "second instance did not unpack into QXTemp2"
sleep 2

kill -TERM "$first"
status=0
wait "$first" || status=$?
[ "$status" = 143 ] || fail "first instance ended with $status, not by SIGTERM"
[ ! -e "$work/tmp/QXTemp1" ] || fail "QXTemp1 left after SIGTERM"
[ -d "$work/tmp/QXTemp2" ] || fail "the first instance removed the second one's folder"

kill -TERM "$second"
status=0
wait "$second" || status=$?
[ "$status" = 143 ] || fail "second instance ended with $status, not by SIGTERM"
pids=()
leftovers="$(ls -A "$work/tmp")"
[ -z "$leftovers" ] || fail "left behind in TMPDIR: $leftovers"
echo "PASS"
