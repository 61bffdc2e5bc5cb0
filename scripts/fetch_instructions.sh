#!/usr/bin/env bash
# Instructions of the dataset's fetch against its converting peer, counted by callgrind: a count
# does not move with the load of a shared machine, as the times of scripts/bench.sh do. Runs the
# two fetch ratios of the database access benchmark (100,000 rows, five iterations each) once
# under callgrind and prints, per row, the instructions of the dataset's walk (Open, every Next,
# the field reads, Close) and of the plain Connector/C loop (query, store, conversions), and
# their ratio. The server's own work is not counted: it runs in another process.
# Needs a test server (VELMO_TEST_DB_PORT etc., see scripts/dbserver.sh) and valgrind.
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
for bench in BM_FetchTwoOfTwentyRatio BM_FetchAllColumnsRatio; do
  dataset=$(callgrind_count "$work/$bench.dataset" '*DatasetFetch*' "$program" --benchmark_filter="^$bench/")
  raw=$(callgrind_count "$work/$bench.raw" '*RawFetch*' "$program" --benchmark_filter="^$bench/")
  python3 - "$bench" "$dataset" "$raw" "$rows" <<'PY'
import sys
bench, dataset, raw, rows = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
# Five iterations of one pass over the rows each.
per = lambda n: n / (5 * rows)
print(f"{bench}: dataset {per(dataset):7.0f} per row, raw {per(raw):7.0f} per row, ratio {dataset / raw:5.2f}")
PY
done
