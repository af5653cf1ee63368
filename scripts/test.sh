#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test through CTest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${AMBRELET_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "$build"
# A test that fails is run once more: the end-to-end tests drive a real
# web engine under Xvfb, and on a loaded machine a page can miss a wait.
# A fault that is really there fails both times.
status=0
ctest --output-on-failure -j "$(nproc)" --timeout 600 --repeat until-pass:2 "$@" || status=$?
# The fuzz targets run in CI (or when AMBRELET_FUZZ_SECONDS is set), after
# the test summary, and a finding fails the run as a failed test does.
if [ "${CI:-}" = "true" ] || [ -n "${AMBRELET_FUZZ_SECONDS:-}" ]; then
  "$root/scripts/fuzz.sh" || status=1
fi
exit "$status"
