#!/usr/bin/env bash
# Start-up and memory of the runtime against a bare WebKitGTK window
# loading the same start page, on a private Xvfb server.
#   bench/gtk/startup_compare.sh [runs [paint runs]]     (AMBRELET_BUILD_DIR: the build)
# runs: memory measurements of each program (5); paint runs: starts of
# each program for the first-paint figures (15; a start takes about a
# second, and single starts on a shared machine stray by half of that).
# Start-up, from launch until the page's background colour is on the
# screen (paint_probe polls every 20 ms, the same way for both), of:
#   folder  Builder next to the demo project;
#   bundle  the single file `ambrelet bundle examples/demo` writes;
#   big     a bundle of the demo plus 50 MB of pictures and sounds.
# Each is paired with a start of the bare view in the same run, the order
# alternating from run to run; the figures are ratios of the medians.
# Memory: resident and proportional set of the whole process tree (web
# and network processes included) 10 s after the first paint, for the demo
# against one bare view and for a project with three views against a bare
# program with three views (bench/gtk/make_projects.sh): made the plain
# way, a web process each, and, as a second figure, related so that they
# share one (the cheapest way). Alternated, median of the runs.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${AMBRELET_BUILD_DIR:-$root/build}"
runs="${1:-5}"
paint_runs="${2:-15}"
for tool in src/apps/Builder src/apps/ambrelet bench/gtk/webkit_reference bench/gtk/paint_probe; do
  [ -x "$build/$tool" ] || { echo "startup_compare: missing $build/$tool (build it first)" >&2; exit 2; }
done
source "$root/bench/gtk/bench-lib.sh"
under_xvfb "$@"
work="$(mktemp -d)"
pid=""
stop() {
  [ -n "$pid" ] || return 0
  local tree
  tree=$(descendants "$pid")
  kill "$pid" 2>/dev/null || true
  # Not our child (the probe started it): wait until the tree is gone.
  for _ in $(seq 1 250); do
    local alive=0
    for p in $tree; do kill -0 "$p" 2>/dev/null && alive=1; done
    [ $alive = 0 ] && break
    sleep 0.02
  done
  pid=""
}
trap 'stop; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"
amb="$build/src/apps/ambrelet"
BG=E8EEF4  # the start page's background
# The demo's skin has the start page's background colour where the main
# view lies, so the skin's own first paint would pass for the page's. The
# copies measured here have it in another shade: the probe sees the page.
unlike_page() {
  convert "$1/Graphics/skin.bmp" -fill '#C8D0D8' -opaque "#$BG" -type TrueColor "BMP3:$1/Graphics/skin.bmp"
}
cp -r "$root/examples/demo" "$work/folder"
unlike_page "$work/folder"
"$amb" bundle "$work/folder" -o "$work/Demo" --runtime "$build/src/apps/Builder" >/dev/null
cp "$build/src/apps/Builder" "$work/folder/Builder"
bash "$root/bench/gtk/make_projects.sh" big "$work/big" 50
unlike_page "$work/big"
"$amb" bundle "$work/big" -o "$work/Big" --runtime "$build/src/apps/Builder" >/dev/null
bash "$root/bench/gtk/make_projects.sh" three-views "$work/three"
unlike_page "$work/three"
cp "$build/src/apps/Builder" "$work/three/Builder"
page="file://$root/examples/demo/pages/index.htm"
side="file://$root/examples/demo/pages/side.htm"

descendants() {
  local p=$1
  echo "$p"
  for c in $(pgrep -P "$p" || true); do descendants "$c"; done
}
# "rss pss anon" in KiB over the process tree of $1 (anon: the part of
# PSS that is the programs' own; the rest, shared files, moves with what
# else runs on the machine).
memory() {
  local rss=0 pss=0 anon=0 r s a
  for p in $(descendants "$1"); do
    [ -r "/proc/$p/smaps_rollup" ] || continue
    read -r r s a < <(awk '/^Rss:/ {r = $2} /^Pss:/ {s = $2} /^Pss_Anon:/ {a = $2} END {print r + 0, s + 0, a + 0}' \
      "/proc/$p/smaps_rollup")
    rss=$((rss + r))
    pss=$((pss + s))
    anon=$((anon + a))
  done
  echo "$rss $pss $anon"
}
# Processor time in ms of the process tree of $1 so far, as "own web
# network": the program's own process, its web processes and its network
# process (every thread, from the scheduler's own count).
processor_time() {
  local own=0 web=0 net=0 p ns f v
  for p in $(descendants "$1"); do
    ns=0
    for f in /proc/"$p"/task/*/schedstat; do
      read -r v _ <"$f" 2>/dev/null || continue
      ns=$((ns + v))
    done
    case "$(cat /proc/"$p"/comm 2>/dev/null)" in
      WebKitWebProces*) web=$((web + ns / 1000000)) ;;
      WebKitNetworkPr*) net=$((net + ns / 1000000)) ;;
      *) own=$((own + ns / 1000000)) ;;
    esac
  done
  echo "$own $web $net"
}
# start KIND: launches one program and waits for its first paint; prints
# the seconds it took and leaves pid set. A start that paints nothing
# within a minute is counted and left out of the figures.
failures=0
start() {
  local out=""
  case "$1" in
    reference) out=$("$build/bench/gtk/paint_probe" 6 6 $BG "$build/bench/gtk/webkit_reference" "$page" 776 468) ;;
    reference3) out=$("$build/bench/gtk/paint_probe" 6 6 $BG "$build/bench/gtk/webkit_reference" "$page" 776 468 \
                      --views 3 --extra "$side") ;;
    reference3shared) out=$("$build/bench/gtk/paint_probe" 6 6 $BG "$build/bench/gtk/webkit_reference" "$page" 776 468 \
                      --views 3 --extra "$side" --related) ;;
    # The runtime's window reaches its designed width before the page shows.
    folder) out=$("$build/bench/gtk/paint_probe" --width 800 18 98 $BG "$work/folder/Builder") ;;
    bundle) out=$("$build/bench/gtk/paint_probe" --width 800 18 98 $BG "$work/Demo") ;;
    big) out=$("$build/bench/gtk/paint_probe" --width 800 18 98 $BG "$work/Big") ;;
    three) out=$("$build/bench/gtk/paint_probe" --width 800 18 98 $BG "$work/three/Builder") ;;
  esac || true
  if [ -z "$out" ]; then
    echo "startup_compare: $1 showed no page (left out)" >&2
    failures=$((failures + 1))
    return 1
  fi
  pid=${out#* }
  # Read at once: the page is idle after its first paint.
  cpu=$(processor_time "$pid")
  echo "${out% *}"
}

kinds="folder bundle big"
# One warm-up start of each (font and file caches).
for kind in reference $kinds; do
  start "$kind" >/dev/null || true
  stop
done
for kind in $kinds; do for f in times ref cpu refcpu; do : >"$work/$kind.$f"; done; done
for run in $(seq 1 "$paint_runs"); do
  for kind in $kinds; do
    # Neither side profits from going second: the order alternates.
    if [ $((run % 2)) = 1 ]; then order="reference $kind"; else order="$kind reference"; fi
    for k in $order; do
      if [ "$k" = reference ]; then
        start reference >>"$work/$kind.ref" && echo "$cpu" >>"$work/$kind.refcpu"
      else
        start "$k" >>"$work/$kind.times" && echo "$cpu" >>"$work/$kind.cpu"
      fi
      stop
    done
  done
done
memory_kinds="reference folder reference3 reference3shared three"
for kind in $memory_kinds; do : >"$work/$kind.memory"; done
for run in $(seq 1 "$runs"); do
  for group in "reference folder" "reference3 reference3shared three"; do
    set -- $group
    # Every other run in the opposite order.
    if [ $((run % 2)) = 0 ]; then set -- $(printf '%s\n' "$@" | tac); fi
    for kind in "$@"; do
      start "$kind" >/dev/null || continue
      sleep 10
      memory "$pid" >>"$work/$kind.memory"
      stop
    done
  done
done
echo "load while measuring (1, 5, 15 min): $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
[ "$failures" = 0 ] || echo "starts that showed no page within a minute (left out): $failures"
# How many of the times on standard input exceed 1.4 times the smallest.
slow() { sort -n | awk 'NR == 1 {least = $1} $1 > 1.4 * least {n++} END {print n + 0}'; }
# The times on standard input that do not.
quick() { sort -n | awk 'NR == 1 {least = $1} $1 <= 1.4 * least'; }
declare -A key=([folder]=startup_demo_folder_ratio [bundle]=startup_demo_bundle_ratio [big]=startup_50mb_bundle_ratio)
declare -A goal=([folder]=1.0 [bundle]=1.0 [big]=1.3)
figures=()
for kind in $kinds; do
  r=$(median <"$work/$kind.ref")
  t=$(median <"$work/$kind.times")
  printf 'first paint, %-6s (median of %s): reference %.3f s, runtime %.3f s, ratio %s (goal <= %s)\n' \
    "$kind" "$paint_runs" "$r" "$t" "$(ratio "$t" "$r")" "${goal[$kind]}"
  echo "  times: reference $(tr '\n' ' ' <"$work/$kind.ref")/ runtime $(tr '\n' ' ' <"$work/$kind.times")"
  # The bare view waits half a second in some of its starts (see
  # bench/performance-notes.md); how many starts of each side did.
  echo "  starts slower than 1.4 times the side's fastest: reference $(slow <"$work/$kind.ref") of $(wc -l <"$work/$kind.ref"), runtime $(slow <"$work/$kind.times") of $(wc -l <"$work/$kind.times")"
  # Not a figure: the same medians over the other starts only, which move
  # less from run to run than the figure does.
  rq=$(quick <"$work/$kind.ref" | median)
  tq=$(quick <"$work/$kind.times" | median)
  printf '  medians of the other starts: reference %.3f s, runtime %.3f s, ratio %s\n' "$rq" "$tq" "$(ratio "$tq" "$rq")"
  # Where the time goes: each side's processor time until its first paint.
  # The two cores are busy most of the way, so time on the processor
  # turns into waiting for the page.
  cpu_line=""
  for c in 1 2 3; do
    tc=$(cut -d' ' -f$c "$work/$kind.cpu" | median)
    rc=$(cut -d' ' -f$c "$work/$kind.refcpu" | median)
    cpu_line+=" $(echo "own web network" | cut -d' ' -f$c) $tc / $rc ($(ratio "$tc" "$rc")),"
  done
  echo "  processor time until the first paint (median ms, runtime / reference):${cpu_line%,}"
  figures+=("figure: ${key[$kind]} = $(ratio "$t" "$r")")
done
# The median of each column over the runs.
column() { cut -d' ' -f"$2" "$work/$1.memory" | median; }
for kind in $memory_kinds; do
  for c in 1 2 3; do eval "m_${kind}_$c=\$(column $kind $c)"; done
done
for views in 1 3 3shared; do
  case $views in
    1) ref=reference run=folder what="1 view" ;;
    3) ref=reference3 run=three what="3 views (bare: a web process each)" ;;
    3shared) ref=reference3shared run=three what="3 views (bare: one shared web process)" ;;
  esac
  eval "rr=\$m_${ref}_1 rp=\$m_${ref}_2 ra=\$m_${ref}_3 tr=\$m_${run}_1 tp=\$m_${run}_2 ta=\$m_${run}_3"
  printf '%s, 10 s after the first paint (median of %s, KiB, runtime / reference): RSS %d / %d (%s), PSS %d / %d (%s), own PSS %d / %d (%s)\n' \
    "$what" "$runs" "$tr" "$rr" "$(ratio "$tr" "$rr")" "$tp" "$rp" "$(ratio "$tp" "$rp")" "$ta" "$ra" "$(ratio "$ta" "$ra")"
  figures+=("figure: memory_${views}view_rss_ratio = $(ratio "$tr" "$rr")"
            "figure: memory_${views}view_pss_ratio = $(ratio "$tp" "$rp")"
            "figure: memory_${views}view_anon_pss_ratio = $(ratio "$ta" "$ra")")
done
figures=("${figures[@]/memory_3view_/memory_3views_}")
figures=("${figures[@]/memory_3sharedview_/memory_3views_shared_}")
printf '%s\n' "${figures[@]}"
echo "figure: memory_3views_pss_kib = $m_three_2"
echo "figure: memory_3views_reference_pss_kib = $m_reference3_2"
echo "figure: memory_3views_shared_reference_pss_kib = $m_reference3shared_2"
