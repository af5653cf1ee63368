#!/usr/bin/env bash
# Runs one end-to-end test command under a private Xvfb server.
# A private server per test keeps tests independent and lets CTest run
# them in parallel.
set -euo pipefail
if ! command -v Xvfb >/dev/null; then
  echo "with-xvfb: Xvfb is not installed" >&2
  exit 1
fi
for n in $(seq 90 190); do
  if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then
    disp=$n
    break
  fi
done
Xvfb ":${disp}" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
trap 'kill $xpid 2>/dev/null || true; wait $xpid 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  [ -e "/tmp/.X11-unix/X${disp}" ] && break
  sleep 0.05
done
export DISPLAY=":${disp}"
export GDK_BACKEND=x11
export NO_AT_BRIDGE=1
export WEBKIT_DISABLE_COMPOSITING_MODE=1
"$@"
