#!/usr/bin/env python3
"""Prints how kelpalog scales with its threads: one table per processor count.

  scaling.py KELPALOG LOG [--rounds N] [--cores 2,15]

For each processor count (fewer than the machine's through taskset on its first processors),
kelpalog's --format jsonl, --format tsv and --stats at --jobs 1, 2, 4, 8, the count and the
default, each beside cat of the same log, output to /dev/null; and one row of --all-lines
--format jsonl at the default jobs, in the jsonl column. Every command is run once a
round, in turn, so that all of them see the same load; a figure is the median of the rounds:
the wall time, its ratio to cat's (cat's time over kelpalog's, higher is faster) and the
processor time (user and system) per GiB of log.
"""
import argparse
import os
import resource
import statistics
import subprocess
import time

FORMATS = [("jsonl", ["--format", "jsonl"]), ("tsv", ["--format", "tsv"]), ("stats", ["--stats"])]
ALL_LINES = "--all-lines, default"  # the row of --all-lines --format jsonl


def run_once(argv):
    """Wall and processor seconds of one run, its output to /dev/null."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    with open(os.devnull, "wb") as null:
        subprocess.run(argv, stdout=null, stderr=null, check=True)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kelpalog")
    parser.add_argument("log")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--cores", default=f"2,{os.cpu_count()}")
    args = parser.parse_args()
    machine = os.cpu_count()
    gib = os.path.getsize(args.log) / 2**30
    subprocess.run(["cat", args.log], stdout=subprocess.DEVNULL, check=True)  # in the page cache

    commands = {}  # (cores, jobs, format) -> argv; jobs "cat" for cat
    for cores in sorted({min(int(c), machine) for c in args.cores.split(",")}):
        pin = [] if cores == machine else ["taskset", "-c", f"0-{cores - 1}"]
        commands[(cores, "cat", "")] = pin + ["cat", args.log]
        for jobs in sorted({1, 2, 4, 8, cores}) + ["default"]:
            for name, options in FORMATS:
                threads = [] if jobs == "default" else ["--jobs", str(jobs)]
                argv = pin + [args.kelpalog] + threads + options + [args.log]
                commands[(cores, jobs, name)] = argv
        commands[(cores, ALL_LINES, "jsonl")] = (
            pin + [args.kelpalog, "--all-lines", "--format", "jsonl", args.log])

    print("load before: " + " ".join(f"{load:.1f}" for load in os.getloadavg()))
    times = {key: [] for key in commands}
    for _ in range(args.rounds):
        for key, argv in commands.items():
            times[key].append(run_once(argv))
    print("load after: " + " ".join(f"{load:.1f}" for load in os.getloadavg()))

    for cores in sorted({key[0] for key in commands}):
        cat = statistics.median(wall for wall, _ in times[(cores, "cat", "")])
        print()
        print(f"{cores} of {machine} processors; {gib:.2f} GiB log; cat {cat * 1000:.0f} ms; "
              f"medians of {args.rounds} interleaved rounds; ratio = cat's time / kelpalog's")
        print()
        print("| --jobs | " + " | ".join(name for name, _ in FORMATS) + " |")
        print("|---|" + "---|" * len(FORMATS))
        counts = {k[1] for k in commands
                  if k[0] == cores and k[1] not in ("cat", "default", ALL_LINES)}
        for jobs in sorted(counts) + ["default", ALL_LINES]:
            cells = []
            for name, _ in FORMATS:
                runs = times.get((cores, jobs, name))
                if runs is None:
                    cells.append("")
                    continue
                wall = statistics.median(w for w, _ in runs)
                cpu = statistics.median(c for _, c in runs) / gib
                cells.append(f"{wall:.3f} s, **{cat / wall:.3f}**, {cpu:.2f} cpu-s/GiB")
            print(f"| {jobs} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
