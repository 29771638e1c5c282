#!/usr/bin/env python3
"""Prints how kelpalog reads several files in time order and a compressed file, beside the runs
they are measured against.

  several_inputs.py KELPALOG LOG [--rounds N]

LOG is cut at line ends into four parts of about equal size (kept beside it, as LOG.part0 to 3)
and compressed with zstd -3 (LOG.zst). Each round runs every command once, in turn, output to
/dev/null, so that all of them see the same load; a figure is the median of the rounds: the wall
time, its ratio to the floor named (the floor's time over kelpalog's, higher is faster) and the
processor time. The processor, its count and the load before and after are printed.
"""
import argparse
import os
import statistics
import subprocess

from scaling import run_once


def parts_of(log):
    """The four parts of `log`, made once."""
    paths = ["%s.part%d" % (log, i) for i in range(4)]
    if not all(os.path.exists(path) for path in paths):
        with open(log, "rb") as f:
            data = f.read()
        start = 0
        for i, path in enumerate(paths):
            end = len(data) if i == 3 else data.index(b"\n", len(data) * (i + 1) // 4) + 1
            with open(path, "wb") as part:
                part.write(data[start:end])
            start = end
    return paths


def compressed(log):
    path = log + ".zst"
    if not os.path.exists(path):
        subprocess.run(["zstd", "-q", "-3", "-T0", log, "-o", path], check=True)
    return path


def processor():
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    return "unknown"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kelpalog")
    parser.add_argument("log")
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    k, log = args.kelpalog, args.log
    parts = parts_of(log)
    zst = compressed(log)
    # name, command, the floor's name
    runs = [
        ("the log whole", [k, log], None),
        ("--merge of its four parts", [k, "--merge"] + parts, "the log whole"),
        ("--merge of its four parts, --jobs 1", [k, "--merge", "--jobs", "1"] + parts, "the log whole"),
        ("zstd -dc", ["zstd", "-dc", zst], None),
        ("the log in zstd", [k, zst], "zstd -dc"),
    ] + [("the log in zstd, --jobs %d" % jobs, [k, "--jobs", str(jobs), zst], "zstd -dc")
         for jobs in (1, 2, 4, 8)]
    load_before = os.getloadavg()
    times = {name: [] for name, _, _ in runs}
    for _ in range(args.rounds):
        for name, argv, _ in runs:
            times[name].append(run_once(argv))
    load_after = os.getloadavg()
    print("%s, %d processors; load %.1f before, %.1f after; %d rounds, medians"
          % (processor(), os.cpu_count(), load_before[0], load_after[0], args.rounds))
    print()
    print("| run | wall | ratio | processor-s |")
    print("|---|---|---|---|")
    wall = {name: statistics.median(w for w, _ in times[name]) for name in times}
    for name, _, floor in runs:
        cpu = statistics.median(c for _, c in times[name])
        ratio = "%.2f of %s" % (wall[floor] / wall[name], floor) if floor else ""
        print("| %s | %.3f s | %s | %.2f |" % (name, wall[name], ratio, cpu))


if __name__ == "__main__":
    main()
