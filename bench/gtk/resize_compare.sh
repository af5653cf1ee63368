#!/usr/bin/env bash
# Resize frame rate of Builder's skinned window against a bare WebKitGTK
# window, on a private Xvfb server. Both start at 1280 x 800 and are
# resized step by step as a drag would (bench/gtk/resize_fps.cpp).
#   bench/gtk/resize_compare.sh [runs] [steps]   (AMBRELET_BUILD_DIR: the build)
# Each run measures, in turn, the demo's skinned window (web view
# included), the bare window showing the same page, the demo's skin
# without a web view (bench/gtk/noweb) and a GTK window with nothing in it
# (what GTK and the X server allow at all). The ratio is the median of the
# ratios within each run, so that a change of load between runs cancels.
# Besides the frame rates it prints the CPU time per step of the program
# and of the X server, and how many steps were painted later than the
# frame clock's next tick ("late").
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${AMBRELET_BUILD_DIR:-$root/build}"
runs="${1:-5}"
steps="${2:-200}"
source "$root/bench/gtk/bench-lib.sh"
under_xvfb "$@"
program="$build/bench/gtk/resize_fps"
[ -x "$program" ] || { echo "resize_compare: $program is missing (build the target resize_fps)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/demo" "$work/noweb/Graphics"
cp -r "$root/examples/demo/." "$work/demo/"
cp "$root/bench/gtk/noweb/Config.WEX" "$work/noweb/"
cp "$root/examples/demo/Graphics/skin.bmp" "$work/noweb/Graphics/"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
page="file://$work/demo/pages/index.htm"
# with-xvfb.sh runs this script as its child, next to its Xvfb.
xserver="$(pgrep -P "$PPID" -x Xvfb | head -1 || true)"

# CPU seconds the X server has used so far (0 when it is not found).
server_cpu() {
  if [ -n "$xserver" ] && [ -r "/proc/$xserver/stat" ]; then
    awk -v hz="$(getconf CLK_TCK)" '{ printf "%.3f\n", ($14 + $15) / hz }' "/proc/$xserver/stat"
  else
    echo 0
  fi
}
# measure KIND: appends "fps client_ms server_ms" to $work/KIND.results.
measure() {
  local kind=$1 before after line
  before=$(server_cpu)
  case "$kind" in
    skinned) line=$("$program" "$work/demo" "$steps") ;;
    bare) line=$("$program" --reference "$page" "$steps") ;;
    noweb) line=$("$program" "$work/noweb" "$steps") ;;
    empty) line=$("$program" --empty "$steps") ;;
  esac
  after=$(server_cpu)
  # "<name> <fps> fps, <ms> ms CPU per step, <f> frames per step, <n> late steps"
  echo "$line" | awk -v b="$before" -v a="$after" -v n="$steps" \
    '{ printf "%s %s %.2f %s\n", $2, $4, (a - b) * 1000 / n, $13 }' >> "$work/$kind.results"
  echo "  $kind: $line, X server $(tail -1 "$work/$kind.results" | awk '{print $3}') ms CPU per step"
}
column() { awk -v c="$2" '{print $c}' "$work/$1.results" | median; }

for run in $(seq 1 "$runs"); do
  echo "run $run of $runs"
  # Alternate which window goes first, so that neither profits from
  # going second.
  if [ $((run % 2)) -eq 1 ]; then order="skinned bare noweb empty"; else order="bare skinned empty noweb"; fi
  for kind in $order; do measure "$kind"; done
done
# Each results line: fps, CPU ms, X server ms, late steps; the bare fps is column 5 of the pair.
paste -d' ' "$work/skinned.results" "$work/bare.results" | awk '{ printf "%.4f\n", $1 / $5 }' > "$work/ratios"
for kind in skinned bare noweb empty; do
  printf '%s: median %.1f fps, %s late steps of %s; CPU per step: program %.2f ms, X server %.2f ms\n' \
    "$kind" "$(column "$kind" 1)" "$(column "$kind" 4)" "$steps" "$(column "$kind" 2)" "$(column "$kind" 3)"
done
echo "figure: resize_fps_skinned = $(column skinned 1)"
echo "figure: resize_fps_bare = $(column bare 1)"
echo "figure: resize_ratio = $(median < "$work/ratios" | awk '{ printf "%.2f", $1 }')"
echo "figure: resize_fps_noweb = $(column noweb 1)"
echo "figure: resize_fps_empty = $(column empty 1)"
