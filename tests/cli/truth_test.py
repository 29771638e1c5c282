#!/usr/bin/env python3
"""kelpalog's own reading of logs written in real zones and read later, one row of a table each:
the log's records (stamp, name), the zone, when the file was last written, the arguments, and
what must come of it. The expected instants come from Python's zoneinfo over the system's tz
database, not from kelpalog's code.

  truth_test.py [--runner CMD] --binary PATH   (CMD runs the binary, e.g. under wine64; its exit
                                               status 77 skips the test)
"""

import argparse
import datetime
import gzip
import json
import lzma
import os
import sys
import tempfile
from zoneinfo import ZoneInfo

import harness

CRLF = b"\r\n"
OPENING_TEXT = "Журнал сеансов связи открыт: их 3"  # holds х (0xE5), which recognition wants


def line(when, text):
    return when.strftime("%d/%m %H:%M:%S").encode() + b" " + text.encode("cp866") + CRLF


def record(when, name, conn, incoming=True):
    """A record's two lines, both stamped with `when` (a naive local time)."""
    direction = "Входящее" if incoming else "Исходящее"
    first = line(when, "")[:-2] + b"\xfe " + direction.encode("cp866") + b" Conn.ID %d" % conn + CRLF
    second = line(when, "")[:-2] + b"\xfe " + name.encode("cp866") + b", msgs 1/20 time: 0:00:05" + CRLF
    return first + second


def local(text):
    return datetime.datetime.strptime(text, "%Y-%m-%d %H:%M:%S")


def log_of(entries):
    """The log text of (local time text, name, conn) entries, and the entries parsed."""
    first = local(entries[0][0])
    data = line(first, OPENING_TEXT)
    for when, name, conn in entries:
        data += record(local(when), name, conn, conn % 2 == 1)
    return data


def expected_items(entries, zone):
    """What kelpalog must show of the entries: ISO time with the offset, instant, name."""
    items = []
    for when, name, conn in entries:
        aware = local(when).replace(tzinfo=ZoneInfo(zone))
        items.append((aware.isoformat(), int(aware.timestamp()), name, conn))
    return items


def run(program, args):
    return program.run(args)


def items_of(stdout):
    out = []
    for text in stdout.decode("utf-8").splitlines():
        item = json.loads(text)
        out.append((item["time"], item["time_seconds"], item["name"], item["c_number"]))
    return out


NEW_YEAR_NY = [("2025-12-30 22:15:00", "Петрова Анна", 1), ("2025-12-31 23:59:30", "Кузнецов", 2),
               ("2026-01-01 00:00:10", "Смирнова", 3), ("2026-01-02 09:00:00", "Лебедев", 4)]
SPRING_NY = [("2026-03-07 23:00:00", "Петрова Анна", 1), ("2026-03-08 01:59:59", "Кузнецов", 2),
             ("2026-03-08 03:00:00", "Смирнова", 3), ("2026-03-08 12:00:00", "Лебедев", 4)]
NEW_YEAR_SYDNEY = [("2025-12-31 23:00:00", "Петрова Анна", 1), ("2026-01-01 01:00:00", "Кузнецов", 2),
                   ("2026-04-05 01:30:00", "Смирнова", 3), ("2026-04-05 02:30:00", "Фёдоров", 4),
                   ("2026-04-05 03:30:00", "Лебедев", 5)]
NEW_YEAR_KOLKATA = [("2025-12-31 23:30:00", "Петрова Анна", 1), ("2026-01-01 00:30:00", "Кузнецов", 2)]
NEW_YEAR_MOSCOW = [("2025-12-28 08:59:09", "Петрова Анна", 1), ("2025-12-31 23:58:10", "Кузнецов", 2),
                   ("2026-01-01 00:01:00", "Смирнова", 3), ("2026-01-03 18:00:00", "Лебедев", 4)]
LETTERED = [("2026-06-01 10:00:00", "Петрова Анна", 1), ("2026-06-01 10:05:00", "Иванов И.И.", 2),
            ("2026-06-01 10:10:00", "Васильева", 3), ("2026-06-01 10:15:00", "Волков", 4),
            ("2026-06-01 10:20:00", "Кузнецов", 5)]


def mtime_of(entries, zone, later=0):
    """The file's modification time: its last stamp, in its zone, plus `later` seconds; or, given
    a local time's text, then (a copy made later, its own time lost)."""
    if isinstance(later, str):
        return local(later).replace(tzinfo=ZoneInfo(zone)).timestamp()
    when, _, _ = entries[-1]
    return local(when).replace(tzinfo=ZoneInfo(zone)).timestamp() + later


def every(first, last, minutes):
    """Entries every `minutes` from one local time to another, for logs long enough that the walk
    on several threads splits them."""
    names = ["Петрова Анна", "Кузнецов", "Смирнова", "Лебедев", "Фёдоров"]
    entries = []
    when, end = local(first), local(last)
    while when <= end:
        entries.append((when.strftime("%Y-%m-%d %H:%M:%S"), names[len(entries) % 5], len(entries) + 1))
        when += datetime.timedelta(minutes=minutes)
    return entries


# A log of December to March, copied in January (the copy's time is its own); one of fourteen
# months; and logs whose clock was set back by two hours and by three days.
WINTER = every("2024-12-01 00:00:00", "2025-03-31 23:55:00", 5)
FOURTEEN_MONTHS = every("2024-11-01 00:00:00", "2025-12-31 23:50:00", 10)
SET_BACK_HOURS = every("2025-06-01 00:00:00", "2025-06-20 12:00:00", 2) + \
    every("2025-06-20 10:00:00", "2025-07-10 00:00:00", 2)
SET_BACK_DAYS = every("2025-06-01 00:00:00", "2025-06-20 12:00:00", 2) + \
    every("2025-06-17 12:00:00", "2025-07-10 00:00:00", 2)


# (label, files as (entries, zone of the writer, seconds after the last stamp the file was
# written), arguments before the files, expected (entries, zone) in output order, stderr parts)
CASES = [
    ("a year's end in a DST zone, read months later",
     [(NEW_YEAR_NY, "America/New_York", 60)], ["--tz", "America/New_York"],
     [(NEW_YEAR_NY, "America/New_York")], []),
    ("spring's skipped hour in New York", [(SPRING_NY, "America/New_York", 5)],
     ["--tz", "EST5EDT,M3.2.0,M11.1.0"], [(SPRING_NY, "America/New_York")], []),
    ("a southern summer and its end", [(NEW_YEAR_SYDNEY, "Australia/Sydney", 0)],
     ["--tz", "Australia/Sydney"], [(NEW_YEAR_SYDNEY, "Australia/Sydney")], []),
    ("a half-hour zone", [(NEW_YEAR_KOLKATA, "Asia/Kolkata", 0)], ["--tz", "IST-5:30"],
     [(NEW_YEAR_KOLKATA, "Asia/Kolkata")], []),
    ("a zone without daylight saving", [(NEW_YEAR_MOSCOW, "Europe/Moscow", 3600)],
     ["--tz", "Europe/Moscow"], [(NEW_YEAR_MOSCOW, "Europe/Moscow")], []),
    ("rotated parts named newest first, merged in time order",
     [(NEW_YEAR_MOSCOW[2:], "Europe/Moscow", 0), (NEW_YEAR_MOSCOW[:2], "Europe/Moscow", 120)],
     ["--tz", "Europe/Moscow", "--merge"], [(NEW_YEAR_MOSCOW, "Europe/Moscow")], []),
    ("rotated parts named newest first, in time order without --merge",
     [(NEW_YEAR_MOSCOW[2:], "Europe/Moscow", 0), (NEW_YEAR_MOSCOW[:2], "Europe/Moscow", 120)],
     ["--tz", "Europe/Moscow"], [(NEW_YEAR_MOSCOW, "Europe/Moscow")], []),
    ("--in-order keeps the order the files are named in",
     [(NEW_YEAR_MOSCOW[2:], "Europe/Moscow", 0), (NEW_YEAR_MOSCOW[:2], "Europe/Moscow", 120)],
     ["--tz", "Europe/Moscow", "--in-order"],
     [(NEW_YEAR_MOSCOW[2:], "Europe/Moscow"), (NEW_YEAR_MOSCOW[:2], "Europe/Moscow")], []),
    ("-n 2 over several files: the last two in time order",
     [(NEW_YEAR_MOSCOW[2:], "Europe/Moscow", 0), (NEW_YEAR_MOSCOW[:2], "Europe/Moscow", 120)],
     ["--tz", "Europe/Moscow", "-n", "2"], [(NEW_YEAR_MOSCOW[-2:], "Europe/Moscow")], []),
    ("names beginning with В or И are shown, with no note: nothing is missing",
     [(LETTERED, "Europe/Moscow", 0)], ["--tz", "Europe/Moscow"], [(LETTERED, "Europe/Moscow")], []),
    ("--name finds a name beginning with И; --verbose counts such names", [(LETTERED, "Europe/Moscow", 0)],
     ["--tz", "Europe/Moscow", "--name", "иванов", "--verbose"], [(LETTERED[1:2], "Europe/Moscow")],
     ["{0}: 3 records have a name beginning with В or И; all are shown here"]),
    ("--as-plugin passes them over as the plug-in does, and says so", [(LETTERED, "Europe/Moscow", 0)],
     ["--tz", "MSK-3", "--as-plugin", "--today", "2026-06-02"],
     [([LETTERED[0], LETTERED[4]], "Europe/Moscow")],
     ["{0}: 3 records are not shown: the plug-in's reading passes over a record whose name begins with "
      "В or И (run without --as-plugin to see them)"]),
]

# Logs whose years come from their whole order, on Linux (a file read in place) and on Windows (a
# file read at its offsets for the plan, then walked) alike.
IN_PLACE_CASES = [
    (label + (", on %s thread%s" % (jobs, "s" if jobs != "1" else "")), [(entries, "Europe/Moscow", later)],
     ["--tz", "Europe/Moscow", "--jobs", jobs], [(entries, "Europe/Moscow")], notes)
    for label, entries, later, notes in [
        ("December to March, copied in January", WINTER, "2026-01-15 10:00:00", []),
        ("fourteen months", FOURTEEN_MONTHS, 60, []),
        ("a clock set back by two hours", SET_BACK_HOURS, 0, ["{0}: offset ", ": the clock was set back by 2 hours; the year is kept"]),
        ("a clock set back by three days", SET_BACK_DAYS, 0, ["{0}: offset ", ": the clock was set back by 3 days; the year is kept"]),
    ]
    for jobs in ["1", "4"]
]

# Compressed logs take their years from their order too, decompressed once for the plan and once
# for the walk.
COMPRESSORS = {".gz": gzip.compress, ".xz": lzma.compress}
COMPRESSED_CASES = [
    ("%s, compressed as %s" % (label, suffix), [(entries, "Europe/Moscow", later, suffix)],
     ["--tz", "Europe/Moscow"], [(entries, "Europe/Moscow")], [])
    for label, entries, later in [
        ("December to March, copied in January", WINTER, "2026-01-15 10:00:00"),
        ("fourteen months", FOURTEEN_MONTHS, 60),
    ]
    for suffix in COMPRESSORS
]


def sample_on_pinned_days(program, folder):
    """The bundled sample, last written on each of the days around its year's end (as a checkout
    then): no item after that moment, read in its zone; read in a zone not named, an item after
    it only with a note that says why and how to pin the day."""
    failures = 0
    path = os.path.join(folder, "sample.log")
    with open(os.path.join(os.path.dirname(__file__), "..", "..", "examples", "sample.log"), "rb") as f:
        data = f.read()
    for moment in ["2025-12-31 12:00:00", "2026-01-01 00:30:00", "2026-01-02 23:59:00",
                   "2026-01-03 10:00:00", "2026-01-03 23:00:00"]:
        with open(path, "wb") as f:
            f.write(data)
        now = local(moment).replace(tzinfo=ZoneInfo("Europe/Moscow")).timestamp()
        os.utime(path, (now, now))
        for arguments in [["--tz", "Europe/Moscow"], ["--tz", "Europe/Moscow", "--jobs", "4"], []]:
            result = program.run(["--format", "jsonl"] + arguments + [path])
            items = items_of(result.stdout) if result.returncode == 0 else []
            after = [item for item in items if item[1] > now]
            stderr = result.stderr.decode("utf-8", "replace")
            explained = arguments == [] and "--today DATE" in stderr
            if result.returncode != 0 or len(items) != 81 or (after and not explained) or \
                    (arguments and stderr):
                failures += 1
                print("FAIL the sample last written %s, %r: %d items, %d after it, stderr %r" %
                      (moment, arguments, len(items), len(after), stderr))
                harness.explain()
            else:
                print("ok   the sample last written %s, %r" % (moment, arguments))
    return failures


def main():
    parser = argparse.ArgumentParser()
    program, _ = harness.program_from_arguments(parser)
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for label, files, arguments, expected, stderr_parts in CASES + IN_PLACE_CASES + COMPRESSED_CASES:
            paths = []
            for number, (entries, zone, later, *suffix) in enumerate(files):
                path = os.path.join(folder, "mail.log" + ("" if number == 0 else ".%d" % number) +
                                    "".join(suffix))
                with open(path, "wb") as f:
                    f.write(COMPRESSORS[suffix[0]](log_of(entries)) if suffix else log_of(entries))
                written = mtime_of(entries, zone, later)
                os.utime(path, (written, written))
                paths.append(path)
            result = run(program, ["--format", "jsonl"] + arguments + paths)
            want = []
            for entries, zone in expected:
                want += expected_items(entries, zone)
            got = items_of(result.stdout) if result.returncode == 0 else None
            stderr = result.stderr.decode("utf-8", "replace")
            missing = [part.format(*paths) for part in stderr_parts if part.format(*paths) not in stderr]
            if stderr_parts and len(stderr.splitlines()) != 1 and "set back" in stderr_parts[-1]:
                missing.append("the set back said once")
            if got != want or missing or (not stderr_parts and stderr):
                failures += 1
                print("FAIL %s (status %d):\n  got      %r\n  expected %r\n  stderr %r" %
                      (label, result.returncode, got, want, stderr))
                harness.explain()
            else:
                print("ok   %s" % label)
            for path in paths:
                os.remove(path)
        failures += sample_on_pinned_days(program, folder)
    print("%d failed" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
