#!/usr/bin/env python3
"""kelpalog on several rotated logs, which come out in time order (as with --merge, still accepted),
one row of a table each: the files (in the order named), the arguments, and what must come of it:
the exit status, the items in order (by their Conn.ID) and standard error exactly. Each row is run
as it is, with --merge first, and on one thread and on several (each file walked on a thread of its
own), to the same result. Then longer files, walked in segments on threads, merged byte for byte
as on one thread.

  merge_test.py --binary PATH
"""

import argparse
import gzip
import os
import sys
import tempfile

import harness
from damaged_files_test import OPENING, PIN, Record, refused

HOUR = 3600


def item(minute, conn):
    """A record stamped 30/12 10:MM; its Conn.ID names it in the output."""
    return Record(10 * HOUR + 60 * minute, conn % 2 == 1, conn, "Абонент %d" % conn, conn, 1, 5).bytes


def unstamped(conn, minute=0):
    """A record whose Conn.ID line has no stamp: its item has no time. Its name line keeps the
    stamp of `minute`, in the log's order."""
    whole = item(minute, conn)
    return whole[whole.index(b" \xfe"):]


def log(*records):
    return OPENING + b"".join(records)


# Rotated logs whose times interleave: each file's items in time order, the files named newest
# first as a shell's glob of mail.log* would not put them.
NEW = log(item(30, 7), item(40, 8), item(50, 9))
MID = log(item(10, 3), item(35, 4), item(45, 5))
OLD = log(item(1, 1), item(20, 2), item(50, 6))

CASES = [
    ("three rotated logs interleave", {"new": NEW, "mid": MID, "old": OLD}, [], 0,
     [1, 3, 2, 7, 4, 8, 5, 9, 6], ""),
    # 10:50 in both "new" and "old": the file named first goes first.
    ("equal times keep the order of the files", {"old": OLD, "new": NEW}, [], 0,
     [1, 2, 7, 8, 6, 9], ""),
    # Before its file's first stamp an item comes first; after it, it stays right behind the item
    # before it in its file, however the other file's items fall.
    ("items without a stamp stay behind their predecessor",
     {"a": log(unstamped(11), item(10, 12), unstamped(13, 10), unstamped(14, 10), item(30, 15)),
      "b": log(item(5, 21), item(20, 22), item(40, 23))}, [], 0,
     [11, 21, 12, 13, 14, 22, 15, 23], ""),
    ("a file that is not a log is refused, the others merged",
     {"new": NEW, "notes": b"shopping list\n", "old": OLD}, [], 1,
     [1, 2, 7, 8, 9, 6], refused("{notes}")),
    # A freshly rotated, empty log beside its compressed predecessor, as cron finds them.
    ("an empty log is a log of no items", {"cur": b"", "old": gzip.compress(OLD)}, [], 0, [1, 2, 6], ""),
    ("a missing file is an error, the others merged", {"new": NEW, "gone": None, "old": OLD}, [], 2,
     [1, 2, 7, 8, 9, 6], "kelpalog: {gone}: No such file or directory\n"),
    ("filters apply to every file", {"new": NEW, "mid": MID}, ["--direction", "in"], 0, [3, 7, 5, 9], ""),
    ("one file is read as without --merge", {"mid": MID}, [], 0, [3, 4, 5], ""),
    ("-n 4 is the last four items of them all", {"new": NEW, "mid": MID, "old": OLD}, ["-n", "4"], 0,
     [8, 5, 9, 6], ""),
    ("--in-order keeps the order named", {"new": NEW, "mid": MID, "old": OLD}, ["--in-order"], 0,
     [7, 8, 9, 3, 4, 5, 1, 2, 6], ""),
    ("-n 4 --in-order: the last four of the file named last, after the others",
     {"new": NEW, "mid": MID, "old": OLD}, ["-n", "4", "--in-order"], 0, [5, 1, 2, 6], ""),
]


def run(program, args):
    return program.run(PIN + args)


def conns(stdout):
    """The Conn.ID column (c_number) of a TSV output, after its header."""
    lines = stdout.decode("utf-8").splitlines()
    column = lines[0].split("\t").index("c_number") if lines else 0
    return [int(line.split("\t")[column]) for line in lines[1:]]


def long_log(minutes, first_conn):
    """A log long enough to be walked in segments: a record at each of `minutes` (seconds apart
    within 10:00 to 10:59), Conn.IDs counting up from `first_conn`."""
    records = []
    for index, second in enumerate(minutes):
        records.append(Record(10 * HOUR + second, index % 3 != 0, first_conn + index,
                              "Абонент %d" % (index % 97), index, 1, 5).bytes)
    return OPENING + b"".join(records)


def merged_on_threads(binary, folder):
    """Files of a few MiB each, merged on threads (each file on its own thread and walked in
    segments on several): the output is byte for byte that of one thread, in every format and
    for --stats. Returns the failures."""
    count = 40000  # about 4 MiB a file: several segments of the walk
    files = {
        # Times that interleave item by item, and ties between the files.
        "odd": long_log([(2 * i + 1) * 3599 // (2 * count) for i in range(count)], 100000),
        "even": long_log([(2 * i) * 3599 // (2 * count) for i in range(count)], 200000),
        # A run of the same second over many items, then the rest of the hour.
        "same": long_log([1800] * (count // 2) + [1800 + i * 1799 // count for i in range(count // 2)],
                         300000),
        "empty": b"",
        "packed": gzip.compress(long_log([i * 3599 // count for i in range(count)], 400000)),
    }
    # Runs of NUL bytes in two files: their notes come in the order one thread gives them.
    for file_name, share in (("odd", 3), ("even", 1.5)):
        data = files[file_name]
        cut = data.index(b"\r\n", int(len(data) / share)) + 2
        files[file_name] = data[:cut] + b"\0" * 64 + data[cut:]
    paths = []
    for file_name, data in files.items():
        paths.append(os.path.join(folder, file_name + ".log"))
        with open(paths[-1], "wb") as f:
            f.write(data)
    failures = 0
    for args in (["--format", "jsonl"], ["--format", "tsv", "--direction", "in"], ["--stats"]):
        for jobs in ("2", "6", "15"):
            threads = run(binary, ["--jobs", jobs] + args + paths)
            one = run(binary, ["--jobs", "1"] + args + paths)
            what = "long files, --jobs %s %s" % (jobs, " ".join(args))
            if (threads.returncode, threads.stdout, threads.stderr) != (one.returncode, one.stdout, one.stderr) \
                    or one.returncode != 0 or len(one.stdout) < 1000 or one.stderr.count(b"NUL") != 2:
                failures += 1
                print("FAIL %s: status %d, %d bytes, against %d, %d bytes on one thread"
                      % (what, threads.returncode, len(threads.stdout), one.returncode, len(one.stdout)))
            else:
                print("ok   %s" % what)
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", required=True)
    binary = harness.Program(parser.parse_args().binary)
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for name, files, args, status, order, stderr in CASES:
            paths = {}
            for file_name, data in files.items():
                paths[file_name] = os.path.join(folder, file_name + ".log")
                if data is not None:
                    with open(paths[file_name], "wb") as f:
                        f.write(data)
            for merge in ([], ["--merge"], ["--jobs", "1"], ["--jobs", "8"]):
                result = run(binary, merge + ["--format", "tsv"] + args + list(paths.values()))
                got = (result.returncode, conns(result.stdout), result.stderr.decode("utf-8", "replace"))
                expected = (status, order, stderr.format(**paths))
                what = " ".join([name] + merge)
                if got != expected:
                    failures += 1
                    print("FAIL %s:\n  got      %r\n  expected %r" % (what, got, expected))
                else:
                    print("ok   %s" % what)
            for path in paths.values():
                if os.path.exists(path):
                    os.remove(path)

        # The summary counts the same items whether they come merged or one file after another.
        paths = []
        for file_name, data in (("new", NEW), ("mid", MID), ("old", OLD)):
            paths.append(os.path.join(folder, file_name + ".log"))
            with open(paths[-1], "wb") as f:
                f.write(data)
        merged = run(binary, ["--stats", "--merge"] + paths)
        plain = run(binary, ["--stats"] + paths)
        if (merged.returncode, merged.stdout) != (0, plain.stdout) or b"9" not in merged.stdout:
            failures += 1
            print("FAIL --stats --merge:\n%s\nagainst\n%s" % (merged.stdout.decode(), plain.stdout.decode()))
        else:
            print("ok   --stats --merge summarises what --stats does")
        failures += merged_on_threads(binary, folder)
    print("%d failed" % failures if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
