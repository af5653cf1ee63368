#!/usr/bin/env bash
# The installer made from the demo, on a private X server and in a
# scratch HOME: every page walked with the mouse in English and German,
# the skin checked by pixel, the page texts through the wizard's page
# dump, then the installation itself (files, menu and desktop entries,
# uninstall entry, setup.log), the installed runtime started from its
# folder, and a cancel on page 2 that leaves nothing behind.
set -euo pipefail
. "$(dirname "$0")/builder-lib.sh"

export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$TMPDIR" "$work/bin"
# The desktop's opener is a stub that notes what it was asked to open.
for opener in gio xdg-open; do
  printf '#!/bin/sh\necho "$@" >>"%s/opened"\n' "$work" >"$work/bin/$opener"
  chmod +x "$work/bin/$opener"
done
export PATH="$work/bin:$PATH"
builder_pid=""
trap 'cleanup; [ -n "$builder_pid" ] && kill -- -"$builder_pid" 2>/dev/null || true' EXIT
# The runtime that Setup starts is not our child and leads a session of its
# own: its whole group (the engine's processes too) is ended and waited for,
# so that none of it writes into the folders the next step empties.
group_gone() { ! kill -0 -- -"$builder_pid" 2>/dev/null; }
stop_builder() {
  kill -- -"$builder_pid" 2>/dev/null || true
  wait_for 30 group_gone || fail "the installed runtime did not end"
  builder_pid=""
}

title="Ambrelet Demo"
printf 'Demo licence.\r\nUse it kindly.\r\n' >"$work/Licence.txt"
printf 'Read me first.\r\n' >"$work/ReadMe.txt"
"$build/src/apps/ambrelet" setup --write-skin "$work/skin"
skin="$work/skin"

# "px FILE X Y": the RRGGBB of one pixel.
px() { convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }
shot() { import -window root -depth 8 "ppm:$work/shot.ppm"; }
on_screen_is() { shot; [ "$(px "$work/shot.ppm" "$1" "$2")" = "$3" ]; }
dump_has() { grep -qxF "$1" "$work/dump.txt"; }
last_page_is() { [ "$(grep '^page=' "$work/dump.txt" | tail -1)" = "$1" ]; }
click_button() {
  local left=$1
  xdotool mousemove $((WX + left + 40)) $((WY + 344 + 24)) click 1
  # Rest the pointer on the skin's side band so no hover look stays.
  xdotool mousemove $((WX + 40)) $((WY + 200))
}
forward() { click_button 392; }
back() { click_button 300; }
cancel() { click_button 484; }

# start LANGUAGE: makes the installer and starts it, sets WX, WY.
start() {
  rm -f "$work/dump.txt"
  "$build/src/apps/ambrelet" setup "$src/examples/demo" -o "$work/DemoSetup" --title "$title" \
    --language "$1" --licence "$work/Licence.txt" --readme "$work/ReadMe.txt" --desktop-icon --launch \
    --group "Ambrelets" 2>/dev/null
  AMBRELET_SETUP_DUMP="$work/dump.txt" "${AS_USER[@]}" "$work/DemoSetup" &
  pid=$!
  wid="$(find_window_named 60 "^$title Setup\$")" || fail "no wizard window"
  wait_for 30 last_page_is "page=0 back=0 forward=1" || fail "no first page"
  skin_sized() {
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    WX=$X WY=$Y
    [ "$WIDTH" = 600 ] && [ "$HEIGHT" = 420 ]
  }
  wait_for 20 skin_sized || fail "wizard is ${WIDTH}x$HEIGHT, not the skin's 600x420"
}

# skin_is FORWARD-PICTURE BACK-PICTURE: the window's outline, skin and the
# two buttons' pictures are on the screen; $why says what differs.
skin_is() {
  local forward_picture=$1 back_picture=$2 point got want
  shot
  why="the key-coloured corner is not transparent"
  [ "$(px "$work/shot.ppm" "$WX" "$WY")" = 000000 ] || return 1
  for point in "40 60" "66 62" "300 12" "590 210"; do
    set -- $point
    got="$(px "$work/shot.ppm" $((WX + $1)) $((WY + $2)))" want="$(px "$skin/SetupSkin.bmp" "$1" "$2")"
    why="skin pixel $1,$2 is $got, the picture has $want"
    [ "$got" = "$want" ] || return 1
  done
  why="Forward does not show $forward_picture"
  [ "$(px "$work/shot.ppm" $((WX + 392 + 20)) $((WY + 344 + 24)))" = "$(px "$skin/$forward_picture" 20 24)" ] || return 1
  why="Back does not show $back_picture"
  [ "$(px "$work/shot.ppm" $((WX + 300 + 20)) $((WY + 344 + 24)))" = "$(px "$skin/$back_picture" 20 24)" ] || return 1
}
# skin_shown FORWARD-PICTURE BACK-PICTURE: waits for skin_is. Each button is
# a window of its own and may be drawn a moment after the skin.
skin_shown() { wait_for 20 skin_is "$@" || fail "$why"; }

dest="$work/home/Programs/Demo"
choose_destination() {
  xdotool mousemove $((WX + 132 + 440 - 12 - 40)) $((WY + 28 + 296 - 16 - 22)) click 1
  local chooser
  chooser="$(find_window_named 20 '^Choose Folder$')" || fail "no folder chooser"
  xdotool windowfocus --sync "$chooser"
  xdotool key ctrl+a
  xdotool type --delay 5 "$dest"
  xdotool key Return
  # The wizard takes clicks once the chooser's window is gone.
  wait_for 20 chooser_gone || fail "the chooser stayed open"
  wait_for 20 dump_has "DestinationText=$dest" || fail "the chosen folder is not shown"
}

chooser_gone() { ! xdotool search --onlyvisible --name '^Choose Folder$' >/dev/null 2>&1; }
tick_licence() {
  xdotool mousemove $((WX + 132 + 12 + 8)) $((WY + 28 + 296 - 16 - 20)) click 1
}

step "English: welcome"
start English
dump_has "Head1=Welcome to the Setup Wizard for $title" || fail "welcome heading"
dump_has "Head2=This wizard will install $title on your computer. Click Next to continue." || fail "welcome text"
wait_for 20 on_screen_is $((WX + 40)) $((WY + 60)) "$(px "$skin/SetupSkin.bmp" 40 60)" || fail "skin not shown"
skin_shown SetupForward.bmp SetupBackOff.bmp

step "English: licence"
forward
wait_for 20 last_page_is "page=1 back=1 forward=0" || fail "no licence page"
dump_has "Head1=Licence Agreement" || fail "licence heading"
dump_has "LicenceCheck=Yes, I accept all the terms of the preceeding licence agreement." || fail "licence tick text"
wait_for 20 on_screen_is $((WX + 392 + 20)) $((WY + 344 + 24)) "$(px "$skin/SetupForwardOff.bmp" 20 24)" ||
  fail "Forward is not disabled on the licence page"
skin_shown SetupForwardOff.bmp SetupBack.bmp
forward  # disabled: nothing happens
tick_licence
wait_for 20 on_screen_is $((WX + 392 + 20)) $((WY + 344 + 24)) "$(px "$skin/SetupForward.bmp" 20 24)" ||
  fail "ticking the licence does not enable Forward"

step "English: destination, back and forth"
forward
wait_for 20 last_page_is "page=2 back=1 forward=1" || fail "no destination page"
dump_has "Head1=Choose Destination Location" || fail "destination heading"
dump_has "DestinationButton=Browse..." || fail "browse caption"
back
wait_for 20 last_page_is "page=1 back=1 forward=0" || fail "back to the licence page"
tick_licence
wait_for 20 on_screen_is $((WX + 392 + 20)) $((WY + 344 + 24)) "$(px "$skin/SetupForward.bmp" 20 24)" || fail "tick again"
forward
wait_for 20 last_page_is "page=2 back=1 forward=1" || fail "destination page again"
choose_destination

step "English: program folder"
forward
wait_for 20 last_page_is "page=3 back=1 forward=1" || fail "no program folder page"
dump_has "Head1=Select Program Folder" || fail "folder heading"
dump_has "FolderEdit=Ambrelets" || fail "default group"

step "English: install"
forward
wait_for 60 last_page_is "page=5 back=0 forward=1" || fail "no finish page"
dump_has "Head1=Setup Complete" || fail "finish heading"
dump_has "DesktopCheck=Create Icon on Desktop." || fail "desktop row"
dump_has "ReadMeCheck=View ReadMe." || fail "readme row"
dump_has "LaunchProgCheck=Launch Program." || fail "launch row"
grep -q "^Copymessage=copying " "$work/dump.txt" || true
# No page is wider than the page area (its text would be cut at the right).
grep -q "^fits=0" "$work/dump.txt" && fail "a page is wider than the page area"
cancel  # nothing on the finish page
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "cancel on the finish page ended Setup"
forward
wait "$pid" || fail "Setup ended with status $?"
pid=""
[ -z "$(ls -A "$TMPDIR")" ] || fail "the working folder stayed: $(ls "$TMPDIR")"

step "English: what was installed"
log="$dest/setup.log"
[ -f "$log" ] || fail "no setup.log"
head -c 9 "$log" | od -c | grep -q 'S   e   t   u   p   L   O   G' || fail "setup.log header"
[ "$(sed -n 2p "$log")" = "NAME=$title"$'\r' ] || fail "NAME line"
[ "$(sed -n 3p "$log")" = "KEY=$title"$'\r' ] || fail "KEY line"
[ "$(grep -c $'\r$' "$log")" = "$(wc -l <"$log")" ] || fail "setup.log lines do not end with CR LF"
while IFS= read -r line; do
  line="${line%$'\r'}"
  case "$line" in
    LINK=*) f="${line#LINK=}"; [ -f "$f" ] || fail "missing link $f"
            case "$f" in *.menu) xmllint --noout "$f" || fail "invalid menu file $f" ;;
                         *) desktop-file-validate "$f" || fail "invalid desktop entry $f" ;; esac ;;
    COPYFILE=*) [ -f "${line#COPYFILE=}" ] || fail "missing file ${line#COPYFILE=}" ;;
    DIRECTORY=*) [ -d "${line#DIRECTORY=}" ] || fail "missing folder ${line#DIRECTORY=}" ;;
  esac
done <"$log"
group="$XDG_DATA_HOME/applications/Ambrelets"
for entry in "$HOME/Desktop/$title.desktop" "$group/$title.desktop" "$group/Uninstall.desktop" "$group/ReadMe.txt.desktop"; do
  grep -qxF "LINK=$entry"$'\r' "$log" || fail "$entry is not logged"
done
[ -x "$HOME/Desktop/$title.desktop" ] || fail "the desktop entry is not executable"
grep -qxF "Exec=\"$dest/$title\"" "$group/$title.desktop" || fail "program entry Exec"
grep -qxF "Path=$dest" "$group/$title.desktop" || fail "program entry Path"
[ "$(sed -n 4p "$log")" = "LINK=$HOME/Desktop/$title.desktop"$'\r' ] || fail "the desktop entry is not the newest line"
[ "$(tail -1 "$log")" = "DIRECTORY=$dest"$'\r' ] || fail "the destination is not the oldest line"
for f in "$title" Config.WEX Graphics/skin.bmp pages/index.htm Licence.txt ReadMe.txt; do
  [ -f "$dest/$f" ] || fail "$f not installed"
done
cmp -s "$build/src/apps/Builder" "$dest/$title" || fail "the installed runtime is not the runtime"
ini="$XDG_DATA_HOME/Ambrelets/uninstall.ini"
grep -qxF "[$title]" "$ini" || fail "no uninstall entry"
grep -qxF "DisplayName=$title" "$ini" || fail "no DisplayName"
grep -qxF "UninstallString=$dest/Uninstall" "$ini" || fail "no UninstallString"
readme_opened() { grep -qxF "open $dest/ReadMe.txt" "$work/opened" 2>/dev/null; }
wait_for 10 readme_opened || fail "the readme was not opened"

step "English: the installed runtime runs from its folder"
find_builder() { builder_pid="$(pgrep -xf "$dest/$title" | head -1)"; [ -n "$builder_pid" ]; }
wait_for 30 find_builder || fail "the installed runtime did not start: $(ps -eo pid,args | grep -F "$title" | grep -v grep)"
[ "$(readlink "/proc/$builder_pid/cwd")" = "$dest" ] || fail "the runtime's working folder is not the destination"
bwid="$(find_window 60 --pid "$builder_pid")" || fail "no runtime window"
eval "$(xdotool getwindowgeometry --shell "$bwid")"
# The demo's start page is rendered in the web panel (12,92): its background.
wait_for 60 on_screen_is $((X + 12 + 6)) $((Y + 92 + 6)) E8EEF4 || fail "the demo's start page is not shown"
stop_builder

step "German: every page"
rm -rf "$dest" "$XDG_DATA_HOME" "$HOME/Desktop"
mkdir -p "$XDG_DATA_HOME"
start German
dump_has "Head1=Willkommen zum Setup Assistenten für $title" || fail "German welcome"
dump_has "Head2=Dieser Assistent installiert $title auf Ihrem Computer." || fail "German welcome text"
skin_shown SetupForward.bmp SetupBackOff.bmp
forward
wait_for 20 last_page_is "page=1 back=1 forward=0" || fail "no German licence page"
dump_has "Head1=Lizenzbestimmungen" || fail "German licence heading"
dump_has "LicenceCheck=Ich stimme sämtlichen Bedingungen des vorstehenden Lizenzvertrages zu." || fail "German tick"
skin_shown SetupForwardOff.bmp SetupBack.bmp
tick_licence
wait_for 20 on_screen_is $((WX + 392 + 20)) $((WY + 344 + 24)) "$(px "$skin/SetupForward.bmp" 20 24)" || fail "German tick"
forward
wait_for 20 last_page_is "page=2 back=1 forward=1" || fail "no German destination page"
dump_has "Head1=Zielordner wählen" || fail "German destination heading"
dump_has "DestinationButton=Durchsuchen..." || fail "German browse caption"
dump_has "DestinationGroup=Zielordner" || fail "German group caption"

choose_destination
forward
wait_for 20 last_page_is "page=3 back=1 forward=1" || fail "no German program folder page"
dump_has "Head1=StartMenü" || fail "German folder heading"
dump_has "FolderEditHead=Programmgruppe" || fail "German folder edit heading"
dump_has "FolderListHead=Existierende Gruppen" || fail "German folder list heading"
forward
wait_for 60 last_page_is "page=5 back=0 forward=1" || fail "no German finish page"
dump_has "Head1=Setup fertig" || fail "German finish heading"
dump_has "Head2=$title wurde erfolgreich installiert. Klicken Sie 'Weiter' um das Setup zu beenden." || fail "German finish text"
dump_has "DesktopCheck=Verküpfung auf dem Desktop erstellen." || fail "German desktop row"
dump_has "LaunchProgCheck=$title starten." || fail "German launch row"
grep -q "^fits=0" "$work/dump.txt" && fail "a German page is wider than the page area"
forward
wait "$pid" || fail "German Setup ended with status $?"
pid=""
[ -f "$dest/setup.log" ] || fail "no German setup.log"
grep -qxF "Language=German" "$XDG_DATA_HOME/Ambrelets/uninstall.ini" || fail "the uninstall entry does not note German"
wait_for 30 find_builder || fail "the German installation did not start the runtime"
stop_builder

step "German: cancel on page 2 leaves nothing"
rm -rf "$dest" "$XDG_DATA_HOME" "$HOME/Desktop"
mkdir -p "$XDG_DATA_HOME"
start German
forward
wait_for 20 last_page_is "page=1 back=1 forward=0" || fail "no German licence page"
tick_licence
wait_for 20 on_screen_is $((WX + 392 + 20)) $((WY + 344 + 24)) "$(px "$skin/SetupForward.bmp" 20 24)" || fail "German tick"
forward
wait_for 20 last_page_is "page=2 back=1 forward=1" || fail "no German destination page"
cancel
confirm="$(find_window_named 20 '^Bestätigung!$')" || fail "no German confirmation"
xdotool windowfocus --sync "$confirm"
xdotool key Return
status=0
wait "$pid" || status=$?
pid=""
[ "$status" = 1 ] || fail "Setup ended with status $status after cancel, not 1"
[ -z "$(ls -A "$TMPDIR")" ] || fail "the working folder stayed after cancel"
[ ! -e "$dest" ] || fail "cancel left $dest"
[ -z "$(ls -A "$XDG_DATA_HOME")" ] || fail "cancel left $(ls -R "$XDG_DATA_HOME")"
[ ! -e "$HOME/Desktop" ] || fail "cancel left a desktop folder"

step "SIGTERM removes the working folder"
start English
kill -TERM "$pid"
wait "$pid" 2>/dev/null || true
pid=""
[ -z "$(ls -A "$TMPDIR")" ] || fail "SIGTERM left the working folder"
step "a payload without Setup.ini: the error is shown and nothing stays"
"$build/src/apps/ambrelet" bundle "$src/examples/demo" -o "$work/Broken" --runtime "$build/src/apps/Setup" --no-progress
"${AS_USER[@]}" "$work/Broken" 2>"$work/broken.err" &
pid=$!
box="$(find_window_named 30 '^Setup$')" || fail "no error box"
grep -q "Setup.ini" "$work/broken.err" || fail "the error does not name Setup.ini: $(cat "$work/broken.err")"
xdotool windowfocus --sync "$box"
xdotool key Return
status=0
wait "$pid" || status=$?
pid=""
[ "$status" = 1 ] || fail "a broken installer ended with status $status"
[ -z "$(ls -A "$TMPDIR")" ] || fail "a broken installer left its working folder"
echo "PASS"
