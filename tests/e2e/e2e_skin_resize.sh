#!/usr/bin/env bash
# Interactive resize of a shaped, nine-part skinned window: while the
# user drags its south-east corner, every screenshot must show the skin
# and its outline at the same size. A stale outline shows up as key
# colour (magenta) on screen, or as a frame that is not at the edge.
set -euo pipefail
build="${AMBRELET_BUILD_DIR:?}"
work="$(mktemp -d)"
trap 'kill "$demo" 2>/dev/null || true; rm -rf "$work"' EXIT

# The demo ends by itself only as a safety net (the trap ends it): on a
# loaded machine the steps below take longer than a minute, and a demo
# that left after 60 s showed up as a window that "did not follow".
"$build/tests/e2e/tool_skin_demo" --x 100 --y 100 --width 300 --height 200 --exit-after 600000 >"$work/out" 2>&1 &
demo=$!
for _ in $(seq 1 100); do grep -q ready "$work/out" && break; sleep 0.05; done
grep -q ready "$work/out" || { echo "demo did not start"; cat "$work/out"; exit 1; }
sleep 0.3

magenta() {  # number of key-coloured pixels on screen
  convert "$1" -fill black +opaque "#FF00FF" -fill white -opaque "#FF00FF" -format "%[fx:round(mean*w*h)]" info:
}
right_edge() {  # last x on row y (screen) that has the frame colour
  convert "$1" -crop "800x1+0+$2" +repage txt:- | awk -F'[,:]' '/#203060/ {x=$1} END {print x+0}'
}

fail=0
xdotool mousemove 300 250 mousedown 3
sleep 0.2
for i in $(seq 1 10); do
  xdotool mousemove --sync $((300 + i * 20)) $((250 + i * 12))
  sleep 0.08
  import -window root -crop 900x700+0+0 "$work/step$i.png"
  m=$(magenta "$work/step$i.png")
  edge=$(right_edge "$work/step$i.png" 180)
  echo "step $i: pointer at $((300 + i * 20)), frame's right edge at $edge, key-coloured pixels $m"
  [ "$m" -eq 0 ] || { echo "FAIL: key colour on screen at step $i"; fail=1; }
done
xdotool mouseup 3
sleep 0.4
import -window root -crop 900x700+0+0 "$work/end.png"
edge=$(right_edge "$work/end.png" 180)
m=$(magenta "$work/end.png")
echo "after release: frame's right edge at $edge, key-coloured pixels $m"
# Dragged 200 pixels to the right from 300 wide: the window ends at 599.
[ "$edge" -ge 595 ] && [ "$edge" -le 603 ] || { echo "FAIL: window did not follow the drag ($edge)"; fail=1; }
[ "$m" -eq 0 ] || fail=1
# The hole stays in the middle of the resized window (black root below).
centre=$(convert "$work/end.png" -crop "1x1+350+260" +repage -format "%[hex:p{0,0}]" info:)
echo "centre pixel: $centre"
[ "$centre" = "000000" ] || { echo "FAIL: the hole is not in the middle"; fail=1; }
exit $fail
