#!/usr/bin/env python3
"""Prints the figures of one Google Benchmark run (JSON) with each walk's ratio to its floor.

Every walk names its floor in its label ("floor=FloorSeparatorsLog"); the ratio is the walk's
bytes per second over the floor's, both the medians of the repetitions of the same run.
"""
import json
import statistics
import sys


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown processor"


def main(path):
    with open(path) as f:
        run = json.load(f)
    rates, items, floors, family = {}, {}, {}, {}
    for entry in run["benchmarks"]:
        if entry.get("run_type", "iteration") != "iteration" or entry.get("error_occurred"):
            continue
        name = entry["run_name"].removeprefix("BM_")
        if name not in rates:
            family[name] = entry.get("family_index", len(family))
            rates[name], items[name] = [], []
        rates[name].append(entry["bytes_per_second"])
        items[name].append(entry.get("items_per_second", 0.0))
        label = entry.get("label", "")
        if label.startswith("floor="):
            floors[name] = label.removeprefix("floor=").removeprefix("BM_")

    order = sorted(rates, key=family.get)
    context = run["context"]
    print(f"{cpu_model()}, {context['num_cpus']} CPUs; {context['date']};"
          f" medians of {len(rates[order[0]])} repetitions")
    width = max(len(name) for name in order)
    print(f"{'benchmark':{width}} {'GiB/s':>8} {'M items/s':>10} {'ratio':>6}  floor")
    for name in order:
        rate = statistics.median(rates[name])
        floor = floors.get(name)
        ratio = f"{rate / statistics.median(rates[floor]):6.2f}" if floor in rates else "     -"
        print(f"{name:{width}} {rate / 2**30:8.2f} {statistics.median(items[name]) / 1e6:10.2f} {ratio}"
              f"  {floor or '(floor)'}")


if __name__ == "__main__":
    main(sys.argv[1])
