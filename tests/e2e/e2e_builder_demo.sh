#!/usr/bin/env bash
# Builder with the demo Ambrelet on a private X server: the outline, the
# start page, the buttons and their pictures under the pointer, history,
# a URL scan that switches the state, dragging the skin, and the exit
# button. Everything is observed from outside: screenshots, window
# geometry, the process's exit status.
set -euo pipefail
. "$(dirname "$0")/builder-lib.sh"

# The runtime reads its project from its own folder.
cp -r "$src/examples/demo/." "$work/"
cp "$build/src/apps/Builder" "$work/Builder"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
gfx="$work/Graphics"

# Pixels with ImageMagick: "pixels px FILE X Y" prints RRGGBB; "pixels findpx
# FILE RRGGBB X Y W H" prints the first "x y" of that colour in the
# rectangle (row by row), or "none".
pixels() {
  if [ "$1" = px ]; then
    convert "$2" -format "%[hex:p{$3,$4}]" info: | cut -c1-6
    return
  fi
  local found
  found="$(convert "$2" -crop "$6x$7+$4+$5" +repage -depth 8 txt:- |
    grep -m1 -i "#$3" | sed 's/^\([0-9]*\),\([0-9]*\):.*/\1 \2/')" || true
  if [ -z "$found" ]; then
    echo none
  else
    set -- "$@" $found
    echo "$(($4 + $8)) $(($5 + $9))"
  fi
}
shot() { import -window root -depth 8 "ppm:$work/shot.ppm"; }
screen_px() { shot; pixels px "$work/shot.ppm" "$1" "$2"; }
picture_px() {
  [ -f "$work/$1.ppm" ] || convert "$gfx/$1" -depth 8 "ppm:$work/$1.ppm"
  pixels px "$work/$1.ppm" "$2" "$3"
}
# wait_for SECONDS COMMAND...: retries until the command succeeds.
geometry() {
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  WX=$X WY=$Y WW=$WIDTH WH=$HEIGHT
}
screen_is() { [ "$(screen_px "$1" "$2")" = "$3" ]; }

"$work/Builder" &
pid=$!
wid="$(find_window_named 60 '^Builder$')" || fail "no window"
full_size() { geometry; [ "$WW" = 800 ] && [ "$WH" = 600 ]; }
wait_for 30 full_size || fail "window size ${WW}x$WH, expected the main dialog's 800x600"
echo "window $wid at $WX,$WY size ${WW}x$WH"

step "start page"
# The start page is rendered in the web panel (12,92): its background.
wait_for 60 screen_is $((WX + 12 + 6)) $((WY + 92 + 6)) E8EEF4 || fail "start page not rendered"

step "outline"
# The outline: the skin's magenta corner is cut away (the desktop shows),
# the skin itself is painted where it is opaque.
[ "$(picture_px skin.bmp 0 0)" = FF00FF ] || fail "fixture: skin corner is not the key colour"
[ "$(screen_px "$WX" "$WY")" = 000000 ] || fail "key-coloured corner is not transparent"
for point in "400 40" "720 70" "300 590"; do
  set -- $point
  [ "$(screen_px $((WX + $1)) $((WY + $2)))" = "$(picture_px skin.bmp "$1" "$2")" ] ||
    fail "skin pixel $1,$2 differs from the picture"
done

step "buttons"
# Buttons at their places with their normal pictures; the pointer over
# one shows its "touched" picture, pressing it the "pressed" one.
[ "$(screen_px $((WX + 92 + 16)) $((WY + 54 + 16)))" = "$(picture_px home.bmp 16 16)" ] || fail "home button not in place"
[ "$(screen_px $((WX + 762 + 16)) $((WY + 6 + 16)))" = "$(picture_px close.bmp 16 16)" ] || fail "close button not in place"
xdotool mousemove $((WX + 92 + 16)) $((WY + 54 + 16))
wait_for 10 screen_is $((WX + 92 + 16)) $((WY + 54 + 16)) "$(picture_px home_over.bmp 16 16)" || fail "no touched picture"
xdotool mousedown 1
wait_for 10 screen_is $((WX + 92 + 16)) $((WY + 54 + 16)) "$(picture_px home_down.bmp 16 16)" || fail "no pressed picture"
xdotool mouseup 1
# Off the button onto the skin's bottom bar, not over the page: a hovered
# link or button would change the page's look.
xdotool mousemove $((WX + 400)) $((WY + 585))
wait_for 10 screen_is $((WX + 92 + 16)) $((WY + 54 + 16)) "$(picture_px home.bmp 16 16)" || fail "normal picture not back"

step "guide"
# The guide button shows the relative panel beside the window, whole on
# the 1280x1024 screen, with its close button skinned (no key colour).
xdotool mousemove $((WX + 670 + 16)) $((WY + 54 + 16)) click 1
xdotool mousemove 2 2
GX=$((WX + 808)) GY=$((WY + 40))
[ $((GX + 260)) -le 1280 ] && [ $((GY + 380)) -le 1024 ] || fail "guide panel at $GX,$GY is partly off the screen"
wait_for 20 screen_is $((GX + 222 + 16)) $((GY + 4 + 16)) "$(picture_px close.bmp 16 16)" || fail "guide not shown"
# The state places the panel's title at 14,10 (its white letters reach
# below row 18, which they do not from the corner) and its tool web view,
# which shows the guide page (the page's text colour).
guide_page() { shot; [ "$(pixels findpx "$work/shot.ppm" 1C2533 $((GX + 12)) $((GY + 42)) 236 324)" != none ]; }
wait_for 20 guide_page || fail "guide page not shown in the panel's view"
[ "$(pixels findpx "$work/shot.ppm" FFFFFF $((GX + 14)) $((GY + 18)) 60 8)" != none ] || fail "guide title not placed"
for corner in "0 0" "31 0" "0 31" "31 31"; do
  read -r cx cy <<<"$corner"
  [ "$(screen_px $((GX + 222 + cx)) $((GY + 4 + cy)))" != FF00FF ] || fail "guide close button shows magenta at $corner"
done
xdotool mousemove $((GX + 222 + 16)) $((GY + 4 + 16)) click 1
xdotool mousemove 2 2
hidden() { [ "$(screen_px $((GX + 222 + 16)) $((GY + 4 + 16)))" != "$(picture_px close.bmp 16 16)" ]; }
wait_for 20 hidden || fail "guide close button did not hide the panel"

step "history"
# A link followed, then "Back": the start page returns and the back
# button shows whether going back is possible.
# page_look NAME: the page area into $work/NAME.ppm.
page_look() {
  shot
  convert "$work/shot.ppm" -crop 700x360+$((WX + 14))+$((WY + 94)) +repage "$work/$1.ppm"
}
# page_same A B: the two looks show the same page. After going back the
# engine may draw the rim of a rounded box a shade apart, so a shade or two
# is no difference; another page differs in thousands of pixels.
page_same() {
  [ "$(compare -metric AE -fuzz 2% "$work/$1.ppm" "$work/$2.ppm" null: 2>&1)" = 0 ]
}
# page_settled NAME: a look once the page holds still (two looks in a row
# agree). Hover looks, tool tips and overlay scroll bars fade after the
# pointer has left, later on a loaded machine.
page_settled() {
  # The pointer stays off the page: hovered links change their look.
  xdotool mousemove 2 2
  page_look "$1"
  for _ in $(seq 1 60); do
    sleep 0.5
    mv "$work/$1.ppm" "$work/previous.ppm"
    page_look "$1"
    page_same previous "$1" && return 0
  done
  return 1
}
# Both looks beside the build for whoever reads the failure.
page_fail() {
  cp "$work/start.ppm" "$build/e2e_builder_demo-start-page.ppm"
  cp "$work/now.ppm" "$build/e2e_builder_demo-last-page.ppm"
  fail "$@"
}
page_settled start || fail "the start page does not hold still"
shot
read -r lx ly < <(pixels findpx "$work/shot.ppm" 1F6F9A $((WX + 14)) $((WY + 94)) 760 460)
[ "$lx" != none ] || fail "no link on the start page"
xdotool mousemove "$lx" "$ly" click 1
left_start() { page_settled now && ! page_same start now; }
wait_for 30 left_start || page_fail "the link did not open a page"
wait_for 20 screen_is $((WX + 16 + 16)) $((WY + 54 + 16)) "$(picture_px back.bmp 16 16)" || fail "back button not enabled"
xdotool mousemove $((WX + 16 + 16)) $((WY + 54 + 16)) click 1
back_at_start() { page_settled now && page_same start now; }
wait_for 30 back_at_start || page_fail "back did not return to the start page"
wait_for 20 screen_is $((WX + 16 + 16)) $((WY + 54 + 16)) "$(picture_px back_off.bmp 16 16)" || fail "back button not disabled"

step "drag"
# Dragging the skin moves the window.
xdotool mousemove $((WX + 720)) $((WY + 70)) mousedown 1
for step in 1 2 3 4 5; do
  xdotool mousemove $((WX + 720 + step * 20)) $((WY + 70 + step * 10))
  sleep 0.1
done
xdotool mouseup 1
moved() { geometry; [ "$WX" != "$old_x" ]; }
old_x=$WX old_y=$WY
wait_for 10 moved || fail "dragging the skin did not move the window"
geometry
echo "dragged to $WX,$WY (from $old_x,$old_y)"
[ $((WX - old_x)) -ge 90 ] && [ $((WX - old_x)) -le 110 ] || fail "moved by $((WX - old_x)), expected 100"

step "scan and state"
# A URL scan with Cancel: the first "Try it" link switches to the compact
# state (640x420, its own outline) and the page is not left.
shot
read -r tx ty < <(pixels findpx "$work/shot.ppm" 46628A $((WX + 14)) $((WY + 94)) 760 460)
[ "$tx" != none ] || fail "no 'Try it' link"
xdotool mousemove $((tx + 8)) $((ty + 8)) click 1
compact() { geometry; [ "$WW" = 640 ] && [ "$WH" = 420 ]; }
wait_for 20 compact || fail "state switch did not resize the window (${WW}x$WH)"
xdotool mousemove $((WX + 5)) $((WY + 200))
[ "$(picture_px compact.bmp 0 0)" = FF00FF ] || fail "fixture: compact corner is not the key colour"
wait_for 10 screen_is "$WX" "$WY" 000000 || fail "compact outline not applied"
wait_for 10 screen_is $((WX + 12 + 6)) $((WY + 92 + 6)) E8EEF4 || fail "page left after a cancelled navigation"

step "exit"
# The exit button ends the program with status 0.
# The compact state places the close button anew: find it by its picture
# in the right half of the title bar.
geometry
close_shown() {
  shot
  read -r cx cy < <(pixels findpx "$work/shot.ppm" "$(picture_px close.bmp 16 16)" $((WX + WW / 2)) "$WY" $((WW / 2)) 40)
  [ "$cx" != none ]
}
wait_for 10 close_shown || fail "close button not found"
xdotool mousemove "$cx" "$cy" click 1
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then fail "still running after the exit button"; fi
status=0
wait "$pid" || status=$?
pid=""
[ "$status" = 0 ] || fail "exit status $status"
echo "PASS"
