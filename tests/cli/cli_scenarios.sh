#!/usr/bin/env bash
# Usage: cli_scenarios.sh <case> <ambrelet> <source dir>
# ambrelet test as a user and a CI job run it: exit codes, the report for
# people, TAP, JUnit XML, and broken scenarios named by file and line.
set -u
case_name=$1
ambrelet=$2
src=$3
demo=$src/examples/demo
work=$(mktemp -d "${TMPDIR:-/tmp}/ambrelet-scen-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
run() {
  local expected=$1; shift
  "$ambrelet" "$@" >"$work/out" 2>"$work/err"
  local rc=$?
  out=$(cat "$work/out"); err=$(cat "$work/err")
  [ "$rc" = "$expected" ] || fail "ambrelet $* exited $rc, expected $expected; stdout: $out; stderr: $err"
}
expect_in() {  # expect_in <text> <needle> <what>
  case "$1" in *"$2"*) ;; *) fail "$3: missing '$2' in: $1" ;; esac
}

# The demo's own scenario covers its states and scans.
test_demo() {
  run 0 test "$demo" "$demo/tests"
  expect_in "$out" "$demo/tests/demo.scenario: Ambrelet demo" "title"
  expect_in "$out" "  ok    The do-compact.htm scan cancels the link and switches the look" "a test"
  expect_in "$out" " passed, 0 failed" "count"
  [ -z "$err" ] || fail "a passing run wrote to stderr: $err"
}

test_failures() {
  cat >"$work/bad.scenario" <<'SCEN'
Scenario=Wrong on purpose
Test=Passes
Expect State=Normal
Test=The switch does not lead to a third look
Click=Switch
Expect State=Wide
Test=Runs after a failed test
Expect Hidden=Guide
SCEN
  run 1 test "$demo" "$work/bad.scenario"
  expect_in "$out" "  FAIL  The switch does not lead to a third look" "failed test"
  expect_in "$out" "$work/bad.scenario:6: Expect State=Wide" "file and line"
  expect_in "$out" "expected: Wide" "expected"
  expect_in "$out" "actual:   Compact" "actual"
  expect_in "$out" "5: Click=Switch" "the step's events"
  expect_in "$out" "action: Main Dialog: Set State \"Compact,640,420\"" "the step's trace"
  expect_in "$out" "  ok    Runs after a failed test" "later tests still run"
  expect_in "$out" "3 tests: 2 passed, 1 failed" "count"

  run 1 test --tap "$demo" "$work/bad.scenario"
  expect_in "$out" "TAP version 13
1..3
ok 1 - Wrong on purpose: Passes
not ok 2 - Wrong on purpose: The switch does not lead to a third look
  ---" "TAP"
  expect_in "$out" "  expected: \"Wide\"" "TAP expected"

  run 1 test --junit "$work/report.xml" "$demo" "$work/bad.scenario" "$demo/tests/demo.scenario"
  expect_in "$out" "FAIL  The switch" "people's report beside the XML"
  local xml
  xml=$(cat "$work/report.xml")
  expect_in "$xml" "<testsuite name=\"Wrong on purpose\"" "JUnit suite"
  expect_in "$xml" "failures=\"1\"" "JUnit failures"
  expect_in "$xml" "<testsuite name=\"Ambrelet demo\"" "second suite"
  /usr/bin/python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' "$work/report.xml" ||
    fail "the JUnit report is not well-formed XML"
  run 1 test --junit=- "$demo" "$work/bad.scenario"
  expect_in "$out" "<?xml version=\"1.0\"" "JUnit on stdout"
  case "$out" in *"FAIL "*) fail "--junit=- mixed the people's report into the XML" ;; esac
}

test_usage() {
  printf 'Test=a\nClick=Switch\nExpect Stat=Compact\n' >"$work/broken.scenario"
  run 2 test "$demo" "$demo/tests/demo.scenario" "$work/broken.scenario"
  expect_in "$err" "ambrelet test: $work/broken.scenario:3: unknown line 'Expect Stat'" "broken line"
  [ -z "$out" ] || fail "a broken scenario ran tests: $out"
  run 2 test "$demo"
  expect_in "$err" "Usage: ambrelet test" "missing scenario"
  run 2 test "$demo" "$work/none.scenario"
  expect_in "$err" "$work/none.scenario: no such file or folder" "missing file"
  mkdir "$work/empty"
  run 2 test "$demo" "$work/empty"
  expect_in "$err" "holds no .scenario file" "empty folder"
  run 1 test "$work/empty" "$demo/tests"
  expect_in "$err" "holds no Config.WEX" "not a project"
  run 2 test --frobnicate "$demo" "$demo/tests"
  expect_in "$err" "unknown option '--frobnicate'" "unknown option"
  run 0 test --help
  expect_in "$out" "ambrelet test [options] <project folder> <scenario>..." "help"
}

# What ambrelet new makes passes its own scenario, for every template.
test_new() {
  local t
  for t in browser kiosk panel; do
    run 0 new "$work/$t" --template "$t"
    [ -s "$work/$t/tests/start.scenario" ] || fail "new $t wrote no scenario"
    run 0 test "$work/$t" "$work/$t/tests"
    expect_in "$out" " 0 failed" "new $t passes its scenario"
  done
}

"$case_name"
[ "$failures" = 0 ] || exit 1
