#!/usr/bin/env bash
# Runs every figure script and writes docs/performance.md: one table row
# per figure with its goal, what was measured and the one command that
# measures it again. A script that is missing or fails leaves its rows
# "not measured"; the others still run.
#   bench/performance.sh [runs]     (AMBRELET_BUILD_DIR: the build, default build/)
# runs: starts per side for the start-up and memory figures (default 5).
# Figures are ratios against a reference measured in the same run; run it
# on a quiet machine (the load is written into the page).
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${AMBRELET_BUILD_DIR:-$root/build}"
runs="${1:-5}"
out="$root/docs/performance.md"
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
export AMBRELET_BUILD_DIR="$build"

# The figure scripts: a name, then the command (run from the repository).
scripts=(
  "startup|bench/gtk/startup_compare.sh $runs"
  "packaging|$build/bench/bench_packaging"
  "resize|bench/gtk/resize_compare.sh"
  "setup|bench/gtk/setup_figures.sh"
  "sandbox|bench/gtk/sandbox_compare.sh $runs"
)
# The rows: key|what|goal (<= or >= and a number, or - for none)|script|command to reproduce
rows=(
  "startup_demo_folder_ratio|First paint, Builder on the demo folder / bare WebKitGTK view|<= 1.0|startup|bench/gtk/startup_compare.sh"
  "startup_demo_bundle_ratio|First paint, the demo's single-file bundle / bare view|<= 1.0|startup|bench/gtk/startup_compare.sh"
  "startup_50mb_bundle_ratio|First paint, a bundle with 50 MB of pictures and sounds / bare view|<= 1.3|startup|bench/gtk/startup_compare.sh"
  "memory_3views_pss_ratio|PSS of the process tree 10 s after first paint, three views / bare program with three views (a web process each, WebKitGTK's default)|<= 1.0|startup|bench/gtk/startup_compare.sh"
  "memory_3views_anon_pss_ratio|The same, anonymous (own) memory only|-|startup|bench/gtk/startup_compare.sh"
  "memory_3views_rss_ratio|RSS, three views / bare program with three views|-|startup|bench/gtk/startup_compare.sh"
  "memory_3views_shared_pss_ratio|PSS, three views / bare program whose three views share one web process (the cheapest way)|-|startup|bench/gtk/startup_compare.sh"
  "memory_3views_shared_anon_pss_ratio|The same, anonymous (own) memory only|-|startup|bench/gtk/startup_compare.sh"
  "memory_1view_pss_ratio|PSS, the demo / one bare view|-|startup|bench/gtk/startup_compare.sh"
  "memory_1view_rss_ratio|RSS, the demo / one bare view|<= 1.2|startup|bench/gtk/startup_compare.sh"
  "unpack_5mb_ratio|Unpacking a bundled 5 MB project at start / inflating its files alone (CPU time)|<= 1.3|packaging|build/bench/bench_packaging --benchmark_filter=Startup"
  "archive_extract_200mb_ratio|Extracting 200 MB / zlib inflate and write (CPU time)|<= 1.25|packaging|build/bench/bench_packaging --benchmark_filter=Extract"
  "archive_create_200mb_ratio|Creating a 200 MB archive / zlib deflate level 6 (CPU time)|<= 1.15|packaging|build/bench/bench_packaging --benchmark_filter=CreateVsDeflate"
  "archive_extract_200mb_peak_rss_mib|Peak RSS extracting 200 MB (MiB)|<= 32|packaging|build/bench/bench_packaging --benchmark_filter=PeakRss"
  "resize_ratio|Skinned resizing frame rate / bare WebKitGTK window|>= 1.0|resize|bench/gtk/resize_compare.sh"
  "resize_fps_skinned|Skinned resizing, frames per second|-|resize|bench/gtk/resize_compare.sh"
  "resize_fps_bare|Bare WebKitGTK window resizing, frames per second|-|resize|bench/gtk/resize_compare.sh"
  "resize_fps_noweb|Skinned window without a web view resizing, frames per second|>= 60|resize|bench/gtk/resize_compare.sh"
  "resize_fps_empty|Empty GTK window resizing, frames per second (the bound)|-|resize|bench/gtk/resize_compare.sh"
  "setup_start_ratio|Installer start-up / runtime start-up|<= 0.5|setup|bench/gtk/setup_figures.sh"
  "setup_install_ratio|Installing 200 MB / cp -r of the installed tree|<= 1.3|setup|bench/gtk/setup_figures.sh"
  "sandbox_first_paint_ratio|First paint, Builder on the demo folder, web process sandbox on / off|<= 1.05|sandbox|bench/gtk/sandbox_compare.sh"
  "sandbox_pss_ratio|PSS of the process tree 10 s after first paint, sandbox on / off|<= 1.05|sandbox|bench/gtk/sandbox_compare.sh"
  "sandbox_anon_pss_ratio|The same, anonymous (own) memory only|-|sandbox|bench/gtk/sandbox_compare.sh"
)

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
declare -A value failed
for entry in "${scripts[@]}"; do
  name=${entry%%|*} cmd=${entry#*|}
  exe=${cmd%% *}
  case "$exe" in /*) path=$exe ;; *) path="$root/$exe" ;; esac
  if [ ! -x "$path" ] && [ ! -f "$path" ]; then
    echo "performance: $exe is missing; its figures are not measured" >&2
    failed[$name]="missing"
    continue
  fi
  echo "performance: running $cmd" >&2
  case "$path" in *.sh) run=(bash "$path" ${cmd#"$exe"}) ;; *) run=("$path" ${cmd#"$exe"}) ;; esac
  if ! (cd "$root" && "${run[@]}") >"$logs/$name.log" 2>"$logs/$name.err"; then
    echo "performance: $cmd failed (last lines below); its figures are not measured" >&2
    tail -5 "$logs/$name.err" >&2
    failed[$name]="failed"
  fi
  cat "$logs/$name.log" >&2  # the details behind the figures
  while read -r key number; do value[$key]=$number; done < <(sed -n 's/^figure: \([A-Za-z0-9_]*\) = \([-0-9.]*\)$/\1 \2/p' "$logs/$name.log")
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# "met", or by how much the goal is missed.
verdict() {  # verdict <measured> <goal>
  local v=$1 op=${2%% *} g=${2#* }
  awk -v v="$v" -v op="$op" -v g="$g" 'BEGIN {
    if (op == "<=") { if (v <= g) print "met"; else printf "missed by %.0f %%\n", (v / g - 1) * 100 }
    else { if (v >= g) print "met"; else printf "missed by %.0f %%\n", (1 - v / g) * 100 } }'
}

{
  echo "# Performance figures"
  echo
  echo "Written by \`bench/performance.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC') on $(nproc) cores;"
  echo "load average (1, 5, 15 min) $load_before at the start, $load_after at the end."
  echo "Ratios compare with a reference measured in the same run (alternated, median"
  echo "of the runs), so they hold better under load than the raw times; on a busy"
  echo "machine they are still noisy. Run \`bench/performance.sh\` again to renew this page."
  echo
  echo "| Figure | Goal | Measured | Result | Reproduce |"
  echo "|---|---|---|---|---|"
  for row in "${rows[@]}"; do
    IFS='|' read -r key what goal script cmd <<<"$row"
    v=${value[$key]:-}
    if [ -n "$v" ]; then
      result=$([ "$goal" = - ] && echo "-" || verdict "$v" "$goal")
    else
      v="not measured"
      result="${failed[$script]:-no figure printed}"
    fi
    echo "| $what (\`$key\`) | ${goal/-/—} | $v | $result | \`$cmd\` |"
  done
  if [ -f "$root/bench/performance-notes.md" ]; then
    echo
    cat "$root/bench/performance-notes.md"
  fi
} >"$out"
echo "performance: wrote $out" >&2
