#!/usr/bin/env python3
"""kelpalog on damaged files, one row of a table each: the file's bytes, the arguments, and what
must come of it: the exit status (0 read, 1 refused as not this log), the items printed as TSV,
and standard error exactly. Whatever the damage, the program ends with a status it documents and
never by a signal.

  damaged_files_test.py [--runner CMD] --binary PATH   (CMD runs the binary, e.g. under wine64;
                                                       its exit status 77 skips the test)
"""

import argparse
import calendar
import os
import random
import re
import subprocess
import sys
import tempfile
import time

import harness

PIN = ["--today", "2026-01-05", "--tz", "MSK-3"]  # MSK-3: UTC is local time less three hours
HEADER = "time\ttime_seconds\tdirection\tname\tmsgs\tkb\tclock\tclock_seconds\tc_number\toffset"
MIB = 1 << 20
CRLF = b"\r\n"


class Record:
    """One record's two lines and the TSV row it must give under PIN, in a file (row_in)."""

    def __init__(self, seconds, incoming, conn, name, left, right, clock):
        self.first = stamp(seconds) + b" \xfe " + ("Входящее" if incoming else "Исходящее").encode("cp866")
        self.first += b" Conn.ID %d" % conn + CRLF
        self.second = stamp(seconds + 2) + b" \xfe " + name.encode("cp866")
        self.second += b", msgs %d/%d time: %d:%02d:%02d" % (left, right, clock // 3600, clock // 60 % 60,
                                                              clock % 60) + CRLF
        # The item's time is the stamp of the line that holds "Conn.ID"; 30 December, read on
        # 5 January, belongs to the year before.
        utc = calendar.timegm((2025, 12, 30, 0, 0, 0)) + seconds - 3 * 3600
        iso = "%04d-%02d-%02dT%02d:%02d:%02d+03:00" % tuple(time.gmtime(utc + 3 * 3600)[:6])
        self.row = "\t".join([iso, str(utc), "in" if incoming else "out", name, str(left), str(right),
                              "%d:%02d:%02d" % (clock // 3600, clock // 60 % 60, clock % 60), str(clock),
                              str(conn)])

    @property
    def bytes(self):
        return self.first + self.second

    def row_in(self, data):
        """The row, its offset that of the record's first separator in `data`."""
        return self.row + "\t%d" % (data.index(self.first) + self.first.index(b"\xfe"))


def stamp(seconds):
    return b"30/12 %02d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)


# The opening line holds the marker byte 0xE5 (х) that recognition looks for.
OPENING = stamp(9 * 3600) + b" " + "Журнал сеансов связи открыт: их 3".encode("cp866") + CRLF
R1 = Record(9 * 3600 + 10, True, 1, "Петрова Анна", 1, 10, 5)
R2 = Record(9 * 3600 + 20, False, 2, "Кузнецов А.П.", 2, 20, 6)
R3 = Record(9 * 3600 + 30, True, 3, "Смирнова Е.В.", 3, 30, 7)
LOG = OPENING + R1.bytes + R2.bytes


def noise(size, seed, excluded=b""):
    generator = random.Random(seed)
    allowed = bytes(b for b in range(256) if b not in excluded)
    return bytes(generator.choice(allowed) for _ in range(size))


def refused(name):
    return "kelpalog: %s: not a Kelpa log (--force reads it anyway)\n" % name


def skipped(name, count, first):
    if count == 1:
        return "kelpalog: %s: skipped 1 NUL byte at offset %d\n" % (name, first)
    return "kelpalog: %s: skipped %d NUL bytes at offsets %d to %d\n" % (name, count, first, first + count - 1)


def nul_runs():
    """A run of 4096 NULs after a record, a lone NUL between two: each a text of its own."""
    data = OPENING + R1.bytes + b"\0" * 4096 + R2.bytes + b"\0" + R3.bytes
    first = len(OPENING + R1.bytes)
    second = first + 4096 + len(R2.bytes)
    return data, lambda name: skipped(name, 4096, first) + skipped(name, 1, second)


NUL_RUNS, NUL_RUNS_NOTES = nul_runs()

# name, the file's bytes (or a function giving them, for the large ones), arguments,
# exit status, the records of the item rows (None: nothing on standard output), standard error
# (given the name).
CASES = [
    # An empty log, or one with no records yet (a log just rotated), is a log of no items.
    ("empty file", b"", [], 0, [], ""),
    ("empty file, forced", b"", ["--force"], 0, [], ""),
    ("blank lines only", b"\r\n  \r\n", [], 0, [], ""),
    ("session lines only", OPENING + stamp(9 * 3600 + 5) + b" connecting" + CRLF, [], 0, [], ""),
    ("session lines, the last one unfinished", OPENING + stamp(9 * 3600 + 5)[:8], [], 0, [], ""),
    ("a session line and a line of another program", stamp(9 * 3600) + b" connecting" + CRLF + b"Just some notes."
     + CRLF, [], 1, None, refused),
    ("record cut in its second line, within 20 bytes of its second separator",
     LOG + R3.first + R3.second[:25], [], 0, [R1, R2], ""),
    ("record cut right after its first separator's letter",
     LOG + R3.first[:19], [], 0, [R1, R2], ""),
    ("record cut after its first line", LOG + R3.first, [], 0, [R1, R2], ""),
    ("runs of NUL bytes", NUL_RUNS, [], 0, [R1, R2, R3], NUL_RUNS_NOTES),
    # A copy-and-truncate rotation under a writer that keeps its offset leaves a run of NULs.
    ("only NUL bytes", b"\0" * 1000, [], 0, [], lambda name: skipped(name, 1000, 0)),
    ("binary noise", noise(65536, 1), [], 1, None, refused),
    # Noise without NUL and separator bytes cannot start a record or end a text.
    ("binary noise between records", OPENING + R1.bytes + noise(65536, 2, b"\0\xfe") + CRLF + R2.bytes,
     [], 0, [R1, R2], ""),
    ("a 100 MiB line without a line feed after the records", lambda: LOG + b"x" * (100 * MIB), [], 0,
     [R1, R2], ""),
    ("a file that is one 100 MiB line", lambda: OPENING[:-2] + b"x" * (100 * MIB), [], 1, None, refused),
    ("a file that ends inside a stamp", LOG + stamp(9 * 3600 + 40)[:8], [], 0, [R1, R2], ""),
    ("a file that is part of a stamp", stamp(9 * 3600)[:10], [], 0, [], ""),
    ("a file that is part of a line of another program", b"Just some", [], 1, None, refused),
]

# Forced reading of noise: no item can be predicted, but the run must end well and print rows of
# the right shape.
FORCED_NOISE = [
    ("binary noise, forced", noise(65536, 1)),
    ("binary noise with NUL runs, forced", noise(65536, 3, b"\xfe") + b"\0" * 5000 + noise(4096, 4)),
]


def run(program, path, args):
    return program.run(PIN + args + [path])


def notes_between_items(binary, path):
    """Standard output and error in one pipe, as a console shows them: each note stands where the
    reading came to it, after every item before it, however much the output holds back. A NUL run
    after 4000 records, 4000 more, and the count of names beginning with В or И (--verbose). Not
    under a runner: it passes the program's standard error on through a filter of its own."""
    if binary.runner:
        print("skipped notes between items: the runner's standard error is not the program's")
        return 0
    records = [Record(10 * 3600 + i, i % 2 == 1, i, "Абонент %d" % i, 1, 2, 5) for i in range(8000)]
    records.append(Record(13 * 3600, True, 8000, "Иванов И.", 1, 2, 5))
    first = OPENING + b"".join(r.bytes for r in records[:4000])
    with open(path, "wb") as f:
        f.write(first + b"\0" * 10 + b"".join(r.bytes for r in records[4000:]))
    result = binary.run(PIN + ["--verbose", "--format", "tsv", "--jobs", "1", path], stderr=subprocess.STDOUT)
    lines = result.stdout.decode("utf-8", "replace").splitlines()
    rows = ["row %s" % line.split("\t")[8] if "\t" in line else line for line in lines[1:]]
    expected = (["row %d" % i for i in range(4000)] + [skipped(path, 10, len(first)).rstrip("\n")]
                + ["row %d" % i for i in range(4000, 8001)]
                + ["kelpalog: %s: 1 record has a name beginning with В or И; all are shown here, and the "
                   "plug-in's reading would pass over them (--as-plugin reads as the plug-in does)" % path])
    if (result.returncode, rows) != (0, expected):
        where = next((i for i, (a, b) in enumerate(zip(rows, expected)) if a != b), min(len(rows), len(expected)))
        print("FAIL notes between items: exit status %d, line %d is %r, expected %r" % (
            result.returncode, where, rows[where:where + 1], expected[where:where + 1]))
        harness.explain()
        return 1
    print("ok   notes between items: each after the items before it")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    binary, _ = harness.program_from_arguments(parser)
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "damaged.log")
        for name, data, args, status, records, stderr in CASES:
            data = data() if callable(data) else data
            with open(path, "wb") as f:
                f.write(data)
            result = run(binary, path, args)
            rows = None if records is None else [record.row_in(data) for record in records]
            expected_out = "" if rows is None else "\n".join([HEADER] + rows) + "\n"
            expected_err = stderr(path) if callable(stderr) else stderr
            got = (result.returncode, result.stdout.decode("utf-8", "replace"), result.stderr.decode("utf-8", "replace"))
            if got != (status, expected_out, expected_err):
                failures += 1
                print("FAIL %s:\n  got      %r\n  expected %r" % (name, got, (status, expected_out, expected_err)))
                harness.explain()
            else:
                print("ok   %s: exit status %d" % (name, status))
        for name, data in FORCED_NOISE:
            with open(path, "wb") as f:
                f.write(data)
            result = run(binary, path, ["--force"])
            lines = result.stdout.decode("utf-8").split("\n")
            shaped = lines[0] == HEADER and lines[-1] == "" and all(len(l.split("\t")) == 10 for l in lines[1:-1])
            # The first five NUL runs each on a line, the rest summed up in one.
            notes = result.stderr.decode().splitlines()
            summed = notes[5:] == [] or (len(notes) == 6 and re.fullmatch(
                r"kelpalog: %s: and [\d,]+ more runs? of NUL bytes, [\d.]+ (bytes?|kB|MB) in all" % re.escape(path), notes[5]))
            notes = summed and all(l.startswith("kelpalog: %s: skipped " % path) for l in notes[:5])
            if (result.returncode, shaped, notes) != (0, True, True):
                failures += 1
                print("FAIL %s: exit status %d, rows well formed %s, stderr %r" % (name, result.returncode, shaped,
                                                                                 result.stderr[:200]))
                harness.explain()
            else:
                print("ok   %s: exit status 0, %d rows" % (name, len(lines) - 2))
        failures += notes_between_items(binary, path)
    if failures:
        print("%d case(s) failed" % failures)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
