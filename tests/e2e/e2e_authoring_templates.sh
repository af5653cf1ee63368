#!/usr/bin/env bash
# Every template of "ambrelet new" checks clean and runs at once: its
# window has the template's size, its skin and its buttons are painted
# with the key colour cut away, and the trace shows the normal state.
set -euo pipefail
. "$(dirname "$0")/builder-lib.sh"
. "$(dirname "$0")/authoring-lib.sh"

# template width height close-button-left. The kiosk asks to be maximized;
# the test server has no window manager to do that, so it keeps its size.
for row in "browser 720 520 684" "kiosk 1024 768 988" "panel 480 360 444"; do
  set -- $row
  step "template $1"
  "$ambrelet" new "$work/$1" --template "$1" >/dev/null
  "$ambrelet" check --strict --quiet "$work/$1" || fail "$1 does not check clean"
  "$ambrelet" run --trace "$work/$1" 2>"$work/$1.log" &
  pid=$!
  project_window || fail "$1: no window"
  sized() { geometry; [ "$WW" = "$2" ] && [ "$WH" = "$3" ]; }
  wait_for 30 sized "$@" || fail "$1: window ${WW}x$WH, expected $2x$3"
  # The accent line under the title band is the skin's.
  wait_for 30 screen_is $((WX + 100)) $((WY + 36)) E88C30 || fail "$1: skin not painted"
  # The close button: its glyph in the middle, and its magenta corner
  # shows the skin behind it instead.
  wait_for 30 screen_is $((WX + $4 + 14)) $((WY + 4 + 14)) F5F8FC || fail "$1: close button not painted"
  screen_is_not $((WX + $4)) $((WY + 4)) FF00FF || fail "$1: the button's key colour is painted"
  grep -q '^trace: state: Normal$' "$work/$1.log" || fail "$1: no state in the trace: $(cat "$work/$1.log")"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
done
echo "PASS"
