#!/usr/bin/env bash
# ambrelet package: every mistake an author can make is named before
# anything is written; a good project gives a package whose fields, files,
# modes, icons, menu entry and metainfo are right, with the options winning
# over the project's keys. payload-probe stands in for the runtime (it is an
# ELF program that links libraries, as dpkg-shlibdeps needs).
. "$(dirname "$0")/cli-lib.sh"
demo="$SRC/examples/demo"
arch="$(dpkg --print-architecture)"
pkg() { "$AMB" package "$@" --runtime "$PROBE"; }

# A project whose keys are all good but the licence's text.
cp -r "$demo" "$T/demo"
printf 'not a picture\n' >"$T/broken.png"
long="$(printf 'x%.0s' $(seq 81))"

# option | the message that must name the mistake
while IFS='|' read -r options message; do
  out="$T/out-$RANDOM"
  eval "set -- $options"
  expect_rc 1 "$options" pkg "$T/demo" --deb -o "$out" --licence CC0-1.0 "$@"
  grep -qF -- "$message" "$T/err" || fail "$options: no '$message' in: $(cat "$T/err")"
  grep -q "no package written (1 problem)" "$T/err" || fail "$options: not told that nothing was written: $(cat "$T/err")"
  [ ! -e "$out" ] || fail "$options: the output folder was made"
done <<ROWS
--icon $T/none.png|$T/none.png: the icon picture does not exist
--icon $T/broken.png|the icon picture is neither a PNG nor an uncompressed BMP file
--name my_app|package name "my_app": a package name holds only lower-case letters
--name My-App|package name "My-App": a package name starts with a lower-case letter
--name x|package name "x": a package name needs at least two characters
--version v1.0|version "v1.0": a version starts with a digit
--version 1.0-|a version does not end with "-"
--version a:1.0|the part before ":" (the epoch) must be a number
--version '1.0 beta'|a version holds only letters, digits
--maintainer Ann|write the maintainer as Name <mail address>
--maintainer 'Ann <ann>'|write the maintainer as Name <mail address>
--summary $long|the summary has 81 characters; at most 80 are allowed
--homepage ftp://example.org|the homepage is an http:// or https:// address
--app-id org.example|an application id has at least three parts
--app-id org.example.9lives|no part of an application id starts with a digit
--licence MIT|licence MIT: Debian ships no text of it; give it with --licence-file
--licence-file $T/none.txt|$T/none.txt: no such licence file
--title a/b|title "a/b": it names the program file
ROWS

# Several mistakes: all of them at once.
expect_rc 1 "three mistakes" pkg "$T/demo" --deb -o "$T/three" --name X --version x --licence MIT
grep -q "no package written (3 problems)" "$T/err" || fail "three mistakes: $(cat "$T/err")"
[ "$(grep -c '^ambrelet package: ' "$T/err")" = 4 ] || fail "three mistakes, not one line each: $(cat "$T/err")"
expect_rc 2 "no kind" "$AMB" package "$T/demo" -o "$T/x"
grep -q -- "--deb" "$T/err" || fail "no kind: not told to say --deb"
expect_rc 1 "not a project" pkg "$T" --deb -o "$T/x"

# The project's keys alone (and the licence): its name, version and icon.
expect_rc 0 "from the keys" pkg "$T/demo" --deb -o "$T/keys" --licence CC0-1.0
deb="$T/keys/ambrelet-demo_0.1.0_$arch.deb"
[ "$(cat "$T/out")" = "$deb" ] || fail "printed '$(cat "$T/out")', not $deb"
[ -f "$deb" ] || fail "no $deb"
ls -A "$T/keys" | grep -q '^\.' && fail "a partial file is left beside the package"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = ambrelet-demo ] || fail "Package: $(field Package)"
[ "$(field Version)" = 0.1.0 ] || fail "Version: $(field Version)"
[ "$(field Maintainer)" = "Ambrelet maintainers <maintainers@users.noreply.c-seed-4b2c7782.example>" ] || fail "Maintainer"
[ "$(field Homepage)" = https://ambrelet.example/demo ] || fail "Homepage"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture"
field Depends | grep -q 'libc6 (>= ' || fail "Depends lacks libc6: $(field Depends)"
field Description | awk 'length > 80 {exit 1}' || fail "a description line is longer than 80"
dpkg-deb -c "$deb" >"$T/contents"
grep -v ' root/root ' "$T/contents" && fail "files not owned by root"
grep -q -- '^-rwxr-xr-x .* ./usr/lib/ambrelet-demo/demo$' "$T/contents" || fail "the program is not 0755"
grep -q -- '^-rw-r--r-- .* ./usr/lib/ambrelet-demo/Config.WEX$' "$T/contents" || fail "the project is not beside it"
grep -q -- '^-rw-r--r-- .* ./usr/lib/ambrelet-demo/pages/index.htm$' "$T/contents" || fail "the pages are not there"
grep -q -- '/usr/bin/ambrelet-demo -> ../lib/ambrelet-demo/demo$' "$T/contents" || fail "no launcher"
grep -q -- '/usr/share/doc/ambrelet-demo/changelog.gz$' "$T/contents" || fail "no changelog"
awk '$1 ~ /^d/ && $1 != "drwxr-xr-x"' "$T/contents" | grep . && fail "folder modes"
mkdir "$T/x" && dpkg-deb -x "$deb" "$T/x"
entry="$T/x/usr/share/applications/example.ambrelet.ambrelet_demo.desktop"
grep -qx 'Exec=ambrelet-demo' "$entry" || fail "Exec line: $(cat "$entry")"
grep -qx 'Name=demo' "$entry" || fail "Name line"
grep -qx 'Icon=example.ambrelet.ambrelet_demo' "$entry" || fail "Icon line"
desktop-file-validate "$entry" >"$T/dfv" 2>&1 && [ ! -s "$T/dfv" ] || fail "desktop-file-validate: $(cat "$T/dfv")"
appstreamcli validate --no-net "$T/x/usr/share/metainfo/example.ambrelet.ambrelet_demo.metainfo.xml" >"$T/asv" 2>&1 ||
  fail "appstreamcli: $(cat "$T/asv")"
grep -q '^E:\|^W:' "$T/asv" && fail "appstreamcli: $(cat "$T/asv")"
for size in 16 22 24 32 48 64 128 256; do
  icon="$T/x/usr/share/icons/hicolor/${size}x$size/apps/example.ambrelet.ambrelet_demo.png"
  [ "$(identify -format '%wx%h %[channels]' "$icon" 2>/dev/null)" = "${size}x$size srgba" ] ||
    fail "icon $size: $(identify "$icon" 2>&1)"
done
# The BMP's magenta corner is transparent; its middle is the picture's.
[ "$(convert "$T/x/usr/share/icons/hicolor/256x256/apps/example.ambrelet.ambrelet_demo.png" -format '%[fx:int(255*a)]' -crop 1x1+0+0 info:)" = 0 ] ||
  fail "the key colour is not transparent"
[ "$(convert "$T/x/usr/share/icons/hicolor/256x256/apps/example.ambrelet.ambrelet_demo.png" -crop 1x1+128+128 -format '%[hex:p{0,0}]' info:)" = \
  "$(convert "$demo/Graphics/icon.bmp" -crop 1x1+128+128 -format '%[hex:p{0,0}]' info:)FF" ] || fail "the 256 icon is not the picture"
zcat "$T/x/usr/share/man/man1/ambrelet-demo.1.gz" | grep -q '^\.TH AMBRELET\\-DEMO 1' || fail "no manual page"
grep -q '^License: CC0-1.0$' "$T/x/usr/share/doc/ambrelet-demo/copyright" || fail "copyright licence"
(cd "$T/x" && md5sum -c --quiet <(dpkg-deb -I "$deb" md5sums)) || fail "md5sums do not match the files"

# Options win over keys; a PNG icon read back gives the same pixels, and
# a licence text of the author's own goes into the copyright.
png="$T/x/usr/share/icons/hicolor/64x64/apps/example.ambrelet.ambrelet_demo.png"
printf 'Permission is hereby granted.\n\nTHE SOFTWARE IS PROVIDED "AS IS".\n' >"$T/LICENCE"
expect_rc 0 "options win" pkg "$T/demo" --deb -o "$T/opts" --version 2:1.5-3 --name demo-two --title "Demo Two" \
  --licence MIT --licence-file "$T/LICENCE" --icon "$png" --app-id org.example.DemoTwo
deb="$T/opts/demo-two_1.5-3_$arch.deb"
[ -f "$deb" ] || fail "no $deb"
[ "$(dpkg-deb -f "$deb" Version)" = 2:1.5-3 ] || fail "the version option did not win"
mkdir "$T/y" && dpkg-deb -x "$deb" "$T/y"
[ -e "$T/y/usr/share/doc/demo-two/changelog.Debian.gz" ] || fail "a revised version carries no changelog.Debian.gz"
[ -e "$T/y/usr/lib/demo-two/Demo Two" ] || fail "the title does not name the program"
[ "$(compare -metric AE "$png" "$T/y/usr/share/icons/hicolor/64x64/apps/org.example.DemoTwo.png" null: 2>&1)" = 0 ] ||
  fail "the PNG icon did not come back the same at its own size"
grep -q '^ Permission is hereby granted\.$' "$T/y/usr/share/doc/demo-two/copyright" &&
  grep -q '^ \.$' "$T/y/usr/share/doc/demo-two/copyright" || fail "the licence text: $(cat "$T/y/usr/share/doc/demo-two/copyright")"
grep -q 'small\|scaled up' "$T/err" && fail "a 64-pixel icon draws a warning"

# ambrelet check knows the keys and warns of a missing icon.
sed -i 's/^Icon=Graphics\\icon.bmp/Icon=Graphics\\gone.bmp/' "$T/demo/Config.WEX"
expect_rc 1 "check, missing icon" "$AMB" check --strict --quiet "$T/demo"
grep -q 'Config.WEX:64: warning: the picture "Graphics\\gone.bmp" does not exist' "$T/out" "$T/err" ||
  fail "check does not name the missing icon: $(cat "$T/out" "$T/err")"
grep -q 'Package' "$T/out" "$T/err" && fail "check does not know the package keys: $(cat "$T/out" "$T/err")"
finish
