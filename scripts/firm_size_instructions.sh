#!/usr/bin/env bash
# Client instructions of one invoice's open, "Kaydet" and delete (10 lines, in a firm of 10,000
# lines) and of the re-costing of 200 production documents, in the program and in the raw
# Connector/C peer of bench/invoicing/firm_size_bench.cpp that sends the same statements,
# counted by callgrind. The server's work is another process and is not counted: the two sides
# send the same statements, so this is the part of the time that is the program's own, and the
# peer's count is its floor. The times of scripts/bench.sh move with the machine's load, a
# count does not. Prints per operation: program instr, peer instr, ratio. With a results folder
# of scripts/bench.sh in the build tree it also leaves the figures there for the table.
# Usage: scripts/firm_size_instructions.sh   (needs valgrind and a server; run by hand)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

source "$root/scripts/callgrind.sh"
callgrind_build firm_size_bench
program=$build/bench/invoicing/firm_size_bench
export QT_QPA_PLATFORM=offscreen

source "$root/scripts/throwaway_db.sh"
work=$(mktemp -d /tmp/velmo-firminstr.XXXXXX)
cleanup() {
  throwaway_db_stop
  rm -rf "$work"
}
trap cleanup EXIT
throwaway_db_start velmo-firmdb

# One repetition of a 10-line benchmark runs 5 rounds of 5 runs on each side: 50 runs of the
# program (its InnoDB and its MyISAM firm) and 25 of the peer. The re-costing runs the program
# four times (two that settle the prices, two measured) and the peer once.
results=()
for row in "open BM_InvoiceOpen/10/10000 *OpenByTypeAndNumber* *RawOpen* 50 25" \
  "save BM_InvoiceSave/10/10000 *TFatGir::But_KaydetClick* *RawSave* 50 25" \
  "delete BM_InvoiceDelete/10/10000 *TFatGir::But_SilClick* *RawDelete* 50 25" \
  "recost BM_Recost200/10000 *TImGuncel::But_YapClick* *RawRecost* 4 1"; do
  read -r name bench programFunction peerFunction programRuns peerRuns <<<"$row"
  filter="--benchmark_filter=^${bench}/"
  mine=$(callgrind_count "$work/$name-program" "$programFunction" "$program" "$filter" --benchmark_repetitions=1)
  peer=$(callgrind_count "$work/$name-peer" "$peerFunction" "$program" "$filter" --benchmark_repetitions=1)
  results+=("$name $mine $programRuns $peer $peerRuns")
done

python3 - "$build/bench-results" "${results[@]}" <<'PY'
import sys
sys.path.insert(0, "scripts")
import callgrind_results
series = []
print("operation, program instr, peer instr, ratio")
for row in sys.argv[2:]:
    name, mine, mine_runs, peer, peer_runs = row.split()
    program = int(mine) / int(mine_runs)
    raw = int(peer) / int(peer_runs)
    print(f"{name}, {program:.0f}, {raw:.0f}, {program / raw:.2f}")
    label = name.capitalize()
    series += [(f"FirmSizeInstructions_{label}_Program", [program] * 5), (f"FirmSizeInstructions_{label}_Peer", [raw] * 5)]
callgrind_results.write(sys.argv[1], "firm_size_instructions.json", "instr", series)
PY
