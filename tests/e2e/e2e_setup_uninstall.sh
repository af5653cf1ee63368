#!/usr/bin/env bash
# The whole road in a scratch HOME: the demo's installer made with
# `ambrelet setup`, walked with the mouse to the end (program group and
# desktop entry), then the uninstall shortcut's command run with --yes.
# Afterwards HOME must equal its snapshot from before installing: nothing
# left, nothing else touched.
set -euo pipefail
. "$(dirname "$0")/builder-lib.sh"

# Caches that GTK and fontconfig keep go outside HOME: they are the
# toolkit's, not the installation's.
export HOME="$work/home" TMPDIR="$work/tmp" XDG_CACHE_HOME="$work/cache"
unset XDG_DATA_HOME XDG_CONFIG_HOME
# A user who has installed something before: the standard shared folders
# exist (Setup makes them when missing and, as they are shared, never logs
# them, so the snapshot is taken with them in place), with another
# application's uninstall entry and the user's own files.
mkdir -p "$HOME/Documents" "$HOME/.config/menus/applications-merged" "$HOME/Desktop" "$HOME/.local/opt" \
  "$HOME/.local/share/applications" "$HOME/.local/share/desktop-directories" "$HOME/.local/share/Ambrelets" "$TMPDIR"
echo "the user's letter" >"$HOME/Documents/letter.txt"
printf '[Other App]\nDisplayName=Other App\nUninstallString=/opt/Other App/Uninstall\n\n' \
  >"$HOME/.local/share/Ambrelets/uninstall.ini"

# Every entry with its type, mode and link target, and every file's bytes.
# The folder chooser's own records (recent files, bookmarks, settings, the
# session bus) are the toolkit's, made because the test picks the folder,
# so they are left out.
snapshot() {
  (cd "$HOME" && find . \( -path ./.config/gtk-3.0 -o -path ./.local/share/recently-used.xbel -o -path ./.config/dconf -o -path ./.dbus \) -prune -o -printf '%y %m %p %l\n' | sort &&
    find . \( -path ./.config/gtk-3.0 -o -path ./.local/share/recently-used.xbel -o -path ./.config/dconf -o -path ./.dbus \) -prune -o -type f -exec md5sum {} + | sort)
}
before="$(snapshot)"

title="Ambrelet Demo"
"$build/src/apps/ambrelet" setup "$src/examples/demo" -o "$work/DemoSetup" --title "$title" \
  --language English --desktop-icon --group "$title" >/dev/null || fail "ambrelet setup failed"

step "install with the wizard"
dump="$work/dump.txt"
last_page_is() { [ "$(grep '^page=' "$dump" 2>/dev/null | tail -1)" = "$1" ]; }
AMBRELET_SETUP_DUMP="$dump" "${AS_USER[@]}" "$work/DemoSetup" &
pid=$!
wid="$(find_window_named 60 "^$title Setup\$")" || fail "no wizard window"
wait_for 30 last_page_is "page=0 back=0 forward=1" || fail "no first page"
eval "$(xdotool getwindowgeometry --shell "$wid")"
forward() {
  xdotool mousemove $((X + 392 + 40)) $((Y + 344 + 24)) click 1
  xdotool mousemove $((X + 40)) $((Y + 200))
}
forward
wait_for 60 last_page_is "page=2 back=1 forward=1" || fail "no destination page"
# The default is /opt for root: the folder is chosen inside HOME so the
# test sees everything and runs the same for any user.
inst="$HOME/.local/opt/$title"
xdotool mousemove $((X + 132 + 440 - 12 - 40)) $((Y + 28 + 296 - 16 - 22)) click 1
chooser="$(find_window_named 20 '^Choose Folder$')" || fail "no folder chooser"
xdotool windowfocus --sync "$chooser"
xdotool key ctrl+a
xdotool type --delay 5 "$inst"
xdotool key Return
# The wizard takes clicks once the chooser's window is gone.
chooser_gone() { ! xdotool search --onlyvisible --name '^Choose Folder$' >/dev/null 2>&1; }
wait_for 20 chooser_gone || fail "the chooser stayed open"
wait_for 20 grep -qxF "DestinationText=$inst" "$dump" || fail "the chosen folder is not shown"
for page in "3 back=1 forward=1" "5 back=0 forward=1"; do
  forward
  wait_for 60 last_page_is "page=$page" || fail "the wizard did not reach page $page"
done
grep -qx "DesktopCheck=Create Icon on Desktop." "$dump" || fail "no desktop row"
forward
wait "$pid" || fail "Setup ended with status $?"
pid=""

[ -f "$inst/setup.log" ] || fail "nothing was installed: $(find "$HOME")"
shortcut="$HOME/.local/share/applications/$title/Uninstall.desktop"
[ -f "$shortcut" ] || fail "no uninstall shortcut"
[ -f "$HOME/Desktop/$title.desktop" ] || fail "no desktop entry"
[ "$(snapshot)" != "$before" ] || fail "installing changed nothing"
as_user "$build/src/apps/ambrelet" installed >"$work/installed" || fail "ambrelet installed failed"
grep -qxF "$title"$'\t'"$inst/Uninstall" "$work/installed" || fail "not listed as installed: $(cat "$work/installed")"

step "uninstall with the shortcut's command and --yes"
command="$(sed -n 's/^Exec="\(.*\)"$/\1/p' "$shortcut")"
[ "$command" = "$inst/Uninstall" ] || fail "the shortcut runs '$command'"
as_user "$command" --yes >"$work/out" 2>&1 || fail "Uninstall --yes failed: $(cat "$work/out")"
grep -qx "\"$title\" was removed." "$work/out" || fail "unexpected report: $(cat "$work/out")"
[ "$(snapshot)" = "$before" ] || fail "HOME differs from before installing: $(diff <(echo "$before") <(snapshot))"
echo PASS
