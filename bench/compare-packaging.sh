#!/usr/bin/env bash
# Compares extracting a ZLB archive with `tar xzf` and `unzip` of the same
# content: wall time, CPU time and peak memory of each.
#
#   bench/compare-packaging.sh [build dir] [megabytes]
#
# The content is the benchmark's mixed data (text, pictures, already
# compressed data), generated below a private folder in /tmp and deleted at
# the end.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
mb="${2:-200}"
amb="$build/src/apps/ambrelet"
gen="$build/bench/bench_packaging"
for tool in "$amb" "$gen"; do
  [ -x "$tool" ] || { echo "missing $tool (build the ambrelet and bench_packaging targets)" >&2; exit 2; }
done
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time" >&2; exit 2; }

work="$(mktemp -d /tmp/compare-packaging-XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/data"
"$gen" --generate "$work/data" "$mb"
(cd "$work/data" && ls) >"$work/list"

"$amb" archive create --no-progress --level default "$work/data.zlb" "$work"/data/*
tar -C "$work/data" -czf "$work/data.tar.gz" .
have_zip=0
if command -v zip >/dev/null && command -v unzip >/dev/null; then
  (cd "$work/data" && zip -q -6 "$work/data.zip" ./*)
  have_zip=1
fi

measure() {  # measure <label> <command...>
  local label="$1"; shift
  rm -rf "$work/out"; mkdir "$work/out"; sync
  /usr/bin/time -f "%e %U %S %M" -o "$work/t" "$@" >/dev/null 2>&1
  read -r wall user sys rss <"$work/t"
  printf "%-22s %7.2f s wall %7.2f s cpu %8.1f MiB peak\n" "$label" "$wall" \
    "$(echo "$user + $sys" | bc)" "$(echo "scale=1; $rss / 1024" | bc)"
}

echo "Extracting ${mb} MB of mixed content (archive sizes:" \
  "zlb $(du -m "$work/data.zlb" | cut -f1) MB," \
  "tar.gz $(du -m "$work/data.tar.gz" | cut -f1) MB$([ $have_zip = 1 ] && echo ", zip $(du -m "$work/data.zip" | cut -f1) MB"))"
for round in 1 2; do
  measure "ambrelet extract" "$amb" archive extract --no-progress "$work/data.zlb" "$work/out"
  measure "tar xzf" tar -C "$work/out" -xzf "$work/data.tar.gz"
  [ $have_zip = 1 ] && measure "unzip" unzip -q "$work/data.zip" -d "$work/out"
done
