#!/usr/bin/env bash
# Figures of "ambrelet package" on the demo:
#   - building the package against dpkg-deb alone on the same tree (wall
#     and CPU seconds, the median of RUNS runs each);
#   - the package's size against tar.xz of the same files;
#   - start-up of the application as the package installs it (the project
#     in a folder beside the runtime) against the same project bundled into
#     the runtime (unpacked at each start): spawn to the first visible
#     window, the median of RUNS runs each. Needs a display: run it under
#     tests/e2e/with-xvfb.sh.
#
#   tests/e2e/with-xvfb.sh bench/package.sh [build dir] [runs]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
runs="${2:-5}"
amb="$build/src/apps/ambrelet"
[ -x "$amb" ] || { echo "missing $amb" >&2; exit 2; }
work="$(mktemp -d /tmp/bench-package-XXXXXX)"
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
median() { sort -n | awk '{a[NR]=$1} END {m=(NR+1)/2; printf "%.3f", (a[int(m)]+a[int(m+0.5)])/2}'; }
# timed FILE COMMAND...: appends "wall cpu" of one run to FILE.
timed() {
  local file=$1
  shift
  /usr/bin/time -f "%e %U %S" -o "$work/t" "$@" >/dev/null
  awk '{printf "%s %.2f\n", $1, $2 + $3}' "$work/t" >>"$file"
}

for i in $(seq "$runs"); do
  timed "$work/package" "$amb" package "$root/examples/demo" --deb -o "$work/out" --licence CC0-1.0
done
deb="$(ls "$work"/out/*.deb)"
dpkg-deb -R "$deb" "$work/tree"
for i in $(seq "$runs"); do timed "$work/dpkg" dpkg-deb --root-owner-group -Zxz --build "$work/tree" "$work/alone.deb"; done
tar -C "$work/tree" --exclude=./DEBIAN --owner=0 --group=0 -cJf "$work/files.tar.xz" .

pw="$(cut -d' ' -f1 "$work/package" | median)" pc="$(cut -d' ' -f2 "$work/package" | median)"
dw="$(cut -d' ' -f1 "$work/dpkg" | median)" dc="$(cut -d' ' -f2 "$work/dpkg" | median)"
echo "build, median of $runs (wall s / CPU s):"
echo "  ambrelet package  $pw / $pc"
echo "  dpkg-deb alone    $dw / $dc"
awk -v a="$pw" -v b="$dw" -v c="$pc" -v d="$dc" 'BEGIN {printf "  ratio             %.2f x wall, %.2f x CPU\n", a / b, c / d}'
ds="$(stat -c %s "$deb")" ts="$(stat -c %s "$work/files.tar.xz")"
echo "size: package $ds bytes, tar.xz of the same files $ts bytes ($(awk -v a="$ds" -v b="$ts" 'BEGIN {printf "%.2f", a / b}') x)"

[ -n "${DISPLAY:-}" ] || { echo "no display: start-up not measured"; exit 0; }
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
folder="$(ls -d "$work"/tree/usr/lib/*/)"
program="$(find "$folder" -maxdepth 1 -type f -perm -u+x | head -1)"
title="$(basename "$program")"
mkdir -p "$work/bundle"
"$amb" bundle "$root/examples/demo" -o "$work/bundle/$title" --no-progress
# start FILE PROGRAM: appends the seconds from spawn to a visible window.
start() {
  local t0 t1
  t0="$(date +%s.%N)"
  "$2" &
  pid=$!
  until xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; do sleep 0.02; done
  t1="$(date +%s.%N)"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
  awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.3f\n", b - a}' >>"$1"
}
for i in $(seq "$runs"); do
  start "$work/folder" "$program"
  start "$work/bundled" "$work/bundle/$title"
done
echo "start-up to the first visible window, median of $runs:"
echo "  folder (as packaged) $(median <"$work/folder") s"
echo "  bundle               $(median <"$work/bundled") s"
