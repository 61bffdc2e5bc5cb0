"""Leaves callgrind counts where scripts/bench.sh's table reads its figures.

The table takes a median over repetitions and drops the first as a warm-up, so each series is
written as repetitions with its first count repeated in front of them."""
import json
import os


def write(results, filename, metric, series):
    """series: (benchmark name, [counts]) pairs; nothing is written without a results folder."""
    if not os.path.isdir(results):
        return
    benchmarks = []
    for name, values in series:
        for i, value in enumerate([values[0]] + list(values)):
            benchmarks.append({"name": name, "run_name": name, "run_type": "iteration", "repetition_index": i,
                               "iterations": 1, "real_time": 0, "cpu_time": 0, "time_unit": "ms", metric: value})
    with open(os.path.join(results, filename), "w", encoding="utf-8") as f:
        json.dump({"benchmarks": benchmarks}, f, indent=1)
