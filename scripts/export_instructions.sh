#!/usr/bin/env bash
# Instructions per row of the HTML export against its plain formatter writing the identical
# file, counted by callgrind: a count does not move with the load of a shared machine or with
# the page cache, so the table decides the export's goal on it where the times' spread crosses
# the goal. Counts the export (WriteHtmlReport) and the plain formatter of the report benchmark
# three times each, per call over its 100,000 rows, prints the medians and their ratio and, with
# a results folder of scripts/bench.sh in the build tree, leaves them there for the table.
# Usage: scripts/export_instructions.sh   (needs valgrind; scripts/bench.sh runs it)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
rows=100000

source "$root/scripts/callgrind.sh"
callgrind_build report_bench
program=$build/bench/invoicing/report_bench
work=$(mktemp -d /tmp/velmo-exportinstr.XXXXXX)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# Instructions inside FUNCTION per call of it, over one run of the export benchmark.
count() {
  callgrind_count "$work/$1.$3" "*$2*" "$program" --benchmark_filter='^BM_HtmlExport' >/dev/null
  python3 - "$work/$1.$3.out" "$2" <<'PY'
import re, sys
path, name = sys.argv[1], sys.argv[2]
# Callgrind names a function in full once and by its number after; a call line follows the
# line naming the function called.
names, calls, summary, called = {}, 0, 0, None
for line in open(path, encoding="utf-8", errors="replace"):
    m = re.match(r"c?fn=\((\d+)\)(?: (.*))?", line)
    if m:
        if m.group(2):
            names[m.group(1)] = m.group(2)
        called = m.group(1) if line.startswith("cfn=") else None
        continue
    if line.startswith("calls=") and called is not None:
        if names.get(called, "").startswith(name + "("):
            calls += int(line.split()[0][len("calls="):])
    elif line.startswith("summary:"):
        summary = int(line.split()[1])
    called = None
print(summary / calls if calls else 0)
PY
}

declare -A runs
for run in 1 2 3; do
  runs[export]+=" $(count export WriteHtmlReport "$run")"
  runs[plain]+=" $(count plain '(anonymous namespace)::PlainExport' "$run")"
done

python3 - "$rows" "$build/bench-results" "${runs[export]}" "${runs[plain]}" <<'PY'
import statistics, sys
sys.path.insert(0, "scripts")
import callgrind_results
rows, results = int(sys.argv[1]), sys.argv[2]
export, plain = [[float(v) / rows for v in arg.split()] for arg in sys.argv[3:5]]
m = statistics.median
print(f"instructions per row of one export of {rows} rows (medians of three counts)")
print(f"export: {m(export):8.0f}  {m(export) / m(plain):5.2f}x the plain formatter ({m(plain):.0f})")
if min(export + plain) <= 0:
    sys.exit("a count found no call of the function counted")
callgrind_results.write(results, "export_instructions.json", "instr_per_row",
                        [("ExportInstructions_HtmlExport", export),
                         ("ExportInstructions_PlainFormatter", plain)])
PY
