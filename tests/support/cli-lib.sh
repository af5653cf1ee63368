# Shared start of the command-line test scripts (sourced): a scratch
# folder $T removed at exit, a failure count, and expect_rc.
T="$(mktemp -d /tmp/cli-test-XXXXXX)"
trap 'chmod -R u+w "$T" 2>/dev/null; rm -rf "$T"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
expect_rc() {  # expect_rc <code> <description> <command...>
  local want="$1" what="$2"; shift 2
  "$@" >"$T/out" 2>"$T/err"
  local rc=$?
  [ "$rc" = "$want" ] || fail "$what: exit $rc, wanted $want ($(cat "$T/err"))"
}
