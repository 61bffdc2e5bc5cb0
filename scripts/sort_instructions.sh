#!/usr/bin/env bash
# Instructions of the memory table's sorts against their peers (an order of references sorted
# by keys made once per record), counted by callgrind: a count does not move with the load of a
# shared machine, so the table decides a sort's goal on it where the times' spread crosses the
# goal. Counts, at N records (default 100,000), the table's Sort (keys, sort, switching to the
# new order) and its peer's sort, Turkish and ordinal, three times each, prints the medians and
# their ratios and, with a results folder of scripts/bench.sh in the build tree, leaves them
# there for the benchmark table.
# Usage: scripts/sort_instructions.sh [N]   (needs valgrind; scripts/bench.sh runs it at 100,000)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
rows=${1:-100000}

source "$root/scripts/callgrind.sh"
callgrind_build memtable_bench
program=$build/bench/memtable/memtable_bench
work=$(mktemp -d /tmp/velmo-sortinstr.XXXXXX)
trap 'rm -rf "$work"' EXIT

count() { callgrind_count "$work/$1.$4" "$3" "$program" --benchmark_filter="^$2/$rows/" --benchmark_repetitions=6; }

declare -A runs
for run in 1 2 3; do
  runs[turkish]+=" $(count turkish BM_SortTurkish_MemTable '*TwynCustomMemTable::Sort(*' "$run")"
  runs[vturkish]+=" $(count vturkish BM_SortTurkish_Vector '*SortReferencesByKeys*' "$run")"
  runs[ordinal]+=" $(count ordinal BM_SortOrdinal_MemTable '*TwynCustomMemTable::Sort(*' "$run")"
  runs[vordinal]+=" $(count vordinal BM_SortOrdinal_Vector '*SortReferencesByKeys*' "$run")"
done

python3 - "$rows" "$build/bench-results" "${runs[turkish]}" "${runs[vturkish]}" "${runs[ordinal]}" \
  "${runs[vordinal]}" <<'PY'
import statistics, sys
sys.path.insert(0, "scripts")
import callgrind_results
rows, results = int(sys.argv[1]), sys.argv[2]
# memtable_bench runs every benchmark six times: a count covers six sorts.
per = [[int(v) / (6 * rows) for v in arg.split()] for arg in sys.argv[3:7]]
turkish, vturkish, ordinal, vordinal = per
m = statistics.median
print(f"instructions per record of one sort of {rows} records (medians of three counts)")
print(f"Turkish, memory table: {m(turkish):8.0f}  {m(turkish) / m(vturkish):5.2f}x its peer ({m(vturkish):.0f})")
print(f"ordinal, memory table: {m(ordinal):8.0f}  {m(ordinal) / m(vordinal):5.2f}x its peer ({m(vordinal):.0f})")
callgrind_results.write(results, f"sort_instructions_{rows}.json", "instr_per_record",
                        [(f"SortInstructions_Turkish_MemTable/{rows}", turkish),
                         (f"SortInstructions_Turkish_Peer/{rows}", vturkish),
                         (f"SortInstructions_Ordinal_MemTable/{rows}", ordinal),
                         (f"SortInstructions_Ordinal_Peer/{rows}", vordinal)])
PY
