#!/usr/bin/env bash
# The demo as a Debian package, the way a user gets it: made with
# "ambrelet package", checked with lintian, desktop-file-validate and
# appstreamcli, installed with apt-get, started by its menu entry's Exec
# line (its window shows the start page), then removed and purged with no
# file of it left behind. Installs into the real system: root only, one at
# a time.
set -euo pipefail
. "$(dirname "$0")/builder-lib.sh"
. "$(dirname "$0")/package-lib.sh"
ambrelet="$build/src/apps/ambrelet"
name=ambrelet-demo-e2e
title="Ambrelet Demo"
dpkg -s "$name" >/dev/null 2>&1 && apt_get purge "$name" >/dev/null

step "package"
# The demo's own keys give the rest (version, summary, maintainer, icon).
deb="$("$ambrelet" package "$src/examples/demo" --deb -o "$work/out" --name "$name" --title "$title" \
  --licence CC0-1.0)" || fail "ambrelet package failed"
[ -f "$deb" ] || fail "no package at '$deb'"
case "$deb" in */"${name}_0.1.0_$(dpkg --print-architecture).deb") ;; *) fail "unexpected file name $deb" ;; esac
ls -l "$deb"
dpkg-deb -c "$deb" >"$work/contents"
# Owned by root, folders 0755, files 0644, the program 0755.
if grep -v ' root/root ' "$work/contents"; then fail "files not owned by root"; fi
awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" {print; bad=1} END {exit bad}' "$work/contents" || fail "folder modes"
awk '$1 ~ /^-/ && $1 != "-rw-r--r--" && $0 !~ /Ambrelet Demo$/ {print; bad=1} END {exit bad}' "$work/contents" ||
  fail "file modes"
grep -q -- '-rwxr-xr-x .*/usr/lib/'"$name"'/Ambrelet Demo$' "$work/contents" || fail "the program is not 0755"
grep -q "/usr/bin/$name -> ../lib/$name/Ambrelet Demo" "$work/contents" || fail "no launcher on the PATH"
for size in 16 22 24 32 48 64 128 256; do
  grep -q "/usr/share/icons/hicolor/${size}x$size/apps/example.ambrelet.ambrelet_demo_e2e.png" "$work/contents" ||
    fail "no ${size}x$size icon"
done
# Dependencies are what the runtime links: WebKitGTK and GTK among them.
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
case "$depends" in *libwebkit2gtk-4.1-0*libc6*|*libc6*libwebkit2gtk-4.1-0*) ;; *) fail "Depends lacks WebKitGTK or libc: $depends" ;; esac
case "$depends" in *libgtk-3-0*) ;; *) fail "Depends lacks GTK: $depends" ;; esac

step "checks"
lint_package "$deb"

step "install"
snapshot "$work/before"
installed+=("$name")
apt_get install "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install failed"; }
dpkg -L "$name" >"$work/$name.list"
entry=/usr/share/applications/example.ambrelet.ambrelet_demo_e2e.desktop
[ -f "$entry" ] || fail "no desktop entry installed"
exec_line="$(sed -n 's/^Exec=//p' "$entry")"
echo "Exec=$exec_line"

step "start from the menu entry"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
# The Exec line has no field codes to expand; it runs by PATH like a menu.
read -r -a command <<<"$exec_line"
(cd / && exec env PATH=/usr/local/bin:/usr/bin:/bin "${command[@]}") &
pid=$!
wid="$(find_window_named 60 "^$title\$")" || fail "no window titled '$title'"
geometry() {
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  WX=$X WY=$Y
}
geometry
# The start page's background in the web panel, as in the demo's own test.
wait_for 60 shows $((WX + 18)) $((WY + 98)) E8EEF4 || fail "the start page is not shown"
import -window root "$build/e2e_package_demo.png" 2>/dev/null || true
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""

step "remove"
apt_get remove "$name" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get remove failed"; }
[ ! -e "/usr/bin/$name" ] || fail "the launcher is left after remove"
no_trace "$work/before" "$name" ambrelet_demo_e2e

step "install again, then purge"
apt_get install "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install failed"; }
[ -x "/usr/bin/$name" ] || fail "not installed again"
apt_get purge "$name" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get purge failed"; }
no_trace "$work/before" "$name" ambrelet_demo_e2e
step "done"
