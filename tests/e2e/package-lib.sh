# Shared part of the package tests (sourced after builder-lib.sh): they
# install into the real system, so they run as root only, one at a time on
# the whole machine (a lock beside dpkg's, since other worktrees may run
# them too), and leave the system as they found it.
[ "$(id -u)" = 0 ] || { echo "SKIP: installing packages needs root"; exit 77; }
exec 9>/var/lock/ambrelet-package-tests.lock
flock -w 900 9 || fail "another package test holds the lock"
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y "$@"; }

# The system's files that a package could touch: names only.
snapshot() { find /usr /etc /opt /var/lib/dpkg/info -xdev 2>/dev/null | LC_ALL=C sort >"$1"; }

# no_trace BEFORE PACKAGE WORDS...: after a purge, nothing the package
# held is left unless it was there before (shared folders), and no new
# file names the package or any of WORDS. Other programs may install into
# the system meanwhile, so new files that do neither are only shown.
no_trace() {
  local before=$1 package=$2 after="$work/after" word
  shift 2
  snapshot "$after"
  grep -v -x "/\." "$work/$package.list" | LC_ALL=C sort | LC_ALL=C comm -23 - "$before" | LC_ALL=C comm -12 - "$after" >"$work/left"
  [ ! -s "$work/left" ] || fail "left after purge: $(cat "$work/left")"
  LC_ALL=C comm -13 "$before" "$after" >"$work/new-files"
  for word in "$package" "$@"; do
    if grep -F -- "$word" "$work/new-files"; then fail "new files name $word after purge"; fi
  done
  if [ -s "$work/new-files" ]; then
    echo "new files, not of $package (other programs at work):"
    cat "$work/new-files"
  fi
}

# Packages a test installed are purged whatever happens to it.
installed=()
purge_installed() {
  local p
  for p in "${installed[@]}"; do
    if dpkg -s "$p" >/dev/null 2>&1; then apt_get purge "$p" >/dev/null 2>&1 || true; fi
  done
}
trap 'purge_installed; cleanup' EXIT

# The package's own checks: lintian with no error and no warning,
# desktop-file-validate and appstreamcli validate clean.
lint_package() {
  local deb=$1 x="$work/lint-unpacked"
  lintian --tag-display-limit 0 --display-info "$deb" >"$work/lintian.out" 2>&1 || true
  cat "$work/lintian.out"
  # Errors and warnings both fail: docs/packaging.md lists what is left, all notes.
  if grep -q '^[EW]: ' "$work/lintian.out"; then fail "lintian finds errors or warnings in $deb"; fi
  rm -rf "$x"
  dpkg-deb -x "$deb" "$x"
  local f
  for f in "$x"/usr/share/applications/*.desktop; do
    [ -e "$f" ] || continue
    out="$(desktop-file-validate "$f" 2>&1)" || fail "desktop-file-validate: $out"
    [ -z "$out" ] || fail "desktop-file-validate: $out"
  done
  for f in "$x"/usr/share/metainfo/*.xml; do
    [ -e "$f" ] || continue
    appstreamcli validate --no-net --explain "$f" || fail "appstreamcli validate fails on $(basename "$f")"
  done
}
