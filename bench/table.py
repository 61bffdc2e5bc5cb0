#!/usr/bin/env python3
"""Writes the benchmark table from the JSON files of one run of scripts/bench.sh.

Usage: table.py GOALS RESULTS_DIR > table.md

Each benchmark runs four times; the first repetition is the warm-up and is dropped. A ratio
is taken per repetition (project time / peer time of the same repetition index) and the
table gives their median and spread (lowest to highest). Every figure of every program
follows in a second table, the unflattering ones too.
"""
import glob
import json
import os
import re
import statistics
import sys

UNITS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def base_name(name):
    name = re.sub(r"/(iterations|repeats|min_time|min_warmup_time):[^/]*", "", name)
    return re.sub(r"/(real_time|manual_time)$", "", name)


def load(results):
    """{benchmark: {"ms": [...], counter: [...]}} per repetition, warm-up dropped."""
    runs = {}
    programs = {}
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
            skip = {"name", "run_name", "run_type", "family_index", "per_family_instance_index",
                    "repetitions", "repetition_index", "threads", "iterations", "real_time",
                    "cpu_time", "time_unit", "aggregate_name", "aggregate_unit", "label",
                    "error_occurred", "error_message"}
            for k, v in b.items():
                if k not in skip and isinstance(v, (int, float)):
                    figures[k] = float(v)
            for k, v in figures.items():
                entry.setdefault(k, {})[rep] = v
    out = {}
    for name, figures in runs.items():
        out[name] = {}
        for k, by_rep in figures.items():
            reps = sorted(by_rep)
            if len(reps) > 1:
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


def check(goal, value):
    m = re.fullmatch(r"(ratio|ms|value)\s*(<=|<|>=|>)\s*([0-9.]+)", goal.strip())
    if not m or value is None:
        return "—"
    limit = float(m.group(3))
    ok = {"<=": value <= limit, "<": value < limit, ">=": value >= limit, ">": value > limit}[m.group(2)]
    return "yes" if ok else "NO"


def main():
    goals_path, results = sys.argv[1], sys.argv[2]
    runs, programs = load(results)
    rows = ["| operation | project | peer | ratio | spread | goal | met |",
            "|---|---|---|---|---|---|---|"]
    used = set()
    with open(goals_path, encoding="utf-8") as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            cols = [c.strip() for c in line.rstrip("\n").split("\t")]
            cols += [""] * (4 - len(cols))
            operation, project, peer, goal = cols[:4]
            p = figure(runs, project) if project else None
            q = figure(runs, peer) if peer else None
            used.update(x.partition(":")[0] for x in (project, peer) if x)
            unit = (project.partition(":")[2] or "ms")
            if p and q:
                qd = dict(q)
                ratios = [v / qd[r] for r, v in p if r in qd and qd[r] > 0]
                if not ratios:
                    ratios = [statistics.median(v for _, v in p) / statistics.median(v for _, v in q)]
                ratio = statistics.median(ratios)
                spread = f"{fmt(min(ratios))}–{fmt(max(ratios))}× (n={len(ratios)})"
                pm = statistics.median(v for _, v in p)
                qm = statistics.median(v for _, v in q)
                rows.append(f"| {operation} | {fmt(pm)} {unit} | {fmt(qm)} {unit} | {fmt(ratio)}× | {spread} | "
                            f"{goal or '—'} | {check(goal, ratio) if goal.startswith('ratio') else '—'} |")
            elif p:
                values = [v for _, v in p]
                med = statistics.median(values)
                spread = f"{fmt(min(values))}–{fmt(max(values))} {unit} (n={len(values)})"
                rows.append(f"| {operation} | {fmt(med)} {unit} | {peer or '—'} | — | {spread} | {goal or '—'} | "
                            f"{check(goal, med)} |")
            else:
                rows.append(f"| {operation} | not measured | {peer or '—'} | — | — | {goal or '—'} | — |")
    print("# Benchmarks\n")
    print("Medians of three repetitions after a warm-up; ratios are project / peer, taken per repetition.\n")
    print("\n".join(rows))
    print("\n## Every figure\n")
    print("| program | benchmark | figure | median | spread |")
    print("|---|---|---|---|---|")
    for name in sorted(runs, key=lambda n: (programs[n], n)):
        for k, values in sorted(runs[name].items()):
            vs = [v for _, v in values]
            print(f"| {programs[name]} | {name} | {k} | {fmt(statistics.median(vs))} | "
                  f"{fmt(min(vs))}–{fmt(max(vs))} (n={len(vs)}) |")


if __name__ == "__main__":
    main()
