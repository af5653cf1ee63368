#!/usr/bin/env bash
# Makes Ambrelet's own Debian package from a build folder, with the tools
# "ambrelet package" uses: cmake --install into a staging root under /usr,
# the copyright and changelog Debian asks for, the dependencies that
# dpkg-shlibdeps finds for the programs, then dpkg-deb with every file
# owned by root. Writes <build>/ambrelet_<version>_<architecture>.deb and
# prints its path.
#
#   scripts/make-deb.sh <build folder> <version>
# (cmake --build build --target deb runs it.)
set -euo pipefail
build="$(cd "${1:?build folder}" && pwd)"
version="${2:?version}"
maintainer="${AMBRELET_MAINTAINER:-Ambrelet maintainers <maintainers@users.noreply.c-seed-4b2c7782.example>}"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
root="$stage/root"

DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
tools="$root/usr/lib/ambrelet"
programs=()
for p in "$tools"/*; do programs+=("$p"); done
# As dh_strip does: no debugging symbols, comments or notes.
strip --remove-section=.comment --remove-section=.note --strip-unneeded "${programs[@]}"

date="${SOURCE_DATE_EPOCH:-$(date +%s)}"
doc="$root/usr/share/doc/ambrelet"
mkdir -p "$doc"
cat >"$doc/copyright" <<COPYRIGHT
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Ambrelet

Files: *
Copyright: $(date -u -d "@$date" +%Y) The Ambrelet authors
License: Ambrelet
 The authors have not yet chosen a licence for Ambrelet; until they do, they
 keep every right in it.
COPYRIGHT
printf 'ambrelet (%s) unstable; urgency=medium\n\n  * Ambrelet %s.\n\n -- %s  %s\n' \
  "$version" "$version" "$maintainer" "$(date -u -R -d "@$date")" | gzip -9n >"$doc/changelog.gz"

# What the programs link, as Debian's own tool says it.
mkdir -p "$stage/source/debian"
printf 'Source: ambrelet\n\nPackage: ambrelet\nArchitecture: any\n' >"$stage/source/debian/control"
args=()
for p in "${programs[@]}"; do args+=("-e$p"); done
shlibs="$(cd "$stage/source" && dpkg-shlibdeps -O "${args[@]}" 2>/dev/null)"
shlibs="${shlibs#shlibs:Depends=}"
arch="$(dpkg --print-architecture)"

find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "${programs[@]}"
size="$(du -k -s --apparent-size "$root" | cut -f1)"
mkdir -p "$root/DEBIAN"
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
# "ambrelet package" builds with dpkg-deb, dpkg-shlibdeps and strip.
cat >"$root/DEBIAN/control" <<CONTROL
Package: ambrelet
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $size
Depends: $shlibs, dpkg-dev, binutils
Section: devel
Priority: optional
Description: custom browser applications: runtime, installer and tool
 Ambrelet runs custom browser applications: web pages inside a freely
 shaped, skinned window with image buttons, labels, edit fields, panels
 and several web views, all described by a project folder.
 .
 The ambrelet command makes such projects from templates, checks them,
 bundles them into one executable and makes installers and Debian
 packages of them. The runtime, the installer wizard and the uninstaller
 are in /usr/lib/ambrelet.
CONTROL
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
out="${3:-$build}/ambrelet_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$out.part" >/dev/null
mv "$out.part" "$out"
echo "$out"
