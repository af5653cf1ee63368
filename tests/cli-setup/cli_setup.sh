#!/usr/bin/env bash
# Usage: cli_setup.sh <ambrelet> <payload-probe> <source dir>
source "$(dirname "$0")/../cli-packaging/cli-lib.sh" "$@"
tools=(--runtime "$PROBE" --setup-program "$PROBE" --uninstall "$PROBE")
demo="$SRC/examples/demo"
printf 'Terms.\r\n' >"$T/Licence.txt"

# --- the command line --------------------------------------------------------
expect_rc 0 "help" "$AMB" setup --help
grep -q -- "--setup-ini" "$T/out" || fail "help names no --setup-ini"
expect_rc 2 "no output" "$AMB" setup "$demo"
expect_rc 2 "unknown option" "$AMB" setup "$demo" -o "$T/x" --frobnicate
expect_rc 2 "French is not offered" "$AMB" setup "$demo" -o "$T/x" --language French
expect_rc 2 "two folders" "$AMB" setup "$demo" "$demo" -o "$T/x"

# --- refused input names the culprit and writes nothing -----------------------
expect_rc 1 "no project" "$AMB" setup "$T/none" -o "$T/x" "${tools[@]}"
grep -q "$T/none" "$T/err" || fail "missing project not named: $(cat "$T/err")"
for bad in "a/b" ".." ; do
  expect_rc 1 "title $bad" "$AMB" setup "$demo" -o "$T/x" --title "$bad" "${tools[@]}"
  grep -q -- "--title" "$T/err" || fail "title $bad: $(cat "$T/err")"
done
expect_rc 1 "group with a slash" "$AMB" setup "$demo" -o "$T/x" --group "../menu" "${tools[@]}"
expect_rc 1 "climbing destination" "$AMB" setup "$demo" -o "$T/x" --destination "../../etc" "${tools[@]}"
expect_rc 1 "missing licence" "$AMB" setup "$demo" -o "$T/x" --licence "$T/nolicence.txt" "${tools[@]}"
grep -q "nolicence.txt" "$T/err" || fail "missing licence not named: $(cat "$T/err")"
expect_rc 1 "missing uninstall" "$AMB" setup "$demo" -o "$T/x" --runtime "$PROBE" --setup-program "$PROBE" --uninstall "$T/none"
expect_rc 1 "target beyond Windows-1252" "$AMB" setup "$demo" -o "$T/x" --target "Демо" "${tools[@]}"
grep -q -- "--target" "$T/err" || fail "the refused target does not name the option: $(cat "$T/err")"
grep -q "ambrelet-setup\|Setup.ini" "$T/err" && fail "the message names an internal file: $(cat "$T/err")"
expect_rc 1 "bad categories" "$AMB" setup "$demo" -o "$T/x" --categories "Utility Network" "${tools[@]}"
grep -q -- "--categories" "$T/err" || fail "bad categories: $(cat "$T/err")"
[ ! -e "$T/x" ] || fail "a refused run left $T/x"

# A title Windows-1252 cannot hold: Setup.ini in UTF-8 with its mark.
expect_rc 0 "Cyrillic title" "$AMB" setup "$demo" -o "$T/Cyr" --title "Демо Ωμέγα" "${tools[@]}"

# --- a good run: the payload holds what the wizard needs ---------------------
expect_rc 0 "demo installer" "$AMB" setup "$demo" -o "$T/DemoSetup" --title "Demo App" --licence "$T/Licence.txt" \
  --desktop-icon "${tools[@]}"
[ -x "$T/DemoSetup" ] || fail "the installer is not executable"
# payload-probe unpacks its payload as the runtime does and waits.
mkdir -p "$T/tmp"
TMPDIR="$T/tmp" "$T/DemoSetup" --wait >"$T/probe" 2>&1 &
probe=$!
for _ in $(seq 1 200); do [ -s "$T/probe" ] && break; sleep 0.05; done
w="$(head -1 "$T/probe")"
if [ ! -d "$w" ]; then
  fail "the installer's payload did not unpack: $(cat "$T/probe")"
else
  for f in "Demo App" Uninstall Licence.txt Setup.ini SetupSkin.bmp SetupForwardOff.bmp Config.WEX pages/index.htm; do
    [ -e "$w/$f" ] || fail "the payload lacks $f"
  done
  ini="$w/Setup.ini"
  grep -q $'^AmbreletTitle=Demo App\r$' "$ini" || fail "Setup.ini title"
  grep -q $'^Addfile=Graphics\\\\skin.bmp\r$' "$ini" || fail "Setup.ini lists no Graphics\\skin.bmp"
  grep -q $'^Addfile=pages\\\\index.htm\r$' "$ini" || fail "Setup.ini lists no pages\\index.htm"
  grep -q $'^DesktopIcon=1\r$' "$ini" || fail "Setup.ini DesktopIcon"
  grep -q $'^LaunchProg=0\r$' "$ini" || fail "Setup.ini LaunchProg"
  # The generated description reads cleanly beside the payload's files.
  expect_rc 0 "check generated Setup.ini" "$AMB" check "$ini"
  grep -q "reads: 0 warnings" "$T/out" || fail "generated Setup.ini has warnings: $(cat "$T/out")"
fi
kill "$probe" 2>/dev/null
wait "$probe" 2>/dev/null
TMPDIR="$T/tmp" "$T/Cyr" --wait >"$T/probe" 2>&1 &
probe=$!
for _ in $(seq 1 200); do [ -s "$T/probe" ] && break; sleep 0.05; done
w="$(head -1 "$T/probe")"
head -c 3 "$w/Setup.ini" | cmp -s - <(printf '\xEF\xBB\xBF') || fail "the UTF-8 Setup.ini has no mark"
grep -q $'^AmbreletTitle=Демо Ωμέγα\r$' "$w/Setup.ini" || fail "the title is not in Setup.ini"
grep -q $'^TargetFile=demo\r$' "$w/Setup.ini" || fail "the target is not the folder's name"
expect_rc 0 "check UTF-8 Setup.ini" "$AMB" check "$w/Setup.ini"
kill "$probe" 2>/dev/null
wait "$probe" 2>/dev/null

# --- check on setup descriptions ----------------------------------------------
mkdir -p "$T/ini"
cp "$SRC/tests/fixtures/installer/Setup.ini" "$T/ini/Setup.ini"
expect_rc 0 "check fixture" "$AMB" check "$T/ini/Setup.ini"
grep -q "Setup.ini:4: warning: Addfile \"Demo\" is not found" "$T/out" || fail "missing Addfile: $(cat "$T/out")"
grep -q "Setup.ini:18: warning: Picture \"SetupSkin.bmp\"" "$T/out" || fail "missing picture: $(cat "$T/out")"
printf 'h\r\nObject=Setup\r\nFontheight=big\r\nend\r\n' >"$T/ini/Setup.ini"
expect_rc 1 "check broken" "$AMB" check "$T/ini/Setup.ini"
grep -q "Setup.ini:3: 'big' is not a valid integer" "$T/err" || fail "broken: $(cat "$T/err")"
printf 'h\r\nObject=Setup\r\nLanguage=Klingon\r\nend\r\n' >"$T/ini/Setup.ini"
expect_rc 0 "check language" "$AMB" check -q "$T/ini/Setup.ini"
grep -q "Setup.ini:3: warning: Language \"Klingon\"" "$T/out" || fail "language: $(cat "$T/out")"

finish
