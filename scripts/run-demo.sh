#!/usr/bin/env bash
# Installs what is needed, builds, and runs the main job on the demo
# Ambrelet in examples/demo.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${AMBRELET_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
exec "$build/src/apps/ambrelet" check "$root/examples/demo"
