#!/usr/bin/env bash
# Usage: cli_tests.sh <case> <ambrelet> <source dir> [<build dir>]
set -u
case_name=$1
ambrelet=$2
src=$3
build=${4:-}
fixtures=$src/tests/fixtures/project
work=$(mktemp -d "${TMPDIR:-/tmp}/ambrelet-cli-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# What run puts before the command: nothing, or a user's identity (below).
run_as=()

# run <expected exit> <args...>: runs ambrelet, keeps stdout/stderr in $out/$err.
run() {
  local expected=$1; shift
  "${run_as[@]}" "$ambrelet" "$@" >"$work/out" 2>"$work/err"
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
  [ "$(grep -c ': warning: ' "$work/out")" = 12 ] || fail "--quiet lost warnings"
}

check_errors() {
  run 1 check "$work/nothing-here"
  expect_in "$err" "no such file or folder" "missing input"
  mkdir "$work/empty"
  run 1 check "$work/empty"
  expect_in "$err" "holds no Config.WEX" "folder without project"
  run 1 check "$fixtures/errors/fewer-lines.WEX"
  expect_in "$err" "ambrelet check: $fixtures/errors/fewer-lines.WEX:2: the project file has fewer than two lines" "fewer lines"
  run 1 check "$fixtures/errors/unclosed.WEX"
  expect_in "$err" "ambrelet check: $fixtures/errors/unclosed.WEX:3: the block \"Object=GlobalVars\" is not closed" "unclosed"
  run 1 check "$fixtures/errors/bad-integer.WEX"
  expect_in "$err" "ambrelet check: $fixtures/errors/bad-integer.WEX:4: 'wide' is not a valid integer value" "bad integer"
  # A project in a folder whose Config.WEX has another case is found.
  mkdir "$work/case" && cp "$fixtures/errors/bad-integer.WEX" "$work/case/config.wex"
  run 1 check "$work/case"
  expect_in "$err" "$work/case/config.wex:4:" "case-insensitive Config.WEX"

  # Files no project file is: a FIFO in its place (never waited on), UTF-16
  # text with and without a mark, text after a NUL character.
  mkdir "$work/fifo" && mkfifo "$work/fifo/Config.WEX"
  timeout 30 "$ambrelet" check "$work/fifo" >"$work/out" 2>"$work/err"
  local rc=$?
  [ "$rc" = 1 ] || fail "check of a FIFO exited $rc, expected 1"
  expect_in "$(cat "$work/err")" "$work/fifo/Config.WEX: cannot read the project file: not a regular file" "FIFO"
  local demo="$src/examples/demo/Config.WEX"
  for mark in with without; do
    mkdir -p "$work/utf16-$mark"
    { [ "$mark" = with ] && printf '\xff\xfe'; iconv -f WINDOWS-1252 -t UTF-16LE "$demo"; } >"$work/utf16-$mark/Config.WEX"
    run 1 check "$work/utf16-$mark"
    expect_in "$err" "$work/utf16-$mark/Config.WEX:1: the project file is UTF-16 text" "UTF-16 $mark a mark"
  done
  mkdir -p "$work/nul"
  { head -n 3 "$demo"; printf 'Stray\0'; tail -n +4 "$demo"; } >"$work/nul/Config.WEX"
  run 1 check "$work/nul"
  expect_in "$err" "$work/nul/Config.WEX:4: a NUL character ends the project text here, but the file goes on after it" "NUL"
  # A UTF-8 file with a byte-order mark reads as UTF-8, with a warning.
  mkdir -p "$work/bom"
  { printf '\xef\xbb\xbf'; iconv -f WINDOWS-1252 -t UTF-8 "$demo"; } >"$work/bom/Config.WEX"
  run 0 check "$work/bom"
  expect_in "$out" "Config.WEX:1: warning: the file starts with a UTF-8 byte-order mark" "BOM"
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
  # Root's list is the system's; the user's list is what is tried here.
  [ "$(id -u)" = 0 ] && run_as=(unshare --user --map-user=1000 --map-group=1000 --)
  run 0 installed
  [ -z "$out" ] || fail "listed something with no entries: $out"
  expect_in "$err" "No Ambrelet is installed" "none installed"
  mkdir -p "$work/data/Ambrelets"
  printf '[Demo Tour]\nDisplayName=Demo Tour\nUninstallString=/home/me/.local/opt/Demo Tour/Uninstall\n\n[Other]\nDisplayName=Other 100%%25\nUninstallString=/opt/Other/Uninstall\n' \
    >"$work/data/Ambrelets/uninstall.ini"
  run 0 installed
  # Neither folder exists here: both entries are marked.
  [ "$out" = "$(printf 'Demo Tour\t/home/me/.local/opt/Demo Tour/Uninstall\t(folder deleted)\nOther 100%%\t/opt/Other/Uninstall\t(folder deleted)')" ] ||
    fail "unexpected list: $out"
  run 2 installed --all
  printf 'not an ini line\n' >"$work/data/Ambrelets/uninstall.ini"
  run 1 installed
  expect_in "$err" "$work/data/Ambrelets/uninstall.ini" "unreadable entries named"
  run_as=()
}

# Each folder below lint/ is a project with one kind of fault; its
# expected.txt holds the warnings with their lines.
check_lint() {
  local dir name
  for dir in "$fixtures"/lint/*/; do
    name=$(basename "$dir")
    run 0 check --quiet "$dir"
    grep ': warning: ' "$work/out" | sed "s|^$dir*Config.WEX||" >"$work/got"
    diff -u "$dir/expected.txt" "$work/got" || fail "lint $name: warnings differ"
    # --strict turns the same warnings into a failure for CI.
    run 1 check --strict --quiet "$dir"
    expect_in "$err" "ambrelet check: " "lint $name: --strict message"
  done
}

check_formats() {
  run 0 check --format=json "$fixtures/lint/state-values"
  printf '%s' "$out" >"$work/check.json"
  python3 - "$work/check.json" <<'PY' || fail "json output"
import json, sys
d = json.load(open(sys.argv[1]))
assert d["loads"] is True and d["error"] is None, d
lines = [w["line"] for w in d["warnings"]]
assert lines == [18, 24], lines
assert "'12px' is not a valid integer value" in d["warnings"][0]["message"]
assert {"kind": "Button", "name": "Go", "line": 12} in d["objects"], d["objects"]
PY
  run 1 check --format json "$fixtures/errors/bad-integer.WEX"
  printf '%s' "$out" >"$work/error.json"
  python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); assert d["loads"] is False and d["error"]["line"] == 4, d' \
    "$work/error.json" || fail "json error output"
  run 1 check --strict --format=json "$fixtures/lint/unplaced-button"
  run 2 check --format=xml "$src/examples/demo"
  expect_in "$err" "unknown format 'xml'" "bad format"
  run 0 check --strict "$src/examples/demo"
  expect_in "$out" "loads: 0 warnings" "demo strict"
}

new_templates() {
  local t
  for t in browser kiosk panel; do
    run 0 new "$work/$t" --template="$t"
    run 0 check --strict "$work/$t"
    expect_in "$out" "loads: 0 warnings" "new $t checks clean"
    [ -s "$work/$t/Graphics/skin.bmp" ] && [ -s "$work/$t/pages/index.htm" ] || fail "new $t: files missing"
    # The pictures are real BMP files of the size the project gives.
    [ "$(head -c 2 "$work/$t/Graphics/skin.bmp")" = BM ] || fail "new $t: skin is not a BMP"
  done
  run 0 new -t kiosk "$work/short-option"
  # An existing project is never overwritten.
  cp "$work/browser/Config.WEX" "$work/before.WEX"
  run 1 new "$work/browser" --template panel
  expect_in "$err" "ambrelet new: $work/browser: exists and is not an empty folder" "existing folder"
  cmp -s "$work/before.WEX" "$work/browser/Config.WEX" || fail "new changed an existing project"
  run 2 new "$work/nope" --template gadget
  expect_in "$err" "unknown template 'gadget'" "unknown template"
  [ -e "$work/nope" ] && fail "a folder was made for an unknown template"
  # A folder that cannot be made leaves nothing behind.
  : >"$work/file"
  run 1 new "$work/file/project"
  expect_in "$err" "ambrelet new: " "unwritable folder"
  mkdir "$work/empty"
  run 0 new "$work/empty"
}

cli_conventions() {
  run 0 --version
  expect_in "$out" "ambrelet " "version"
  run 2
  expect_in "$err" "Usage: ambrelet <command>" "no command"
  run 2 frobnicate
  expect_in "$err" "ambrelet: unknown command 'frobnicate'" "unknown command"
  [ -z "$out" ] || fail "unknown command wrote to stdout"
  run 0 help
  expect_in "$out" "new " "help lists new"
  local c
  for c in archive bundle check new run scramble unscramble; do
    run 0 "$c" --help
    expect_in "$out" "ambrelet $c " "$c --help"
  done
  # Options of one command are refused by another, in either form.
  run 2 check --level=fastest "$src/examples/demo"
  expect_in "$err" "ambrelet check: unknown option '--level'" "foreign option"
  run 2 run --template browser "$src/examples/demo"
  expect_in "$err" "ambrelet run: unknown option '--template'" "foreign option in run"
  run 2 check --quiet=yes "$src/examples/demo"
  expect_in "$err" "--quiet takes no value" "flag with a value"
  # --opt=value works wherever --opt value does.
  run 0 scramble --output="$work/eq.WEX" "$src/examples/demo"
  [ -s "$work/eq.WEX" ] || fail "--output= wrote nothing"
  run 0 archive create --level=fastest "$work/a.zlb" "$src/examples/demo/pages"
  run 0 archive verify "$work/a.zlb"
  run 2 archive list --flat "$work/a.zlb"
  expect_in "$err" "ambrelet archive: archive list has no option '--flat'" "option of another archive action"
  run 2 bundle "$src/examples/demo" --level=best -o "$work/x"
  expect_in "$err" "ambrelet bundle: unknown level 'best'" "bad level"
  run 1 run "$work/nothing"
  expect_in "$err" "ambrelet run: $work/nothing: is not a project folder" "run without project"
}

# Every command, once with its options written --opt=value and once more
# with an option that belongs to another command: that one is refused with
# exit 2 in the command's own words, and nothing is written.
option_forms() {
  local demo="$src/examples/demo" rc made line foreign
  export XDG_DATA_HOME="$work/data"
  # <exit>|<file it makes, or ->|<foreign option>|<command line>
  while IFS='|' read -r rc made foreign line; do
    eval "set -- $line"
    run 2 "$@" "$foreign"
    expect_in "$err" "ambrelet $1: " "$line $foreign: prefix"
    expect_in "$err" "'${foreign%%=*}'" "$line $foreign: option named"
    [ "$made" = - ] || [ ! -e "$made" ] || fail "$line $foreign: wrote $made"
    run "$rc" "$@"
    [ "$made" = - ] || [ -s "$made" ] || fail "$line: did not write $made"
  done <<TABLE
0|-|--level=none|check --format=json --quiet "$demo"
0|$work/new/Config.WEX|--output=x|new --template=kiosk "$work/new"
0|-|--template=panel|run --no-reload --runtime=/bin/true "$demo"
0|$work/s.WEX|--strict|scramble --output="$work/s.WEX" "$demo"
0|$work/u.WEX|--level=none|unscramble --output="$work/u.WEX" "$work/s.WEX"
0|$work/r.md|--quiet|reference --output="$work/r.md"
0|$work/a.zlb|--flat|archive create --level=none --no-progress "$work/a.zlb" "$demo/pages"
0|-|--level=none|archive list "$work/a.zlb"
0|$work/x/pages.x|--output=y|archive extract --keep --flat "$work/a.zlb" "$work/x"
0|-|--nested|archive verify --progress "$work/a.zlb"
0|$work/b|--title=B|bundle --output="$work/b" --runtime="$ambrelet" --level=fastest "$demo"
0|$work/i|--template=panel|setup --output="$work/i" --title="Demo Tour" --language=German --group= --runtime="$ambrelet" --setup-program="$ambrelet" --uninstall="$ambrelet" "$demo"
0|-|--format=json|installed
TABLE
  # The values given with = reached the commands.
  run 0 archive list "$work/a.zlb"
  case "$out" in *deflate*) fail "--level=none compressed: $out" ;; esac
  grep -q 'Maximized' "$work/new/Config.WEX" || fail "--template=kiosk not used"
  # The installer is ambrelet itself with the archive and a 40-byte footer after it.
  tail -c +$(($(stat -c %s "$ambrelet") + 1)) "$work/i" | head -c -40 >"$work/i.zlb"
  run 0 archive extract "$work/i.zlb" "$work/i.x"
  for line in 'AmbreletTitle=Demo Tour' 'Language=German' 'Folder='; do
    grep -q "^$line"$'\r$' "$work/i.x/Setup.ini" || fail "setup: no '$line' in Setup.ini"
  done
}

# The bash completion offers commands and each command's own options.
completions() {  # completions <words...>: what the completion offers for the last word
  bash -c '. "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _ambrelet; echo "${COMPREPLY[*]}"' \
    _ "$src/src/apps/ambrelet/ambrelet.bash" "$ambrelet" "$@"
}
completion() {
  local got
  got=$(completions ch)
  [ "$got" = check ] || fail "command completion: '$got'"
  got=$(completions run --)
  [ "$got" = "--help --no-reload --runtime --trace" ] || fail "run's options: '$got'"
  got=$(completions new x --template p)
  [ "$got" = panel ] || fail "template names: '$got'"
  got=$(completions setup x --language G)
  [ "$got" = German ] || fail "setup languages: '$got'"
  got=$(completions bundle --)
  [ "$got" = "--help --level --no-progress --output --progress --runtime" ] || fail "bundle's options: '$got'"
  # Only the option list counts, not options named in the help's prose.
  got=$(completions installed --)
  [ "$got" = "--forget --help" ] || fail "installed's options: '$got'"
}

install_prefix() {
  local prefix="$work/prefix" program
  cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "cmake --install: $(cat "$work/install.log")"
  # The command is a link to the tools' folder, where it finds the others.
  [ "$(readlink "$prefix/bin/ambrelet")" = ../lib/ambrelet/ambrelet ] || fail "bin/ambrelet is not the link to lib/ambrelet"
  "$prefix/bin/ambrelet" --version | grep -q "^ambrelet " || fail "the installed ambrelet does not run"
  for program in Builder Setup Uninstall; do
    if [ -x "$build/src/apps/$program" ]; then
      [ -x "$prefix/lib/ambrelet/$program" ] || fail "$program is not installed"
      [ ! -e "$prefix/bin/$program" ] || fail "$program is on the PATH"
    fi
  done
  if [ -x "$build/src/apps/Builder" ]; then
    "$prefix/bin/ambrelet" bundle "$src/examples/demo" -o "$work/bundled" --no-progress ||
      fail "the installed ambrelet does not find its runtime"
    cmp -s -n "$(stat -c %s "$prefix/lib/ambrelet/Builder")" "$prefix/lib/ambrelet/Builder" "$work/bundled" ||
      fail "the bundle does not start with the installed runtime"
  fi
  [ -s "$prefix/share/bash-completion/completions/ambrelet" ] || fail "no bash completion installed"
  gzip -dc "$prefix/share/man/man1/ambrelet.1.gz" | grep -q '^\.TH AMBRELET 1' || fail "no manual page installed"
  [ -s "$prefix/share/doc/ambrelet/authoring/tutorial.md" ] || fail "no tutorial installed"
  [ -s "$prefix/share/doc/ambrelet/authoring/reference.md" ] || fail "no reference installed"
}

# The committed reference is the one the tables make today.
reference_current() {
  run 0 reference
  printf '%s\n' "$out" >"$work/reference.md"
  diff -u "$src/docs/authoring/reference.md" "$work/reference.md" ||
    fail "docs/authoring/reference.md is out of date: run 'ambrelet reference -o docs/authoring/reference.md'"
  run 0 reference -o "$work/written.md"
  cmp -s "$work/reference.md" "$work/written.md" || fail "-o wrote another text"
  run 2 reference extra
}

"$case_name"
[ "$failures" = 0 ] && echo "PASS: $case_name"
exit $((failures > 0))
