#!/usr/bin/env bash
# The demo with a screen reader's view of it: the real accessibility bus
# (AT-SPI) on a private D-Bus session, read and driven by
# desktop_access.py (roles, names, actions, states, Tab and Enter).
# With AMBRELET_SHOTS_DIR set, the list of controls is kept there.
set -euo pipefail
. "$(dirname "$0")/builder-lib.sh"

for need in dbus-run-session /usr/libexec/at-spi-bus-launcher; do
  command -v "$need" >/dev/null || fail "$need is missing (scripts/install-deps.sh installs it)"
done
/usr/bin/python3 -c 'import pyatspi' || fail "python3-pyatspi is missing (scripts/install-deps.sh installs it)"

cp -r "$src/examples/demo/." "$work/"
cp "$build/src/apps/Builder" "$work/Builder"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
# The test wrapper turns the bridge off for every other test.
unset NO_AT_BRIDGE
list="${AMBRELET_SHOTS_DIR:-$work}/accessible-names.txt"

# Inside a private session bus: the accessibility bus is started on
# demand through it, and goes with it.
cat >"$work/session.sh" <<INNER
set -euo pipefail
"$work/Builder" &
builder=\$!
trap 'kill \$builder 2>/dev/null || true' EXIT
for _ in \$(seq 1 200); do
  wid="\$(xdotool search --onlyvisible --name '^Builder\$' 2>/dev/null | head -1)" || true
  [ -n "\$wid" ] && break
  sleep 0.3
done
[ -n "\$wid" ] || { echo "FAIL: no window" >&2; exit 1; }
/usr/bin/python3 "$src/tests/e2e/desktop_access.py" "\$wid" "$list"
INNER
dbus-run-session -- bash "$work/session.sh" || fail "the accessibility walk failed"
