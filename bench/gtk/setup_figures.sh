#!/usr/bin/env bash
# The installer's two figures, on a private Xvfb server:
#   1. start-up: from launching the demo's installer until its first page
#      is on the screen, against launching Builder on the demo until its
#      start page is on the screen (both polled the same way, by pixel);
#   2. installing: the demo plus 200 MB of files, from Forward on the
#      program-folder page until the finish page, against `cp -r` of the
#      installed tree in the same run.
#   bench/gtk/setup_figures.sh [runs] [megabytes]   (AMBRELET_BUILD_DIR: the build)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${AMBRELET_BUILD_DIR:-$root/build}"
runs="${1:-5}"
mb="${2:-200}"
if [ -z "${AMBRELET_UNDER_XVFB:-}" ]; then
  AMBRELET_UNDER_XVFB=1 exec "$root/tests/e2e/with-xvfb.sh" env AMBRELET_UNDER_XVFB=1 \
    AMBRELET_BUILD_DIR="$build" bash "$0" "$@"
fi
work="$(mktemp -d)"
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp"
mkdir -p "$HOME" "$TMPDIR"
amb="$build/src/apps/ambrelet"

px() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | head -1; }
now() { date +%s.%N; }
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
# appear NAME X Y COLOUR: seconds from now until window NAME shows COLOUR
# at (X, Y) of the window; the program is already started as $pid.
appear() {
  local start=$1 name=$2 x=$3 y=$4 colour=$5 wid
  wid="$(timeout 60 xdotool search --sync --onlyvisible --name "$name" | head -1)"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  until [ "$(px $((X + x)) $((Y + y)))" = "$colour" ]; do :; done
  echo "$(now) - $start" | bc
}

# --- 1. start-up -----------------------------------------------------------
cp -r "$root/examples/demo" "$work/demo"
cp "$build/src/apps/Builder" "$work/demo/Builder"
"$amb" setup "$root/examples/demo" -o "$work/DemoSetup" --title Demo 2>/dev/null
for i in $(seq 1 "$runs"); do
  start=$(now)
  "$work/demo/Builder" >/dev/null 2>&1 &
  pid=$!
  appear "$start" '^Builder$' 18 98 E8EEF4 >>"$work/runtime"
  kill "$pid"; wait "$pid" 2>/dev/null || true; pid=""
  start=$(now)
  "$work/DemoSetup" >/dev/null 2>&1 &
  pid=$!
  # The page area of the default skin (132,28) in its page colour.
  appear "$start" '^Demo Setup$' 140 290 ECF2F7 >>"$work/setup"
  kill "$pid"; wait "$pid" 2>/dev/null || true; pid=""
done
rt=$(median <"$work/runtime")
st=$(median <"$work/setup")
printf 'start-up (median of %s): runtime %.3f s, Setup %.3f s, ratio %.2f (goal <= 0.5)\n' "$runs" "$rt" "$st" \
  "$(echo "$st / $rt" | bc -l)"

# --- 2. installing ---------------------------------------------------------
mkdir -p "$work/big/Additional/data"
cp -r "$root/examples/demo/." "$work/big/"
for n in $(seq 1 $((mb / 4))); do head -c $((4 * 1024 * 1024)) /dev/urandom >"$work/big/Additional/data/f$n.bin"; done
"$amb" setup "$work/big" -o "$work/BigSetup" --title Big --level fastest 2>/dev/null
dest="$work/home/Big"
AMBRELET_SETUP_DUMP="$work/dump" "$work/BigSetup" >/dev/null 2>&1 &
pid=$!
wid="$(timeout 120 xdotool search --sync --onlyvisible --name '^Big Setup$' | head -1)"
eval "$(xdotool getwindowgeometry --shell "$wid")"
page() { grep -q "^page=$1" "$work/dump" 2>/dev/null; }
until page 0; do :; done
click() { xdotool mousemove $((X + $1 + 40)) $((Y + 344 + 24)) click 1; }
click 392; until page 2; do :; done
xdotool mousemove $((X + 132 + 440 - 52)) $((Y + 28 + 296 - 38)) click 1
chooser="$(timeout 20 xdotool search --sync --onlyvisible --name '^Choose Folder$' | head -1)"
xdotool windowfocus --sync "$chooser"; xdotool key ctrl+a; xdotool type --delay 5 "$dest"; xdotool key Return
until grep -qxF "DestinationText=$dest" "$work/dump"; do :; done
click 392; until page 3; do :; done
# Both copies start with nothing waiting to be written back.
sync
click 392
until page 5; do :; done
# Setup notes the time from showing the status page to the finish page.
setup_s=$(echo "$(sed -n 's/^copy_ms=//p' "$work/dump") / 1000" | bc -l)
click 392
wait "$pid" || true; pid=""
sync
start=$(now)
cp -r "$dest" "$work/copy"
cp_s=$(echo "$(now) - $start" | bc)
size=$(du -sm "$dest" | cut -f1)
printf 'installing %s MB: Setup %.3f s, cp -r %.3f s, ratio %.2f (goal <= 1.3)\n' "$size" "$setup_s" "$cp_s" \
  "$(echo "$setup_s / $cp_s" | bc -l)"
