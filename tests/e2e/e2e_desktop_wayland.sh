#!/usr/bin/env bash
# The demo on a Wayland session: weston with its headless back end and
# XWayland, the programs drawing through XWayland (docs/desktops.md). The
# demo starts, shows its start page, its shaped window is mapped at the
# designed size with its outline. Without X
# (a Wayland session without XWayland, or no session at all) the programs
# say what is missing.
set -euo pipefail
. "$(dirname "$0")/builder-lib.sh"

command -v weston >/dev/null || fail "weston is missing (scripts/install-deps.sh installs it)"
command -v Xwayland >/dev/null || fail "Xwayland is missing (scripts/install-deps.sh installs it)"

# The application's folder apart from the session's folders: the web
# process sees the application's folder read-only.
app="$work/app"
mkdir -p "$app"
cp -r "$src/examples/demo/." "$app/"
cp "$build/src/apps/Builder" "$app/Builder"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"

step "no X display"
# A Wayland session without XWayland: the message names what is missing.
out="$(env -u DISPLAY WAYLAND_DISPLAY=wayland-none XDG_SESSION_TYPE=wayland "$app/Builder" 2>&1)" && fail "started without X"
grep -q "no XWayland" <<<"$out" || fail "unclear message without XWayland: $out"
grep -q "xwayland" <<<"$out" || fail "the message does not name the package: $out"
out="$(env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE "$app/Builder" 2>&1)" && fail "started without a display"
grep -q "neither DISPLAY" <<<"$out" || fail "unclear message without any display: $out"
echo "$out"

xvfb_display="$DISPLAY"
step "weston (headless) with XWayland"
socket="wayland-ambrelet-$$"
weston --backend=headless-backend.so --xwayland --socket="$socket" --width=1600 --height=1200 \
  --log="$work/weston.log" >/dev/null 2>&1 &
weston_pid=$!
trap 'kill $weston_pid 2>/dev/null || true; wait $weston_pid 2>/dev/null || true; cleanup' EXIT
listening() { grep -q "xserver listening on display" "$work/weston.log" 2>/dev/null; }
wait_for 30 listening || { cat "$work/weston.log" >&2; fail "weston started no XWayland"; }
xdisplay="$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log" | head -1)"
# What a Wayland session gives its programs.
export WAYLAND_DISPLAY="$socket" DISPLAY="$xdisplay" XDG_SESSION_TYPE=wayland
echo "weston on $WAYLAND_DISPLAY, XWayland on $DISPLAY"

# XWayland starts when its first client connects.
"$app/Builder" 2>"$work/builder.err" &
pid=$!
wid="$(find_window_named 90 '^Builder$')" || { cat "$work/builder.err" >&2; fail "no window on XWayland"; }
full_size() { eval "$(xdotool getwindowgeometry --shell "$wid")"; [ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ]; }
wait_for 30 full_size || fail "window ${WIDTH}x$HEIGHT, expected the designed 800x600"
xwininfo -id "$wid" | grep -q "Map State: IsViewable" || fail "the window is not mapped"
WX=$X WY=$Y
echo "window $wid at $WX,$WY size ${WIDTH}x$HEIGHT"

step "start page"
# What the window shows (XWayland keeps each window's pixels).
wpx() { import -window "$wid" -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | head -1; }
page_shown() { [ "$(wpx 18 98)" = E8EEF4 ]; }
wait_for 60 page_shown || fail "start page not shown (pixel $(wpx 18 98))"
skin="$(convert "$app/Graphics/skin.bmp" -format '%[hex:p{400,40}]' info: | cut -c1-6)"
[ "$(wpx 400 40)" = "$skin" ] || fail "the skin is not painted ($(wpx 400 40), expected $skin)"

step "shape"
# The outline, as XWayland holds it: the window has a bounding shape (its
# cut-out corners are left out of it; "No window shape defined" otherwise).
shape="$(xwininfo -shape -id "$wid")"
grep -q "Window shape extents: *800x600" <<<"$shape" || fail "the window has no outline: $(tail -3 <<<"$shape")"
# What the window shows at its cut-out corner: nothing of the key colour.
[ "$(wpx 0 0)" != FF00FF ] || fail "the cut-out corner shows the key colour"

# Weston's headless back end has no seat: XWayland 22.1 aborts when the
# pointer is moved (XTEST motion), and no window gets the keyboard, so no
# button can be clicked here (docs/desktops.md).
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""
echo "the demo ran on weston through XWayland"
