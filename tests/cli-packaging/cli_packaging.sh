#!/usr/bin/env bash
# Usage: cli_packaging.sh <ambrelet> <payload-probe> <source dir>
source "$(dirname "$0")/cli-lib.sh" "$@"

# --- a project folder ------------------------------------------------------
P="$T/project"
mkdir -p "$P/Graphics" "$P/Sounds" "$P/Additional/Docs/Manual"
printf '[Project]\r\nTitle=Probe\r\n' >"$P/Config.WEX"
head -c 20000 /dev/urandom >"$P/Graphics/photo.jpg"
seq 1 5000 >"$P/Graphics/back.bmp"
seq 1 100 >"$P/Sounds/click.wav"
echo "Read me first." >"$P/Additional/Docs/Manual/readme.txt"
echo "<p>index</p>" >"$P/Additional/index.htm"
echo "licence" >"$P/license.txt"
mkdir -p "$P/pages/css"
echo "<p>page</p>" >"$P/pages/index.htm"
echo "p {}" >"$P/pages/css/style.css"

# --- archive create / list / verify / extract ------------------------------
for level in none fastest default maximum; do
  expect_rc 0 "create --level $level" "$AMB" archive create --level "$level" "$T/p-$level.zlb" "$P"
  expect_rc 0 "verify $level" "$AMB" archive verify "$T/p-$level.zlb"
  grep -q "OK, 1 member" "$T/out" || fail "verify $level output: $(cat "$T/out")"
  rm -rf "$T/x"
  expect_rc 0 "extract --nested $level" "$AMB" archive extract --nested "$T/p-$level.zlb" "$T/x"
  diff -r "$P" "$T/x/project" >/dev/null || fail "extract --nested $level differs from the source"
  [ -z "$(find "$T/x" -name '*.x')" ] || fail "extract --nested $level left .x files"
done
expect_rc 0 "create files" "$AMB" archive create "$T/files.zlb" "$P/Config.WEX" "$P/Graphics"
expect_rc 0 "list" "$AMB" archive list "$T/files.zlb"
grep -q "Config.WEX" "$T/out" && grep -q "Graphics.x" "$T/out" || fail "list output: $(cat "$T/out")"
expect_rc 0 "extract hand-built" "$AMB" archive extract "$FIX/mixed.zlb" "$T/mixed"
[ -f "$T/mixed/Docs/Sub/Menü €.txt" ] || fail "Windows-1252 name or path not restored"

# Progress only on request when stderr is no terminal.
expect_rc 0 "extract quietly" "$AMB" archive extract "$FIX/mixed.zlb" "$T/q"
[ ! -s "$T/err" ] || fail "progress without a terminal: $(cat "$T/err")"
expect_rc 0 "extract --progress" "$AMB" archive extract --progress "$FIX/mixed.zlb" "$T/q"
grep -q "Extracting text.txt" "$T/err" || fail "no progress with --progress"

# Unsound archives: exit 1 with the reason.
cp "$T/files.zlb" "$T/flipped.zlb"
printf 'Z' | dd of="$T/flipped.zlb" bs=1 seek=3 conv=notrunc 2>/dev/null
expect_rc 1 "verify flipped" "$AMB" archive verify "$T/flipped.zlb"
grep -q "The archive file appears to be corrupted" "$T/err" || fail "verify flipped message: $(cat "$T/err")"
expect_rc 1 "verify damaged member" "$AMB" archive verify "$FIX/member_damaged.zlb"
grep -q "File (1) is corrupt" "$T/err" || fail "damaged member message: $(cat "$T/err")"
expect_rc 1 "verify too long member" "$AMB" archive verify "$FIX/member_too_long.zlb"
expect_rc 1 "verify unsafe" "$AMB" archive verify "$FIX/unsafe_dotdot.zlb"
expect_rc 1 "verify missing" "$AMB" archive verify "$T/none.zlb"
grep -q "Archive file not found" "$T/err" || fail "missing message: $(cat "$T/err")"
mkdir -p "$T/jail"
expect_rc 1 "extract unsafe" "$AMB" archive extract "$FIX/unsafe_dotdot.zlb" "$T/jail/a/b"
[ -z "$(find "$T" -name evil.txt)" ] || fail "unsafe member written"
expect_rc 2 "bad level" "$AMB" archive create --level 7 "$T/l.zlb" "$P"
expect_rc 2 "unknown action" "$AMB" archive frobnicate

# --- bundle ------------------------------------------------------------------
expect_rc 0 "bundle" "$AMB" bundle "$P" -o "$T/app" --runtime "$PROBE"
[ -x "$T/app" ] || fail "bundled program lost its run bit"
expect_rc 2 "bundle without -o" "$AMB" bundle "$P"
mkdir -p "$T/empty-project"
expect_rc 1 "bundle without Config.WEX" "$AMB" bundle "$T/empty-project" -o "$T/app2" --runtime "$PROBE"
grep -q "Config.WEX" "$T/err" || fail "bundle error does not name Config.WEX: $(cat "$T/err")"
[ ! -e "$T/app2" ] || fail "a failed bundle left its output"
# A bundle given where its project folder belongs says what to give instead.
expect_rc 1 "bundle of a bundle" "$AMB" bundle "$T/app" -o "$T/app2" --runtime "$PROBE"
grep -q "$T/app: is a file; give the project folder this program was bundled from" "$T/err" ||
  fail "bundle of a bundle: $(cat "$T/err")"
[ ! -e "$T/app2" ] || fail "a failed bundle left its output"

mkdir -p "$T/tmp"
base="$(TMPDIR="$T/tmp" "$T/app")" || fail "bundled probe failed"
[ "$base" = "$T/tmp/QXTemp1/" ] || fail "base folder $base"
[ -z "$(ls -A "$T/tmp")" ] || fail "temporary folder left after exit: $(ls -A "$T/tmp")"

# Two instances at once; each removes only its own folder on SIGTERM.
TMPDIR="$T/tmp" "$T/app" --wait >"$T/first" &
first=$!
for _ in $(seq 50); do [ -s "$T/first" ] && break; sleep 0.1; done
TMPDIR="$T/tmp" "$T/app" --wait >"$T/second" &
second=$!
for _ in $(seq 50); do [ -s "$T/second" ] && break; sleep 0.1; done
[ "$(cat "$T/first")" = "$T/tmp/QXTemp1/" ] || fail "first instance: $(cat "$T/first")"
[ "$(cat "$T/second")" = "$T/tmp/QXTemp2/" ] || fail "second instance: $(cat "$T/second")"
q="$T/tmp/QXTemp2"
[ "$(cat "$q/Additional/Docs/Manual/readme.txt")" = "Read me first." ] || fail "nested Additional not unpacked"
for f in Config.WEX Data.Wex license.txt pages/index.htm pages/css/style.css Graphics/photo.jpg Graphics/back.bmp Sounds/click.wav Additional/index.htm; do
  [ -f "$q/$f" ] || fail "missing $f after start-up"
done
[ -z "$(find "$q" -name '*.x')" ] || fail ".x files left after start-up"
[ "$(stat -c %a "$q")" = 700 ] || fail "temporary folder is not private"
kill -TERM "$second"
wait "$second"
[ $? = 143 ] || fail "second instance did not end by SIGTERM"
[ ! -e "$T/tmp/QXTemp2" ] || fail "QXTemp2 left after SIGTERM"
[ -d "$T/tmp/QXTemp1" ] || fail "the second instance removed the first one's folder"
kill -INT "$first"
wait "$first"
[ -z "$(ls -A "$T/tmp")" ] || fail "temporary folders left: $(ls -A "$T/tmp")"

# A bundle deleted or replaced while it starts still unpacks its own
# payload, never the project beside its name or another program's payload.
printf '[Project]\r\nTitle=Beside\r\n' >"$T/Config.WEX"
printf '[Project]\r\nTitle=Other\r\n' >"$T/project/Config.WEX"
expect_rc 0 "bundle another" "$AMB" bundle "$P" -o "$T/other-app" --runtime "$PROBE"
printf '[Project]\r\nTitle=Probe\r\n' >"$P/Config.WEX"
for how in deleted replaced; do
  cp "$T/app" "$T/held-app"
  rm -f "$T/go"
  mkfifo "$T/go"
  TMPDIR="$T/tmp" "$T/held-app" --hold --title <"$T/go" >"$T/held-base" &
  held=$!
  exec 3>"$T/go"
  if [ "$how" = deleted ]; then rm "$T/held-app"; else cp "$T/other-app" "$T/held-app.new" && mv "$T/held-app.new" "$T/held-app"; fi
  echo go >&3
  exec 3>&-
  wait "$held" || fail "$how bundle: the probe failed"
  [ "$(head -1 "$T/held-base")" = "$T/tmp/QXTemp1/" ] || fail "$how bundle started from $(cat "$T/held-base")"
  [ "$(tail -1 "$T/held-base" | tr -d '\r')" = "Title=Probe" ] || fail "$how bundle ran another project: $(cat "$T/held-base")"
  rm -f "$T/held-app"
done
rm -f "$T/Config.WEX"
[ -z "$(ls -A "$T/tmp")" ] || fail "temporary folders left: $(ls -A "$T/tmp")"

# A relative TMPDIR gives an absolute folder.
base="$(cd "$T" && TMPDIR=tmp "$T/app")" || fail "bundled probe with a relative TMPDIR failed"
[ "$base" = "$T/tmp/QXTemp1/" ] || fail "relative TMPDIR: base folder $base"

# Bundles written into the project folder (the tutorial's "cd ~/tour",
# then "-o Tour") are never packed again: the next bundle is no larger, and
# each run warns that its output lands inside the project.
cp -r "$P" "$T/inside"
expect_rc 0 "bundle into the project" "$AMB" bundle "$T/inside" -o "$T/inside/Tour" --runtime "$PROBE"
grep -q "inside/Tour: the output lands inside the project folder" "$T/err" || fail "no warning for an output inside: $(cat "$T/err")"
first_size=$(stat -c %s "$T/inside/Tour")
mkdir -p "$T/inside/out" && cp "$T/inside/Tour" "$T/inside/out/Older"
expect_rc 0 "bundle into the project again" "$AMB" bundle "$T/inside" -o "$T/inside/Tour" --runtime "$PROBE"
grep -q "inside/Tour: a program made by ambrelet bundle or setup; left out" "$T/err" || fail "the earlier bundle not named: $(cat "$T/err")"
grep -q "out/Older: a program made by ambrelet bundle or setup; left out" "$T/err" || fail "the bundle in a folder not named: $(cat "$T/err")"
[ "$(stat -c %s "$T/inside/Tour")" -lt $((first_size + 4096)) ] || fail "the bundle grew: $first_size -> $(stat -c %s "$T/inside/Tour")"

# The demo project, when it is there.
if [ -f "$SRC/examples/demo/Config.WEX" ]; then
  expect_rc 0 "bundle demo" "$AMB" bundle "$SRC/examples/demo" -o "$T/demo" --runtime "$PROBE"
  TMPDIR="$T/tmp" "$T/demo" --wait >"$T/demo-base" &
  demo=$!
  for _ in $(seq 50); do [ -s "$T/demo-base" ] && break; sleep 0.1; done
  d="$(cat "$T/demo-base")"
  [ -f "${d}Config.WEX" ] && [ -f "${d}pages/index.htm" ] && [ -d "${d}Graphics" ] ||
    fail "bundled demo did not unpack its project and pages ($d)"
  kill -TERM "$demo"
  wait "$demo"
  [ -z "$(ls -A "$T/tmp")" ] || fail "demo left its temporary folder"
fi

finish
