#!/usr/bin/env bash
# Client instructions of the stock card's scroll over 100 products against its raw fetch,
# counted by callgrind: a count does not move with the load of a shared machine, as the times
# of scripts/bench.sh do. Runs BM_StockCardScroll once under callgrind for each side and
# prints the instructions per product of the card (FormShow, 99 product scrolls each loading
# and valuing its movements, FormClose) and of the plain Connector/C loop sending the same
# queries and copying every cell. The server's work is in another process and not counted,
# so this ratio is of the client alone and is larger than the ratio of the times, where the
# server's share is common to both. The counts are also written where scripts/bench.sh's
# table reads them.
# Needs a test server (VELMO_TEST_DB_PORT etc., see scripts/dbserver.sh) and valgrind.
# Usage: scripts/stock_card_instructions.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

source "$root/scripts/callgrind.sh"
callgrind_build stock_bench
program=$build/bench/stock/stock_bench
work=$(mktemp -d /tmp/velmo-stockinstr.XXXXXX)
trap 'rm -rf "$work"' EXIT

card=$(callgrind_count "$work/card" '*ScrollStockCard*' "$program" --benchmark_filter='^BM_StockCardScroll')
raw=$(callgrind_count "$work/raw" '*FetchStockCardRows*' "$program" --benchmark_filter='^BM_StockCardScroll')
python3 - "$build/bench-results" "$card" "$raw" <<'PY'
import sys
sys.path.insert(0, "scripts")
import callgrind_results
results, card, raw = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
if min(card, raw) <= 0:
    sys.exit("a count found no call of the function counted")
# The benchmark scrolls the card six times (three rounds against the peer, three timed alone)
# and runs the peer three times, 100 products each.
card, raw = card / (6 * 100), raw / (3 * 100)
print(f"BM_StockCardScroll: card {card:9.0f} per product, raw {raw:9.0f} per product, ratio {card / raw:5.2f}")
callgrind_results.write(results, "stock_card_instructions.json", "instr_per_product",
                        [("StockCardInstructions_Card", [card]), ("StockCardInstructions_Raw", [raw])])
PY
