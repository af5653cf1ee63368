#!/usr/bin/env bash
# e2e-screen: 2560x1600x24
# The demo at GDK_SCALE=2 against the same at scale 1:
# every shot at scale 2 must be its scale-1 shot enlarged pixel by pixel.
# Tolerance: none (fuzz 0, not one pixel may differ) wherever the skin and
# its buttons are drawn, as they are enlarged by repeating pixels and their
# outline follows at device pixels. Where text and web pages are drawn
# (labels, the address field, web views) the
# scale-2 shot is rendered anew at device pixels, not enlarged: those areas
# are left out of the comparison, and the address field must differ from
# its enlarged scale-1 look (crisp text, not blown-up pixels). Nowhere, in any
# shot, may the key colour (FF00FF) show. A fractional desktop scale
# (GDK_SCALE=2 GDK_DPI_SCALE=0.75, text at 1.5) draws the skin exactly as
# scale 2, which is checked for the window too.
# With AMBRELET_SHOTS_DIR set, the shots are kept there.
set -euo pipefail
. "$(dirname "$0")/builder-lib.sh"

cp -r "$src/examples/demo/." "$work/"
cp "$build/src/apps/Builder" "$work/Builder"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
shots="${AMBRELET_SHOTS_DIR:-$work/shots}"
mkdir -p "$shots"
# The pointer rests in the screen's far corner, off every window.
rest() { xdotool mousemove 2550 1590; }

root="$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')"
# under X Y: the window under the pointer put there (decimal id).
under() {
  xdotool mousemove "$1" "$2"
  local X Y SCREEN WINDOW
  eval "$(xdotool getmouselocation --shell)"
  printf '0x%x\n' "$WINDOW"
}
# grab NAME X Y W H: that part of the screen into $shots/NAME.png.
grab() { import -window root -crop "$4x$5+$2+$3" +repage -depth 8 "$shots/$1.png"; }
# settled NAME X Y W H: grabs until two grabs in a row agree (pages load,
# hover looks fade).
settled() {
  grab "$@"
  for _ in $(seq 1 60); do
    sleep 0.5
    mv "$shots/$1.png" "$work/previous.png"
    grab "$@"
    [ "$(compare -metric AE "$work/previous.png" "$shots/$1.png" null: 2>&1)" = 0 ] && return 0
  done
  fail "$1 does not hold still"
}
# key_pixels FILE: how many pixels have exactly the key colour.
key_pixels() {
  convert "$1" -alpha off -fill black +opaque '#FF00FF' -fill white -opaque '#FF00FF' \
    -format '%[fx:round(mean*w*h)]' info:
}
# unequal_pixels A B [MASK...]: pixels that differ between two pictures of
# one size, the masks (logical "x y w h" at scale 2) left out.
unequal_pixels() {
  local a=$1 b=$2 m x y w h
  shift 2
  local draw=(-fill black)
  for m in "$@"; do
    read -r x y w h <<<"$m"
    draw+=(-draw "rectangle $((2 * x)),$((2 * y)) $((2 * (x + w) - 1)),$((2 * (y + h) - 1))")
  done
  convert "$a" "${draw[@]}" "$work/a.png"
  convert "$b" "${draw[@]}" "$work/b.png"
  compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true
}
# same_enlarged NAME [MASK...]: NAME-2 is NAME-1 enlarged twice.
same_enlarged() {
  local name=$1
  shift
  convert "$shots/$name-1.png" -sample 200% "$shots/$name-1x2.png"
  local keys differ
  keys="$(key_pixels "$shots/$name-2.png")"
  [ "$keys" = 0 ] || fail "$name at scale 2 shows $keys pixels of the key colour"
  differ="$(unequal_pixels "$shots/$name-1x2.png" "$shots/$name-2.png" "$@")"
  if [ "$differ" != 0 ]; then
    compare "$shots/$name-1x2.png" "$shots/$name-2.png" "$build/e2e_desktop_scale-$name-diff.png" 2>/dev/null || true
    fail "$name at scale 2: $differ pixels differ from the enlarged scale-1 shot"
  fi
  echo "$name: scale 2 is scale 1 enlarged (masks: $*)"
}

# Where text and pages are drawn, in the main window and in the guide.
window_masks=("12 92 776 468" "50 14 600 18" "20 572 560 18" "590 572 180 18" "136 59 480 22")
guide_masks=("12 42 236 324" "14 10 180 18")
guide_w="$(identify -format '%w' "$work/Graphics/panel.bmp")"
guide_h="$(identify -format '%h' "$work/Graphics/panel.bmp")"

# demo_shots SUFFIX SCALE [DPI]: the demo at that scale, its shots named
# *-SUFFIX: the window, the home button in three states and the disabled
# back button, the guide panel.
demo_shots() {
  local n=$1 s=$2 wid
  rest
  GDK_SCALE=$s GDK_DPI_SCALE=${3:-1} "$work/Builder" &
  pid=$!
  wid="$(find_window 60 --pid "$pid" --name '^Builder$')" || fail "no window at scale $s"
  full_size() { eval "$(xdotool getwindowgeometry --shell "$wid")"; [ "$WIDTH" = $((800 * s)) ] && [ "$HEIGHT" = $((600 * s)) ]; }
  wait_for 30 full_size || fail "window ${WIDTH}x$HEIGHT at scale $s, expected $((800 * s))x$((600 * s))"
  local WX=$X WY=$Y
  step "scale $s ($n): window at $WX,$WY"
  wait_for 60 shows $((WX + 18 * s)) $((WY + 98 * s)) E8EEF4 || fail "start page not shown at scale $s"
  # The outline at device pixels: the pointer on the last device pixel of
  # the cut-out corner is over the root window, one skin pixel in is not.
  [ "$(under $((WX + s - 1)) $((WY + s - 1)))" = "$root" ] || fail "the cut-out corner is not see-through at scale $s"
  [ "$(under $((WX + 400 * s)) $((WY + 40 * s)))" != "$root" ] || fail "the skin lets the pointer through at scale $s"
  rest
  settled "window-$n" "$WX" "$WY" $((800 * s)) $((600 * s))
  # The home button under the pointer (low in the button, so that its
  # tool tip opens below it), pressed, and back to normal.
  local hx=$((WX + 92 * s)) hy=$((WY + 54 * s))
  local over normal down
  over="$(convert "$work/Graphics/home_over.bmp" -format '%[hex:p{16,16}]' info: | cut -c1-6)"
  down="$(convert "$work/Graphics/home_down.bmp" -format '%[hex:p{16,16}]' info: | cut -c1-6)"
  normal="$(convert "$work/Graphics/home.bmp" -format '%[hex:p{16,16}]' info: | cut -c1-6)"
  grab "home-normal-$n" "$hx" "$hy" $((32 * s)) $((32 * s))
  xdotool mousemove $((hx + 16 * s)) $((hy + 28 * s))
  wait_for 10 shows $((hx + 16 * s)) $((hy + 16 * s)) "$over" || fail "no pointer-over picture at scale $s"
  grab "home-over-$n" "$hx" "$hy" $((32 * s)) $((32 * s))
  xdotool mousedown 1
  wait_for 10 shows $((hx + 16 * s)) $((hy + 16 * s)) "$down" || fail "no pressed picture at scale $s"
  grab "home-pressed-$n" "$hx" "$hy" $((32 * s)) $((32 * s))
  xdotool mouseup 1
  rest
  wait_for 10 shows $((hx + 16 * s)) $((hy + 16 * s)) "$normal" || fail "normal picture not back at scale $s"
  # A link of the start page, then back: nothing lies behind, the back
  # button shows its disabled picture.
  import -window root -crop $((760 * s))x$((460 * s))+$((WX + 14 * s))+$((WY + 94 * s)) +repage -depth 8 \
    "ppm:$work/page.ppm"
  local link
  link="$(convert "$work/page.ppm" -depth 8 txt:- | grep -m1 -i '#1F6F9A' | sed 's/^\([0-9]*\),\([0-9]*\):.*/\1 \2/')" ||
    true
  [ -n "$link" ] || fail "no link on the start page at scale $s"
  set -- $link
  xdotool mousemove $((WX + 14 * s + $1)) $((WY + 94 * s + $2)) click 1
  rest
  local back back_off
  back="$(convert "$work/Graphics/back.bmp" -format '%[hex:p{16,16}]' info: | cut -c1-6)"
  back_off="$(convert "$work/Graphics/back_off.bmp" -format '%[hex:p{16,16}]' info: | cut -c1-6)"
  left_start() { ! shows $((WX + 18 * s)) $((WY + 98 * s)) E8EEF4 || shows $((WX + 32 * s)) $((WY + 70 * s)) "$back"; }
  wait_for 30 left_start || fail "the link did not open a page at scale $s"
  sleep 1
  xdotool mousemove $((WX + 32 * s)) $((WY + 70 * s)) click 1
  rest
  wait_for 30 shows $((WX + 32 * s)) $((WY + 70 * s)) "$back_off" || fail "back button not disabled at scale $s"
  grab "back-disabled-$n" $((WX + 16 * s)) $((WY + 54 * s)) $((32 * s)) $((32 * s))
  # The guide panel, shown by the menu button beside the window.
  xdotool mousemove $((WX + 686 * s)) $((WY + 70 * s)) click 1
  rest
  local GX=$((WX + 808 * s)) GY=$((WY + 40 * s))
  close_px="$(convert "$work/Graphics/close.bmp" -format '%[hex:p{16,16}]' info: | cut -c1-6)"
  wait_for 20 shows $((GX + 238 * s)) $((GY + 20 * s)) "$close_px" || fail "guide not shown at scale $s"
  settled "guide-$n" "$GX" "$GY" $((guide_w * s)) $((guide_h * s))
  [ "$(under $((GX + s - 1)) $((GY + s - 1)))" = "$root" ] || fail "the guide's cut-out corner is not see-through"
  # The close button ends the program.
  xdotool mousemove $((WX + 778 * s)) $((WY + 22 * s)) click 1
  ended() { ! kill -0 "$pid" 2>/dev/null; }
  wait_for 30 ended || fail "the close button did not end the program at scale $s"
  wait "$pid" || fail "the program ended with status $? at scale $s"
  pid=""
}

demo_shots 1 1
demo_shots 2 2
for name in window back-disabled home-normal home-over home-pressed; do
  case $name in
    window) same_enlarged "$name" "${window_masks[@]}" ;;
    *) same_enlarged "$name" ;;
  esac
done
same_enlarged guide "${guide_masks[@]}"
# Crisp text: the address field (the same address at both scales) is
# drawn at device pixels, not enlarged.
crisp="$(unequal_pixels "$shots/window-1x2.png" "$shots/window-2.png" "0 0 800 59" "0 81 800 519" "0 59 136 22" \
  "616 59 184 22")"
[ "$crisp" -gt 100 ] || fail "the address at scale 2 looks like the scale-1 address enlarged ($crisp pixels differ)"
echo "address field at scale 2: drawn anew ($crisp pixels differ from the enlarged scale 1)"

step "fractional: GDK_SCALE=2 GDK_DPI_SCALE=0.75"
demo_shots 1.5 2 0.75
for name in window home-over guide; do
  cp "$shots/$name-1.5.png" "$shots/$name-frac-2.png"
  cp "$shots/$name-1.png" "$shots/$name-frac-1.png"
done
same_enlarged window-frac "${window_masks[@]}"
same_enlarged home-over-frac
same_enlarged guide-frac "${guide_masks[@]}"
echo "scale 2 and fractional scale: no key colour, skin and buttons exact"
