#!/usr/bin/env bash
# Usage: cli_tests.sh <case> <ambrelet> <source dir>
set -u
case_name=$1
ambrelet=$2
src=$3
fixtures=$src/tests/fixtures/project
work=$(mktemp -d "${TMPDIR:-/tmp}/ambrelet-cli-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run <expected exit> <args...>: runs ambrelet, keeps stdout/stderr in $out/$err.
run() {
  local expected=$1; shift
  "$ambrelet" "$@" >"$work/out" 2>"$work/err"
  local rc=$?
  out=$(cat "$work/out"); err=$(cat "$work/err")
  [ "$rc" = "$expected" ] || fail "ambrelet $* exited $rc, expected $expected; stderr: $err"
}
expect_in() {  # expect_in <text> <needle> <what>
  case "$1" in *"$2"*) ;; *) fail "$3: missing '$2' in: $1" ;; esac
}

check_demo() {
  run 0 check "$src/examples/demo"
  expect_in "$out" "Objects (18):" "summary"
  expect_in "$out" "Button     \"Switch\"" "summary"
  expect_in "$out" "scan \"do-compact.htm\"  source \"URL\" -> Main Dialog: Set State" "scans"
  expect_in "$out" "action list \"GoHome\", 2 actions" "lists"
  expect_in "$out" "\"Compact\"" "states"
  expect_in "$out" "loads: 0 warnings" "result"
  run 0 check "$src/examples/demo/Config.scrambled.WEX"
  expect_in "$out" "(scrambled, " "scrambled summary"
  expect_in "$out" "loads: 0 warnings" "scrambled result"
}

check_warnings() {
  run 0 check "$fixtures/warnings"
  grep ': warning: ' "$work/out" | sed "s|^$fixtures/warnings/Config.WEX||" >"$work/got"
  diff -u "$fixtures/warnings/expected.txt" "$work/got" || fail "warnings differ"
  run 0 check --quiet "$fixtures/warnings"
  case "$out" in *"Objects ("*) fail "--quiet printed the summary" ;; esac
  [ "$(grep -c ': warning: ' "$work/out")" = 11 ] || fail "--quiet lost warnings"
}

check_errors() {
  run 1 check "$work/nothing-here"
  expect_in "$err" "no such file or folder" "missing input"
  mkdir "$work/empty"
  run 1 check "$work/empty"
  expect_in "$err" "holds no Config.WEX" "folder without project"
  run 1 check "$fixtures/errors/fewer-lines.WEX"
  expect_in "$err" "error: $fixtures/errors/fewer-lines.WEX:2: the project file has fewer than two lines" "fewer lines"
  run 1 check "$fixtures/errors/unclosed.WEX"
  expect_in "$err" "error: $fixtures/errors/unclosed.WEX:3: the block \"Object=GlobalVars\" is not closed" "unclosed"
  run 1 check "$fixtures/errors/bad-integer.WEX"
  expect_in "$err" "error: $fixtures/errors/bad-integer.WEX:4: 'wide' is not a valid integer value" "bad integer"
  # A project in a folder whose Config.WEX has another case is found.
  mkdir "$work/case" && cp "$fixtures/errors/bad-integer.WEX" "$work/case/config.wex"
  run 1 check "$work/case"
  expect_in "$err" "$work/case/config.wex:4:" "case-insensitive Config.WEX"
}

check_usage() {
  run 2 check
  expect_in "$err" "Usage: ambrelet check" "no argument"
  run 2 check --bogus "$src/examples/demo"
  expect_in "$err" "unknown option '--bogus'" "unknown option"
  run 2 check a b
  run 0 check --help
  expect_in "$out" "Exit status" "help"
  run 2 scramble "$src/examples/demo"
  expect_in "$err" "-o <output file>" "scramble without output"
  run 2 unscramble x -o
  run 0 scramble --help
  expect_in "$out" "Vellumkite=V3.0E" "scramble help"
}

scramble_roundtrip() {
  run 0 scramble "$src/examples/demo" -o "$work/s.WEX"
  expect_in "$out" "wrote $work/s.WEX (scrambled" "scramble message"
  [ "$(head -c 18 "$work/s.WEX")" = "$(printf 'Vellumkite=V3.0E\r\n')" ] || fail "marker line"
  grep -q "Object=" "$work/s.WEX" && fail "scrambled file shows plain lines"
  cmp -s "$work/s.WEX" "$src/examples/demo/Config.scrambled.WEX" || fail "differs from the committed scrambled copy"
  # Scrambling a scrambled file gives the same file; unscrambling gives back the original.
  run 0 scramble "$work/s.WEX" -o "$work/s2.WEX"
  cmp -s "$work/s.WEX" "$work/s2.WEX" || fail "scramble is not idempotent"
  run 0 unscramble "$work/s.WEX" -o "$work/p.WEX"
  cmp -s "$work/p.WEX" "$src/examples/demo/Config.WEX" || fail "round trip changed the file"
  ls "$work" | grep -q tmp && fail "a temporary file was left"
}

scramble_failures() {
  printf 'old\r\n' >"$work/out.WEX"
  run 1 scramble "$work/missing" -o "$work/out.WEX"
  [ "$(cat "$work/out.WEX")" = "$(printf 'old\r')" ] || fail "output changed after a failed read"
  run 1 scramble "$src/examples/demo" -o "$work/no/such/dir/out.WEX"
  expect_in "$err" "$work/no/such/dir/out.WEX" "unwritable output named"
  run 1 scramble "$src/examples/demo" -o "$work"
  expect_in "$err" "is a folder" "folder as output"
  [ "$(ls "$work" | wc -l)" = 3 ] || fail "files left behind: $(ls "$work")"
}

installed_list() {
  export XDG_DATA_HOME="$work/data"
  run 0 installed
  [ -z "$out" ] || fail "listed something with no entries: $out"
  expect_in "$err" "No Ambrelet is installed" "none installed"
  mkdir -p "$work/data/Ambrelets"
  printf '[Demo Tour]\nDisplayName=Demo Tour\nUninstallString=/home/me/.local/opt/Demo Tour/Uninstall\n\n[Other]\nDisplayName=Other 100%%25\nUninstallString=/opt/Other/Uninstall\n' \
    >"$work/data/Ambrelets/uninstall.ini"
  run 0 installed
  [ "$out" = "$(printf 'Demo Tour\t/home/me/.local/opt/Demo Tour/Uninstall\nOther 100%%\t/opt/Other/Uninstall')" ] ||
    fail "unexpected list: $out"
  run 2 installed --all
  printf 'not an ini line\n' >"$work/data/Ambrelets/uninstall.ini"
  run 1 installed
  expect_in "$err" "$work/data/Ambrelets/uninstall.ini" "unreadable entries named"
}

"$case_name"
[ "$failures" = 0 ] && echo "PASS: $case_name"
exit $((failures > 0))
