#!/usr/bin/env bash
# Usage: cli_hostile.sh <ambrelet> <payload-probe> <source dir>
# archive extract --nested and a bundle's start-up against archives made
# to escape their folder, links in the destination, record paths that
# look absolute, and a file system that refuses writes.
source "$(dirname "$0")/cli-lib.sh" "$@"
expect_err() {  # expect_err <description> <text>
  grep -qF -- "$2" "$T/err" || fail "$1: stderr lacks '$2': $(cat "$T/err")"
}

mkdir -p "$T/in"
echo "written outside" >"$T/in/evil.txt"
"$AMB" archive create "$T/inner.zlb" "$T/in/evil.txt" || fail "inner archive"

# A member whose nested folder would be "..", or its own folder.
for name in '...x' '...X' '..x'; do
  rm -rf "$T/jail" "$T/src"
  mkdir -p "$T/jail/dest" "$T/src"
  cp "$T/inner.zlb" "$T/src/$name"
  cp "$T/inner.zlb" "$T/jail/bystander.x"
  "$AMB" archive create "$T/outer.zlb" "$T/src/$name" || fail "outer archive with $name"
  expect_rc 1 "extract --nested $name" "$AMB" archive extract --nested "$T/outer.zlb" "$T/jail/dest"
  expect_err "extract --nested $name" "is not a safe name"
  [ -z "$(find "$T/jail" -name evil.txt)" ] || fail "$name: unpacked outside its folder"
  [ -f "$T/jail/bystander.x" ] || fail "$name: a .x beside the destination was unpacked and deleted"
done

# A link where a nested archive's folder goes is not followed, in any case.
for name in docs DOCS; do
  rm -rf "$T/dest" "$T/outside" "$T/src"
  mkdir -p "$T/dest" "$T/outside" "$T/src"
  ln -s "$T/outside" "$T/dest/$name"
  cp "$T/inner.zlb" "$T/src/$name.x"
  "$AMB" archive create "$T/outer.zlb" "$T/src/$name.x" || fail "outer archive with $name.x"
  expect_rc 1 "extract --nested through a link ($name)" "$AMB" archive extract --nested "$T/outer.zlb" "$T/dest"
  expect_err "link $name" "Unable to create destination path"
  [ -z "$(ls -A "$T/outside")" ] || fail "$name: wrote through a link in the destination"
done

# A record path that begins with a backslash lands below the destination.
expect_rc 0 "extract a leading-backslash path" "$AMB" archive extract "$FIX/mixed.zlb" "$T/placed"
[ -f "$T/placed/Pictures/picture.bin" ] || fail "\\Pictures\\ was not placed below the destination"

# A file system that refuses the write: the folder, the reason and the
# space needed, not a corrupt member.
head -c 300000 /dev/urandom >"$T/in/big.bin"
"$AMB" archive create "$T/big.zlb" "$T/in/big.bin" || fail "big archive"
expect_rc 1 "extract onto a full file system" \
  bash -c 'ulimit -f 100; trap "" XFSZ; exec "$0" archive extract "$1" "$2"' "$AMB" "$T/big.zlb" "$T/full"
expect_err "full extract" "Unable to write to $T/full: File too large ("
grep -q "is corrupt" "$T/err" && fail "a failed write was reported as a corrupt member"

mkdir -p "$T/project/Graphics" "$T/tmp"
printf '[Project]\r\n' >"$T/project/Config.WEX"
head -c 300000 /dev/urandom >"$T/project/Graphics/photo.jpg"
"$AMB" bundle "$T/project" -o "$T/app" --runtime "$PROBE" >/dev/null 2>&1 || fail "bundle"
expect_rc 1 "start a bundle with a full TMPDIR" \
  bash -c 'ulimit -f 200; trap "" XFSZ; TMPDIR="$1" exec "$0"' "$T/app" "$T/tmp"
expect_err "full start-up" "Unable to write to $T/tmp/QXTemp1"
expect_err "full start-up" "needed)"
[ -z "$(ls -A "$T/tmp")" ] || fail "a failed start-up left $(ls -A "$T/tmp")"

# Member names with control characters: listed escaped, one line each;
# refused by verify and extract, which create nothing.
expect_rc 0 "list control names" "$AMB" archive list "$FIX/control_names.zlb"
[ "$(wc -l <"$T/out")" = 7 ] || fail "list: a name forged a line: $(cat -A "$T/out")"
LC_ALL=C grep -q $'[\x01-\x08\x0b-\x1f\x7f]' "$T/out" && fail "list: control characters reached the terminal: $(cat -A "$T/out")"
grep -qF '\x1B]0;owned\x07title.txt' "$T/out" || fail "list: escaped name missing: $(cat -A "$T/out")"
grep -qF 'sub\x1B\cr\x0Dname.txt' "$T/out" || fail "list: escaped path missing: $(cat -A "$T/out")"
for verb in verify extract; do
  rm -rf "$T/ctl"
  if [ "$verb" = verify ]; then
    expect_rc 1 "verify control names" "$AMB" archive verify "$FIX/control_names.zlb"
  else
    expect_rc 1 "extract control names" "$AMB" archive extract "$FIX/control_names.zlb" "$T/ctl"
  fi
  expect_err "$verb control names" "has an unsafe"
  LC_ALL=C grep -q $'[\x01-\x08\x0b-\x1f\x7f]' "$T/err" && fail "$verb: control characters in the message: $(cat -A "$T/err")"
  [ -z "$(ls -A "$T/ctl" 2>/dev/null)" ] || fail "$verb: wrote $(ls -A "$T/ctl")"
done
# A name too long for this file system is said so, before anything is written.
expect_rc 1 "extract long name" "$AMB" archive extract "$FIX/long_name.zlb" "$T/long"
expect_err "extract long name" "takes 400 bytes, and a file name on this system holds at most 255"
[ -z "$(ls -A "$T/long" 2>/dev/null)" ] || fail "long name: wrote $(ls -A "$T/long")"
# A file where the destination's folder belongs: the message names it.
: >"$T/plainfile"
expect_rc 1 "extract below a file" "$AMB" archive extract "$FIX/stored_plain.zlb" "$T/plainfile/sub"
expect_err "extract below a file" "Unable to create destination path \"$T/plainfile/sub\": Not a directory"

finish
