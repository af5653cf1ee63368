#!/usr/bin/env bash
# Runs one end-to-end test command under a private Xvfb server.
# A private server per test keeps tests independent and lets CTest run
# them in parallel. The server picks a free display number itself and
# reports it once it accepts connections, so two tests starting at the
# same moment can never share (and kill) one server. -noreset: without it
# the server resets whenever its last client leaves, and a program that
# connects at that moment (while a script polls with xdotool or import)
# fails with "cannot open the display".
# --screen WxHxDEPTH: the screen's size (1280x1024x24 unless given), for
# tests at a scale above 1.
set -euo pipefail
screen=1280x1024x24
if [ "${1:-}" = --screen ]; then
  screen=$2
  shift 2
fi
if ! command -v Xvfb >/dev/null; then
  echo "with-xvfb: Xvfb is not installed" >&2
  exit 1
fi
dfile=$(mktemp)
Xvfb -displayfd 7 -screen 0 "$screen" -nolisten tcp -noreset 7>"$dfile" >/dev/null 2>&1 &
xpid=$!
trap 'kill $xpid 2>/dev/null || true; wait $xpid 2>/dev/null || true; rm -f "$dfile"' EXIT
disp=""
for _ in $(seq 1 200); do
  disp=$(tr -dc '0-9' <"$dfile")
  [ -n "$disp" ] && break
  if ! kill -0 "$xpid" 2>/dev/null; then
    echo "with-xvfb: Xvfb did not start" >&2
    exit 1
  fi
  sleep 0.05
done
if [ -z "$disp" ]; then
  echo "with-xvfb: Xvfb reported no display in 10 s" >&2
  exit 1
fi
export DISPLAY=":${disp}"
export GDK_BACKEND=x11
export NO_AT_BRIDGE=1
export WEBKIT_DISABLE_COMPOSITING_MODE=1
"$@"
