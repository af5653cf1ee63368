#!/usr/bin/env bash
# The installer's two figures, on a private Xvfb server, each against a
# reference measured in the same run, the two sides alternating, medians
# of several runs:
#   1. start-up: from launching the demo's installer until its first page
#      is on the screen, against launching Builder on the demo until its
#      start page is on the screen. Both are timed by paint_probe: one
#      process that starts the program and polls the screen every 2 ms.
#   2. installing: the demo plus MB megabytes of files, from Forward on
#      the program-folder page until the finish page (Setup notes that
#      time itself), against `cp -r` of the tree it installs (made by
#      one untimed install first, which also warms the caches).
#   bench/gtk/setup_figures.sh [runs] [megabytes] [install runs]   (0 install runs: start-up only)
#   (AMBRELET_BUILD_DIR: the build; paint_probe is built with the benchmarks)
# Ends with one `figure: <key> = <ratio>` line per figure.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${AMBRELET_BUILD_DIR:-$root/build}"
runs="${1:-7}"
mb="${2:-200}"
install_runs="${3:-3}"
source "$root/bench/gtk/bench-lib.sh"
under_xvfb "$@"
probe="$build/bench/gtk/paint_probe"
[ -x "$probe" ] || { echo "setup_figures: build the target paint_probe first" >&2; exit 1; }
work="$(mktemp -d)"
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp"
mkdir -p "$HOME" "$TMPDIR"
amb="$build/src/apps/ambrelet"

now() { date +%s.%N; }

# --- 1. start-up -----------------------------------------------------------
cp -r "$root/examples/demo" "$work/demo"
cp "$build/src/apps/Builder" "$work/demo/Builder"
"$amb" setup "$root/examples/demo" -o "$work/DemoSetup" --title Demo 2>/dev/null
# Builder: its start page's background below the tool bar, once the
# window has its final width. Setup: the page area of the default skin
# (132,28) in its page colour.
first() { cut -d' ' -f1; }
runtime() { "$probe" --step 2 --end --width 800 18 98 E8EEF4 "$work/demo/Builder" | first; }
setup() { "$probe" --step 2 --end 140 290 ECF2F7 "$work/DemoSetup" | first; }
# One start of each first (font and file caches), then alternating, each
# side going first every other run.
runtime >/dev/null
setup >/dev/null
: >"$work/runtime"
: >"$work/setup"
for i in $(seq 1 "$runs"); do
  if [ $((i % 2)) = 1 ]; then
    runtime >>"$work/runtime"; setup >>"$work/setup"
  else
    setup >>"$work/setup"; runtime >>"$work/runtime"
  fi
done
rt=$(median <"$work/runtime")
st=$(median <"$work/setup")
start_ratio=$(ratio "$st" "$rt")
printf 'start-up (median of %s): Builder %.3f s, Setup %.3f s, ratio %s (goal <= 0.5)\n' "$runs" "$rt" "$st" "$start_ratio"
echo "  Builder: $(tr '\n' ' ' <"$work/runtime")"
echo "  Setup:   $(tr '\n' ' ' <"$work/setup")"

# --- 2. installing ---------------------------------------------------------
if [ "$install_runs" = 0 ]; then
  echo "figure: setup_start_ratio = $start_ratio"
  exit 0
fi
mkdir -p "$work/big/Additional/data"
cp -r "$root/examples/demo/." "$work/big/"
for n in $(seq 1 $((mb / 4))); do head -c $((4 * 1024 * 1024)) /dev/urandom >"$work/big/Additional/data/f$n.bin"; done
# Many small files too: their count, not their bytes, is what costs.
mkdir -p "$work/big/Additional/small"
for n in $(seq 1 400); do head -c $((n * 37)) /dev/urandom >"$work/big/Additional/small/s$n.dat"; done
"$amb" setup "$work/big" -o "$work/BigSetup" --title Big --level none 2>/dev/null

# Setup through its pages into dest; prints the seconds it noted for the
# status page (showing it until the finish page).
install() {
  local dest=$1 dump="$work/dump" wid X Y
  rm -f "$dump"
  AMBRELET_SETUP_DUMP="$dump" "$work/BigSetup" >/dev/null 2>&1 &
  pid=$!
  wid="$(timeout 120 xdotool search --sync --onlyvisible --name '^Big Setup$' | head -1)"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  page() { grep -q "^page=$1" "$dump" 2>/dev/null; }
  until page 0; do sleep 0.01; done
  # The payload is still being unpacked behind the first page; a person
  # reading the pages gives it that time. Done: the pictures are in
  # Graphics/ and no archive but gfx.x and snd.x, no part-written member
  # is left.
  unpacked() {
    local w
    w="$(echo "$TMPDIR"/QXTemp*)"
    [ -n "$(ls -A "$w/Graphics" 2>/dev/null)" ] &&
      [ -z "$(find "$w" \( -name '*.x' ! -iname gfx.x ! -iname snd.x \) -o -name '.zlb-part*' | head -1)" ]
  }
  until unpacked; do sleep 0.05; done
  click() { xdotool mousemove $((X + $1 + 40)) $((Y + 344 + 24)) click 1; }
  click 392; until page 2; do sleep 0.01; done
  xdotool mousemove $((X + 132 + 440 - 52)) $((Y + 28 + 296 - 38)) click 1
  local chooser
  chooser="$(timeout 20 xdotool search --sync --onlyvisible --name '^Choose Folder$' | head -1)"
  xdotool windowfocus --sync "$chooser"; xdotool key ctrl+a; xdotool type --delay 5 "$dest"; xdotool key Return
  until grep -qxF "DestinationText=$dest" "$dump"; do sleep 0.01; done
  click 392; until page 3; do sleep 0.01; done
  # Both sides start with nothing waiting to be written back.
  sync
  click 392
  until page 5; do sleep 0.01; done
  click 392
  wait "$pid" || true
  pid=""
  awk -F= '/^copy_ms=/ { printf "%.4f\n", $2 / 1000 }' "$dump"
}
copy() {
  local start
  sync
  start=$(now)
  cp -r "$work/installed" "$1"
  awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.4f\n", b - a }'
}
# The reference copies what Setup writes: the project, the runtime and
# Uninstall, not the project alone.
install "$work/installed" >/dev/null
rm -rf "$XDG_DATA_HOME/applications" "$XDG_DATA_HOME/Ambrelets"
: >"$work/installs"
: >"$work/copies"
for i in $(seq 1 "$install_runs"); do
  if [ $((i % 2)) = 1 ]; then
    install "$work/home/Big" >>"$work/installs"; copy "$work/copy" >>"$work/copies"
  else
    copy "$work/copy" >>"$work/copies"; install "$work/home/Big" >>"$work/installs"
  fi
  size=$(du -sm "$work/home/Big" | cut -f1)
  rm -rf "$work/home/Big" "$work/copy" "$XDG_DATA_HOME/applications" "$XDG_DATA_HOME/Ambrelets"
done
it=$(median <"$work/installs")
ct=$(median <"$work/copies")
install_ratio=$(ratio "$it" "$ct")
printf 'installing %s MB (median of %s): Setup %.3f s, cp -r %.3f s, ratio %s (goal <= 1.3)\n' \
  "$size" "$install_runs" "$it" "$ct" "$install_ratio"
echo "  Setup: $(tr '\n' ' ' <"$work/installs")"
echo "  cp -r: $(tr '\n' ' ' <"$work/copies")"
echo "figure: setup_start_ratio = $start_ratio"
echo "figure: setup_install_ratio = $install_ratio"
