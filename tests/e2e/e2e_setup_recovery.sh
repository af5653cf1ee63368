#!/usr/bin/env bash
# The installer as real users meet it, each case ending with everything
# removed again: a Cyrillic home and title (unattended), the wizard walked
# with the keyboard alone and killed on its last page, a kill while
# copying followed by a second run, a folder that cannot be made (the
# message, Back, another folder), a nearly full file system, installing
# twice, and as root a system install that must not touch a user's linked
# folders. Every desktop entry made passes desktop-file-validate.
set -euo pipefail
. "$(dirname "$0")/builder-lib.sh"

export TMPDIR="$work/tmp" XDG_CACHE_HOME="$work/cache"
unset XDG_DATA_HOME XDG_CONFIG_HOME
mkdir -p "$TMPDIR" "$work/bin"
# The desktop's opener is a stub: nothing is opened for real.
for opener in gio xdg-open; do
  printf '#!/bin/sh\nexit 0\n' >"$work/bin/$opener"
  chmod +x "$work/bin/$opener"
done
export PATH="$work/bin:$PATH"
amb="$build/src/apps/ambrelet"

title="Демо Тур"
printf 'Terms.\r\n' >"$work/Licence.txt"
"$amb" setup "$src/examples/demo" -o "$work/DemoSetup" --title "$title" --group "Группа" --desktop-icon \
  --licence "$work/Licence.txt" 2>"$work/setup.err" || fail "ambrelet setup --title $title: $(cat "$work/setup.err")"

# new_home NAME: a fresh HOME with the shared folders a desktop has.
new_home() {
  export HOME="$work/$1"
  rm -rf "$HOME"
  # The shared folders Setup makes when missing and never logs.
  mkdir -p "$HOME/Documents" "$HOME/.local/share/applications" "$HOME/.local/share/Ambrelets" "$HOME/.local/opt" \
    "$HOME/.config/menus/applications-merged" "$HOME/.local/share/desktop-directories" "$HOME/Desktop"
  echo "the user's letter" >"$HOME/Documents/letter.txt"
  printf '[Other App]\nDisplayName=Other App\nUninstallString=/opt/Other App/Uninstall\n\n' \
    >"$HOME/.local/share/Ambrelets/uninstall.ini"
}
snapshot() {
  # The toolkit's own records (the chooser's recent files, settings, the
  # session bus) are not the installation's.
  (cd "$HOME" && find . \( -path ./.config/gtk-3.0 -o -path ./.local/share/recently-used.xbel -o -path ./.config/dconf \
    -o -path ./.dbus \) -prune -o \
    -printf '%y %m %p %l\n' | sort)
}
# validate_entries LOG: every desktop entry the log names that exists is valid.
validate_entries() {
  local line path
  while IFS= read -r line; do
    line="${line%$'\r'}"
    case "$line" in
      LINK=*) path="${line#LINK=}"
              [ -f "$path" ] || continue
              case "$path" in *.desktop|*.directory) ;; *) continue ;; esac
              desktop-file-validate "$path" >"$work/validate" 2>&1 || fail "invalid entry $path: $(cat "$work/validate")" ;;
    esac
  done < <(sed '1s/^\xEF\xBB\xBF//' "$1")
}
# uninstall_all FOLDER: Uninstall --yes removes everything it installed.
uninstall_all() {
  as_user "$1/Uninstall" --yes >"$work/out" 2>&1 || fail "Uninstall --yes in $1: $(cat "$work/out")"
}

step "a Cyrillic home and title, unattended"
new_home "Пользователь"
before="$(snapshot)"
inst="$HOME/.local/opt/$title"
as_user "$work/DemoSetup" --unattended >"$work/out" 2>&1 || fail "unattended Setup failed: $(cat "$work/out")"
[ -f "$inst/setup.log" ] || fail "no setup.log in $inst: $(find "$HOME")"
head -c 11 "$inst/setup.log" | cmp -s - <(printf '\xEF\xBB\xBFSetupLOG') || fail "the log is not in the marked UTF-8 form"
grep -qF "LINK=$HOME/.local/share/applications/Группа/$title.desktop" "$inst/setup.log" || fail "the program entry is not logged"
grep -qF "Categories=Utility;" "$HOME/.local/share/applications/Группа/$title.desktop" || fail "no Categories"
validate_entries "$inst/setup.log"
menu="$HOME/.config/menus/applications-merged/ambrelet-$title.menu"
grep -qxF "    <Name>Группа</Name>" "$menu" || fail "no submenu for the group: $(cat "$menu")"
grep -qxF "      <Filename>Группа-$title.desktop</Filename>" "$menu" || fail "the submenu lacks the program"
xmllint --noout "$menu" || fail "the menu file is not well-formed"
desktop-file-validate "$HOME/.local/share/desktop-directories/ambrelet-$title.directory" ||
  fail "the submenu's .directory entry is invalid"
as_user "$amb" installed >"$work/installed" || fail "ambrelet installed failed"
grep -qxF "$title"$'\t'"$inst/Uninstall" "$work/installed" || fail "not listed: $(cat "$work/installed")"
uninstall_all "$inst"
[ "$(snapshot)" = "$before" ] || fail "the home differs after uninstalling: $(diff <(echo "$before") <(snapshot))"
[ -z "$(ls -A "$TMPDIR")" ] || fail "the working folder stayed: $(ls "$TMPDIR")"

# The wizard with the keyboard: dump of the pages, as the other scripts.
dump="$work/dump.txt"
last_page_is() { [ "$(grep '^page=' "$dump" 2>/dev/null | tail -1)" = "$1" ]; }
start_wizard() {
  rm -f "$dump"
  AMBRELET_SETUP_DUMP="$dump" "${AS_USER[@]}" "$1" &
  pid=$!
  wid="$(find_window_named 60 " Setup\$")" || fail "no wizard window"
  wait_for 30 last_page_is "page=0 back=0 forward=1" || fail "no first page"
  xdotool windowfocus --sync "$wid"
}
press() { xdotool windowfocus --sync "$wid" key "$@"; }
# The keys go to the wizard only once the chooser's window is gone.
chooser_gone() { ! xdotool search --onlyvisible --name '^Choose Folder$' >/dev/null 2>&1; }

step "the keyboard: Enter, Space, Tab, Escape with its question; tooltips; drag"
new_home "kbd"
before="$(snapshot)"
# Typed into the chooser: xdotool types ASCII reliably.
inst="$HOME/.local/opt/Keyboard Demo"
start_wizard "$work/DemoSetup"
grep -qxF "Tooltips=Back|Next|Cancel" "$dump" || fail "the buttons' tooltips: $(grep Tooltips "$dump")"
eval "$(xdotool getwindowgeometry --shell "$wid")"
x0=$X y0=$Y
xdotool mousemove $((X + 40)) $((Y + 200)) mousedown 1 mousemove $((X + 140)) $((Y + 250)) mouseup 1
moved() { eval "$(xdotool getwindowgeometry --shell "$wid")"; [ "$X" != "$x0" ] || [ "$Y" != "$y0" ]; }
wait_for 10 moved || fail "dragging the skin did not move the window"
press Escape
confirm="$(find_window_named 20 '^Confirmation!$')" || fail "Escape asked nothing"
xdotool windowfocus --sync "$confirm" key Escape
gone() { ! xdotool search --onlyvisible --name '^Confirmation!$' >/dev/null 2>&1; }
wait_for 20 gone || fail "the question did not close"
kill -0 "$pid" || fail "answering Escape to the question ended Setup"
press Return
wait_for 20 last_page_is "page=1 back=1 forward=0" || fail "Enter did not go on to the licence"
press space
press Return
wait_for 20 last_page_is "page=2 back=1 forward=1" || fail "Space did not tick the licence (or Enter did not go on)"
# From Next, Tab goes to Cancel, then round to the page's Browse; Enter
# there opens the chooser.
press Tab Tab Return
chooser="$(find_window_named 20 '^Choose Folder$')" || fail "Tab Tab did not reach Browse"
xdotool windowfocus --sync "$chooser" key ctrl+a
xdotool type --delay 5 "$inst"
xdotool key Return
wait_for 20 chooser_gone || fail "the chooser stayed open"
wait_for 20 grep -qxF "DestinationText=$inst" "$dump" || fail "the typed folder is not shown"
press Return
wait_for 20 last_page_is "page=3 back=1 forward=1" || fail "Enter did not go on to the group page"
press Return
wait_for 60 last_page_is "page=5 back=0 forward=1" || fail "Enter did not install: $(tail -5 "$dump")"

step "killed on the last page: what is there can be uninstalled"
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
pid=""
[ -f "$inst/setup.log" ] || fail "no log after a kill on the last page: $(find "$HOME" -name setup.log)"
grep -qF "LINK=$HOME/.local/share/applications/Группа/Uninstall.desktop" "$inst/setup.log" || fail "menu entries not logged"
validate_entries "$inst/setup.log"
uninstall_all "$inst"
rm -rf "${TMPDIR:?}"/*  # the killed run's working folder is another start's to remove
[ "$(snapshot)" = "$before" ] || fail "left after a kill on the last page: $(diff <(echo "$before") <(snapshot))"

step "the keyboard to the end: Finish with Enter ends with status 0"
start_wizard "$work/DemoSetup"
press Return
wait_for 20 last_page_is "page=1 back=1 forward=0" || fail "no licence page"
press space
press Return
wait_for 20 last_page_is "page=2 back=1 forward=1" || fail "no destination page"
press Return
wait_for 20 last_page_is "page=3 back=1 forward=1" || fail "no group page"
press Return
wait_for 60 last_page_is "page=5 back=0 forward=1" || fail "no finish page"
press Return
status=0
wait "$pid" || status=$?
pid=""
[ "$status" = 0 ] || fail "a finished installation ended with status $status"
uninstall_all "$HOME/.local/opt/$title"
[ "$(snapshot)" = "$before" ] || fail "left after the keyboard install: $(diff <(echo "$before") <(snapshot))"

step "a folder that cannot be made: the first reason, Back, another folder"
"$amb" setup "$src/examples/demo" -o "$work/PlainSetup" --title "Plain" --group "Plain" >/dev/null 2>&1
mkdir -p "$work/locked"
chmod 0555 "$work/locked"
start_wizard "$work/PlainSetup"
press Return
wait_for 20 last_page_is "page=2 back=1 forward=1" || fail "no destination page"
press Tab Tab Return
chooser="$(find_window_named 20 '^Choose Folder$')" || fail "no chooser"
xdotool windowfocus --sync "$chooser" key ctrl+a
xdotool type --delay 5 "$work/locked/deep/Plain"
xdotool key Return
wait_for 20 chooser_gone || fail "the chooser stayed open"
wait_for 20 grep -qxF "DestinationText=$work/locked/deep/Plain" "$dump" || fail "the folder is not shown"
press Return
wait_for 20 last_page_is "page=3 back=1 forward=1" || fail "no group page"
press Return
wait_for 60 last_page_is "page=4 back=1 forward=0" || fail "the failure does not offer Back: $(tail -4 "$dump")"
grep -qxF "Head1=Setup Failed" "$dump" || fail "the heading does not say it failed: $(grep Head1 "$dump" | tail -1)"
grep -qxF "Copymessage=Unable to create the folder $work/locked/deep/Plain: Permission denied" "$dump" ||
  fail "not the first reason: $(grep Copymessage "$dump" | tail -1)"
eval "$(xdotool getwindowgeometry --shell "$wid")"
xdotool mousemove $((X + 300 + 40)) $((Y + 344 + 24)) click 1
wait_for 20 last_page_is "page=2 back=1 forward=1" || fail "Back did not return to the destination page"
press Tab Tab Return
chooser="$(find_window_named 20 '^Choose Folder$')" || fail "no chooser the second time"
xdotool windowfocus --sync "$chooser" key ctrl+a
xdotool type --delay 5 "$HOME/.local/opt/Plain"
xdotool key Return
wait_for 20 chooser_gone || fail "the chooser stayed open"
wait_for 20 grep -qxF "DestinationText=$HOME/.local/opt/Plain" "$dump" || fail "the second folder is not shown"
press Return
wait_for 20 last_page_is "page=3 back=1 forward=1" || fail "no group page the second time"
press Return
wait_for 60 last_page_is "page=5 back=0 forward=1" || fail "the second folder did not install"
press Return
wait "$pid" || fail "Setup ended with status $? after installing in the second folder"
pid=""
uninstall_all "$HOME/.local/opt/Plain"
[ "$(snapshot)" = "$before" ] || fail "left after Back and another folder: $(diff <(echo "$before") <(snapshot))"

step "a cancel ends with status 1"
start_wizard "$work/PlainSetup"
press Escape
confirm="$(find_window_named 20 '^Confirmation!$')" || fail "no question"
xdotool windowfocus --sync "$confirm" key Return
status=0
wait "$pid" || status=$?
pid=""
[ "$status" = 1 ] || fail "a cancelled Setup ended with status $status"

step "killed while copying, then a second run and an uninstall"
new_home "killed"
before="$(snapshot)"
mkdir -p "$work/big/Additional"
cp -r "$src/examples/demo/." "$work/big/"
head -c $((48 * 1024 * 1024)) /dev/urandom >"$work/big/Additional/large.bin"
"$amb" setup "$work/big" -o "$work/BigSetup" --title "Big" --group "Big" --level none >/dev/null 2>&1
inst="$HOME/.local/opt/Big"
"${AS_USER[@]}" "$work/BigSetup" --unattended >"$work/out" 2>&1 &
pid=$!
listed() { grep -q "large.bin" "$inst/setup.log" 2>/dev/null; }
wait_for 60 listed || fail "the files were not listed before copying"
# On a slow machine the copy may be done before the kill lands: the end
# state is checked either way, and the count below says which it was.
kill -KILL "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=""
debris="$(find "$inst" -name '*.tmp-*' | wc -l)"
step "  ($debris temporary copies left by the kill)"
rm -rf "${TMPDIR:?}"/*
as_user "$work/BigSetup" --unattended >"$work/out" 2>&1 || fail "the second run failed: $(cat "$work/out")"
[ -z "$(find "$inst" -name '*.tmp-*')" ] || fail "the second run left debris: $(find "$inst" -name '*.tmp-*')"
uninstall_all "$inst"
[ "$(snapshot)" = "$before" ] || fail "left after a killed copy: $(diff <(echo "$before") <(snapshot))"

step "installing twice into the same folder and group"
as_user "$work/PlainSetup" --unattended --group "Twice" >"$work/out" 2>&1 || fail "first install: $(cat "$work/out")"
as_user "$work/PlainSetup" --unattended --group "Twice" >"$work/out" 2>&1 || fail "second install: $(cat "$work/out")"
grep -qF "DIRECTORY=$HOME/.local/share/applications/Twice" "$HOME/.local/opt/Plain/setup.log" ||
  fail "the group folder is not in the second log"
uninstall_all "$HOME/.local/opt/Plain"
[ "$(snapshot)" = "$before" ] || fail "left after installing twice: $(diff <(echo "$before") <(snapshot))"

step "a folder deleted by hand: ambrelet installed --forget clears its entries"
as_user "$work/PlainSetup" --unattended --group "Gone" >"$work/out" 2>&1 || fail "install: $(cat "$work/out")"
rm -rf "$HOME/.local/opt/Plain"
as_user "$amb" installed >"$work/installed"
grep -qF "(folder deleted)" "$work/installed" || fail "the deleted folder is not shown: $(cat "$work/installed")"
as_user "$amb" installed --forget Plain >"$work/out" 2>&1 || fail "--forget failed: $(cat "$work/out")"
rm -rf "$HOME/.local/opt"
mkdir -p "$HOME/.local/opt"
[ "$(snapshot)" = "$before" ] || fail "left after --forget: $(diff <(echo "$before") <(snapshot))"

if [ "$(id -u)" = 0 ]; then
  step "a nearly full file system: the uninstaller is there first"
  small="$work/small"
  mkdir -p "$small"
  size=$(( $(stat -c %s "$build/src/apps/Uninstall") / 1024 + 2048 ))
  mount -t tmpfs -o "size=${size}k,mode=0777" none "$small"
  trap 'umount "$small" 2>/dev/null || true; cleanup' EXIT
  status=0
  as_user "$work/PlainSetup" --unattended --target "$small/Plain" >"$work/out" 2>&1 || status=$?
  [ "$status" = 1 ] || fail "a full disk ended with status $status: $(cat "$work/out")"
  grep -q "No space left on device" "$work/out" || fail "the reason is not given: $(cat "$work/out")"
  [ -x "$small/Plain/Uninstall" ] || fail "no Uninstall in the partial install: $(ls -la "$small/Plain")"
  uninstall_all "$small/Plain"
  [ -z "$(ls -A "$small")" ] || fail "the partial install stayed: $(find "$small")"
  [ "$(snapshot)" = "$before" ] || fail "the home changed: $(diff <(echo "$before") <(snapshot))"
  umount "$small"

  step "root: a system install, nothing through a user's links, nothing in the home"
  new_home "admin-user"
  mkdir -p "$work/elsewhere"
  rmdir "$HOME/.local/share/applications"
  ln -s "$work/elsewhere" "$HOME/.local/share/applications"
  before="$(snapshot)"
  # The system's folders of this test only: a private mount namespace.
  unshare --mount --propagation private -- bash -c '
    set -e
    for d in /usr/local/share /etc/xdg /opt; do mkdir -p "$d"; mount -t tmpfs none "$d"; done
    "$1" --unattended >"$2/out" 2>&1 || { echo "root Setup failed: $(cat "$2/out")"; exit 1; }
    [ -f "/usr/local/share/applications/Plain/Plain.desktop" ] || { echo "no system menu entry"; exit 1; }
    desktop-file-validate /usr/local/share/applications/Plain/*.desktop || exit 1
    grep -q "UninstallString=/opt/Plain/Uninstall" /usr/local/share/Ambrelets/uninstall.ini || { echo "no system entry"; exit 1; }
    /opt/Plain/Uninstall --yes >"$2/out" 2>&1 || { echo "root Uninstall failed: $(cat "$2/out")"; exit 1; }
    [ -z "$(ls -A /usr/local/share/applications)" ] || { echo "entries stayed"; exit 1; }
    [ ! -e /opt/Plain ] || { echo "/opt/Plain stayed"; exit 1; }
  ' root-install "$work/PlainSetup" "$work" >"$work/root.out" 2>&1 || fail "$(cat "$work/root.out")"
  [ -z "$(ls -A "$work/elsewhere")" ] || fail "root wrote through the user's link: $(ls -la "$work/elsewhere")"
  [ "$(snapshot)" = "$before" ] || fail "root changed the user's home: $(diff <(echo "$before") <(snapshot))"
fi
echo PASS
