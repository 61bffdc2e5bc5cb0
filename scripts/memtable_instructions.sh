#!/usr/bin/env bash
# Instructions of the memory table's append and walk against their peers, counted by
# callgrind: a count does not move with the load of a shared machine, as the times of
# scripts/bench.sh do. Builds the memory table's benchmark program and counts, at N records
# (default 10,000), the instructions per record of
#   append: the memory table (18 fields, 2 calculated, AutoCalcFields on), the same with
#           AutoCalcFields off, a vector of structs, SQLite :memory: in one transaction;
#   walk:   the memory table (OnCalcFields on every fetch, 3 fields read), a vector.
# Each is counted three times; the medians are printed with the ratios to the vector, and the
# walk's counts are left for scripts/bench.sh's table (walk_instructions.json).
# Usage: scripts/memtable_instructions.sh [N]   (needs valgrind; run by hand, not by CI)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
rows=${1:-10000}

source "$root/scripts/callgrind.sh"
callgrind_build memtable_bench
program=$build/bench/memtable/memtable_bench
work=$(mktemp -d /tmp/velmo-mtinstr.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Instructions inside the counted function over one benchmark of six repetitions.
count() { callgrind_count "$work/$1.$4" "$3" "$program" --benchmark_filter="^$2/$rows/" --benchmark_repetitions=6; }

declare -A runs
for run in 1 2 3; do
  runs[append]+=" $(count append BM_Append_MemTable '*LineTableOf<TwynMemTable>::AppendAll*' "$run")"
  runs[calcoff]+=" $(count calcoff BM_Append_MemTable_CalcOnFetchOnly '*LineTableOf<TwynMemTable>::AppendAll*' "$run")"
  runs[vappend]+=" $(count vappend BM_Append_Vector '*AppendToVector*' "$run")"
  runs[sappend]+=" $(count sappend BM_Append_SQLite '*Sqlite::AppendAll*' "$run")"
  runs[walk]+=" $(count walk BM_Walk_MemTable '*WalkOnce<*TwynMemTable*' "$run")"
  runs[vwalk]+=" $(count vwalk BM_Walk_Vector '*WalkVectorOnce*' "$run")"
done

python3 - "$rows" "$build/bench-results" "${runs[append]}" "${runs[calcoff]}" "${runs[vappend]}" "${runs[sappend]}" \
  "${runs[walk]}" "${runs[vwalk]}" <<'PY'
import statistics, sys
sys.path.insert(0, "scripts")
import callgrind_results
rows, results = int(sys.argv[1]), sys.argv[2]
# Every benchmark runs six repetitions of one pass over the records.
counts = lambda arg: [int(v) / (6 * rows) for v in arg.split()]
per = lambda arg: statistics.median(counts(arg))
append, calcoff, vappend, sappend, walk, vwalk = (per(a) for a in sys.argv[3:9])
print(f"instructions per record at {rows} records (medians of three counts)")
print(f"append, memory table:                  {append:8.0f}  {append / vappend:5.2f}x vector  {append / sappend:5.2f}x SQLite")
print(f"append, memory table, AutoCalcFields off: {calcoff:5.0f}  {calcoff / vappend:5.2f}x vector  {calcoff / sappend:5.2f}x SQLite")
print(f"append, vector of structs:             {vappend:8.0f}")
print(f"append, SQLite :memory:                {sappend:8.0f}")
print(f"walk, memory table:                    {walk:8.0f}  {walk / vwalk:5.2f}x vector")
print(f"walk, vector of structs:               {vwalk:8.0f}")
callgrind_results.write(results, "walk_instructions.json", "instr_per_record",
                        [("WalkInstructions_MemTable", counts(sys.argv[7])), ("WalkInstructions_Vector", counts(sys.argv[8]))])
PY
