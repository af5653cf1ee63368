# Shared by the figure scripts of bench/gtk; source it once root and build
# are set.

# Runs the calling script again on a private Xvfb server, unless it is
# already on one: under_xvfb "$@".
under_xvfb() {
  if [ -z "${AMBRELET_UNDER_XVFB:-}" ]; then
    AMBRELET_UNDER_XVFB=1 exec "$root/tests/e2e/with-xvfb.sh" env AMBRELET_UNDER_XVFB=1 \
      AMBRELET_BUILD_DIR="$build" bash "$0" "$@"
  fi
}

# The median of the numbers on standard input, one per line.
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

# a / b with two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
