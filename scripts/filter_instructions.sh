#!/usr/bin/env bash
# Instructions of the memory table's filtered walk with RecordCount (100,000 records, the
# filter "(Miktar > 8) and (Kdv = 18)") against its peer, a vector walked twice with the same
# predicate, counted by callgrind: a count does not move with the load of a shared machine, so
# the table decides the goal on it where the times' spread crosses the goal. Each is counted
# three times; the medians and their ratio are printed and, with a results folder of
# scripts/bench.sh in the build tree, left there for the benchmark table.
# Usage: scripts/filter_instructions.sh   (needs valgrind; scripts/bench.sh runs it)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
rows=100000  # the periphery program's table

source "$root/scripts/callgrind.sh"
callgrind_build memtable_periphery_bench
program=$build/bench/memtable/memtable_periphery_bench
work=$(mktemp -d /tmp/velmo-filterinstr.XXXXXX)
trap 'rm -rf "$work"' EXIT

count() { callgrind_count "$work/$1.$3" "*$2(*" "$program" --benchmark_filter="^$2/"; }

declare -A runs
for run in 1 2 3; do
  runs[table]+=" $(count table BM_FilteredWalk_MemTable "$run")"
  runs[peer]+=" $(count peer BM_FilteredWalk_Vector "$run")"
done

python3 - "$rows" "$build/bench-results" "${runs[table]}" "${runs[peer]}" <<'PY'
import statistics, sys
sys.path.insert(0, "scripts")
import callgrind_results
rows, results = int(sys.argv[1]), sys.argv[2]
# The program runs each benchmark six times (the first of the table's also makes its count).
table, peer = ([int(v) / (6 * rows) for v in arg.split()] for arg in sys.argv[3:5])
m = statistics.median
print(f"instructions per record of a filtered walk and RecordCount over {rows} records (medians of three counts)")
print(f"memory table: {m(table):8.1f}  {m(table) / m(peer):5.2f}x its peer ({m(peer):.1f})")
callgrind_results.write(results, "filter_instructions.json", "instr_per_record",
                        [("FilterInstructions_MemTable", table),
                         ("FilterInstructions_Peer", peer)])
PY
