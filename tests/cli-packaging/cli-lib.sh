# Shared start of the packaging command-line tests (sourced, not a test).
# Usage of a test: <script> <ambrelet> <payload-probe> <source dir>
# Sets AMB, PROBE, SRC, FIX and a scratch folder T removed at exit; fail
# counts a failure, expect_rc runs a command and checks its exit status
# (its output in $T/out and $T/err), finish ends with the count.
set -u
AMB="$1"
PROBE="$2"
SRC="$3"
FIX="$SRC/tests/fixtures/packaging"
T="$(mktemp -d /tmp/cli-packaging-XXXXXX)"
trap 'chmod -R u+w "$T" 2>/dev/null; rm -rf "$T"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
expect_rc() {  # expect_rc <code> <description> <command...>
  local want="$1" what="$2"; shift 2
  "$@" >"$T/out" 2>"$T/err"
  local rc=$?
  [ "$rc" = "$want" ] || fail "$what: exit $rc, wanted $want ($(cat "$T/err"))"
}
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
  fi
  echo "$(basename "$0" .sh): all checks passed"
}
