# Shared start of the Builder end-to-end scripts (sourced, not a test):
# the source and build folders, a scratch folder and the started program,
# both removed at exit, and the small helpers every script uses.
# A script sets $pid to the program it starts so the clean-up ends it.
src="${AMBRELET_SOURCE_DIR:?}"
build="${AMBRELET_BUILD_DIR:?}"
work="$(mktemp -d)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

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
