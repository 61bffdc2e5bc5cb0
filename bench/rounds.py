#!/usr/bin/env python3
"""Runs one benchmark program for scripts/bench.sh, the two sides of every comparison in rounds.

Usage: rounds.py GOALS RESULTS_DIR ROUNDS PROGRAM

A project benchmark and its peer are compared only if they run side by side: the same machine
load, the same state of the caches. So the benchmarks that are compared with one another (a
group) run in ROUNDS rounds, one process per round, each round running every benchmark of the
group once, one after the other in the program's own order (project, peer, project, peer ...);
round k of the project is paired with round k of its peer. Each benchmark is warmed up once
just before its measured run in every round, so no round is a warm-up to drop. The benchmarks
that are compared with none run as before in one process: a warm-up repetition, which the
table drops, and ROUNDS more.

Two benchmarks are compared with one another, and so alternate, when
  - a row of GOALS names them as project and peer (both in this program), or
  - their names say so: BM_<Operation>_<Side> with the same <Operation> and the same
    arguments, e.g. BM_SaveLoad_MemTable and BM_SaveLoad_PlainText, or
    BM_Append_MemTable/10000 and BM_Append_Vector/10000.
A benchmark that sets its own repetition count in the program cannot alternate (every
round would run all its repetitions): such programs are refused.

Writes RESULTS_DIR/<program>.json in Google Benchmark's format; a benchmark run in rounds has
"repetition_index" = its round and "alternated": true (see bench/table.py).
"""
import json
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from table import base_name  # noqa: E402

# Long enough to run a benchmark of automatic iterations for a moment, and one iteration of
# any benchmark whose iterations are fixed.
WARMUP_SECONDS = "0.05"
# Benchmarks named as their side of an operation: BM_<Operation>_<Side>[/arguments].
SIDE_NAME = re.compile(r"^(BM_[A-Za-z0-9]+)_[^/]+(/.*)?$")


def listed(program):
    """The program's benchmarks, as it names them (arguments and fixed settings included)."""
    out = subprocess.run([program, "--benchmark_list_tests=true"], cwd=os.path.dirname(program),
                         check=True, capture_output=True, text=True).stdout
    # Some programs print more after the list; a benchmark's name has no space.
    return [line for line in out.splitlines() if line and not re.search(r"\s", line)]


def references(goals):
    """(project, peer) of every row of the goals file, each as (program or "", benchmark)."""
    rows = []
    with open(goals, encoding="utf-8") as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            cols = [c.strip() for c in line.rstrip("\n").split("\t")] + ["", ""]
            refs = []
            for ref in cols[1:3]:
                name = ref.partition(":")[0]
                program, _, bench = name.rpartition("@")
                refs.append((program, bench))
            if refs[0][1] and refs[1][1]:
                rows.append(tuple(refs))
    return rows


def groups(program_name, names, goal_rows):
    """The groups of benchmarks compared with one another, each in the program's order."""
    bases = [base_name(n) for n in names]
    index = {b: i for i, b in enumerate(bases)}
    parent = list(range(len(names)))

    def find(i):
        while parent[i] != i:
            parent[i] = parent[parent[i]]
            i = parent[i]
        return i

    def join(a, b):
        parent[find(a)] = find(b)

    for (pa, a), (pb, b) in goal_rows:
        if pa not in ("", program_name) or pb not in ("", program_name):
            continue
        if a in index and b in index and a != b:
            join(index[a], index[b])
    by_operation = {}
    for i, b in enumerate(bases):
        m = SIDE_NAME.match(b)
        if m:
            by_operation.setdefault((m.group(1), m.group(2) or ""), []).append(i)
    for members in by_operation.values():
        for i in members[1:]:
            join(members[0], i)
    found = {}
    for i in range(len(names)):
        found.setdefault(find(i), []).append(i)
    return [[names[i] for i in members] for members in found.values() if len(members) > 1]


def exact_filter(names):
    """A --benchmark_filter (POSIX extended) that takes exactly these names."""
    escape = lambda n: re.sub(r"([\\.\[\](){}*+?|^$])", r"\\\1", n)
    return "^(" + "|".join(escape(n) for n in names) + ")$"


def run(program, args, out):
    command = [program, *args, f"--benchmark_out={out}", "--benchmark_out_format=json", "--benchmark_color=false"]
    if subprocess.run(command, cwd=os.path.dirname(program)).returncode != 0:
        sys.exit(f"{os.path.basename(program)} failed")
    with open(out, encoding="utf-8") as f:
        return json.load(f)


def main():
    goals, results, rounds, program = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    name = os.path.basename(program)
    names = listed(program)
    fixed = [n for n in names if "/repeats:" in n]
    if fixed:
        sys.exit(f"{name}: {fixed[0]} sets its own repetitions; leave them to the command line")
    alternating = groups(name, names, references(goals))
    paired = {n for g in alternating for n in g}
    singles = [n for n in names if n not in paired]
    scratch = os.path.join(results, f".{name}.round.json")
    merged = {"context": None, "benchmarks": []}
    try:
        if singles:
            data = run(program, [f"--benchmark_filter={exact_filter(singles)}", f"--benchmark_repetitions={rounds + 1}"],
                       scratch)
            merged["context"] = data.get("context")
            merged["benchmarks"] += data.get("benchmarks", [])
        if paired:
            ordered = [n for n in names if n in paired]
            print(f"{name}: {len(alternating)} groups compared side by side, {rounds} rounds: "
                  + "; ".join(" ".join(base_name(n) for n in g) for g in alternating), flush=True)
            for r in range(rounds):
                data = run(program, [f"--benchmark_filter={exact_filter(ordered)}", "--benchmark_repetitions=1",
                                     f"--benchmark_min_warmup_time={WARMUP_SECONDS}"], scratch)
                merged["context"] = merged["context"] or data.get("context")
                for b in data.get("benchmarks", []):
                    if b.get("run_type") != "iteration":
                        continue
                    b["repetition_index"] = r
                    b["alternated"] = True
                    merged["benchmarks"].append(b)
    finally:
        if os.path.exists(scratch):
            os.remove(scratch)
    with open(os.path.join(results, f"{name}.json"), "w", encoding="utf-8") as f:
        json.dump(merged, f, indent=1)


if __name__ == "__main__":
    main()
