#!/usr/bin/env python3
"""Writes the benchmark table from the JSON files of one run of scripts/bench.sh.

Usage: table.py GOALS RESULTS_DIR > table.md

A benchmark compared with another runs in rounds beside it (bench/rounds.py): its repetition
index is the round, every round counts ("alternated"), and a ratio pairs the project's run
with its peer's run of the same round. Any other benchmark runs its repetitions in a row and
the first of them, the warm-up, is dropped. The table gives the median of the ratios (or of
the figures) and their spread (lowest to highest). Every figure of every program follows in a
second table, the unflattering ones too.

"Met" is decided on a figure that does not flip between runs: the median of at least
MIN_REPS repetitions, or, where the spread of the times crosses the goal and the row names
instruction counts (a fifth column), the callgrind instruction ratio. The basis column says
which; a time figure of fewer repetitions is not judged.

A reference is [program@]benchmark[:figure]; the program (the JSON file's name) is needed only
where two programs have a benchmark of the same name.
"""
import glob
import json
import os
import re
import statistics
import sys

UNITS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
MIN_REPS = 5


def base_name(name):
    name = re.sub(r"/(iterations|repeats|min_time|min_warmup_time):[^/]*", "", name)
    return re.sub(r"/(real_time|manual_time)$", "", name)


def load(results):
    """{benchmark: {"ms": [...], counter: [...]}} per repetition, warm-up dropped."""
    runs = {}
    programs = {}
    alternated = set()
    for path in sorted(glob.glob(os.path.join(results, "*.json"))):
        program = os.path.splitext(os.path.basename(path))[0]
        try:
            with open(path, encoding="utf-8") as f:
                data = json.load(f)
        except (OSError, ValueError):
            continue
        for b in data.get("benchmarks", []):
            if b.get("run_type") != "iteration" or b.get("error_occurred"):
                continue
            name = base_name(b.get("run_name", b["name"]))
            rep = b.get("repetition_index", 0)
            entry = runs.setdefault(name, {})
            programs[name] = program
            figures = {"ms": b["real_time"] * UNITS.get(b.get("time_unit", "ns"), 1e-6)}
            if b.get("alternated"):
                alternated.update({name, f"{program}@{name}"})
            skip = {"name", "run_name", "run_type", "family_index", "per_family_instance_index",
                    "repetitions", "repetition_index", "threads", "iterations", "real_time",
                    "cpu_time", "time_unit", "aggregate_name", "aggregate_unit", "label",
                    "error_occurred", "error_message", "alternated"}
            for k, v in b.items():
                if k not in skip and isinstance(v, (int, float)):
                    figures[k] = float(v)
            for k, v in figures.items():
                entry.setdefault(k, {})[rep] = v
                runs.setdefault(f"{program}@{name}", {}).setdefault(k, {})[rep] = v
            programs[f"{program}@{name}"] = program
    out = {}
    for name, figures in runs.items():
        out[name] = {}
        for k, by_rep in figures.items():
            reps = sorted(by_rep)
            if len(reps) > 1 and name not in alternated:
                reps = reps[1:]  # the warm-up
            out[name][k] = [(r, by_rep[r]) for r in reps]
    return out, programs


def figure(runs, ref):
    name, _, measure = ref.partition(":")
    measure = measure or "ms"
    return runs.get(name, {}).get(measure)


def fmt(v):
    if v is None:
        return "—"
    if v == 0:
        return "0"
    if abs(v) >= 100:
        return f"{v:,.0f}"
    if abs(v) >= 1:
        return f"{v:.2f}"
    return f"{v:.3g}"


def parse_goal(goal):
    m = re.fullmatch(r"(ratio|ms|value)\s*(<=|<|>=|>)\s*([0-9.]+)", goal.strip())
    return (m.group(1), m.group(2), float(m.group(3))) if m else None


def meets(op, limit, value):
    return {"<=": value <= limit, "<": value < limit, ">=": value >= limit, ">": value > limit}[op]


def is_instructions(ref):
    return ref.partition(":")[2].startswith("instr")


def instruction_ratio(runs, refs):
    """The median instruction figure of the fifth column (one reference, or project and peer)."""
    parts = refs.split()
    values = [figure(runs, r) for r in parts]
    if not parts or any(v is None for v in values):
        return None
    medians = [statistics.median(x for _, x in v) for v in values]
    if len(medians) == 1:
        return medians[0]
    return medians[0] / medians[1] if medians[1] > 0 else None


def decide(goal, median, values, callgrind, runs, timed):
    """(met, basis) for a row whose figure is median over values (the per-repetition figures)."""
    g = parse_goal(goal)
    n = len(values)
    if not g:
        return "—", (f"median of {n}" if timed else f"callgrind, median of {n}")
    _, op, limit = g
    if not timed:
        return ("yes" if meets(op, limit, median) else "NO"), f"callgrind, median of {n}"
    crosses = meets(op, limit, min(values)) != meets(op, limit, max(values))
    if crosses and callgrind:
        instr = instruction_ratio(runs, callgrind)
        if instr is not None:
            return ("yes" if meets(op, limit, instr) else "NO"), f"callgrind {fmt(instr)} (time spread crosses)"
    if n < MIN_REPS:
        return "unsettled", f"median of {n} < {MIN_REPS}"
    return ("yes" if meets(op, limit, median) else "NO"), (
        f"median of {n}" + (", spread crosses" if crosses else ""))


def main():
    goals_path, results = sys.argv[1], sys.argv[2]
    runs, programs = load(results)
    rows = ["| operation | project | peer | ratio | spread | goal | met | basis |",
            "|---|---|---|---|---|---|---|---|"]
    with open(goals_path, encoding="utf-8") as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            cols = [c.strip() for c in line.rstrip("\n").split("\t")]
            cols += [""] * (5 - len(cols))
            operation, project, peer, goal, callgrind = cols[:5]
            callgrind = "" if callgrind in ("", "—") else callgrind
            p = figure(runs, project) if project else None
            q = figure(runs, peer) if peer else None
            unit = (project.partition(":")[2] or "ms")
            timed = not is_instructions(project)
            if p and q:
                qd = dict(q)
                ratios = [v / qd[r] for r, v in p if r in qd and qd[r] > 0]
                if not ratios:
                    ratios = [statistics.median(v for _, v in p) / statistics.median(v for _, v in q)]
                ratio = statistics.median(ratios)
                spread = f"{fmt(min(ratios))}–{fmt(max(ratios))}× (n={len(ratios)})"
                pm = statistics.median(v for _, v in p)
                qm = statistics.median(v for _, v in q)
                met, basis = decide(goal if goal.startswith("ratio") else "", ratio, ratios, callgrind, runs, timed)
                rows.append(f"| {operation} | {fmt(pm)} {unit} | {fmt(qm)} {unit} | {fmt(ratio)}× | {spread} | "
                            f"{goal or '—'} | {met} | {basis} |")
            elif p:
                values = [v for _, v in p]
                med = statistics.median(values)
                spread = f"{fmt(min(values))}–{fmt(max(values))} {unit} (n={len(values)})"
                met, basis = decide(goal, med, values, callgrind, runs, timed)
                rows.append(f"| {operation} | {fmt(med)} {unit} | {peer or '—'} | — | {spread} | {goal or '—'} | "
                            f"{met} | {basis} |")
            else:
                rows.append(f"| {operation} | not measured | {peer or '—'} | — | — | {goal or '—'} | — | — |")
    print("# Benchmarks\n")
    print(f"Medians of the runs (at least {MIN_REPS} to judge a time). A project and the peer it is compared "
          "with run in rounds, side by side (project, peer, project, peer …), each warmed up just before; "
          "a ratio is project / peer of the same round. Other benchmarks run their repetitions in a row "
          "after a warm-up that is dropped. Figures named x_… are ratios a benchmark takes inside itself "
          "against its raw peer in the same round.\n")
    print("\n".join(rows))
    print("\n## Every figure\n")
    print("| program | benchmark | figure | median | spread |")
    print("|---|---|---|---|---|")
    for name in sorted((n for n in runs if "@" not in n), key=lambda n: (programs[n], n)):
        for k, values in sorted(runs[name].items()):
            vs = [v for _, v in values]
            print(f"| {programs[name]} | {name} | {k} | {fmt(statistics.median(vs))} | "
                  f"{fmt(min(vs))}–{fmt(max(vs))} (n={len(vs)}) |")


if __name__ == "__main__":
    main()
