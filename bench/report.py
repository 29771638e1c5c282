#!/usr/bin/env python3
"""Prints the figures of one scripts/bench run as one table, each against its floor.

  report.py [--hyperfine H.json] [--follow F.txt] BENCH.json...

Every Google Benchmark figure names its floor in its label ("floor=FloorSeparatorsLog"); its
ratio is its bytes per second over the floor's, both the medians of the repetitions of the same
run. hyperfine's commands are named "SHAPE: WHAT" (cat's "SHAPE: cat"); each kelpalog figure is
its median wall time against cat's over the same log, with its processor time per GiB. The
follow figures are follow_latency.py's lines, as printed.
"""
import argparse
import json
import statistics


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown processor"


def benchmark_rows(path):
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
    rows = []
    for name in sorted(rates, key=family.get):
        floor = floors.get(name)
        if floor is None:
            continue  # a floor itself: its figure is in its walks' ratios
        rate = statistics.median(rates[name])
        per_second = statistics.median(items[name])
        figure = f"{rate / 2**30:.2f} GiB/s" + (f", {per_second / 1e6:.1f} M items/s" if per_second else "")
        ratio = f"{rate / statistics.median(rates[floor]):.2f}" if floor in rates else "-"
        rows.append((name, figure, ratio, floor))
    return run["context"], rows


def hyperfine_rows(path, gibibytes=1.0):
    with open(path) as f:
        results = json.load(f)["results"]
    by_name = {result["command"]: result for result in results}
    rows = []
    for name, result in by_name.items():
        shape, what = name.split(": ", 1)
        if what == "cat":
            continue
        cat = by_name.get(f"{shape}: cat")
        wall = result["median"]
        cpu = (result["user"] + result["system"]) / gibibytes
        figure = f"{wall:.3f} s, {cpu:.2f} processor-s/GiB"
        ratio = f"{cat['median'] / wall:.2f}" if cat else "-"
        floor = f"cat {cat['median']:.3f} s" if cat else ""
        rows.append((f"kelpalog {what}, {shape} 1 GiB", figure, ratio, floor))
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("benchmarks", nargs="*")
    parser.add_argument("--hyperfine")
    parser.add_argument("--follow")
    args = parser.parse_args()
    rows, context = [], None
    for path in args.benchmarks:
        context, found = benchmark_rows(path)
        rows += found
    if args.hyperfine:
        rows += hyperfine_rows(args.hyperfine)
    if args.follow:
        with open(args.follow) as f:
            for line in f:
                if line.strip():
                    what, figure = line.strip().split(": ", 1)
                    rows.append((what, figure, "", ""))
    when = f"; {context['date']}, {context['num_cpus']} CPUs" if context else ""
    print(f"{cpu_model()}{when}; medians of the repetitions of one run")
    print()
    print("| figure | result | ratio | floor |")
    print("|---|---|---|---|")
    for name, figure, ratio, floor in rows:
        print(f"| {name} | {figure} | {ratio} | {floor} |")


if __name__ == "__main__":
    main()
