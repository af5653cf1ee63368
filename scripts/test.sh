#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test through CTest.
# Extra arguments go to both CTest runs (for example -R name).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${AMBRELET_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
status=0
# The fuzz targets run in CI (or when AMBRELET_FUZZ_SECONDS is set) before
# the tests, so the test summary closes the output; a finding fails the run.
if [ "${CI:-}" = "true" ] || [ -n "${AMBRELET_FUZZ_SECONDS:-}" ]; then
  "$root/scripts/fuzz.sh" || status=1
fi
cd "$build"
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
# Every test gets one try: a test that needs a second one has a fault to
# find (a missing wait or a real race), not a retry to hide it behind.
ctest --output-on-failure -j "$(nproc)" --timeout 600 -LE e2e "$@" | tee "$logs/core.txt" || status=1
# The end-to-end tests drive the real engine under private Xvfb servers.
ctest --output-on-failure -j "$(nproc)" --timeout 600 -L e2e "$@" | tee "$logs/e2e.txt" || status=1
# One closing line over both runs.
total() { sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1 \2/p' "$1" | tail -n 1; }
read -r f1 n1 <<<"$(total "$logs/core.txt")" || true
read -r f2 n2 <<<"$(total "$logs/e2e.txt")" || true
failed=$(( ${f1:-0} + ${f2:-0} ))
passed=$(( ${n1:-0} + ${n2:-0} - failed ))
[ "$failed" -eq 0 ] || status=1
echo "ctest: ${passed} passed, ${failed} failed"
exit "$status"
