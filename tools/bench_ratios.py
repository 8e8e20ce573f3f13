#!/usr/bin/env python3
"""Prints the ratio table of one Google Benchmark JSON report.

Benchmarks are named "<case>/<contender>"; the contender "nusk" is this
library. For every case the table gives each peer's time and the ratio of
this library's time to it (below 1.0: this library is faster)."""
import json
import re
import sys
from collections import OrderedDict


def main(path):
    with open(path) as f:
        report = json.load(f)
    cases = OrderedDict()
    # Repetitions run in random order put the report out of order; the
    # table follows the order in which the benchmarks were registered.
    benchmarks = sorted(report["benchmarks"],
                        key=lambda b: (b.get("family_index", 0), b.get("per_family_instance_index", 0)))
    for b in benchmarks:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name = b.get("run_name", b["name"])
        # Google Benchmark appends how it measured ("/real_time") and the
        # settings a benchmark was registered with ("/min_time:0.250").
        for suffix in ("/real_time", "/process_time", "/manual_time"):
            if name.endswith(suffix):
                name = name[: -len(suffix)]
        while ":" in name.rpartition("/")[2]:
            name = name.rpartition("/")[0]
        case, _, contender = name.rpartition("/")
        if not case:
            continue
        cases.setdefault(case, OrderedDict())[contender] = b["real_time"], b["time_unit"]
    width = max((len(c) for c in cases), default=10)
    print(f"{'case':<{width}}  {'contender':<14} {'time':>12}  ratio (nusk / contender)")
    for case, contenders in cases.items():
        ours = contenders.get("nusk")
        for contender, (time, unit) in contenders.items():
            ratio = "" if ours is None or contender == "nusk" else f"{ours[0] / time:.2f}"
            print(f"{case:<{width}}  {contender:<14} {time:>9.1f} {unit:<2}  {ratio}")


if __name__ == "__main__":
    main(sys.argv[1])
