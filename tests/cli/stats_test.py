#!/usr/bin/env python3
"""kelpalog --stats against the items it sums: every table of the JSON lines worked out again in
Python from the items that --format jsonl gives for the same inputs; the CSV and TSV rows read
back as the same tables; and the text for people: days with a bar chart on a terminal, silent
days shown, months and the busiest days over a long log.

  stats_test.py [--runner CMD] --binary PATH   (CMD runs the binary, e.g. under wine64; its exit
                                               status 77 skips the test)
"""

import argparse
import csv
import io
import json
import os
import sys
import tempfile

import harness
from harness import check, csv_unescape, tsv_unescape  # noqa: F401

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
SAMPLE = "examples/sample.log"
ODD = "tests/cli/fixtures/odd_names.log"  # odd names, and an item without a time
PIN = ["--today", "2026-06-30", "--tz", "MSK-3"]
FIELDS = ["table", "key", "items", "in", "out", "msgs", "kb", "first", "last"]

PROGRAM = None  # a harness.Program: kelpalog, under its runner if it has one


def run(args):
    result = PROGRAM.run(args)
    check(result.returncode == 0, "%s: exit status %d, %r" % (" ".join(args), result.returncode, result.stderr))
    return result.stdout.decode("utf-8")


def log_of(days):
    """Two records a day, on the given (day, month) days, in CP866 with CRLF."""
    text = b""
    for number, (day, month) in enumerate(days):
        for hour, incoming in ((9, True), (17, False)):
            stamp = b"%02d/%02d %02d:00:00" % (day, month, hour)
            direction = "Входящее" if incoming else "Исходящее"
            text += stamp + b" \xfe " + direction.encode("cp866") + b" Conn.ID %d\r\n" % (number * 2 + incoming)
            name = ("Фёдоров Юрий", "Петрова Анна", "support@example.ru")[(number + hour) % 3]
            text += stamp + b" \xfe " + name.encode("cp866") + b", msgs %d/%d time: 0:00:07\r\n" % (
                day % 5, day * month * 10 + hour)
    return text


def tally(items):
    timed = sorted((i for i in items if i["time"] is not None), key=lambda i: i["time_seconds"])
    return {"items": len(items), "in": sum(i["direction"] == "in" for i in items),
            "out": sum(i["direction"] == "out" for i in items),
            "msgs": sum(i["msgs"] for i in items), "kb": sum(i["kb"] for i in items),
            "first": timed[0]["time"] if timed else None, "last": timed[-1]["time"] if timed else None}


def expected_rows(items, top):
    """The rows --stats must give, worked out from the items: days are the date part of the time
    as shown, in the zone the output shows."""
    def grouped(key):
        groups = {}
        for item in items:
            groups.setdefault(key(item), []).append(item)
        return groups

    def rows(table, groups, order):
        return [dict(table=table, key=key, **tally(groups.get(key, []))) for key in order(groups)]

    days = {k: v for k, v in grouped(lambda i: i["time"][:10] if i["time"] else None).items() if k}
    months = {k: v for k, v in grouped(lambda i: i["time"][:7] if i["time"] else None).items() if k}
    # Names --name takes for one are one row, in the spelling of most items (ties: byte order).
    names = {}
    for spellings in grouped(lambda i: i["name"].lower().replace("ё", "е")).values():
        shown = sorted(spellings, key=lambda i: (-sum(j["name"] == i["name"] for j in spellings),
                                                 i["name"].encode("cp866")))[0]["name"]
        names[shown] = spellings
    return ([dict(table="total", key="all", **tally(items))]
            + rows("direction", grouped(lambda i: i["direction"]), lambda g: ["in", "out"])
            + rows("day", days, sorted) + rows("month", months, sorted)
            + rows("busiest_day", days, lambda g: sorted(g, key=lambda k: (-len(g[k]), k))[:top])
            + rows("correspondent", names, lambda g: sorted(g, key=lambda k: (-len(g[k]), k.encode("cp866")))[:top]))


def spellings_log(path):
    """One person written four ways, the spelling with ё the most frequent, and a second name."""
    text = b""
    names = ["Ёлкина Мария", "Елкина Мария", "Ёлкина Мария", "ЁЛКИНА мария", "елкина мария", "Петров"]
    for number, name in enumerate(names):
        stamp = b"02/03 %02d:00:00" % (9 + number)
        text += stamp + b" \xfe " + "Входящее".encode("cp866") + b" Conn.ID %d\r\n" % number
        text += stamp + b" \xfe " + name.encode("cp866") + b", msgs 1/%d time: 0:00:07\r\n" % (10 + number)
    with open(path, "wb") as f:
        f.write(text)


def many_names_log(path):
    """Some 20 MB, long enough to be walked on threads: 40,000 people, each written in one to three
    spellings (ё or е, and case) with counts that tie often, between people and between one
    person's spellings, so that the spelling shown is picked by its count and then by its bytes."""
    spellings = ["Фёдоров %d", "Федоров %d", "ФЁДОРОВ %d", "user%d@example.ru", "USER%d@Example.ru"]
    lines = []
    number = 0
    for person in range(40000):
        for k in range(1 + person % 3):
            name = spellings[(person + k) % len(spellings)] % person
            for _ in range(1 + (person * 7 + 2 * k) % 4):
                second = number // 4
                stamp = b"%02d/03 %02d:%02d:%02d" % (1 + second // 86400 % 28, second // 3600 % 24,
                                                      second // 60 % 60, second % 60)
                lines.append(stamp + b" \xfe " + "Входящее".encode("cp866") + b" Conn.ID %d\r\n" % number)
                lines.append(stamp + b" \xfe " + name.encode("cp866")
                             + b", msgs %d/%d time: 0:00:07\r\n" % (number % 3, number % 500))
                number += 1
    with open(path, "wb") as f:
        f.write(b"".join(lines))


def on_threads(folder):
    """The names counted on one thread and on many, each the owner of some: the same tables, the
    same spellings shown, the same rows after the top ones."""
    path = os.path.join(folder, "many_names.log")
    many_names_log(path)
    for args in (["--top", "25"], ["--format", "jsonl", "--top", "all"], ["--format", "csv", "--top", "1"]):
        one = run(PIN + ["--stats", "--jobs", "1"] + args + [path])
        for jobs in ("2", "8", "15"):
            check(run(PIN + ["--stats", "--jobs", jobs] + args + [path]) == one,
                  "--stats %s: --jobs %s differs from one thread" % (" ".join(args), jobs))


def typed(row, unescape=lambda field: field):
    """A CSV or TSV row with the types the JSON lines give."""
    numbers = ("items", "in", "out", "msgs", "kb")
    return {k: int(v) if k in numbers else (v or None) if k in ("first", "last") else unescape(v) for k, v in row.items()}


def tables(folder):
    long_log = os.path.join(folder, "long.log")  # the 1st and 15th of five months
    with open(long_log, "wb") as f:
        f.write(log_of([(day, month) for month in range(1, 6) for day in (1, 15)]))
    spellings = os.path.join(folder, "spellings.log")
    spellings_log(spellings)
    cases = [
        (PIN, [SAMPLE, ODD], 1000),
        (PIN, [spellings, SAMPLE], 3),
        (PIN + ["--local"], [SAMPLE], 3),  # days of the stamps' zone
        (PIN + ["--direction", "in", "--name", "фёдоров"], [SAMPLE, long_log], 2),
        (PIN, [long_log], 4),
    ]
    for args, files, top in cases:
        what = " ".join(args + files)
        items = harness.json_rows(run(args + ["--format", "jsonl"] + files))
        got = harness.json_rows(run(args + ["--stats", "--format", "jsonl", "--top", str(top)] + files))
        check(got == expected_rows(items, top), "%s: the JSON rows differ from the items' tables:\n%s\n%s"
              % (what, got, expected_rows(items, top)))
        check(len(items) > 0 and any(row["table"] == "correspondent" for row in got), "%s: no items" % what)
        rows_csv = list(csv.DictReader(io.StringIO(run(args + ["--stats", "--format", "csv", "--top", str(top)] + files),
                                                   newline="")))
        check(list(rows_csv[0].keys()) == FIELDS and [typed(r, csv_unescape) for r in rows_csv] == got, "%s: CSV rows differ" % what)
        rows_tsv = list(csv.DictReader(io.StringIO(run(args + ["--stats", "--format", "tsv", "--top", str(top)] + files),
                                                   newline=""), delimiter="\t", quoting=csv.QUOTE_NONE))
        check([typed(r, tsv_unescape) for r in rows_tsv] == got, "%s: TSV rows differ" % what)
        # Names tallied on a thread beside the walk, or inline: the same.
        check(run(args + ["--stats", "--jobs", "1", "--format", "jsonl", "--top", str(top)] + files)
              == run(args + ["--stats", "--jobs", "2", "--format", "jsonl", "--top", str(top)] + files),
              "%s: --jobs 1 differs" % what)
    one = [json.loads(line) for line in run(PIN + ["--stats", "--format", "jsonl", spellings]).splitlines()]
    check([(r["key"], r["items"]) for r in one if r["table"] == "correspondent"] == [("Ёлкина Мария", 5), ("Петров", 1)],
          "one person's spellings are not one row: %r" % one)
    # --top all: every name; the text's last row sums the names after the --top ones.
    every = run(PIN + ["--stats", "--format", "jsonl", "--top", "all", SAMPLE]).splitlines()
    names = [json.loads(line) for line in every if '"correspondent"' in line]
    check(len(names) > 3 and names == [json.loads(line) for line in run(PIN + ["--stats", "--format", "jsonl", "--top",
                                                                               "1000", SAMPLE]).splitlines()
                                       if '"correspondent"' in line], "--top all is not every name")
    shown = run(PIN + ["--stats", "--top", "3", SAMPLE]).splitlines()
    more = shown[-1].split()
    counts = [int(line.split()[-7]) for line in shown[shown.index(next(l for l in shown if l.startswith("CORRESPONDENT"))) + 1:-1]]
    check(more[:3] == ["and", str(len(names) - 3), "more"] and int(more[3]) + sum(counts) == sum(n["items"] for n in names),
          "the rows after the --top ones are not summed:\n" + "\n".join(shown[-5:]))
    return long_log


def on_terminal(args):
    """Runs kelpalog with standard output on a pseudo-terminal; returns its output."""
    return PROGRAM.on_terminal(args)[1].decode("utf-8")


def text(folder, long_log):
    gap_log = os.path.join(folder, "gap.log")  # a silent week between two days
    with open(gap_log, "wb") as f:
        f.write(log_of([(1, 3), (9, 3)]))
    piped = run(PIN + ["--stats", gap_log])
    check("█" not in piped, "a pipe got a bar chart:\n" + piped)
    days = [line for line in piped.splitlines() if line.startswith("2026-03-")]
    check(len(days) == 9 and days[1].split() == ["2026-03-02", "0", "0", "0", "0", "0"],
          "the silent days are not listed:\n" + piped)
    if os.name != "posix" or PROGRAM.runner:
        return  # no pseudo-terminal through a runner
    shown = on_terminal(PIN + ["--stats", "--no-pager", gap_log])
    bars = [line for line in shown.splitlines() if line.startswith("2026-03-")]
    check(len(bars) == 9 and bars[0].endswith("█" * 30) and bars[8].endswith("█" * 30)
          and not bars[1].endswith("█"), "no bar chart of the days on a terminal:\n" + shown)
    shown = on_terminal(PIN + ["--stats", "--no-pager", long_log])
    check("\nMONTH " in shown and "\nDAY" not in shown and "\nBUSIEST DAY " in shown
          and shown.count("2026-0") >= 5 + 10, "a long log is not summed by month:\n" + shown)


def main():
    global PROGRAM
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    PROGRAM, _ = harness.program_from_arguments(parser)
    with tempfile.TemporaryDirectory() as folder:
        long_log = tables(folder)
        text(folder, long_log)
        on_threads(folder)
    return harness.result()


if __name__ == "__main__":
    sys.exit(main())
