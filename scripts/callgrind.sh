# Sourced by the scripts that count instructions with callgrind; expects $root (the checkout).
#   callgrind_build TARGET     configure the build tree (VELMO_BUILD_DIR, default build/) with the
#                              benchmarks and build TARGET; VELMO_SKIP_BUILD=1 skips both
#   callgrind_count LOG FUNCTION PROGRAM [ARGS...]
#                              run PROGRAM under callgrind counting only inside FUNCTION (a
#                              callgrind pattern) and print the count; LOG (without extension)
#                              keeps the run's output, shown when the program fails
command -v valgrind >/dev/null || { echo "$(basename "$0"): valgrind is not installed" >&2; exit 2; }

build=${VELMO_BUILD_DIR:-$root/build}

callgrind_build() {
  [ -n "${VELMO_SKIP_BUILD:-}" ] && return 0
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMO_BUILD_BENCH=ON >/dev/null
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
