#!/usr/bin/env python3
"""kelpalog --follow: the time from an append to its item on standard output, for a record with an
ordinary name and for one whose name begins with a direction letter (В or И, which the name-line
rule tells from a direction line), and the processor time an idle follow takes; with --start-on,
also how long --follow takes on a big log to show its last 10 items, and how much of the log it
read for them (the median of five starts).

  follow_latency.py [--runner CMD] [--start-on LOG] KELPALOG [APPENDS] [IDLE_SECONDS]

--runner runs the program through CMD, as cmake/wine64-run runs kelpalog.exe (the bytes read
are then left out).
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

OPENING = b"30/12 09:00:00 " + "Журнал сеансов связи открыт: их 3".encode("cp866") + b"\r\n"


# An ordinary name, and one that begins with the letter of an incoming record's direction line.
NAMES = (("ordinary names", "Абонент %d"), ("names beginning with В or И", "Иванов %d"))


def record(i, name="Абонент %d"):
    stamp = b"30/12 %02d:%02d:%02d" % (i // 3600 % 24, i // 60 % 60, i % 60)
    return (stamp + b" \xfe " + "Входящее".encode("cp866") + b" Conn.ID %d\r\n" % i + stamp + b" \xfe " +
            (name % i).encode("cp866") + b", msgs 1/2 time: 0:00:%02d\r\n" % (i % 60))


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def bytes_read(pid):
    with open("/proc/%d/io" % pid) as io:
        return int(next(line for line in io if line.startswith("rchar")).split()[1])


def start_on(runner, kelpalog, log, starts=5):
    """--follow on `log`: the median time to its last 10 items, and the bytes read by then."""
    times, reads = [], []
    for _ in range(starts):
        start = time.monotonic()
        program = subprocess.Popen(runner + [kelpalog, "--follow", "--format", "tsv", log], stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, bufsize=0)
        lines = 0
        while lines < 11:  # the header and ten items
            piece = program.stdout.read(65536)
            if not piece:
                break
            lines += piece.count(b"\n")
        times.append(time.monotonic() - start)
        if not runner:
            reads.append(bytes_read(program.pid))
        program.terminate()
        program.wait(timeout=60)
    read = ", %.1f MiB of it read" % (statistics.median(reads) / 2**20) if reads else ""
    print("follow start on a %.1f GiB log: %.0f ms to its last 10 items%s"
          % (os.path.getsize(log) / 2**30, 1000 * statistics.median(times), read))


def main():
    arguments = sys.argv[1:]
    runner = []
    big_log = None
    while arguments[:1] in (["--runner"], ["--start-on"]):
        if arguments[0] == "--runner":
            runner = [os.path.abspath(arguments[1])]
        else:
            big_log = arguments[1]
        arguments = arguments[2:]
    kelpalog = arguments[0]
    appends = int(arguments[1]) if len(arguments) > 1 else 50
    idle_seconds = float(arguments[2]) if len(arguments) > 2 else 10
    idle = None
    for kind, name in NAMES:
        latencies, idle_seconds_used = measure(runner, kelpalog, appends, name, idle_seconds if idle is None else 0)
        if idle is None:
            idle = idle_seconds_used
        latencies.sort()
        print("follow latency over %d appends, %s: median %.2f ms, 95th percentile %.2f ms, most %.2f ms"
              % (appends, kind, 1000 * statistics.median(latencies), 1000 * latencies[int(0.95 * (appends - 1))],
                 1000 * latencies[-1]))
    print("idle follow: %.3f s of processor time in %.0f s (%.2f%%)"
          % (idle, idle_seconds, 100 * idle / idle_seconds))
    if big_log:
        start_on(runner, kelpalog, big_log)


def measure(runner, kelpalog, appends, name, idle_seconds):
    """The latencies of `appends` records named after `name`, and the processor time the follow
    takes in `idle_seconds` afterwards."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "mail.log")
        with open(path, "wb") as log:
            log.write(OPENING)
        program = subprocess.Popen(runner + [kelpalog, "--follow", "--format", "tsv", "--today", "2026-01-05", path],
                                   stdout=subprocess.PIPE, bufsize=0)
        out = program.stdout
        latencies = []
        header_read = False
        with open(path, "ab", buffering=0) as log:
            for i in range(appends):
                time.sleep(0.02)
                start = time.monotonic()
                log.write(record(i, name))
                line = b""
                while not line.endswith(b"\n") or not header_read:
                    if line.endswith(b"\n"):
                        line, header_read = b"", True  # the header comes with the first item
                    line += out.read(1)
                latencies.append(time.monotonic() - start)
        idle = 0.0
        if idle_seconds:
            before = cpu_seconds(program.pid)
            time.sleep(idle_seconds)
            idle = cpu_seconds(program.pid) - before
        program.terminate()
        program.wait(timeout=10)
    return latencies, idle


if __name__ == "__main__":
    main()
