# Sourced by the scripts that count instructions with callgrind; expects $root (the checkout).
#   callgrind_build TARGET     configure the build tree (VELMO_BUILD_DIR, default build/) with the
#                              benchmarks, keeping its build type, and build TARGET;
#                              VELMO_SKIP_BUILD=1 skips both
#   callgrind_count LOG FUNCTION PROGRAM [ARGS...]
#                              run PROGRAM under callgrind counting only inside FUNCTION (a
#                              callgrind pattern) and print the count; LOG (without extension)
#                              keeps the run's output, shown when the program fails
command -v valgrind >/dev/null || { echo "$(basename "$0"): valgrind is not installed" >&2; exit 2; }

build=${VELMO_BUILD_DIR:-$root/build}

callgrind_build() {
  [ -n "${VELMO_SKIP_BUILD:-}" ] && return 0
  # A tree configured already keeps its build type (the counted functions are out of line in
  # every type); a new one is RelWithDebInfo.
  local type
  type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null)
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${type:-RelWithDebInfo}" -DVELMO_BUILD_BENCH=ON >/dev/null
  cmake --build "$build" -j "${VELMO_BUILD_JOBS:-4}" --target "$1" >/dev/null
}

callgrind_count() {
  local log=$1 function=$2
  shift 2
  valgrind --tool=callgrind --callgrind-out-file="$log.out" --toggle-collect="$function" \
    "$@" >/dev/null 2>"$log.log" || {
    cat "$log.log" >&2
    exit 1
  }
  awk '/^summary:/ { print $2 }' "$log.out"
}
