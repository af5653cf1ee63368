#!/usr/bin/env bash
# The time of one window.external.QX2GetValue round trip from a page
# script: Builder shows bench/bridge/bench.htm, which times 1000 calls (in
# groups of 10: the page's clock ticks in milliseconds) and hands the
# figures back through the bridge. Needs a display;
# without one, run it as  tests/e2e/with-xvfb.sh bench/bridge_roundtrip.sh
# Build first (Builder); AMBRELET_BUILD_DIR names another build folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${AMBRELET_BUILD_DIR:-$root/build}"
work="$(mktemp -d)"
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

cp "$root/bench/bridge/Config.WEX" "$root/bench/bridge/bench.htm" "$work/"
cat > "$work/result.sh" <<'SH'
#!/bin/sh
echo "$@" > "$(dirname "$0")/result.tmp" && mv "$(dirname "$0")/result.tmp" "$(dirname "$0")/result.txt"
SH
chmod +x "$work/result.sh"
cp "$build/src/apps/Builder" "$work/Builder"
"$work/Builder" &
pid=$!
for _ in $(seq 1 600); do
  [ -s "$work/result.txt" ] && break
  kill -0 "$pid" 2>/dev/null || { echo "Builder ended before the result" >&2; exit 1; }
  sleep 0.1
done
[ -s "$work/result.txt" ] || { echo "no result within 60 s" >&2; exit 1; }
echo "QX2GetValue round trip over 1000 calls: $(cat "$work/result.txt")"
