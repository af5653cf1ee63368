#!/usr/bin/env bash
# Start-up and memory of Builder with the demo against a bare WebKitGTK
# window loading the same start page, on a private Xvfb server.
#   bench/gtk/startup_compare.sh [runs]     (AMBRELET_BUILD_DIR: the build)
# Start-up: from launch until the page's background colour is on the
# screen, polled the same way for both. Memory: resident and proportional
# set of the whole process tree (WebKit's web and network processes
# included) after 10 seconds idle.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${AMBRELET_BUILD_DIR:-$root/build}"
runs="${1:-5}"
if [ -z "${AMBRELET_UNDER_XVFB:-}" ]; then
  AMBRELET_UNDER_XVFB=1 exec "$root/tests/e2e/with-xvfb.sh" env AMBRELET_UNDER_XVFB=1 \
    AMBRELET_BUILD_DIR="$build" bash "$0" "$@"
fi
work="$(mktemp -d)"
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
cp -r "$root/examples/demo/." "$work/"
cp "$build/src/apps/Builder" "$work/Builder"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
page="file://$work/pages/index.htm"
BG=E8EEF4

px() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | head -1; }
now() { date +%s.%N; }
descendants() {
  local p=$1
  echo "$p"
  for c in $(pgrep -P "$p" || true); do descendants "$c"; done
}
# "rss pss" in KiB over the process tree of $1.
memory() {
  local rss=0 pss=0
  for p in $(descendants "$1"); do
    [ -r "/proc/$p/smaps_rollup" ] || continue
    r=$(awk '/^Rss:/ {print $2}' "/proc/$p/smaps_rollup")
    s=$(awk '/^Pss:/ {print $2}' "/proc/$p/smaps_rollup")
    rss=$((rss + ${r:-0}))
    pss=$((pss + ${s:-0}))
  done
  echo "$rss $pss"
}
# launch NAME: starts one program; sets pid, WX, WY (page offset included).
launch() {
  if [ "$1" = runtime ]; then
    "$work/Builder" >/dev/null 2>&1 &
    pid=$!
    wid="$(timeout 60 xdotool search --sync --onlyvisible --name '^Builder$' | head -1)"
    off_x=18 off_y=98
  else
    "$build/bench/gtk/webkit_reference" "$page" 776 468 >/dev/null 2>&1 &
    pid=$!
    wid="$(timeout 60 xdotool search --sync --onlyvisible --name '^webkit_reference$' | head -1)"
    off_x=6 off_y=6
  fi
}
# Seconds from launch to the first painted page.
first_paint() {
  local start end
  start=$(now)
  launch "$1"
  while :; do
    eval "$(xdotool getwindowgeometry --shell "$wid" 2>/dev/null)" || true
    # The runtime's window reaches its final size first; wait for that.
    if [ "$1" != runtime ] || [ "${WIDTH:-0}" = 800 ]; then
      [ "$(px $((X + off_x)) $((Y + off_y)))" = "$BG" ] && break
    fi
    sleep 0.02
  done
  end=$(now)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}
stop() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
  sleep 1
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

# One warm-up start of each (font and file caches), then alternating runs
# so that neither side profits from going second.
for kind in reference runtime; do
  first_paint "$kind" > /dev/null
  stop
  : > "$work/$kind.times"
done
for _ in $(seq 1 "$runs"); do
  for kind in reference runtime; do
    first_paint "$kind" >> "$work/$kind.times"
    stop
  done
done
for kind in reference runtime; do
  launch "$kind"
  sleep 12
  memory "$pid" > "$work/$kind.memory"
  stop
done
ref_t=$(median < "$work/reference.times")
run_t=$(median < "$work/runtime.times")
read -r ref_rss ref_pss < "$work/reference.memory"
read -r run_rss run_pss < "$work/runtime.memory"
printf 'first paint (median of %s): reference %.3f s, runtime %.3f s, ratio %.2f (goal <= 1.30)\n' \
  "$runs" "$ref_t" "$run_t" "$(ratio "$run_t" "$ref_t")"
printf 'RSS after 10 s idle: reference %d KiB, runtime %d KiB, ratio %.2f (goal <= 1.20)\n' \
  "$ref_rss" "$run_rss" "$(ratio "$run_rss" "$ref_rss")"
printf 'PSS after 10 s idle: reference %d KiB, runtime %d KiB, ratio %.2f\n' \
  "$ref_pss" "$run_pss" "$(ratio "$run_pss" "$ref_pss")"
echo "first paint times: reference $(tr '\n' ' ' < "$work/reference.times")"
echo "                   runtime   $(tr '\n' ' ' < "$work/runtime.times")"
