#!/usr/bin/env bash
# Instructions of the dataset's fetch against its converting peer, counted by callgrind: a count
# does not move with the load of a shared machine, as the times of scripts/bench.sh do. Runs the
# two fetch ratios of the database access benchmark (100,000 rows, five iterations each) once
# under callgrind and prints, per row, the instructions of the dataset's walk (Open, every Next,
# the field reads, Close) and of the plain Connector/C loop (query, store, conversions), and
# their ratio. The server's own work is not counted: it runs in another process. The counts
# are also written where scripts/bench.sh's table reads them.
# Needs a test server (VELMO_TEST_DB_PORT etc., see scripts/dbserver.sh) and valgrind. Any
# build type serves (VELMO_BUILD_DIR, with VELMO_SKIP_BUILD=1 to count a tree as it is built):
# the counted functions are kept out of line.
# Usage: scripts/fetch_instructions.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

source "$root/scripts/callgrind.sh"
callgrind_build dbaccess_bench
program=$build/bench/dbaccess/dbaccess_bench
work=$(mktemp -d /tmp/velmo-fetchinstr.XXXXXX)
trap 'rm -rf "$work"' EXIT

rows=100000
counts=()
for bench in BM_FetchTwoOfTwentyRatio BM_FetchAllColumnsRatio; do
  dataset=$(callgrind_count "$work/$bench.dataset" '*DatasetFetch*' "$program" --benchmark_filter="^$bench/")
  raw=$(callgrind_count "$work/$bench.raw" '*RawFetch*' "$program" --benchmark_filter="^$bench/")
  counts+=("$bench" "$dataset" "$raw")
done
# Also left for scripts/bench.sh's table (bench-results/fetch_instructions.json), where they
# decide the fetch goals when the spread of the times crosses them.
python3 - "$rows" "$build/bench-results" "${counts[@]}" <<'PY'
import sys
sys.path.insert(0, "scripts")
import callgrind_results
rows, results, rest = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
# Five iterations of one pass over the rows each.
per = lambda n: n / (5 * rows)
series = []
for bench, dataset, raw in zip(rest[0::3], rest[1::3], rest[2::3]):
    dataset, raw = int(dataset), int(raw)
    # The counted functions are kept out of line in every build type; a count of nothing means
    # the program changed under this script, and is said so rather than divided by.
    if min(dataset, raw) <= 0:
        sys.exit(f"{bench}: no call of the counted function was seen (dataset {dataset}, raw {raw}): "
                 "are DatasetFetch and RawFetch still out of line in bench/dbaccess/dbaccess_bench.cpp?")
    print(f"{bench}: dataset {per(dataset):7.0f} per row, raw {per(raw):7.0f} per row, ratio {dataset / raw:5.2f}")
    name = bench.removeprefix("BM_Fetch").removesuffix("Ratio")
    series += [(f"FetchInstructions_{name}_Dataset", [per(dataset)]), (f"FetchInstructions_{name}_Raw", [per(raw)])]
callgrind_results.write(results, "fetch_instructions.json", "instr_per_row", series)
PY
