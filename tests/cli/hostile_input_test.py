#!/usr/bin/env python3
"""kelpalog on records written to hurt: names longer than the host's 99 bytes and numbers that 32
bits cannot hold, each shown whole in kelpalog's reading and as the host reads it (cut, wrapped)
under --as-plugin, in every format, the name filters and --stats, on one thread and on several,
with one note that says what --as-plugin cut or wrapped; --raw-names on a terminal, which
escapes what the terminal would take for controls; bytes after an archive's data, taken as
its tool takes them; and a pattern whose match PCRE2 cannot finish, which stops the run instead of dropping items.

  hostile_input_test.py [--runner CMD] --binary PATH   (CMD runs the binary, e.g. under wine64;
                                                       its exit status 77 skips the test)
"""

import argparse
import bz2
import csv
import gzip
import io
import json
import lzma
import os
import sys
import tempfile

import harness
from harness import PIN, check, csv_unescape, tsv_unescape

PROGRAM = None  # a harness.Program: kelpalog, under its runner if it has one
CRLF = b"\r\n"
OPENING = "Журнал сеансов связи открыт: их 3".encode("cp866")  # holds х, which recognition wants


def record(name, numbers=b"1/20", clock=b"0:00:05", c=b"1077", minute=0):
    """A record's two lines: its direction line with the C number, its name line."""
    stamp = b"02/01 10:%02d:00" % (minute % 60)
    return (stamp + b" \xfe " + "Входящее".encode("cp866") + b" Conn.ID " + c + CRLF +
            stamp + b" \xfe " + name + b", msgs " + numbers + b" time: " + clock + CRLF)


def log_of(records):
    return b"02/01 10:00:00 " + OPENING + CRLF + b"".join(records)


# --- the host's arithmetic, as the plug-in's reading must keep it ---------------------------------

def wrapped(value):
    value %= 1 << 32
    return value - (1 << 32) if value >= 1 << 31 else value


def host_number(text):
    """The host's reading of a number: white space, a sign, digits, in 32 bits that wrap."""
    text = text.lstrip(b" \t\n\v\f\r")
    negative = text[:1] == b"-"
    if text[:1] in (b"-", b"+"):
        text = text[1:]
    digits = len(text) - len(text.lstrip(b"0123456789"))
    value = int(text[:digits]) if digits else 0
    return wrapped(-value if negative else value)


def host_clock(text):
    """The host's clock: the hour, minutes and seconds read at offsets 0, 2 and 5."""
    return wrapped(host_number(text) * 3600 + host_number(text[2:]) * 60 + host_number(text[5:]))


def clock_text(seconds):
    sign, seconds = ("-", -seconds) if seconds < 0 else ("", seconds)
    return "%s%d:%02d:%02d" % (sign, seconds // 3600, seconds // 60 % 60, seconds % 60)


def whole_clock(text):
    hours, minutes, seconds = (int(part) for part in text.split(b":"))
    return hours * 3600 + minutes * 60 + seconds


# Each case: what it is, the record's (name, numbers, clock, C), and what kelpalog's reading shows
# (name, left, right, clock seconds, C); the plug-in's reading is worked out from the bytes above.
LONG = b"x" * 120
CASES = [
    ("an ordinary record", (b"ivanov", b"3/142", b"0:00:41", b"1077"), (b"ivanov", 3, 142, 41, 1077)),
    ("a name of 120 bytes", (LONG, b"1/2", b"0:00:05", b"7"), (LONG, 1, 2, 5, 7)),
    ("a name of exactly 99 bytes", (b"y" * 99, b"1/2", b"0:00:05", b"7"), (b"y" * 99, 1, 2, 5, 7)),
    ("a Cyrillic name of 150 bytes", ("Длинное имя ".encode("cp866") * 12 + b"!", b"1/2", b"0:00:05", b"7"),
     ("Длинное имя ".encode("cp866") * 12 + b"!", 1, 2, 5, 7)),
    ("numbers past 32 bits", (b"big", b"99999999999/4294967296", b"0:00:05", b"2147483648"),
     (b"big", 99999999999, 4294967296, 5, 2147483648)),
    ("the largest 9 and the first 10 digits", (b"edge", b"999999999/1000000000", b"0:00:05", b"-2147483649"),
     (b"edge", 999999999, 1000000000, 5, -2147483649)),
    ("leading zeros are no digits of size", (b"zeros", b"0000000000042/-0000000000007", b"0:00:05", b"00000000001"),
     (b"zeros", 42, -7, 5, 1)),
    ("numbers past 64 bits", (b"huge", b"-123456789012345678901234567890/18446744073709551616", b"0:00:05",
                              b"99999999999999999999"),
     (b"huge", -123456789012345678901234567890, 18446744073709551616, 5, 99999999999999999999)),
    ("a clock of a long hour", (b"clock", b"1/2", b"99999:59:59", b"7"), (b"clock", 1, 2, 359999999, 7)),
    ("a clock of a two-digit hour", (b"clock2", b"1/2", b"10:25:13", b"7"), (b"clock2", 1, 2, 37513, 7)),
    ("a clock whose minutes carry", (b"clock3", b"1/2", b"12:75:00", b"7"), (b"clock3", 1, 2, 47700, 7)),
    ("a clock past 64 bits", (b"clock4", b"1/2", b"99999999999999999999:00:01", b"7"),
     (b"clock4", 1, 2, 99999999999999999999 * 3600 + 1, 7)),
]


def expected(case, as_plugin):
    """The fields kelpalog's JSON lines give a case: (name, left, right, clock, clock_seconds, c)."""
    _, (name, numbers, clock, c), (whole_name, left, right, seconds, c_number) = case
    if as_plugin:
        left_text, right_text = numbers.split(b"/", 1)
        seconds = host_clock(clock)
        return (name[:99].decode("cp866"), host_number(left_text), host_number(right_text), clock_text(seconds),
                seconds, host_number(c))
    return (whole_name.decode("cp866"), left, right, clock_text(seconds), seconds, c_number)


def run(args, status=0):
    result = PROGRAM.run(PIN + args)
    check(result.returncode == status, "%s: exit status %d (not %d), %r" % (
        " ".join(args), result.returncode, status, result.stderr))
    return result


def fields_and_formats(folder):
    """Each case in JSON lines in both readings, and the same fields in TSV, CSV and the table."""
    path = os.path.join(folder, "cases.log")
    with open(path, "wb") as f:
        f.write(log_of(record(*case[1], minute=n) for n, case in enumerate(CASES)))
    for as_plugin in (False, True):
        plugin = ["--as-plugin"] if as_plugin else []
        keys = ("name", "msgs", "kb", "clock", "clock_seconds", "c_number")
        items = [json.loads(line) for line in run(plugin + ["--format", "jsonl", path]).stdout.decode().splitlines()]
        check(len(items) == len(CASES), "%d items of %d cases" % (len(items), len(CASES)))
        for case, item in zip(CASES, items):
            want = expected(case, as_plugin)
            got = tuple(item[key] for key in keys)
            check(got == want, "%s%s: %r, not %r" % (case[0], " (--as-plugin)" if as_plugin else "", got, want))
        # What keeps records for later keeps their bytes: -n, and --merge of two copies.
        held = run(plugin + ["--format", "jsonl", "-n", str(len(CASES)), path]).stdout.decode().splitlines()
        check([json.loads(line) for line in held] == items, "-n: not the items read straight")
        copy = os.path.join(folder, "cases_copy.log")
        with open(path, "rb") as source, open(copy, "wb") as f:
            f.write(source.read())
        merged = [json.loads(line) for line in
                  run(plugin + ["--format", "jsonl", "--merge", path, copy]).stdout.decode().splitlines()]
        check([{k: i[k] for k in keys} for i in merged[::2]] == [{k: i[k] for k in keys} for i in items],
              "--merge: not the items read straight")
        # The other formats show the same text of each field.
        texts = [tuple(str(v) for v in (i["name"],) + tuple(i[k] for k in keys[1:])) for i in items]
        tsv = run(plugin + ["--format", "tsv", path]).stdout.decode().splitlines()
        header = tsv[0].split("\t")
        rows = [dict(zip(header, line.split("\t"))) for line in tsv[1:]]
        check([(tsv_unescape(r["name"]),) + tuple(r[k] for k in keys[1:]) for r in rows] == texts,
              "TSV differs from JSON%s" % (" (--as-plugin)" if as_plugin else ""))
        rows = list(csv.DictReader(io.StringIO(run(plugin + ["--format", "csv", path]).stdout.decode(), newline="")))
        check([(csv_unescape(r["name"]),) + tuple(r[k] for k in keys[1:]) for r in rows] == texts,
              "CSV differs from JSON%s" % (" (--as-plugin)" if as_plugin else ""))
        table = run(plugin + ["--format", "table", "--no-pager", path]).stdout.decode().splitlines()[1:]
        for line, text in zip(table, texts):
            # The numbers in their columns, in order, and the name last.
            cells = line.split()
            check(line.endswith(text[0]) and cells[3:7] == [text[1], text[2], text[3], text[5]],
                  "the table's line %r is not %r" % (line, text))


def names_in_stats_and_filters(folder):
    """Two names that share their first 99 bytes: two correspondents, each found by its end; the
    plug-in's reading sees one. On one thread and on several (records read back from segments)."""
    bob, ann = b"a" * 99 + b"bob", b"a" * 99 + b"ann"
    filler = b"".join(record(b"filler %d" % (n % 7), minute=n) for n in range(40000))  # several MiB
    text = log_of([record(bob), filler, record(ann), record(bob), filler, record(ann)])
    path = os.path.join(folder, "shared_start.log")
    with open(path, "wb") as f:
        f.write(text)
    check(len(text) > 6 << 20, "the log is too short to be walked in segments")
    for jobs in ("1", "4"):
        for as_plugin in (False, True):
            plugin = ["--as-plugin"] if as_plugin else []
            result = run(plugin + ["--jobs", jobs, "--stats", "--format", "jsonl", "--top", "20", path])
            rows = [json.loads(line) for line in result.stdout.decode().splitlines()]
            told = "--as-plugin cut names longer than 99 bytes" in result.stderr.decode()
            check(told == as_plugin, "--jobs %s%s --stats: the cut told: %r" % (
                jobs, " --as-plugin" if as_plugin else "", result.stderr))
            people = {r["key"]: r["items"] for r in rows if r["table"] == "correspondent" and r["key"].startswith("a")}
            want = {"a" * 99: 4} if as_plugin else {bob.decode(): 2, ann.decode(): 2}
            check(people == want, "--jobs %s%s --stats: %r" % (jobs, " --as-plugin" if as_plugin else "", people))
            for option, value in (("--name", "bob"), ("--name-regex", "bob$"), ("--name", "aaaann")):
                items = run(plugin + ["--jobs", jobs, option, value, "--format", "jsonl", path]).stdout.splitlines()
                names = [json.loads(line)["name"] for line in items]
                want = [] if as_plugin else [(bob if "bob" in value else ann).decode()] * 2
                check(names == want, "--jobs %s%s %s %s: %d items %r" % (
                    jobs, " --as-plugin" if as_plugin else "", option, value, len(names), names[:1]))


# What --as-plugin says it cut or wrapped, by the record shown: (what, name, numbers, clock, C, the
# note's words or None for no note).
CUT_NOTES = [
    ("nothing to cut", b"ivanov", b"3/142", b"0:00:41", b"1077", None),
    ("a name of exactly 99 bytes", b"y" * 99, b"1/2", b"0:00:05", b"7", None),
    ("a name of 100 bytes", b"y" * 100, b"1/2", b"0:00:05", b"7", "--as-plugin cut names longer than 99 bytes, as"),
    ("a 10-digit number", b"big", b"1/4294967296", b"0:00:05", b"7", "--as-plugin wrapped numbers wider than 32 bits"),
    ("a wide C number", b"big", b"1/2", b"0:00:05", b"2147483648", "--as-plugin wrapped numbers wider than 32 bits"),
    ("a clock of a long hour", b"clock", b"1/2", b"99999:59:59", b"7", "--as-plugin wrapped numbers wider than 32 bits"),
    ("both", LONG, b"99999999999/2", b"0:00:05", b"7", "--as-plugin cut names longer than 99 bytes and wrapped"),
]


def plugin_cut_notes(folder):
    """--as-plugin keeps the host's cut and wrap, and says so once, after the items; kelpalog's
    own reading, which cuts nothing, says nothing. Every record read counts, filtered out or not:
    a cut name is why a filter may miss it."""
    for what, name, numbers, clock, c, words in CUT_NOTES:
        path = os.path.join(folder, "cut.log")
        with open(path, "wb") as f:
            f.write(log_of([record(b"plain", minute=1), record(name, numbers, clock, c, minute=2)]))
        for args in ([], ["-n", "1"], ["--stats"], ["--name", "plain"]):
            notes = [line for line in run(["--as-plugin", "--format", "jsonl"] + args + [path]).stderr.decode().splitlines()
                     if "--as-plugin " in line]
            if words is None:
                check(notes == [], "%s %s: %r" % (what, args, notes))
            else:
                check(len(notes) == 1 and words in notes[0], "%s %s: %r, not one note of %r" % (what, args, notes, words))
        own = run(["--format", "jsonl", path]).stderr.decode()
        check("--as-plugin " not in own, "%s: kelpalog's reading told of a cut: %r" % (what, own))


# Names that would drive a terminal if written as their bytes: a C1 CSI as an 8-bit byte and in
# UTF-8, a right-to-left override and isolate in UTF-8, each before text it would act on.
TERMINAL_TRAPS = [b"csi\x9b2J", b"c1\xc2\x9b2J", b"rlo\xe2\x80\xaegpj.exe", b"rli\xe2\x81\xa7end"]
POWERS = [b"\x9b", b"\xe2\x80\xae", b"\xe2\x81\xa7"]  # what must not reach the terminal


def raw_names_on_a_terminal(folder):
    """--raw-names on a terminal writes the bytes a terminal would take for controls as \\xXX, in
    the table, TSV and --stats text; into a pipe the bytes go out as they are."""
    path = os.path.join(folder, "traps.log")
    with open(path, "wb") as f:
        f.write(log_of(record(name, minute=n) for n, name in enumerate(TERMINAL_TRAPS)))
    for args in (["--format", "table"], ["--format", "tsv"], ["--stats"]):
        status, shown, err = PROGRAM.on_terminal(PIN + ["--raw-names", "--no-pager"] + args + [path])
        what = "--raw-names %s on a terminal" % " ".join(args)
        check(status == 0, "%s: exit status %d, %r" % (what, status, err))
        check(not any(power in shown for power in POWERS), "%s: a control reached the terminal: %r" % (what, shown))
        # The escapes; a Windows console shows the lone bytes around them as U+FFFD.
        for escaped in (b"csi\\x9B2J", b"\\x9B2J", b"\\x80", b"\\x81"):
            check(escaped in shown, "%s: %r not shown in %r" % (what, escaped, shown))
    piped = run(["--raw-names", "--format", "tsv", path]).stdout
    check(all(name in piped for name in TERMINAL_TRAPS), "--raw-names into a pipe: not the bytes: %r" % piped)


# What follows an archive's data, as its tool takes it: (what, compress, trailer, status, message).
ARCHIVE_TRAILERS = [
    ("gzip and one zero byte", gzip.compress, b"\0", 0, None),
    ("gzip and a tape block's zeros", gzip.compress, bytes(10240), 0, None),
    ("gzip, zeros, then a member", gzip.compress, bytes(100) + gzip.compress(b"x"), 2, "damaged gzip data"),
    ("gzip and junk", gzip.compress, b"junk", 2, "damaged gzip data"),
    ("bzip2 and a tape block's zeros", bz2.compress, bytes(10240), 0, None),
    ("bzip2 and junk", bz2.compress, b"junk", 2, "not bzip2 data after the end of its data"),
    ("xz and its stream padding", lzma.compress, bytes(8), 0, None),
    ("xz and junk", lzma.compress, b"junk here", 2, "xz data"),
]


def archive_trailers(folder):
    """Bytes after an archive's last member or stream: gzip's and bzip2's zero padding ends the
    file, as gzip -t and bzip2 -t take it; other trailers are an error after every item of the
    data before them."""
    text = log_of(record(b"name %d" % n, minute=n) for n in range(30))
    path = os.path.join(folder, "trailer.log")
    with open(path, "wb") as f:
        f.write(text)
    items = run(["--format", "jsonl", path]).stdout
    for what, compress, trailer, status, message in ARCHIVE_TRAILERS:
        with open(path, "wb") as f:
            f.write(compress(text) + trailer)
        result = run(["--format", "jsonl", path], status=status)
        check(result.stdout == items, "%s: not the items of the data before it" % what)
        said = result.stderr.decode()
        check((message is None and said == "") or (message is not None and message in said),
              "%s: %r" % (what, said))


def regex_limit(folder):
    """A pattern whose match backtracks past PCRE2's limit: the items before it are written, then
    the run stops with the pattern and PCRE2's reason, status 2. Never a silent "no match"."""
    names = [b"b!"] + [b"a" * 60 + b"!"] * 20
    path = os.path.join(folder, "backtracking.log")
    with open(path, "wb") as f:
        f.write(log_of(record(name, minute=n) for n, name in enumerate(names)))
    plain = run(["--name-regex", "!", "--format", "jsonl", path]).stdout.splitlines()
    check(len(plain) == 21, "--name-regex '!': %d items of 21" % len(plain))
    # A record's bytes begin with its separator: --grep's pattern is not anchored.
    for option, pattern in (("--name-regex", "^(a+)+$|!"), ("--grep", "(a+)+$|!")):
        result = run([option, pattern, "--format", "jsonl", path], status=2)
        written = [json.loads(line)["name"] for line in result.stdout.splitlines()]
        message = result.stderr.decode()
        check(written == ["b!"], "%s: the items before the failed match: %r" % (option, written))
        check("%s: '%s'" % (option, pattern) in message and "limit" in message,
              "%s: the message names neither the pattern nor the limit: %r" % (option, message))


def main():
    global PROGRAM
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    PROGRAM, _ = harness.program_from_arguments(parser)
    with tempfile.TemporaryDirectory() as folder:
        fields_and_formats(folder)
        names_in_stats_and_filters(folder)
        plugin_cut_notes(folder)
        raw_names_on_a_terminal(folder)
        archive_trailers(folder)
        regex_limit(folder)
    return harness.result()


if __name__ == "__main__":
    sys.exit(main())
