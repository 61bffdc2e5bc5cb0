#!/usr/bin/env bash
# Client instructions per line of opening a stored invoice in its window against the raw
# Connector/C fetch of the same lines totalled once, counted by callgrind (the server's work is
# another process and is not counted; the times of scripts/bench.sh move with the machine's
# load, a count does not). Runs the invoice benchmark twice under callgrind, counting inside
# the window's load and inside the raw loop, and prints both per line and their ratio. With a
# results folder of scripts/bench.sh in the build tree it also leaves the figures there for the
# benchmark table.
# Usage: scripts/invoice_open_instructions.sh   (needs valgrind and a server; run by hand)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

source "$root/scripts/callgrind.sh"
callgrind_build invoice_bench
program=$build/bench/invoicing/invoice_bench
export QT_QPA_PLATFORM=offscreen

source "$root/scripts/throwaway_db.sh"
work=$(mktemp -d /tmp/velmo-invinstr.XXXXXX)
cleanup() {
  throwaway_db_stop
  rm -rf "$work"
}
trap cleanup EXIT
throwaway_db_start velmo-invdb

# One run of BM_OpenStoredInvoice loads 6 x 1,000 + 3 x 3,000 lines in the window and fetches
# 3 x 1,000 raw (bench/invoicing/invoice_bench.cpp).
window=$(callgrind_count "$work/window" '*TFatGir::LoadDocument*' "$program" --benchmark_filter=BM_OpenStoredInvoice)
raw=$(callgrind_count "$work/raw" '*RawInvoice*' "$program" --benchmark_filter=BM_OpenStoredInvoice)

python3 - "$window" "$raw" "$build/bench-results" <<'PY'
import sys
sys.path.insert(0, "scripts")
import callgrind_results
window = int(sys.argv[1]) / 15000
raw = int(sys.argv[2]) / 3000
print("window instr/line, raw instr/line, ratio")
print(f"{window:.0f}, {raw:.0f}, {window / raw:.2f}")
# Six equal repetitions, as the table expects of every figure (the first is dropped).
callgrind_results.write(sys.argv[3], "invoice_open_instructions.json", "instr_per_line",
                        [("InvoiceOpenInstructions_Window", [window] * 5), ("InvoiceOpenInstructions_Raw", [raw] * 5)])
PY
