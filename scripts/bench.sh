#!/usr/bin/env bash
# The benchmark command: build every benchmark program, run each, and write one table of
# operation | project | peer | ratio | spread | goal | met | basis into the build tree, followed
# by every figure the programs reported.
# A project benchmark and the peer it is compared with run side by side, in rounds (project,
# peer, project, peer ...; bench/rounds.py says which benchmarks and how), so that a ratio
# pairs two runs made at the same moment; the others run their repetitions in a row after a
# warm-up. Five runs of each (VELMO_BENCH_ROUNDS), so that "met" rests on a median of five.
# The programs that read from the database get a throwaway server unless VELMO_TEST_DB_* are
# set. Names after the options pick programs: scripts/bench.sh memtable_bench rtl_bench
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

build=${VELMO_BUILD_DIR:-$root/build}
jobs=${VELMO_BUILD_JOBS:-$(nproc 2>/dev/null || echo 4)}
out=$build/bench-results
rounds=${VELMO_BENCH_ROUNDS:-5}
table=$build/bench-table.md

export QT_QPA_PLATFORM=offscreen
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMO_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs"

source "$root/scripts/throwaway_db.sh"
trap throwaway_db_stop EXIT
throwaway_db_start velmo-benchdb

mkdir -p "$out"
programs=()
if [ $# -gt 0 ]; then
  for name in "$@"; do programs+=("$(find "$build/bench" -type f -executable -name "$name" | head -1)"); done
else
  while IFS= read -r p; do programs+=("$p"); done < <(find "$build/bench" -type f -executable -name '*_bench' | sort)
  rm -f "$out"/*.json
fi

status=0
for p in "${programs[@]}"; do
  [ -n "$p" ] || continue
  name=$(basename "$p")
  echo "== $name"
  if ! python3 "$root/bench/rounds.py" "$root/bench/goals.tsv" "$out" "$rounds" "$p"; then
    echo "$name failed" >&2
    status=1
  fi
done

# The client instructions of the post, the invoice open, the save and load, the export, the
# walk and the filtered walk, the fetch, the stock card, one document's work in a firm of a
# year's size, and the sorts', come from callgrind, when it is installed.
if [ $# -eq 0 ] && command -v valgrind >/dev/null; then
  VELMO_SKIP_BUILD=1 VELMO_BUILD_DIR="$build" bash "$root/scripts/post_instructions.sh" || status=1
  VELMO_SKIP_BUILD=1 VELMO_BUILD_DIR="$build" bash "$root/scripts/sort_instructions.sh" 100000 || status=1
  for script in invoice_open periphery export memtable fetch stock_card firm_size; do
    VELMO_SKIP_BUILD=1 VELMO_BUILD_DIR="$build" bash "$root/scripts/${script}_instructions.sh" || status=1
  done
fi

python3 "$root/bench/table.py" "$root/bench/goals.tsv" "$out" > "$table"
echo
cat "$table"
echo
echo "Table written to $table"
exit $status
