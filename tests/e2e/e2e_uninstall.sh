#!/usr/bin/env bash
# Uninstall as a user meets it, in a scratch HOME: the confirmation dialog
# in English and German answered with xdotool (No removes nothing, Yes
# removes everything), and --yes for scripts without a display. Each run
# starts from an installation laid out as Setup leaves it, and afterwards
# the HOME must equal its snapshot from before that installation.
set -euo pipefail
source "$(dirname "$0")/builder-lib.sh"

uninstall_bin="$build/src/apps/Uninstall"
[ -x "$uninstall_bin" ] || fail "Uninstall is not built"

export HOME="$work/home"
unset XDG_DATA_HOME XDG_CONFIG_HOME
# Folders other installations made before; Setup does not log parents.
mkdir -p "$HOME/Documents" "$HOME/Desktop" "$HOME/.local/opt" "$HOME/.local/share/applications"
echo "the user's letter" >"$HOME/Documents/letter.txt"
ini="$HOME/.local/share/Ambrelets/uninstall.ini"
mkdir -p "$(dirname "$ini")"
printf '[Other App]\nDisplayName=Other App\nUninstallString=/opt/Other App/Uninstall\n\n' >"$ini"

title="Demo Tour"
inst="$HOME/.local/opt/$title"
group="$HOME/.local/share/applications/$title"

# Every entry below HOME with its kind, link target and content.
snapshot() {
  (cd "$HOME" && find . -printf '%y %p %l\n' | sort && find . -type f -exec md5sum {} + | sort)
}

# Lays out an installation as Setup does and writes its setup.log (CR LF,
# newest first) and uninstall entry; $1 is the language it recorded.
install_demo() {
  local language=$1 lines=() f
  mkdir -p "$inst/Graphics/buttons" "$inst/Sounds" "$inst/Additional" "$group"
  cp "$uninstall_bin" "$inst/Uninstall"
  for f in "$title" Config.WEX readme.txt Graphics/skin.bmp Graphics/buttons/ok.bmp Sounds/start.wav; do
    [ -e "$inst/$f" ] || echo "bytes of $f" >"$inst/$f"
    lines=("COPYFILE=$inst/$f" "${lines[@]}")
  done
  lines=("COPYFILE=$inst/Uninstall" "${lines[@]}")
  printf '[Desktop Entry]\nType=Application\nName=%s\nExec="%s"\n' "$title" "$inst/$title" >"$group/$title.desktop"
  printf '[Desktop Entry]\nType=Application\nName=Uninstall\nExec="%s"\n' "$inst/Uninstall" >"$group/Uninstall.desktop"
  cp "$group/$title.desktop" "$HOME/Desktop/$title.desktop"
  chmod +x "$HOME/Desktop/$title.desktop"
  lines=("LINK=$HOME/Desktop/$title.desktop" "LINK=$group/Uninstall.desktop" "LINK=$group/$title.desktop"
         "DIRECTORY=$group" "${lines[@]}"
         "DIRECTORY=$inst/Additional" "DIRECTORY=$inst/Sounds" "DIRECTORY=$inst/Graphics" "DIRECTORY=$inst")
  printf '%s\r\n' SetupLOG "NAME=$title" "KEY=$title" "${lines[@]}" >"$inst/setup.log"
  printf '[%s]\nDisplayName=%s\nUninstallString=%s\nLanguage=%s\n\n' "$title" "$title" "$inst/Uninstall" "$language" >>"$ini"
}

# The shortcut's command, as the desktop runs it.
uninstall_command() {
  sed -n 's/^Exec="\(.*\)"$/\1/p' "$group/Uninstall.desktop"
}

# Starts Uninstall from the group's shortcut, waits for its confirmation
# dialog titled $1 and answers with the keys $2.
answer_dialog() {
  local caption=$1 keys=$2 wid
  "${AS_USER[@]}" "$(uninstall_command)" >"$work/out" 2>"$work/err" &
  pid=$!
  wid="$(find_window_named 60 "^$caption\$")" || fail "no dialog titled $caption"
  xdotool windowfocus --sync "$wid" key --delay 50 $keys
}

# Waits for the dialog titled $1, closes it with Return and answers the
# program's exit status.
close_report() {
  local caption=$1 wid status=0
  # The confirmation closes as the report opens.
  wid="$(find_window_named 60 "^$caption\$")" || fail "no report titled $caption"
  xdotool windowfocus --sync "$wid" key Return
  wait "$pid" || status=$?
  pid=""
  return $status
}

before="$(snapshot)"

step "English dialog answered No: nothing changes"
install_demo English
installed="$(snapshot)"
answer_dialog 'Confirmation!' Escape
status=0; wait "$pid" || status=$?; pid=""
[ "$status" = 1 ] || fail "No answered with exit status $status"
grep -q 'nothing was removed' "$work/out" || fail "no cancel message: $(cat "$work/out")"
[ "$(snapshot)" = "$installed" ] || fail "answering No changed the HOME"

step "English dialog answered Yes: everything goes, the report is shown"
answer_dialog 'Confirmation!' alt+y
close_report Uninstall || fail "Uninstall failed: $(cat "$work/out" "$work/err")"
grep -q '^"Demo Tour" was removed.$' "$work/out" || fail "unexpected report: $(cat "$work/out")"
[ "$(snapshot)" = "$before" ] || fail "HOME differs: $(diff <(echo "$before") <(snapshot))"

step "German dialog answered Ja"
install_demo German
answer_dialog 'Bestätigung!' alt+j
close_report Deinstallation || fail "Uninstall failed: $(cat "$work/out" "$work/err")"
grep -q '^"Demo Tour" wurde entfernt.$' "$work/out" || fail "unexpected report: $(cat "$work/out")"
[ "$(snapshot)" = "$before" ] || fail "HOME differs after the German run"

step "--yes without a display, from a script"
install_demo English
echo "mine" >"$inst/Graphics/my-notes.txt"
status=0
env -u DISPLAY "${AS_USER[@]}" "$(uninstall_command)" --yes >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 0 ] || fail "--yes ended with $status: $(cat "$work/out" "$work/err")"
grep -q "Graphics: it holds files that were not installed: my-notes.txt" "$work/out" ||
  fail "the kept folder is not named: $(cat "$work/out")"
rm "$inst/Graphics/my-notes.txt"
rmdir "$inst/Graphics" "$inst"
[ "$(snapshot)" = "$before" ] || fail "HOME differs after --yes: $(diff <(echo "$before") <(snapshot))"

step "a refused log: exit 1, nothing removed"
install_demo English
printf 'SetupLOG\r\nNAME=%s\r\nDIRECTORY=%s\r\n' "$title" "$HOME" >"$inst/setup.log"
installed="$(snapshot)"
status=0
as_user "$inst/Uninstall" --yes >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 1 ] || fail "a log without KEY= gave $status"
grep -q "setup.log: the install log has no KEY= line" "$work/err" || fail "unclear refusal: $(cat "$work/err")"
[ "$(snapshot)" = "$installed" ] || fail "a refused log changed the HOME"
echo PASS
