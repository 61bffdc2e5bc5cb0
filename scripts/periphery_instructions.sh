#!/usr/bin/env bash
# Instructions of the memory table's periphery against plain programs doing the same work,
# counted by callgrind: a count does not move with the load of a shared machine, so the table
# decides a goal on it where the times' spread crosses the goal. Over the periphery program's
# 100,000 records it counts
#   the filtered walk with RecordCount (the filter "(Miktar > 8) and (Kdv = 18)") against a
#   vector walked twice with the same predicate;
#   a save and load through the tests' text format against a plain program writing the
#   identical text from a vector of rows and parsing it back;
# each three times, inside the benchmark's own function (its six repetitions, without the set-up
# of main). Prints the medians per record and their ratios and, with a results folder of
# scripts/bench.sh in the build tree, leaves them there for the benchmark table.
# Usage: scripts/periphery_instructions.sh   (needs valgrind; scripts/bench.sh runs it)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
rows=100000  # the periphery program's table

source "$root/scripts/callgrind.sh"
callgrind_build memtable_periphery_bench
program=$build/bench/memtable/memtable_periphery_bench
work=$(mktemp -d /tmp/velmo-peripheryinstr.XXXXXX)
trap 'rm -rf "$work"' EXIT

count() { callgrind_count "$work/$1.$2" "*$1(*" "$program" --benchmark_filter="^$1/" --benchmark_repetitions=6; }

declare -A runs
for run in 1 2 3; do
  for bench in BM_FilteredWalk_MemTable BM_FilteredWalk_Vector BM_SaveLoad_MemTable BM_SaveLoad_PlainText; do
    runs[$bench]+=" $(count $bench "$run")"
  done
done

python3 - "$rows" "$build/bench-results" "${runs[BM_FilteredWalk_MemTable]}" "${runs[BM_FilteredWalk_Vector]}" \
  "${runs[BM_SaveLoad_MemTable]}" "${runs[BM_SaveLoad_PlainText]}" <<'PY'
import statistics, sys
sys.path.insert(0, "scripts")
import callgrind_results
rows, results = int(sys.argv[1]), sys.argv[2]
# The program runs each benchmark six times; each filtered walk recounts, as its peer does.
walk, vector, table, plain = ([int(v) / (6 * rows) for v in arg.split()] for arg in sys.argv[3:7])
m = statistics.median
print(f"instructions per record over {rows} records (medians of three counts)")
print(f"filtered walk and RecordCount: {m(walk):8.1f}  {m(walk) / m(vector):5.2f}x its peer ({m(vector):.1f})")
print(f"save and load through the text format: {m(table):8.0f}  {m(table) / m(plain):5.2f}x the plain program ({m(plain):.0f})")
callgrind_results.write(results, "filter_instructions.json", "instr_per_record",
                        [("FilterInstructions_MemTable", walk), ("FilterInstructions_Peer", vector)])
callgrind_results.write(results, "saveload_instructions.json", "instr_per_record",
                        [("SaveLoadInstructions_MemTable", table), ("SaveLoadInstructions_PlainText", plain)])
PY
