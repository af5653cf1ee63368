#!/usr/bin/env bash
# Installs what is needed, builds, checks the demo Ambrelet in
# examples/demo and runs it.
#
# Builder reads its project from its own folder, so the demo is laid out in
# <build>/demo: a copy of the runtime beside links to the project's files.
# Without a display (no $DISPLAY), the demo runs under a private Xvfb
# server and a screenshot is left in <build>/demo-screenshot.png.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${AMBRELET_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
AMBRELET_BUILD_DIR="$build" "$root/scripts/build.sh"
"$build/src/apps/ambrelet" check "$root/examples/demo"

demo="$build/demo"
rm -rf "$demo"
mkdir -p "$demo"
for item in "$root"/examples/demo/*; do
  ln -s "$item" "$demo/$(basename "$item")"
done
# A copy, not a link: the runtime finds its project next to its real file.
cp "$build/src/apps/Builder" "$demo/Builder"

if [ -n "${DISPLAY:-}" ]; then
  exec "$demo/Builder" "$@"
fi
echo "run-demo: no display; running the demo under Xvfb for 15 seconds" >&2
"$root/tests/e2e/with-xvfb.sh" bash -c '
  "$1/Builder" & pid=$!
  sleep 15
  import -window root "$2" || true
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
' run-demo "$demo" "$build/demo-screenshot.png"
echo "run-demo: screenshot in $build/demo-screenshot.png"
