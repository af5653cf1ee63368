#!/usr/bin/env bash
# The entry routine: a project that cannot be loaded is reported on stderr
# and in a message box and ends the program with a non-zero status; a
# screensaver copy started with /p or /c ends at once without a window.
set -euo pipefail
. "$(dirname "$0")/builder-lib.sh"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

# No Config.WEX beside the program.
mkdir -p "$work/empty"
cp "$build/src/apps/Builder" "$work/empty/Builder"
"$work/empty/Builder" 2> "$work/stderr" &
pid=$!
box="$(find_window_named 60 '^Builder$')" || fail "no message box"
grep -q "Config.WEX" "$work/stderr" || fail "stderr does not name the project file: $(cat "$work/stderr")"
# Only the message box is shown: dismiss it.
xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
xdotool key --window "$box" Return
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "still running after the message box"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" != 0 ] || fail "exit status 0 after a failed start"

# A screensaver copy of the demo: /p and /c end it at once.
mkdir -p "$work/saver"
cp -r "$src/examples/demo/." "$work/saver/"
cp "$build/src/apps/Builder" "$work/saver/Guide.SCR"
for argument in /p /c12345; do
  status=0
  timeout 30 "$work/saver/Guide.SCR" "$argument" || status=$?
  [ "$status" = 0 ] || fail "Guide.SCR $argument: status $status"
done
[ -z "$(xdotool search --onlyvisible --name 'Guide' 2>/dev/null)" ] || fail "a window stayed"
echo "PASS"
