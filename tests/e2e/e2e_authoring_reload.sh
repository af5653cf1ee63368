#!/usr/bin/env bash
# "ambrelet run" reloads on change: a new button picture and a new label
# text appear without a restart, in the same place on the screen; an edit
# that does not load shows its file and line in an overlay while the last
# good project keeps running, and the next good save takes it away.
set -euo pipefail
. "$(dirname "$0")/builder-lib.sh"
. "$(dirname "$0")/authoring-lib.sh"

p="$work/project"
"$ambrelet" new "$p" >/dev/null
# The title label shows a text of our own instead of the page's title.
replace_line "$p/Config.WEX" "Style=Page Title" $'Style=Custom Text\nText=First'
"$ambrelet" check --strict --quiet "$p" || fail "the edited project does not check clean"

"$ambrelet" run --trace "$p" 2>"$work/run.log" &
pid=$!
project_window || fail "no window"
wait_for 30 screen_is $((WX + 100)) $((WY + 36)) E88C30 || fail "skin not painted"
xdotool windowmove "$wid" 40 50
moved() { geometry; [ "$WX" = 40 ] && [ "$WY" = 50 ]; }
wait_for 10 moved || fail "window not moved: $WX,$WY"
home_x=$((WX + 80 + 14)) home_y=$((WY + 42 + 8))
wait_for 30 screen_is_not "$home_x" "$home_y" FF0000 || fail "home button red before the edit"
title_before=$(region_sum $((WX + 44)) $((WY + 10)) 200 18)

step "edit a picture and the title text"
# Both files are made aside and saved together, as an editor saving all.
cp "$p/Config.WEX" "$work/Config.WEX"
replace_line "$work/Config.WEX" "Text=First" "Text=Second, after the reload"
write_bmp "$work/home.bmp" 28 28 FF0000
started=$(date +%s%N)
# One process renames both: two mv commands can be a poll apart on a loaded
# machine, and that is two saves.
python3 -c 'import os, sys; os.rename(sys.argv[1], sys.argv[2]); os.rename(sys.argv[3], sys.argv[4])' \
  "$work/home.bmp" "$p/Graphics/home.bmp" "$work/Config.WEX" "$p/Config.WEX"
# A reload reads the project twice and builds a new host: on a loaded
# machine that takes many seconds (18 s measured under stress-ng --cpu 2).
wait_for 60 screen_is "$home_x" "$home_y" FF0000 || fail "the new home picture is not shown"
echo "picture on screen $(( ($(date +%s%N) - started) / 1000000 )) ms after the save"
project_window || fail "no window after the reload"
[ "$WX,$WY" = "40,50" ] || fail "the window moved to $WX,$WY on reload"
title_changed() { [ "$(region_sum $((WX + 44)) $((WY + 10)) 200 18)" != "$title_before" ]; }
wait_for 30 title_changed || fail "the title text did not change"
grep -q "^trace: reload: " "$work/run.log" || fail "no reload in the trace"
[ "$(grep -c '^trace: reload: ' "$work/run.log")" = 1 ] || fail "one save reloaded more than once"
grep "^trace: reload: " "$work/run.log"

step "a broken edit"
replace_line "$p/Config.WEX" "Width=720" "Width=72O"
line=$(grep -n -a "^Width=72O" "$p/Config.WEX" | cut -d: -f1)
overlay() { xdotool search --onlyvisible --name '^Ambrelet reload error$' >/dev/null 2>&1; }
wait_for 60 overlay || fail "no error overlay"
# The strip lies below the window (or above it), never over its buttons.
strip="$(xdotool search --onlyvisible --name '^Ambrelet reload error$' | head -1)"
eval "$(xdotool getwindowgeometry --shell "$strip" | sed 's/^/S_/')"
project_window || fail "no window beside the strip"
[ "$S_Y" -ge $((WY + WH)) ] || [ $((S_Y + S_HEIGHT)) -le "$WY" ] || fail "the strip ($S_X,$S_Y ${S_WIDTH}x$S_HEIGHT) covers the window ($WX,$WY ${WW}x$WH)"
[ "$S_WIDTH" -le "$WW" ] || fail "the strip is wider than the window: $S_WIDTH > $WW"
grep -q "Config.WEX:$line: '72O' is not a valid integer value" "$work/run.log" ||
  fail "the error does not name file and line: $(cat "$work/run.log")"
kill -0 "$pid" || fail "Builder ended on a broken edit"
screen_is "$home_x" "$home_y" FF0000 || fail "the last good project is not shown any more"

step "fixed again"
replace_line "$p/Config.WEX" "Width=72O" "Width=720"
# The trace tells when a reload is done; a search for the overlay alone
# may fail while the old host's windows go (xdotool ends on the X error).
reloads_are() { [ "$(grep -c '^trace: reload: ' "$work/run.log")" = "$1" ]; }
wait_for 60 reloads_are 2 || fail "the fixed project was not loaded"
no_overlay() { ! overlay; }
wait_for 10 no_overlay || fail "the overlay stays after a good save"
kill -0 "$pid" || fail "Builder ended"

step "a bad value inside a state"
# It fails only when the state is applied: the reload tries every state
# before the running project is replaced.
replace_line "$p/Config.WEX" "endState" $'Object=Button\nName=Home\nTop=4x2\nend\nendState'
line=$(grep -n -a "^Top=4x2" "$p/Config.WEX" | cut -d: -f1)
wait_for 60 overlay || fail "no error overlay for a bad value in a state"
grep -q "Config.WEX:$line: '4x2' is not a valid integer value" "$work/run.log" ||
  fail "the state's error does not name file and line: $(cat "$work/run.log")"
reloads_are 2 || fail "a project whose state fails replaced the running one: $(grep '^trace: reload: ' "$work/run.log")"
replace_line "$p/Config.WEX" "Top=4x2" "Top=42"
wait_for 60 reloads_are 3 || fail "the mended project was not loaded"
wait_for 10 no_overlay || fail "the overlay stays after the state is mended"
kill -0 "$pid" || fail "Builder ended"

step "a block in a state cut short, then an end lost mid-file"
# Both load without an error, into a window nobody meant: the check's
# layout faults keep the running project.
cp "$p/Config.WEX" "$work/good.WEX"
# The state's last block loses its "end": "endState" cuts it short.
python3 - "$p/Config.WEX" "$work/staged" <<'PY'
import sys
lines = open(sys.argv[1], "rb").read().split(b"\r\n")
i = len(lines) - 1 - lines[::-1].index(b"endState")
assert lines[i - 1] == b"end"
del lines[i - 1]
open(sys.argv[2], "wb").write(b"\r\n".join(lines))
PY
mv "$work/staged" "$p/Config.WEX"
wait_for 60 overlay || fail "no error overlay for a block cut short"
grep -q "reload failed: .*Config.WEX:[0-9]*: the Button block in the state" "$work/run.log" ||
  fail "the block cut short is not named: $(tail -3 "$work/run.log")"
reloads_are 3 || fail "a project with a block cut short replaced the running one"
cp "$work/good.WEX" "$work/staged" && mv "$work/staged" "$p/Config.WEX"
wait_for 60 reloads_are 4 || fail "the mended state was not loaded"
wait_for 10 no_overlay || fail "the overlay stays after the block is mended"
cp "$p/Config.WEX" "$work/good.WEX"
# The title label's "end" goes: the next block's opening line lands in it.
python3 - "$p/Config.WEX" "$work/staged" <<'PY'
import sys
lines = open(sys.argv[1], "rb").read().split(b"\r\n")
i = lines.index(b"Text=Second, after the reload")
while lines[i] != b"end":
    i += 1
del lines[i]
open(sys.argv[2], "wb").write(b"\r\n".join(lines))
PY
mv "$work/staged" "$p/Config.WEX"
wait_for 60 overlay || fail "no error overlay for a lost end"
reloads_are 4 || fail "a project that lost an end replaced the running one"
mv "$work/good.WEX" "$p/Config.WEX"
wait_for 60 reloads_are 5 || fail "the mended project was not loaded"
kill -0 "$pid" || fail "Builder ended"
kill "$pid"
wait "$pid" 2>/dev/null || true

step "a project broken at start"
replace_line "$p/Config.WEX" "Width=720" "Width=72O"
"$ambrelet" run --trace "$p" 2>"$work/run2.log" &
pid=$!
wait_for 60 overlay || fail "no error strip for a project broken at start: $(cat "$work/run2.log")"
kill -0 "$pid" || fail "Builder ended on a project broken at start"
replace_line "$p/Config.WEX" "Width=72O" "Width=720"
project_window || fail "the mended project did not open its window"
wait_for 10 no_overlay || fail "the strip stays once the project loads"
echo "PASS"
