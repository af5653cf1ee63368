#!/usr/bin/env bash
# The web process sandbox and a browser's safe defaults, with Builder and
# the real engine; pages served from 127.0.0.1 by a small server this test
# starts, over http and over https with a self-signed certificate the test
# makes with openssl.
# - the web process runs in other mount, process-id and network namespaces
#   than the runtime, and in another user namespace (the runtime runs as
#   an ordinary user: root needs none for bwrap); inside it the project
#   folder is read-only and a secret planted in $HOME is not there; an
#   http page that reads the secret by fetch, XHR, <iframe> and a link
#   gets nothing;
# - every permission is refused without the Permissions key (one trace
#   line per page and kind, though the page asks twice) and granted with it;
# - the https page with the self-signed certificate is never loaded;
# - downloads with hostile suggested names land in the download folder
#   the test sets, and nowhere else, not executable, traced;
# - developer tools open only under --develop;
# - where user namespaces are refused (the runtime started inside a bwrap
#   that forbids them), the page shows with a warning on stderr and in the
#   trace, and a project with Sandbox=Required refuses to start.
set -euo pipefail
. "$(dirname "$0")/builder-lib.sh"

fixture="$src/tests/fixtures/sandbox"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -days 2 \
  -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 2>/dev/null || fail "openssl made no certificate"
log="$work/requests.log"
: > "$log"
python3 "$fixture/server.py" "$fixture" "$log" "$work/ports" "$work/cert.pem" "$work/key.pem" &
server=$!
wait_for 20 test -s "$work/ports" || fail "the test server did not start"
read -r http https < "$work/ports"
step "serving http on port $http, https on $https"

# The user's folders; the secret is what no page may read.
home="$work/home"
mkdir -p "$home" "$work/config" "$work/downloads"
secret="$home/secret.txt"
echo "s3cr3t-in-home" > "$secret"
echo "XDG_DOWNLOAD_DIR=\"$work/downloads\"" > "$work/config/user-dirs.dirs"
runner=() confine=()
if [ "$(id -u)" = 0 ]; then runner=(setpriv --reuid=65534 --regid=65534 --clear-groups); fi

# launch START WEB_KEYS [BUILDER OPTIONS...]: a small project whose main
# view opens START, with further keys in its Web block; Builder runs with
# --trace, its stderr in $work/stderr.log.
launch() {
  local start=$1 keys=$2
  shift 2
  rm -rf "$work/app"
  mkdir -p "$work/app/Graphics"
  {
    small_project_head "Sandbox fixture"
    printf 'Object=Web\nStartpage=%s\nLeft=10\nTop=10\nWidth=380\nHeight=280\nVisible=1\nNewWindow=Cancel\n%s\nend\n' \
      "$start" "$keys"
    normal_state_head
    echo endState
  } > "$work/app/Config.WEX"
  convert -size 400x300 xc:'#304560' BMP3:"$work/app/Graphics/skin.bmp"
  cp "$build/src/apps/Builder" "$work/app/Builder"
  [ ${#runner[@]} = 0 ] || chown -R 65534:65534 "$work"
  chmod 755 "$work"
  : > "$log"
  env HOME="$home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
    TMPDIR="$work" ${runner[@]+"${runner[@]}"} ${confine[@]+"${confine[@]}"} "$work/app/Builder" --trace "$@" \
    2> "$work/stderr.log" &
  pid=$!
  wid="$(find_window_named 60 '^Builder$')" || fail "no window"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  PX=$((X + 10)) PY=$((Y + 10))
}
stop() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
}
logged() { grep -qF -- "$1" "$log"; }
traced() { grep -qF -- "$1" "$work/stderr.log"; }
descendants() {
  local p
  for p in $(pgrep -P "$1" || true); do
    echo "$p"
    descendants "$p"
  done
}
web_process() {
  local p
  for p in $(descendants "$pid"); do
    [ "$(cat "/proc/$p/comm" 2>/dev/null)" = WebKitWebProces ] && { echo "$p"; return 0; }
  done
  return 1
}

step "an http page in the sandbox"
launch "http://127.0.0.1:$http/secret.htm?file=$secret" ""
wait_for 60 logged "http /report?how=done" || fail "the page did not finish: $(cat "$log")"
traced "trace: sandbox: on" || fail "the trace does not say the sandbox is on: $(cat "$work/stderr.log")"
web=$(web_process) || fail "no web process under the runtime"
for ns in mnt pid net; do
  [ "$(readlink "/proc/$pid/ns/$ns")" != "$(readlink "/proc/$web/ns/$ns")" ] ||
    fail "the web process shares the runtime's $ns namespace"
done
if [ ${#runner[@]} != 0 ] || [ "$(id -u)" != 0 ]; then
  [ "$(readlink "/proc/$pid/ns/user")" != "$(readlink "/proc/$web/ns/user")" ] ||
    fail "the web process shares the runtime's user namespace"
fi
# What the web process sees of the files: /proc/PID/root is its own root.
[ -e "/proc/$pid/root$secret" ] || fail "the secret is not visible to the runtime (the check would prove nothing)"
[ ! -e "/proc/$web/root$secret" ] || fail "the web process sees the secret in \$HOME"
[ -z "$(ls -A "/proc/$web/root$home" 2>/dev/null | grep -v '^\.cache$\|^\.local$' || true)" ] ||
  fail "the web process sees the home folder: $(ls -A "/proc/$web/root$home")"
[ -e "/proc/$web/root$work/app/Config.WEX" ] || fail "the web process does not see the project folder"
awk -v dir="$work/app" '$5 == dir {print $6}' "/proc/$web/mountinfo" | grep -q '^ro\b' ||
  fail "the project folder is not read-only inside: $(grep -F "$work/app" "/proc/$web/mountinfo")"
if grep "^http /report?how=" "$log" | grep -q "s3cr3t"; then
  fail "the page read the secret: $(grep '^http /report' "$log")"
fi
for how in fetch xhr iframe-src; do
  logged "http /report?how=$how&" || fail "the page did not try $how: $(cat "$log")"
done
stop

step "permissions: refused without the key"
asked() { # asked PERMISSION: prints the page's outcome
  grep "^http /report?perm=$1&" "$log" | head -1 | sed 's/.*result=//; s/%20/ /g; s/%28/(/g; s/%29/)/g'
}
ask_twice() {  # one click per permission, the list of eight twice
  wait_for 60 shows $((PX + 100)) $((PY + 100)) 4B0082 || fail "the permission page did not show"
  local i
  for i in $(seq 1 16); do
    xdotool mousemove $((PX + 100 + i)) $((PY + 100)) click 1
    sleep 0.4
  done
  wait_for 60 logged "http /report?perm=done" || fail "the permission page did not finish: $(cat "$log")"
}
permissions="geolocation notifications clipboard-read pointer-lock fullscreen camera microphone"
launch "http://127.0.0.1:$http/perm.htm" ""
ask_twice
for p in $permissions; do
  result=$(asked "$p")
  case "$result" in refused*) ;; *) fail "$p was not refused without the key: '$result'" ;; esac
done
# One trace line per kind on the page, though it asked twice.
for p in geolocation notifications clipboard-read pointer-lock; do
  n=$(grep -c "trace: permission: refused $p to " "$work/stderr.log" || true)
  [ "$n" = 1 ] || fail "the refusal of $p was traced $n times: $(grep 'permission' "$work/stderr.log")"
done
step "  outcomes: $(for p in $permissions persistent-storage; do printf '%s=%s; ' "$p" "$(asked "$p")"; done)"
stop

step "permissions: granted with the key"
launch "http://127.0.0.1:$http/perm.htm" "Permissions=$permissions persistent-storage"
ask_twice
for p in $permissions; do
  result=$(asked "$p")
  case "$result" in granted*|asked*) ;; *) fail "$p was not granted with the key: '$result'" ;; esac
done
step "  outcomes: $(for p in $permissions persistent-storage; do printf '%s=%s; ' "$p" "$(asked "$p")"; done)"
stop

step "a self-signed certificate: the engine's error page, never the content"
launch "https://127.0.0.1:$https/tls.htm" ""
wait_for 60 traced "trace: " || true
sleep 3
[ "$(px $((PX + 100)) $((PY + 100)))" != FF0000 ] || fail "the page behind the failing certificate shows"
! logged "https /tls.htm" || fail "the page behind the failing certificate was requested"
stop

step "downloads land in the download folder under names that cannot escape"
launch "http://127.0.0.1:$http/dl.htm" ""
wait_for 60 test -e "$work/downloads/x" || fail "the first download is not there: $(ls -la "$work/downloads")"
wait_for 60 test -e "$work/downloads/evil.sh" || fail "the second download is not there: $(ls -la "$work/downloads")"
wait_for 30 traced "trace: download: finished $work/downloads/evil.sh" || fail "the download's end is not traced"
for f in x evil.sh; do
  [ ! -x "$work/downloads/$f" ] || fail "the download $f is executable"
  grep -q "echo downloaded" "$work/downloads/$f" || fail "the download $f is not the file served"
done
extra=$(find "$work" -newer "$work/ports" \( -name x -o -name 'evil.sh*' -o -name sub \) -not -path "$work/downloads/*" \
        -not -path "$work/cache/*")
[ -z "$extra" ] || fail "a download landed outside the download folder: $extra"
stop

step "developer tools: only under --develop"
# The context menu's last entry is Inspect Element when the tools are on
# (the inspector then docks in the view, below the page, with a web
# process of its own); without them it is Reload.
web_processes() {
  local p n=0
  for p in $(descendants "$pid"); do [ "$(cat "/proc/$p/comm" 2>/dev/null)" = WebKitWebProces ] && n=$((n + 1)); done
  echo $n
}
for mode in shipped develop; do
  if [ $mode = develop ]; then launch "http://127.0.0.1:$http/perm.htm" "" --develop; else
    launch "http://127.0.0.1:$http/perm.htm" ""; fi
  wait_for 60 shows $((PX + 100)) $((PY + 270)) 4B0082 || fail "the page did not show"
  before=$(web_processes)
  xdotool mousemove $((PX + 100)) $((PY + 100)) click 3
  sleep 1
  xdotool key Up
  sleep 0.3
  xdotool key Return
  inspected() { ! shows $((PX + 100)) $((PY + 270)) 4B0082 && [ "$(web_processes)" -gt "$before" ]; }
  if [ $mode = develop ]; then
    wait_for 60 inspected || fail "--develop: no inspector opened"
    traced "the web process sandbox is on" || fail "--develop does not say whether the sandbox is on"
  else
    sleep 5
    ! inspected || fail "a shipped application opened the inspector"
    ! traced "the web process sandbox is on" || fail "a shipped application talks about the sandbox unasked"
  fi
  stop
done
step "no user namespaces: a warning, or a refusal with Sandbox=Required"
confine=(bwrap --dev-bind / / --unshare-user --disable-userns --die-with-parent --)
if [ ${#runner[@]} = 0 ] && [ "$(id -u)" = 0 ]; then runner=(setpriv --reuid=65534 --regid=65534 --clear-groups); fi
launch "http://127.0.0.1:$http/perm.htm" ""
wait_for 60 shows $((PX + 100)) $((PY + 100)) 4B0082 || fail "without user namespaces the page did not show"
grep -q "^Builder: warning: the web process sandbox is off (bwrap: " "$work/stderr.log" ||
  fail "no warning on stderr: $(cat "$work/stderr.log")"
traced "trace: sandbox: off: bwrap: " || fail "the trace does not say the sandbox is off: $(cat "$work/stderr.log")"
web=$(web_process) || fail "no web process under the runtime"
# $pid is the outer bwrap here; the runtime is the web process's parent.
runtime=$(ps -o ppid= -p "$web" | tr -d ' ')
[ "$(cat "/proc/$runtime/comm")" = Builder ] || fail "the web process was started by $(cat "/proc/$runtime/comm")"
[ "$(readlink "/proc/$runtime/ns/mnt")" = "$(readlink "/proc/$web/ns/mnt")" ] || fail "a sandbox started after all"
stop
launch "http://127.0.0.1:$http/perm.htm" "Sandbox=Required"
# The window found is the error's message box.
wait_for 30 traced "requires the web process sandbox" || fail "no refusal: $(cat "$work/stderr.log")"
# A key sent to a window that has no focus yet can be lost: pressed until
# the box is gone.
ended() {  # the runtime is gone (a zombie until waited for counts)
  local state
  state=$(ps -o stat= -p "$pid" 2>/dev/null || true)
  [ -z "$state" ] || [ "${state#Z}" != "$state" ]
}
press_ok() {
  xdotool key --window "$wid" Return 2>/dev/null || true
  xdotool windowfocus "$wid" key Return 2>/dev/null || true
  ended
}
wait_for 60 press_ok || fail "the message box did not close"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" = 1 ] || fail "Sandbox=Required without user namespaces: exit status $status, not 1"
grep -q "requires the web process sandbox (Sandbox=Required), which cannot start here: bwrap: " "$work/stderr.log" ||
  fail "no reason given: $(cat "$work/stderr.log")"
! logged "http /perm.htm" || fail "Sandbox=Required: the page was loaded anyway"
confine=()
step "passed"
