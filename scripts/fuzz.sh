#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each one:
#   scripts/fuzz.sh            each for a bounded number of inputs (VELMO_FUZZ_RUNS, 20000), as CI does
#   scripts/fuzz.sh 600        each for 600 seconds
#   scripts/fuzz.sh 600 rtl_latin5_fuzz ...   only the harnesses named
# Inputs that a harness found new go to build-fuzz/corpus/<harness>/ (kept between runs); a crash
# or a broken invariant leaves its input in build-fuzz/artifacts/ and fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=${1:-0}
shift || true
build=${VELMO_FUZZ_BUILD_DIR:-$root/build-fuzz}
runs=${VELMO_FUZZ_RUNS:-20000}
jobs=${VELMO_FUZZ_JOBS:-$(nproc 2>/dev/null || echo 4)}

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ is missing (scripts/deps.sh installs clang and its libFuzzer)" >&2
  exit 1
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMO_FUZZ=ON -DVELMO_SANITIZE=ON -DVELMO_BUILD_BENCH=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$build" -j "$jobs" --target velmo_fuzzers

if [ $# -gt 0 ]; then
  harnesses=("$@")
else
  harnesses=()
  for source in "$root"/fuzz/*_fuzz.cpp; do harnesses+=("$(basename "$source" .cpp)"); done
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$build/artifacts"
status=0
for name in "${harnesses[@]}"; do
  corpus="$build/corpus/$name"
  seeds="$root/fuzz/corpus/$name"
  mkdir -p "$corpus"
  args=(-max_len=4096 -timeout=20 -rss_limit_mb=2560 -print_final_stats=1
        -artifact_prefix="$build/artifacts/$name-")
  if [ "$seconds" -gt 0 ]; then args+=(-max_total_time="$seconds"); else args+=(-runs="$runs"); fi
  dirs=("$corpus")
  [ -d "$seeds" ] && dirs+=("$seeds")
  echo "fuzz: $name"
  if ! "$build/fuzz/$name" "${args[@]}" "${dirs[@]}" >"$build/$name.log" 2>&1; then
    echo "fuzz: $name FAILED; see $build/$name.log and $build/artifacts/" >&2
    tail -n 40 "$build/$name.log" >&2
    status=1
  else
    grep -E "stat::number_of_executed_units|Done [0-9]+ runs" "$build/$name.log" | tail -n 1 || true
  fi
done
exit $status
