#!/usr/bin/env bash
# Ambrelet's own Debian package: checked with lintian, installed with
# apt-get, then the installed tools alone (no build tree on the PATH) make
# a project, check it, bundle it, make its installer and its package, and
# the bundle starts; removed and purged with no file of it left behind.
# Installs into the real system: root only, one at a time.
set -euo pipefail
. "$(dirname "$0")/builder-lib.sh"
. "$(dirname "$0")/package-lib.sh"
if dpkg -s ambrelet >/dev/null 2>&1; then
  echo "SKIP: an ambrelet package is installed on this system; the test would replace it"
  exit 77
fi

step "package"
version="$("$build/src/apps/ambrelet" --version | cut -d' ' -f2)"
deb="$("$src/scripts/make-deb.sh" "$build" "$version" "$work")" || fail "make-deb.sh failed"
ls -l "$deb"
dpkg-deb -c "$deb" >"$work/contents"
if grep -v ' root/root ' "$work/contents"; then fail "files not owned by root"; fi
for f in /usr/lib/ambrelet/Builder /usr/lib/ambrelet/Setup /usr/lib/ambrelet/Uninstall /usr/lib/ambrelet/ambrelet; do
  grep -q -- "-rwxr-xr-x .*\.$f\$" "$work/contents" || fail "$f missing or not 0755"
done
grep -q "/usr/bin/ambrelet -> ../lib/ambrelet/ambrelet" "$work/contents" || fail "no ambrelet on the PATH"
grep -q "/usr/share/bash-completion/completions/ambrelet$" "$work/contents" || fail "no completion"
grep -q "/usr/share/man/man1/ambrelet.1.gz$" "$work/contents" || fail "no manual page"

step "checks"
lint_package "$deb"

step "install"
snapshot "$work/before"
installed+=(ambrelet)
apt_get install "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install failed"; }
dpkg -L ambrelet >"$work/ambrelet.list"

step "the installed tools, with no build tree"
export PATH=/usr/local/bin:/usr/bin:/bin XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
cd "$work"
[ "$(command -v ambrelet)" = /usr/bin/ambrelet ] || fail "ambrelet is not the installed one"
ambrelet new tour >/dev/null || fail "ambrelet new"
ambrelet check --strict --quiet tour || fail "the new project does not check clean"
ambrelet bundle tour -o Tour --no-progress || fail "ambrelet bundle"
ambrelet setup tour -o TourSetup || fail "ambrelet setup"
[ -x TourSetup ] || fail "no installer written"
ambrelet package tour --deb -o pk --version 1.0 --summary "A tour" --maintainer "Tour Maker <tour@example.org>" \
  --licence CC0-1.0 --homepage https://tour.example.org/ --icon tour/Graphics/skin.bmp >"$work/pk.out" ||
  fail "ambrelet package"
dpkg-deb -f "$(cat "$work/pk.out")" Depends | grep -q libwebkit2gtk-4.1-0 || fail "the tour's package lacks its dependencies"

step "the bundle starts"
./Tour &
pid=$!
find_window_named 60 '^Tour$' >/dev/null || fail "the bundled tour shows no window"
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""
cd /

step "remove"
apt_get remove ambrelet >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get remove failed"; }
[ ! -e /usr/bin/ambrelet ] || fail "ambrelet is left after remove"
no_trace "$work/before" ambrelet

step "install again, then purge"
apt_get install "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install failed"; }
apt_get purge ambrelet >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get purge failed"; }
no_trace "$work/before" ambrelet
step "done"
