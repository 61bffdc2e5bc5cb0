#!/usr/bin/env bash
# Client instructions of one dataset post against the plain mysql_real_query loop, counted
# by callgrind (the server's work is another process and is not counted). Builds the
# benchmark program, runs each side three times with N posts (default 2000), and prints
#   project instr/post, raw instr/post, ratio
# as the medians of the three runs, then the same against the stricter loop that writes
# its two amounts as fixed texts (bench/dbaccess/post_instructions.cpp says why), and the
# figures of an edit (Edit, one field, Post) against the loop of the same UPDATE texts.
# With a results folder of scripts/bench.sh in the build tree it also leaves the figures
# there for the benchmark table.
# Usage: scripts/post_instructions.sh [N]   (needs valgrind; run by hand, not by CI)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
posts=${1:-2000}

source "$root/scripts/callgrind.sh"
callgrind_build post_instructions
program=$build/bench/dbaccess/post_instructions

source "$root/scripts/throwaway_db.sh"
work=$(mktemp -d /tmp/velmo-postinstr.XXXXXX)
cleanup() {
  throwaway_db_stop
  rm -rf "$work"
}
trap cleanup EXIT
throwaway_db_start velmo-postdb

# Instructions counted inside the posting function of one run.
count() { callgrind_count "$work/$1.$3" "$2" "$program" "$1" "$posts"; }

declare -a project raw fixed edit rawedit
for run in 1 2 3; do
  project+=("$(count dataset '*DatasetPosts*' "$run")")
  raw+=("$(count raw '*RawPosts*' "$run")")
  fixed+=("$(count raw-fixed '*RawPosts*' "$run")")
  edit+=("$(count dataset-edit '*DatasetEdits*' "$run")")
  rawedit+=("$(count raw-edit '*RawEdits*' "$run")")
done

python3 - "$posts" "${project[*]}" "${raw[*]}" "${fixed[*]}" "${edit[*]}" "${rawedit[*]}" "$build/bench-results" <<'EOF'
import statistics, sys
sys.path.insert(0, "scripts")
import callgrind_results
posts = int(sys.argv[1])
project = [int(v) / posts for v in sys.argv[2].split()]
raw = [int(v) / posts for v in sys.argv[3].split()]
fixed = [int(v) / posts for v in sys.argv[4].split()]
edit = [int(v) / posts for v in sys.argv[5].split()]
rawedit = [int(v) / posts for v in sys.argv[6].split()]
ratios = [p / r for p, r in zip(project, raw)]
strict = [p / r for p, r in zip(project, fixed)]
p, r, q = statistics.median(project), statistics.median(raw), statistics.median(ratios)
print("project instr/post, raw instr/post, ratio")
print(f"{p:.0f}, {r:.0f}, {q:.2f}")
print(f"(medians of {len(ratios)} runs of {posts} posts; ratio spread {min(ratios):.2f}-{max(ratios):.2f})")
print(f"against the loop with its amounts as fixed texts: {statistics.median(fixed):.0f} instr/post, "
      f"ratio {statistics.median(strict):.2f}")
edits = [p / r for p, r in zip(edit, rawedit)]
print(f"edit: {statistics.median(edit):.0f} instr/post, raw UPDATE loop {statistics.median(rawedit):.0f}, "
      f"ratio {statistics.median(edits):.2f}")
callgrind_results.write(sys.argv[7], "post_instructions.json", "instr_per_post",
                        [("PostInstructions_Dataset", project), ("PostInstructions_Raw", raw),
                         ("PostInstructions_RawFixed", fixed), ("EditInstructions_Dataset", edit),
                         ("EditInstructions_Raw", rawedit)])
EOF
