#!/usr/bin/env bash
# Instructions of a save and load of 100,000 records through the tests' text format against a
# plain program writing the identical text from a vector of rows and parsing it back, counted
# by callgrind: a count does not move with the load of a shared machine, so the table decides
# the goal on it where the times' spread crosses the goal. Counts each three times, prints the
# medians per record and their ratio and, with a results folder of scripts/bench.sh in the
# build tree, leaves them there for the benchmark table.
# Usage: scripts/saveload_instructions.sh   (needs valgrind; scripts/bench.sh runs it)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
rows=100000

source "$root/scripts/callgrind.sh"
callgrind_build memtable_periphery_bench
program=$build/bench/memtable/memtable_periphery_bench
work=$(mktemp -d /tmp/velmo-saveloadinstr.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Inside the benchmark's own function: its six round trips, without the set-up of main.
count() { callgrind_count "$work/$1.$2" "*$1(*" "$program" --benchmark_filter="^$1/"; }

declare -A runs
for run in 1 2 3; do
  runs[table]+=" $(count BM_SaveLoad_MemTable "$run")"
  runs[plain]+=" $(count BM_SaveLoad_PlainText "$run")"
done

python3 - "$rows" "$build/bench-results" "${runs[table]}" "${runs[plain]}" <<'PY'
import statistics, sys
sys.path.insert(0, "scripts")
import callgrind_results
rows, results = int(sys.argv[1]), sys.argv[2]
# The benchmark runs six repetitions of one round trip.
table, plain = ([int(v) / (6 * rows) for v in arg.split()] for arg in sys.argv[3:5])
m = statistics.median
print(f"instructions per record of one save and load of {rows} records (medians of three counts)")
print(f"memory table through the text format: {m(table):8.0f}  {m(table) / m(plain):5.2f}x the plain program ({m(plain):.0f})")
callgrind_results.write(results, "saveload_instructions.json", "instr_per_record",
                        [("SaveLoadInstructions_MemTable", table),
                         ("SaveLoadInstructions_PlainText", plain)])
PY
