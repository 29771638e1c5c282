#!/usr/bin/env python3
"""End-to-end tests of kelpalog --all-lines: every line of a log, with its true time.

  all_lines_test.py --binary PATH GROUP...   groups: inputs, lnav, follow

inputs: a file, a pipe and a .gz give the same lines, one per line of the log; --utc shows the same
  instants; a rotated log in two files, named newest first, gives the lines of the whole log; a
  long log reads the same at any --jobs.
lnav: the shipped format reads the TSV lines with none unrecognised; its SQL sums the records'
  fields as the items have them, and the log's error lines have the error level.
follow: a followed log's line that no record holds shows as soon as it is written, not once the
  next record comes or the log has been idle for --hold.
"""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading

import harness
from harness import PIN, check, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
SAMPLE = os.path.join(ROOT, "examples", "sample.log")
PROGRAM = None


def run(args, **kwargs):
    return PROGRAM.run(["--all-lines"] + PIN + args, **kwargs)


def sample():
    with open(SAMPLE, "rb") as f:
        return f.read()


def inputs():
    log = sample()
    whole = run([SAMPLE])
    check(whole.returncode == 0 and whole.stdout.count(b"\n") == log.count(b"\n"),
          "one line out per line of the sample: %d of %d" % (whole.stdout.count(b"\n"), log.count(b"\n")))
    packed = subprocess.run(["gzip", "-c"], input=log, capture_output=True, check=True).stdout
    check(run(["-"], input=log).stdout == whole.stdout, "a pipe gives the file's lines")
    check(run(["-"], input=packed).stdout == whole.stdout, "a .gz on standard input gives the file's lines")
    with tempfile.TemporaryDirectory() as folder:
        gz = os.path.join(folder, "mail.log.gz")
        with open(gz, "wb") as f:
            f.write(packed)
        check(run([gz]).stdout == whole.stdout, "a .gz file gives the file's lines")

        # Rotated at a line start: the older half in mail.log.1, written earlier.
        cut = log.index(b"\n", len(log) // 2) + 1
        older, newer = os.path.join(folder, "mail.log.1"), os.path.join(folder, "mail.log")
        for path, part, written in ((older, log[:cut], 1_700_000_000), (newer, log[cut:], 1_700_000_100)):
            with open(path, "wb") as f:
                f.write(part)
            os.utime(path, (written, written))
        # The offsets are each file's own.
        def without_offsets(out):
            return [line.rsplit(b"\t", 1)[0] for line in out.splitlines()]
        check(without_offsets(run([newer, older]).stdout) == without_offsets(whole.stdout),
              "mail.log mail.log.1: the lines of the whole log, in time order")

        # The years' pass before the walk runs on the threads in parts: a log of several parts,
        # the sample four times over with stampless lines after each (its stamps run back a year
        # at each repeat), reads the same at any --jobs and bound, and from the first year.
        repeated = os.path.join(folder, "repeated.log")
        with open(repeated, "wb") as f:
            f.write((log + b"a line without a stamp\r\n" * 10000) * 4)
        one = run(["--jobs", "1", repeated])
        check(one.returncode == 0 and one.stdout.startswith(b"2022-12-28T08:00:00+03:00\t"),
              "a repeated sample: four years, from 2022: %r" % one.stdout[:40])
        for jobs in ("2", "20"):
            check(run(["--jobs", jobs, "--max-memory", "32M", repeated]).stdout == one.stdout,
                  "a repeated sample: the same lines on %s threads" % jobs)

        # The walk's segments write the lines on the threads: NUL runs, a long stretch of lines
        # without records and one of records without stamps, far longer than a segment, read the
        # same as on one thread.
        unstamped = b"".join(line[15:] if line[:2].isdigit() else line for line in log.splitlines(True))
        mixed = os.path.join(folder, "mixed.log")
        with open(mixed, "wb") as f:
            f.write(log * 40 + b"\0" * 5000 + "Ошибка: timeout\r\n".encode("cp866") * 200000 +
                    log * 40 + unstamped * 300 + log * 40 + b"\0" + log * 40)
        one = run(["--jobs", "1", mixed])
        check(one.returncode == 0, "the mixed log on one thread: %r" % one.stderr)
        for jobs in ("2", "20"):
            check(run(["--jobs", jobs, "--max-memory", "32M", mixed]).stdout == one.stdout,
                  "the mixed log: the same lines on %s threads" % jobs)

    local = [json.loads(line) for line in run(["--format", "jsonl", SAMPLE]).stdout.splitlines()]
    utc = [json.loads(line) for line in run(["--format", "jsonl", "--utc", SAMPLE]).stdout.splitlines()]
    check(len(local) == len(utc) and all(u["time"].endswith("Z") and u["time_seconds"] == l["time_seconds"]
                                         for l, u in zip(local, utc)),
          "--utc: the same instants, in UTC")
    check(local and local[0]["time"] == "2025-12-28T08:00:00+03:00" and local[0]["text"].startswith("Журнал"),
          "the first line's time and text: %r" % local[:1])
    failed = [line for line in local if line["text"].startswith("Ошибка")]
    check(len(failed) == 8 and all("record_line" not in line for line in failed),
          "the failed sessions' error lines, no record's: %r" % failed[:1])
    check(sum(1 for line in local if line.get("record_line") == 1) == 81,
          "one first line for each of the sample's 81 records")


def lnav():
    if shutil.which("lnav") is None:
        print("note: lnav is not installed (scripts/setup installs it), its test is skipped")
        return
    items = [json.loads(line) for line in PROGRAM.run(PIN + ["--format", "jsonl", SAMPLE]).stdout.splitlines()]
    expected = {d: (sum(1 for i in items if i["direction"] == d), sum(i["msgs"] for i in items if i["direction"] == d))
                for d in ("in", "out")}
    errors = sample().count("Ошибка".encode("cp866"))
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        installed = subprocess.run(["lnav", "-i", os.path.join(ROOT, "cli", "kelpalog_lnav.json")], env=env,
                                   capture_output=True, stdin=subprocess.DEVNULL, timeout=60)
        check(installed.returncode == 0, "lnav -i: %r" % installed.stderr)
        path = os.path.join(home, "lines.tsv")
        with open(path, "wb") as f:
            f.write(run([SAMPLE]).stdout)

        def query(sql):
            result = subprocess.run(["lnav", "-n", "-c", ";" + sql, path], env=env, capture_output=True,
                                    stdin=subprocess.DEVNULL, timeout=60)
            return [line.split() for line in result.stdout.decode().splitlines()[1:]]

        formats = query("SELECT log_format, count(*) FROM all_logs GROUP BY log_format")
        check(formats == [["kelpalog_lines", str(sample().count(b"\n"))]],
              "lnav takes every line for kelpalog_lines: %r" % formats)
        sums = query("SELECT direction, count(*), sum(msgs) FROM kelpalog_lines WHERE record_line = 2 "
                     "GROUP BY direction")
        got = {row[0]: (int(row[1]), int(row[2])) for row in sums}
        check(got == expected, "lnav's sums of the records' lines %r, the items' %r" % (got, expected))
        levels = query("SELECT count(*) FROM kelpalog_lines WHERE log_level = 'error'")
        check(levels == [[str(errors)]], "lnav: the %d error lines have the error level: %r" % (errors, levels))


def follow():
    opening = "30/12 09:00:00 Соединение с mail:110\r\n".encode("cp866")
    record = ("30/12 09:00:05 ■ Входящее Conn.ID 7\r\n30/12 09:00:05 ■ Петрова, msgs 1/2 time: 0:00:03\r\n"
              .encode("cp866"))
    closing = "30/12 09:00:09 Сеанс завершён\r\n".encode("cp866")
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "mail.log")
        with open(path, "wb") as log:
            log.write(opening + record)
        # A long hold: the followed text never ends for being idle, which would pass every line.
        program = PROGRAM.popen(["--all-lines", "--follow", "--hold", "3600", "--format", "tsv"] + PIN + [path],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        pieces = []

        def read_all():
            while True:
                piece = os.read(program.stdout.fileno(), 65536)
                if not piece:
                    return
                pieces.append(piece)

        reader = threading.Thread(target=read_all)
        reader.start()
        wait_for("the record's lines", lambda: "Петрова".encode() in b"".join(pieces) or program.poll() is not None)
        with open(path, "ab") as log:
            log.write(closing)
        wait_for("the closing line", lambda: "Сеанс завершён".encode() in b"".join(pieces) or program.poll() is not None)
        # On Windows Ctrl-C, which Wine makes of SIGINT.
        status, _, _ = PROGRAM.stop(program, signal.SIGINT if PROGRAM.runner else signal.SIGTERM)
        reader.join()
        lines = b"".join(pieces).decode().splitlines()
        check(status == 0 and [line.split("\t")[3] for line in lines] ==
              ["Соединение с mail:110", "■ Входящее Conn.ID 7", "■ Петрова, msgs 1/2 time: 0:00:03", "Сеанс завершён"],
              "follow: every line once, the closing one as it came: %r" % lines)


def main():
    global PROGRAM
    parser = argparse.ArgumentParser()
    parser.add_argument("groups", nargs="+", choices=["inputs", "lnav", "follow"])
    PROGRAM, args = harness.program_from_arguments(parser)
    for group in args.groups:
        globals()[group]()
    return harness.result()


if __name__ == "__main__":
    sys.exit(main())
