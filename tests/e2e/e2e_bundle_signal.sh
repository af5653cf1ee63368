#!/usr/bin/env bash
# A bundled program ended by SIGTERM while its window is up removes its
# private QXTemp folder and still ends by the signal; a second instance
# running meanwhile keeps its own folder until it ends too. SIGUSR1 (which
# the web engine once took for its own and crashed on) ends it the same
# way; a folder a SIGKILL left goes at the next start.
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

# Ends by the signal, its page loaded (so the web engine's threads run).
start_and_wait() {
  "$work/run/SignalTour" &
  pid=$!
  pids=("$pid")
  find_window_named 60 '^SignalTour$' >/dev/null || fail "no window"
  wait_for 60 test -f "$work/tmp/QXTemp1/.QXTemp-owner" || fail "no owner file in QXTemp1: $(ls -A "$work/tmp")"
  sleep 2
}
for signal in USR1 USR2 QUIT; do
  start_and_wait
  kill -"$signal" "$pid"
  status=0
  wait "$pid" || status=$?
  want=$((128 + $(kill -l "$signal")))
  [ "$status" = "$want" ] || fail "SIG$signal ended the program with $status, not $want"
  [ ! -e "$work/tmp/QXTemp1" ] || fail "QXTemp1 left after SIG$signal"
done

# SIGKILL cannot be caught: the next start removes what it left.
start_and_wait
touch "$work/tmp/QXTemp1/left-by-the-killed-one"
kill -KILL "$pid"
wait "$pid" || true
[ -f "$work/tmp/QXTemp1/left-by-the-killed-one" ] || fail "the killed program's folder is already gone"
start_and_wait
[ ! -e "$work/tmp/QXTemp1/left-by-the-killed-one" ] || fail "the killed program's folder stayed"
[ "$(ls -A "$work/tmp")" = QXTemp1 ] || fail "more than one folder: $(ls -A "$work/tmp")"
kill -TERM "$pid"
wait "$pid" || true
pids=()
pid=""
[ -z "$(ls -A "$work/tmp")" ] || fail "left behind in TMPDIR: $(ls -A "$work/tmp")"
echo "PASS"
