#!/usr/bin/env python3
"""kelpalog --follow: the time from an append to its item on standard output, for a record with an
ordinary name and for one whose name begins with a direction letter (В or И, which the name-line
rule tells from a direction line), and the processor time an idle follow takes.

  follow_latency.py [--runner CMD] KELPALOG [APPENDS] [IDLE_SECONDS]

--runner runs the program through CMD, as cmake/wine64-run runs kelpalog.exe.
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


def main():
    arguments = sys.argv[1:]
    runner = []
    if arguments[:1] == ["--runner"]:
        runner, arguments = [os.path.abspath(arguments[1])], arguments[2:]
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
