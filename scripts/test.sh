#!/usr/bin/env bash
# The test command: install what is missing, build, start a throwaway MariaDB
# server, run every test under ctest, stop the server whatever happened.
# Extra arguments go to ctest (e.g. scripts/test.sh -L memtable).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/deps.sh

build=${VELMO_BUILD_DIR:-$root/build}
jobs=$(nproc 2>/dev/null || echo 4)

export QT_QPA_PLATFORM=offscreen
# Warnings are errors here and in the two passes below, so that the count stays at zero; a
# build directory configured by hand, without the flag, keeps them as warnings.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$build" -j "$jobs"

dbdir=$(mktemp -d /tmp/velmo-testdb.XXXXXX)
port=${VELMO_TEST_DB_PORT:-3307}
cleanup() {
  bash "$root/scripts/dbserver.sh" stop "$dbdir" >/dev/null 2>&1 || true
  rm -rf "$dbdir"
}
trap cleanup EXIT
VELMO_DB_ACCOUNT=test bash scripts/dbserver.sh start "$dbdir" "$port"
eval "$(bash scripts/dbserver.sh env "$dbdir" "$port")"

status=0
(cd "$build" && ctest --output-on-failure -j "$jobs" "$@") || status=$?

# The sanitizer pass (CI sets VELMO_SANITIZE=1): every program and test built again with
# AddressSanitizer and UndefinedBehaviorSanitizer, and the whole suite run once more, windows
# and database included, with leak detection on, against the same throwaway server.
if [ "${VELMO_SANITIZE:-0}" = "1" ] && [ $status -eq 0 ]; then
  sbuild=${VELMO_SANITIZE_BUILD_DIR:-$root/build-asan}
  cmake -S "$root" -B "$sbuild" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMO_SANITIZE=ON \
    -DVELMO_BUILD_BENCH=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  cmake --build "$sbuild" -j "$jobs"
  (cd "$sbuild" && ctest --output-on-failure -j "$jobs" "$@") || status=$?
  # The fuzz harnesses, a bounded number of inputs each (VELMO_FUZZ_RUNS, 20000 by default).
  if [ $status -eq 0 ]; then
    bash scripts/fuzz.sh || status=$?
  fi
fi
exit $status
