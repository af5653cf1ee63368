#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and the sanitizers (only the core
# libraries and the targets) and runs the archive, nested-unpacking,
# project, variable-expansion, setup-description, CRC-32 and bitmap targets
# for AMBRELET_FUZZ_SECONDS each (60 by default), with the
# test fixtures as seed corpus. A crash, a leak, a sanitizer report or a
# failed assertion fails the run; the input that caused it is kept in the
# build folder as <target>-crash-*.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${AMBRELET_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${AMBRELET_FUZZ_SECONDS:-60}"
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
# target:seed folder
runs=(
  fuzz_archive:tests/fixtures/packaging
  fuzz_nested:tests/fixtures/packaging
  fuzz_project_reader:tests/fixtures/project
  fuzz_project_check:tests/fixtures/project
  fuzz_expansion:tests/fixtures/project
  fuzz_setup_description:tests/fixtures/installer
  fuzz_crc32:tests/fixtures/packaging
  fuzz_bmp:tests/fixtures/pictures
)
targets=()
for r in "${runs[@]}"; do targets+=("${r%%:*}"); done

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DAMBRELET_FUZZ=ON -DAMBRELET_WITH_GTK=OFF -DAMBRELET_BUILD_TESTS=OFF -DAMBRELET_BUILD_BENCH=OFF \
  -DAMBRELET_WERROR="$werror" "$@" >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

status=0
for r in "${runs[@]}"; do
  target="${r%%:*}"
  seeds="$root/${r#*:}"
  corpus="$(mktemp -d)"
  # The target's own scratch folders go here, so a run that ends in a
  # finding leaves nothing behind either.
  scratch="$(mktemp -d)"
  echo "fuzz: $target for ${seconds} s, seeds from ${r#*:}"
  if ! TMPDIR="$scratch" "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$build/$target-" "$corpus" "$seeds" >"$build/$target.log" 2>&1; then
    echo "fuzz: $target FAILED; its log follows" >&2
    tail -n 60 "$build/$target.log" >&2
    status=1
  else
    grep -E '^stat::number_of_executed_units' "$build/$target.log" || true
  fi
  rm -rf "$corpus" "$scratch"
done
exit "$status"
