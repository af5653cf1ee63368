# Shared start of the Builder end-to-end scripts (sourced, not a test):
# the source and build folders, a scratch folder and the started program,
# both removed at exit, and the small helpers every script uses.
# A script sets $pid to the program it starts, and $server to a page
# server it starts, so the clean-up ends them.
src="${AMBRELET_SOURCE_DIR:?}"
build="${AMBRELET_BUILD_DIR:?}"
work="$(mktemp -d)"
pid=""
server=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# serve_pages OWN_FOLDER FOREIGN_FOLDER: the two-origin page server on
# 127.0.0.1; sets $own and $foreign to its ports, and logs every request
# to $log.
serve_pages() {
  log="$work/requests.log"
  : >"$log"
  python3 "$src/tests/fixtures/bridge/server.py" "$1" "$2" "$log" "$work/ports" &
  server=$!
  wait_for 20 test -s "$work/ports" || fail "the test server did not start"
  read -r own foreign <"$work/ports"
}

step() { echo "[$SECONDS s] $*"; }

# Ends the test, leaving a screenshot named after the script beside the
# build for whoever reads the failure.
fail() {
  echo "FAIL: $*" >&2
  import -window root "$build/$(basename "$0" .sh)-failure.png" 2>/dev/null || true
  exit 1
}

# wait_for SECONDS COMMAND...: true as soon as COMMAND succeeds.
wait_for() {
  local seconds=$1
  shift
  local until=$((SECONDS + seconds))
  while ! "$@"; do
    [ $SECONDS -ge $until ] && return 1
    sleep 0.3
  done
}

# find_window SECONDS SEARCH-ARGS...: prints the first visible window that
# `xdotool search` finds with SEARCH-ARGS. xdotool ends with an X error when
# a window goes while it looks (a dialog closing as the next one opens, a
# splash giving way to the main window), so each look is tried again until
# one answers or the time is up; never use `search --sync` for this.
find_window() {
  local until=$((SECONDS + $1)) found
  shift
  while :; do
    found="$(xdotool search --onlyvisible "$@" 2>/dev/null | head -1)" || true
    [ -n "$found" ] && { echo "$found"; return 0; }
    [ $SECONDS -ge $until ] && return 1
    sleep 0.3
  done
}

# find_window_named SECONDS PATTERN: the same, by window name.
find_window_named() { find_window "$1" --name "$2"; }

# px X Y: the colour (RRGGBB) of the screen's pixel at X,Y now; shows X Y
# RRGGBB: whether it has that colour.
px() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- | sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | head -1
}
shows() { [ "$(px "$1" "$2")" = "$3" ]; }

# colour_page FILE COLOUR BODY: a page titled after its file, all of one
# background colour, with BODY in it.
colour_page() {
  printf '<!DOCTYPE html><html><head><title>%s</title><style>body{margin:0;background:#%s}</style></head><body>%s</body></html>' \
    "$(basename "$1")" "$2" "$3" > "$1"
}

# The opening of a small test project: its two header lines, then a main
# dialog of 400 x 300 at (60, 40) on Graphics\skin.bmp with the one state
# "Normal" and no sounds.
small_project_head() { # small_project_head TITLE
  printf 'Vellumkite=V3.0\n%s\n' "$1"
  cat <<'WEX'
Object=MainDialog
Width=400
Height=300
Left=60
Top=40
InvisibleColor=16711935
Bitmap=Graphics\skin.bmp
ILeft=20
ITop=20
IRight=380
IBottom=280
StartSound=<NoSound>
ExitSound=<NoSound>
NormalState=Normal
PoppedState=Normal
end
WEX
}

# cancelling_scan TEXT: a view's scan list of one fuzzy URL scan that
# cancels every address containing TEXT (closing the list, not the view).
cancelling_scan() { printf 'Object=Hooks\nHook=%s\nObject=Hook\nSource=URL\nFuzzy=1\nCancel=1\nend\nend\n' "$1"; }

# The opening of the state "Normal" of a small test project.
normal_state_head() { printf 'Object=State\nName=Normal\nObject=MainDialog\nBitmap=Graphics\\skin.bmp\nend\n'; }

# start_app: starts $app/Builder (its pid in $pid; its stderr to the file
# $app_stderr when set), waits for its window and sets X and Y to the
# window's top-left corner.
start_app() {
  "$app/Builder" 2>"${app_stderr:-/dev/stderr}" &
  pid=$!
  local wid
  wid="$(find_window_named 60 '^Builder$')" || fail "no window"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
}

# as_user COMMAND...: runs COMMAND as an ordinary user. Run as root, Setup
# and Uninstall make a system install (the system's menu folders, nothing
# in a home); the scripts that check a user's install run them in a user
# namespace where they are uid 1000 (the files they make are still owned
# by whoever runs the test, so the scratch folder is removed as usual).
# A program started in the background with "${AS_USER[@]}" PROGRAM & is
# itself $! (unshare becomes it), so a test can signal it.
AS_USER=()
[ "$(id -u)" = 0 ] && AS_USER=(unshare --user --map-user=1000 --map-group=1000 --)
as_user() { "${AS_USER[@]}" "$@"; }
