#!/usr/bin/env bash
# What the web process sandbox costs: first paint and memory of Builder on
# the demo folder with the sandbox on (as shipped) against the same start
# with it off (WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1, the engine's
# own switch), on a private Xvfb server.
#   bench/gtk/sandbox_compare.sh [runs [paint runs]]     (AMBRELET_BUILD_DIR: the build)
# runs: memory measurements of each side (5); paint runs: starts of each
# side for the first-paint figure (15). The order alternates from run to
# run; the figures are ratios of the medians (on / off). Memory: PSS of the
# whole process tree (web, network, bwrap and D-Bus proxy processes
# included) 10 s after the first paint.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${AMBRELET_BUILD_DIR:-$root/build}"
runs="${1:-5}"
paint_runs="${2:-15}"
for tool in src/apps/Builder bench/gtk/paint_probe; do
  [ -x "$build/$tool" ] || { echo "sandbox_compare: missing $build/$tool (build it first)" >&2; exit 2; }
done
source "$root/bench/gtk/bench-lib.sh"
under_xvfb "$@"
work="$(mktemp -d)"
pid=""
descendants() {
  local p=$1
  echo "$p"
  for c in $(pgrep -P "$p" || true); do descendants "$c"; done
}
stop() {
  [ -n "$pid" ] || return 0
  local tree
  tree=$(descendants "$pid")
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 1 250); do
    local alive=0
    for p in $tree; do kill -0 "$p" 2>/dev/null && alive=1; done
    [ $alive = 0 ] && break
    sleep 0.02
  done
  pid=""
}
trap 'stop; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"
BG=E8EEF4  # the start page's background
cp -r "$root/examples/demo" "$work/folder"
# The skin has the page's colour where the view lies; another shade here,
# so the probe sees the page (as in startup_compare.sh).
convert "$work/folder/Graphics/skin.bmp" -fill '#C8D0D8' -opaque "#$BG" -type TrueColor \
  "BMP3:$work/folder/Graphics/skin.bmp"
cp "$build/src/apps/Builder" "$work/folder/Builder"

# "pss anon" in KiB over the process tree of $1 (anon: the part of PSS
# that is the programs' own; the rest, shared files, moves with whatever
# else on the machine maps the same libraries).
memory() {
  local pss=0 anon=0 p s a
  for p in $(descendants "$1"); do
    [ -r "/proc/$p/smaps_rollup" ] || continue
    read -r s a < <(awk '/^Pss:/ {s = $2} /^Pss_Anon:/ {a = $2} END {print s + 0, a + 0}' "/proc/$p/smaps_rollup")
    pss=$((pss + s))
    anon=$((anon + a))
  done
  echo "$pss $anon"
}
failures=0
start() {  # start on|off: prints the seconds to the first paint, sets pid
  local out=""
  if [ "$1" = on ]; then
    out=$("$build/bench/gtk/paint_probe" --width 800 18 98 $BG "$work/folder/Builder") || true
  else
    out=$(WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1 "$build/bench/gtk/paint_probe" --width 800 18 98 $BG \
      "$work/folder/Builder" 2>/dev/null) || true
  fi
  if [ -z "$out" ]; then
    echo "sandbox_compare: $1 showed no page (left out)" >&2
    failures=$((failures + 1))
    return 1
  fi
  pid=${out#* }
  echo "${out% *}"
}
# Is the sandbox really on (and off)? The web process's mount namespace says.
confined() {
  local p
  for p in $(descendants "$pid"); do
    if [ "$(cat "/proc/$p/comm" 2>/dev/null)" = WebKitWebProces ]; then
      [ "$(readlink "/proc/$p/ns/mnt")" != "$(readlink "/proc/$pid/ns/mnt")" ] && echo yes || echo no
      return
    fi
  done
  echo none
}
for side in on off; do
  start $side >/dev/null || true
  sleep 1
  c=$(confined)
  want=$([ $side = on ] && echo yes || echo no)
  [ "$c" = "$want" ] || { echo "sandbox_compare: sandbox $side, but the web process confined: $c" >&2; exit 1; }
  stop
done
: >"$work/on.times"; : >"$work/off.times"; : >"$work/on.memory"; : >"$work/off.memory"
for run in $(seq 1 "$paint_runs"); do
  if [ $((run % 2)) = 1 ]; then order="on off"; else order="off on"; fi
  for side in $order; do
    start $side >>"$work/$side.times" || true
    stop
  done
done
for run in $(seq 1 "$runs"); do
  if [ $((run % 2)) = 1 ]; then order="on off"; else order="off on"; fi
  for side in $order; do
    start $side >/dev/null || continue
    sleep 10
    memory "$pid" >>"$work/$side.memory"
    stop
  done
done
echo "load while measuring (1, 5, 15 min): $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
[ "$failures" = 0 ] || echo "starts that showed no page within a minute (left out): $failures"
t_on=$(median <"$work/on.times") t_off=$(median <"$work/off.times")
m_on=$(cut -d' ' -f1 "$work/on.memory" | median) m_off=$(cut -d' ' -f1 "$work/off.memory" | median)
a_on=$(cut -d' ' -f2 "$work/on.memory" | median) a_off=$(cut -d' ' -f2 "$work/off.memory" | median)
printf 'first paint, demo folder (median of %s): sandbox on %.3f s, off %.3f s, ratio %s (goal <= 1.05)\n' \
  "$paint_runs" "$t_on" "$t_off" "$(ratio "$t_on" "$t_off")"
echo "  times: on $(tr '\n' ' ' <"$work/on.times")/ off $(tr '\n' ' ' <"$work/off.times")"
printf 'PSS 10 s after the first paint (median of %s, KiB): sandbox on %d, off %d, ratio %s (goal <= 1.05)\n' \
  "$runs" "$m_on" "$m_off" "$(ratio "$m_on" "$m_off")"
printf '  own (anonymous) PSS: sandbox on %d, off %d, ratio %s\n' "$a_on" "$a_off" "$(ratio "$a_on" "$a_off")"
echo "figure: sandbox_first_paint_ratio = $(ratio "$t_on" "$t_off")"
echo "figure: sandbox_pss_ratio = $(ratio "$m_on" "$m_off")"
echo "figure: sandbox_anon_pss_ratio = $(ratio "$a_on" "$a_off")"
