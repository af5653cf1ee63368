#!/usr/bin/env bash
# Runs the end-to-end tests (CTest label e2e) RUNS times in a row (20 if not
# given) under `stress-ng --cpu 2`, stopping at the first failure, to show
# that none of them needs a second try. Needs a build (scripts/build.sh) and
# stress-ng. The log of every run stays in build/e2e-soak/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${AMBRELET_BUILD_DIR:-$root/build}"
runs="${1:-20}"
case "$runs" in
  -h|--help) sed -n '2,5s/^# \{0,1\}//p' "$0"; exit 0 ;;
  ''|*[!0-9]*) echo "e2e-soak: RUNS must be a number, not '$runs'" >&2; exit 2 ;;
esac
command -v stress-ng >/dev/null || { echo "e2e-soak: stress-ng is not installed (apt-get install stress-ng)" >&2; exit 1; }
[ -f "$build/CTestTestfile.cmake" ] || { echo "e2e-soak: no build in $build (run scripts/build.sh)" >&2; exit 1; }
logs="$build/e2e-soak"
mkdir -p "$logs"
stress-ng --cpu 2 --timeout 0 >/dev/null 2>&1 &
load=$!
trap 'kill $load 2>/dev/null || true' EXIT
for i in $(seq 1 "$runs"); do
  start=$SECONDS
  if (cd "$build" && ctest --output-on-failure -j "$(nproc)" --timeout 600 -L e2e) >"$logs/run-$i.log" 2>&1; then
    echo "e2e-soak: run $i of $runs clean in $((SECONDS - start)) s, load $(cut -d' ' -f1-3 /proc/loadavg)"
  else
    echo "e2e-soak: run $i of $runs FAILED after $((SECONDS - start)) s; see $logs/run-$i.log" >&2
    grep -E '\*\*\*|Failed|FAIL' "$logs/run-$i.log" >&2 || true
    exit 1
  fi
done
echo "e2e-soak: $runs runs in a row clean"
