#!/usr/bin/env python3
"""End-to-end tests of the kelpalog program: runs the built binary and checks what it prints.

  run_cli_tests.py --binary PATH GROUP...           run groups: golden, parse_back, errors, pipes,
                                                    windows (the Windows build only),
                                                    compressed, filters, pager, colours, lnav
  run_cli_tests.py --binary PATH golden --update    rewrite the golden files from the binary
  run_cli_tests.py --runner CMD --binary PATH ...   run the binary through CMD (wine64 for
                                                    kelpalog.exe); exits 77, skipped, when CMD
                                                    says with 77 that it cannot run it

The program runs in the repository's root, so paths in messages read as in the golden files.
Every run that prints items pins --today and --tz, so the output is the same on every machine.
"""

import argparse
import csv
import io
import json
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
GOLDEN = os.path.join(HERE, "golden")
sys.path.insert(0, os.path.join(HERE, "fixtures"))
import make_fixtures  # noqa: E402  (the fixtures' expected records)
import harness  # noqa: E402
from harness import SKIPPED, check, csv_unescape, tsv_unescape  # noqa: E402,F401

SAMPLE = "examples/sample.log"
FIXTURES = "tests/cli/fixtures"
DAMAGED = FIXTURES + "/damaged.log"
ODD = FIXTURES + "/odd_names.log"
PAGE = FIXTURES + "/page_sized.log"
NOT_A_LOG = FIXTURES + "/not_a_log.txt"
PIN = ["--today", "2026-01-05", "--tz", "MSK-3"]

PROGRAM = None  # a harness.Program: kelpalog, under its runner if it has one
RUNNER = []


def run(args, **kwargs):
    return PROGRAM.run(args, **kwargs)


# --- golden: whole outputs compared with files ----------------------------------------------------

GOLDEN_CASES = [
    # name, arguments; stdout goes to golden/NAME.out, stderr (when any) to golden/NAME.err
    ("sample_table", PIN + ["--format", "table", SAMPLE]),  # local time with its offset
    ("sample_table_utc", PIN + ["--format", "table", "--utc", SAMPLE]),
    ("sample_local_csv", PIN + ["--format", "csv", "--local", "--direction", "out", SAMPLE]),
    ("sample_default_tsv", PIN + [SAMPLE]),  # standard output is no terminal: TSV
    ("sample_csv", PIN + ["--format", "csv", SAMPLE]),
    ("sample_jsonl", PIN + ["--format", "jsonl", SAMPLE]),
    ("sample_since_until", PIN + ["-f", "tsv", "--since", "2025-12-31T12:00:00+03:00", "--until", "2026-01-01", SAMPLE]),
    ("sample_direction_in_csv", PIN + ["--format=csv", "--direction", "in", SAMPLE]),
    ("sample_stats", PIN + ["--stats", SAMPLE]),
    ("sample_stats_local_jsonl", PIN + ["--stats", "--local", "--format", "jsonl", "--top", "2", SAMPLE]),  # days in MSK
    ("sample_stats_out_jsonl", PIN + ["--stats", "--format", "jsonl", "--top", "3", "--direction", "out", SAMPLE]),
    ("sample_stats_csv", PIN + ["--stats", "--format", "csv", "--top", "3", SAMPLE, ODD]),
    ("sample_stats_table", PIN + ["--stats", "--format", "table", "--top", "3", SAMPLE]),  # with the chart
    # Today in late December: the last stamp (3 January) is of the January before, and the
    # sample's December of the year before that: the log's order keeps its year's end.
    ("sample_stats_today_december", ["--today", "2025-12-30", "--tz", "UTC0", "--stats", "--top", "1", SAMPLE]),
    ("odd_names_jsonl", PIN + ["--format", "jsonl", ODD]),
    ("odd_names_csv", PIN + ["--format", "csv", ODD]),
    ("odd_names_tsv", PIN + ["--format", "tsv", ODD]),
    ("odd_names_table", PIN + ["--format", "table", ODD]),
    ("odd_names_raw_jsonl", PIN + ["--raw-names", "--format", "jsonl", ODD]),
    ("odd_names_raw_csv", PIN + ["--raw-names", "--format", "csv", ODD]),
    # For a Russian spreadsheet: the mark, ';', times without offsets and the offsets apart.
    ("odd_names_excel", PIN + ["--excel", ODD]),
    ("sample_stats_excel", PIN + ["--excel", "--stats", "--top", "3", SAMPLE]),
    ("damaged_jsonl", PIN + ["--format", "jsonl", DAMAGED]),
    ("page_sized_and_damaged_csv", PIN + ["--format", "csv", PAGE, DAMAGED]),  # one header
    ("not_a_log_forced", PIN + ["--force", "--format", "csv", NOT_A_LOG]),
]


# Cases whose years come from the whole log's order, which only a file read in place has: the
# Windows build copies its files in, and each stamp takes its year by itself there.
IN_PLACE_ONLY = {"sample_stats_today_december"}


def golden(update):
    for name, args in GOLDEN_CASES:
        if RUNNER and name in IN_PLACE_ONLY:
            continue
        result = run(args)
        check(result.returncode == 0, "%s: exit status %d, stderr %r" % (name, result.returncode, result.stderr))
        for suffix, got in ((".out", result.stdout), (".err", result.stderr)):
            path = os.path.join(GOLDEN, name + suffix)
            if update:
                if got or suffix == ".out":
                    with open(path, "wb") as f:
                        f.write(got)
                elif os.path.exists(path):
                    os.remove(path)
                continue
            expected = open(path, "rb").read() if os.path.exists(path) else b""
            check(got == expected, "%s: %s differs from %s" % (name, "stdout" if suffix == ".out" else "stderr", path))


# --- parse_back: the CSV, TSV and JSON outputs read back as the records the logs hold -------------


def jsonl(args):
    result = run(args + ["--format", "jsonl"])
    return harness.json_rows(result.stdout.decode("utf-8"))


def csv_rows(args):
    result = run(args + ["--format", "csv"])
    return list(csv.DictReader(io.StringIO(result.stdout.decode("utf-8"), newline="")))


def csv_raw_unescape(field):
    return csv_unescape(field.decode("ascii")).encode("latin-1")


def as_json_values(row):
    """A CSV row with the types JSON gives the same fields."""
    typed = {}
    for key, value in row.items():
        if key in ("time_seconds", "msgs", "kb", "clock_seconds", "c_number", "offset"):
            typed[key] = int(value) if value != "" else None
        else:
            typed[key] = value if value != "" or key != "time" else None
    return typed


def copies(tsv, length, count):
    """The TSV items of `count` copies of a text of `length` bytes back to back, given those of one:
    the same rows, each copy's offsets (the last column) `length` bytes further on."""
    lines = tsv.splitlines(keepends=True)
    rows = [line.rsplit(b"\t", 1) for line in lines[1:]]
    return lines[0] + b"".join(row + b"\t%d\n" % (int(offset) + copy * length)
                               for copy in range(count) for row, offset in rows)


def parse_back():
    items = jsonl(PIN + [SAMPLE])
    records = open(os.path.join(ROOT, SAMPLE), "rb").read().count(b"Conn.ID")
    check(len(items) == records and records > 40, "sample: %d items for %d records" % (len(items), records))
    check([as_json_values(row) for row in csv_rows(PIN + [SAMPLE])] == items, "sample: CSV and JSON disagree")
    tsv = run(PIN + ["--format", "tsv", SAMPLE]).stdout.decode("utf-8").splitlines()
    check([line.split("\t") for line in tsv[1:]] == [[str(v) for v in row.values()] for row in csv_rows(PIN + [SAMPLE])],
          "sample: TSV and CSV disagree")
    # Each item's offset is its record's first separator's: the Conn.ID on its line is the item's C.
    data = open(os.path.join(ROOT, SAMPLE), "rb").read()
    check(all(re.match(rb"\xfe [\x82\x88][^\r\n]* Conn\.ID %d\r\n" % i["c_number"], data[i["offset"]:]) for i in items),
          "sample: an offset is not its record's first separator")
    for item in items:
        seconds = item["clock_seconds"]
        check(item["clock"] == "%d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60), "clock %r" % item)
        check(item["direction"] in ("in", "out"), "direction %r" % item)
    # The zone shifts every time by its offset, and nothing else.
    utc = jsonl(["--today", "2026-01-05", "--tz", "UTC0", SAMPLE])
    check([a["time_seconds"] - b["time_seconds"] for a, b in zip(utc, items)] == [10800] * len(items),
          "--tz MSK-3 and UTC0 differ by other than three hours")
    check([dict(a, time=None, time_seconds=None) for a in utc] == [dict(b, time=None, time_seconds=None) for b in items],
          "--tz changed more than the time")

    # Each fixture gives exactly its records: the names decoded by Python's own CP866 codec.
    for fixture in (ODD, DAMAGED, PAGE):
        expected = make_fixtures.EXPECTED[os.path.basename(fixture)]
        got = jsonl(PIN + [fixture])
        check([(i["direction"], i["name"], i["c_number"]) for i in got]
              == [(d, n.decode("cp866"), c) for d, n, c in expected], "%s: items differ from the records written" % fixture)
        check([csv_unescape(r["name"]) for r in csv_rows(PIN + [fixture])] == [n.decode("cp866") for _, n, _ in expected],
              "%s: CSV names differ" % fixture)
        tsv = run(PIN + ["--format", "tsv", fixture]).stdout.decode("utf-8").splitlines()[1:]
        check([tsv_unescape(line.split("\t")[3]) for line in tsv] == [n.decode("cp866") for _, n, _ in expected],
              "%s: TSV names differ" % fixture)
        raw = jsonl(PIN + ["--raw-names", fixture])
        check([i["name"].encode("latin-1") for i in raw] == [n for _, n, _ in expected], "%s: raw JSON names differ" % fixture)
        raw_csv = run(PIN + ["--raw-names", "--format", "csv", fixture]).stdout
        rows = list(csv.DictReader(io.StringIO(raw_csv.decode("ascii"), newline="")))
        check([csv_raw_unescape(r["name"].encode("ascii")) for r in rows] == [n for _, n, _ in expected],
              "%s: raw CSV names differ" % fixture)
    odd = jsonl(PIN + [ODD])
    check(odd[-2]["time"] is None and odd[-2]["time_seconds"] is None, "a record without a stamp has a time")

    # --bom: the mark once, before the header, however many files and threads.
    for args in ([SAMPLE], [PAGE, DAMAGED, ODD], ["--jobs", "3", PAGE, SAMPLE]):
        plain = run(PIN + ["--format", "csv"] + args)
        marked = run(PIN + ["--format", "csv", "--bom"] + args)
        check(marked.stdout == b"\xef\xbb\xbf" + plain.stdout and marked.stderr == plain.stderr, "--bom %r" % args)


# --- errors: exit statuses and messages --------------------------------------------------------------

ERROR_CASES = [
    # arguments, exit status, standard error exactly
    (["--today", "2026-13-01", SAMPLE], 2, "--today: not a valid date '2026-13-01' (expected YYYY-MM-DD)"),
    (["--today", "2040-01-01", SAMPLE], 2, "--today: year out of range in '2040-01-01' (1971 to 2037)"),
    (["--format", "xml", SAMPLE], 2, "--format: unknown format 'xml' (expected table, tsv, csv or jsonl)"),
    # Near misses are named: an option, a value, a zone in another case.
    (["--follw", SAMPLE], 2, "unknown option '--follw' (did you mean --follow?)"),
    (["--formt=csv", SAMPLE], 2, "unknown option '--formt=csv' (did you mean --format?)"),
    (["--format", "json", SAMPLE], 2, "--format: unknown format 'json' (expected table, tsv, csv or jsonl; did "
     "you mean jsonl?)"),
    (["--color", "allways", SAMPLE], 2, "--color: unknown value 'allways' (expected auto, always or never; did "
     "you mean always?)"),
    (["--tz", "europe/moscow", SAMPLE], 2, "--tz: 'europe/moscow' is not a zone of the tz database, whose names "
     "are spelled in their case: did you mean Europe/Moscow?"),
    ([SAMPLE, "-f"], 2, "-f: a value is missing: table, tsv, csv or jsonl (to follow a file: -F or --follow)"),
    ([SAMPLE, "--tz"], 2, "--tz: a value is missing: a zone, like Europe/Moscow or MSK-3"),
    (["--tz", "MSK-3garbage", SAMPLE], 2, "--tz: 'MSK-3garbage' is neither a zone of the tz database (like "
     "Europe/Moscow) nor a POSIX TZ string (like MSK-3 or EST5EDT,M3.2.0,M11.1.0): expected the daylight-saving "
     "rules (e.g. ,M3.2.0,M11.1.0) after garbage at the end"),
    (["--tz", "MSK-25", SAMPLE], 2, "--tz: 'MSK-25' is neither a zone of the tz database (like Europe/Moscow) nor "
     "a POSIX TZ string (like MSK-3 or EST5EDT,M3.2.0,M11.1.0): expected hours 0 to 24 at '25'"),
    (["--as-plugin", "--tz", "Europe/Moscow", SAMPLE], 2, "--tz: unsupported value 'Europe/Moscow' with "
     "--as-plugin (expected the plug-in's shape: three letters and an hour offset west of UTC, like UTC0, MSK-3 "
     "or EST5EDT)"),
    (["--since", "2025-12-31T25:00", SAMPLE], 2, "--since: not an ISO 8601 date or date-time '2025-12-31T25:00' "
     "(expected YYYY-MM-DD or YYYY-MM-DDThh:mm[:ss][Z|+hh:mm], or today, yesterday, -30m, -3h, -7d)"),
    (["--until", "2025-02-29", SAMPLE], 2, "--until: not an ISO 8601 date or date-time '2025-02-29' "
     "(expected YYYY-MM-DD or YYYY-MM-DDThh:mm[:ss][Z|+hh:mm], or today, yesterday, -30m, -3h, -7d)"),
    (["--since", "-3w", SAMPLE], 2, "--since: not an ISO 8601 date or date-time '-3w' "
     "(expected YYYY-MM-DD or YYYY-MM-DDThh:mm[:ss][Z|+hh:mm], or today, yesterday, -30m, -3h, -7d)"),
    (["--since", "today", "--until", "yesterday", SAMPLE], 2, "--since lies after --until"),
    (["--name-regex", "(a", SAMPLE], 2, "--name-regex: '(a' at offset 2: missing closing parenthesis"),
    (["--grep", "a)", SAMPLE], 2, "--grep: 'a)' at offset 1: unmatched closing parenthesis"),
    (["--since", "2026-01-02", "--until", "2026-01-01", SAMPLE], 2, "--since lies after --until"),
    (["--direction", "up", SAMPLE], 2, "--direction: unknown direction 'up' (expected in or out)"),
    (["--stats", "--top", "0", SAMPLE], 2, "--top: not a positive whole number or all '0'"),
    (["--max-memory", "31M", SAMPLE], 2, "--max-memory: '31M' leaves too little for the reader's own buffers "
     "(at least 32M)"),
    (["--max-memory", "2T", SAMPLE], 2, "--max-memory: not a size '2T' (expected bytes, or a number with K, M or G, "
     "like 256M)"),
    (["--max-memory", "99999999999G", SAMPLE], 2, "--max-memory: '99999999999G' is more than this system can "
     "address"),
    (["--bogus", SAMPLE], 2, "unknown option '--bogus' (see --help)"),
    (["--bom", SAMPLE], 2, "--bom goes with --format csv only"),
    (["--bom", "--format", "jsonl", SAMPLE], 2, "--bom goes with --format csv only"),
    (["--excel", "--format", "tsv", SAMPLE], 2, "--excel writes CSV, and cannot go with another --format"),
    (["--csv-separator", "|", SAMPLE], 2, "--csv-separator: unknown separator '|' (expected , or ;, quoted for "
     "the shell: --csv-separator ';')"),
    (["--csv-separator", ";", "--format", "jsonl", SAMPLE], 2, "--csv-separator goes with --format csv only"),
    ([SAMPLE, "--format"], 2, "--format: a value is missing: table, tsv, csv or jsonl"),
    (["missing.log"], 2, "missing.log: No such file or directory"),
    ([FIXTURES], 2, FIXTURES + ": Is a directory"),
    ([NOT_A_LOG], 1, NOT_A_LOG + ": not a Kelpa log (--force reads it anyway)"),
]


def errors():
    for args, status, message in ERROR_CASES:
        result = run(PIN + args if args else args)
        name = " ".join(args) or "(no arguments)"
        check(result.returncode == status, "%s: exit status %d, not %d" % (name, result.returncode, status))
        check(result.stderr.decode() == "kelpalog: " + message + "\n", "%s: stderr %r" % (name, result.stderr))
        check(result.stdout == b"", "%s: printed %r" % (name, result.stdout[:80]))

    # A bad input among good ones: the good ones are read in full, the status tells of the worst.
    alone = run(PIN + [PAGE]).stdout
    for bad, status, message in (("missing.log", 2, "missing.log: No such file or directory"),
                                 (NOT_A_LOG, 1, NOT_A_LOG + ": not a Kelpa log (--force reads it anyway)")):
        result = run(PIN + [PAGE, bad])
        check((result.returncode, result.stdout, result.stderr.decode()) == (status, alone, "kelpalog: " + message + "\n"),
              "%s after a good file: %r" % (bad, (result.returncode, result.stderr)))

    if os.geteuid() != 0:  # root reads any file
        with tempfile.NamedTemporaryFile(suffix=".log") as locked:
            os.chmod(locked.name, 0)
            result = run([locked.name])
            check((result.returncode, result.stderr.decode()) == (2, "kelpalog: %s: Permission denied\n" % locked.name),
                  "unreadable file: %r" % (result.returncode, result.stderr))
    else:
        print("note: running as root, the unreadable-file case is skipped")

    result = run(["--help"])
    lines = result.stdout.decode("utf-8").splitlines()
    # It opens with the ten things people do: an explanation, and under it its command.
    start = lines.index("Examples:") + 1 if "Examples:" in lines else 0
    pairs = lines[start:lines.index("", start)] if start else []
    check(result.returncode == 0 and lines[0].startswith("Usage: kelpalog") and start == 4 and len(pairs) == 20
          and all(line.startswith("  ") and line[2] != " " for line in pairs[0::2])
          and all(line.startswith("    ") and "kelpalog" in line for line in pairs[1::2]),
          "--help opens with ten explained examples: %r" % lines[:8])
    result = run(["--version"])
    check(result.returncode == 0 and re.fullmatch(rb"kelpalog \d+\.\d+\.\d+\n", result.stdout), "--version: %r" % result.stdout)


# --- pipes: standard input and a reader that goes away -------------------------------------------


def pipes():
    from_file = run(PIN + [SAMPLE]).stdout
    data = open(os.path.join(ROOT, SAMPLE), "rb").read()
    check(run(PIN + ["-"], input=data).stdout == from_file, "standard input from a pipe differs from the file")
    with open(os.path.join(ROOT, SAMPLE), "rb") as f:
        check(run(PIN + ["-"], stdin=f).stdout == from_file, "standard input from a file differs from the file")
    # A long stream goes through the moving window as files do: the same items, at the offsets
    # of each copy in the stream.
    check(run(PIN + ["-"], input=data * 100).stdout == copies(from_file, len(data), 100),
          "a long stream on standard input differs from the files")
    # No FILE: standard input, when it is no terminal, as grep and less read it.
    check(run(PIN, input=data).stdout == from_file, "standard input without - differs from the file")
    if os.name == "posix" and not PROGRAM.runner:
        import pty
        controller, terminal = pty.openpty()
        on_terminal = run(PIN, stdin=terminal)
        os.close(terminal)
        os.close(controller)
        check((on_terminal.returncode, on_terminal.stderr) == (2, b"kelpalog: no input file (give - to read standard "
                                                                b"input)\n"), "no FILE and a terminal: %r" % (on_terminal,))
    piped_damage = run(PIN + ["-"], input=open(os.path.join(ROOT, DAMAGED), "rb").read())
    check(piped_damage.stdout == run(PIN + [DAMAGED]).stdout and b"standard input: skipped 5000 NUL bytes" in piped_damage.stderr,
          "a damaged log on standard input: %r" % piped_damage.stderr)

    # `kelpalog ... | head -1`: far more output than a pipe holds, and the reader leaves early.
    process = PROGRAM.popen(PIN + [SAMPLE] * 300, cwd=ROOT, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    first_line = process.stdout.readline()
    process.stdout.close()
    status, _, stderr = PROGRAM.finish(process)
    check(first_line.startswith(b"time\t"), "closed pipe: first line %r" % first_line)
    check((status, stderr) == (0, b""), "closed pipe: exit status %d, stderr %r" % (status, stderr))


# --- windows: what the Windows build does itself: expanding wildcards, file names beyond ASCII ----


def windows():
    # The help is this build's: no less, Ctrl-Break, and double quotes for cmd.exe.
    text = run(["--help"]).stdout.decode("utf-8")
    check(not re.search(r"\bless\b", text) and "Ctrl-Break" in text and '--name-regex "^ООО "' in text, "--help of the Windows build")
    three = run(PIN + ["--format", "csv", DAMAGED, ODD, PAGE])  # in the order of their names
    result = run(PIN + ["--format", "csv", FIXTURES + "/*.log"])
    check((result.returncode, result.stdout, result.stderr) == (0, three.stdout, three.stderr),
          "*.log: %r" % ((result.returncode, result.stderr),))
    result = run(PIN + [FIXTURES.replace("/", "\\") + "\\o?d_*.LOG"])
    check((result.returncode, result.stdout) == (0, run(PIN + [ODD]).stdout), "backslashes, '?' and case: %r" % result.stderr)
    for pattern in (FIXTURES + "/*.none", "tests/cl*/fixtures/odd_names.log"):  # no match; a folder's wildcard
        result = run([pattern])
        check((result.returncode, result.stderr.decode()) == (2, "kelpalog: %s: No such file or directory\n" % pattern),
              "%s: %r" % (pattern, (result.returncode, result.stderr)))
    result = run(PIN + ["--format", "csv", "--", "*.l?g"], cwd=os.path.join(ROOT, FIXTURES))
    check(result.stdout == three.stdout, "a pattern after --")

    with tempfile.TemporaryDirectory() as folder:
        sample = open(os.path.join(ROOT, SAMPLE), "rb").read()
        for name, data in (("журнал сеансов.log", sample), ("журнал.txt", b"plain text\n"), ("sample.logs", sample)):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        os.mkdir(os.path.join(folder, "folder.log"))
        expected = run(PIN + [SAMPLE]).stdout
        result = run(PIN + [os.path.join(folder, "журнал сеансов.log")])
        check((result.returncode, result.stdout) == (0, expected), "a Cyrillic file name: %r" % result.stderr)
        # Neither "sample.logs" (whose short name ends in .LOG) nor the folder match "*.log".
        result = run(PIN + [folder + "/*.log"])
        check((result.returncode, result.stdout) == (0, expected), "*.log among .logs and a folder: %r" % result.stderr)
        result = run(PIN + [folder + "/*.txt"])
        message = "kelpalog: %s/журнал.txt: not a Kelpa log (--force reads it anyway)\n" % folder
        check((result.returncode, result.stderr.decode()) == (1, message), "a Cyrillic name in a message: %r" % result.stderr)


# --- filters: names, local time and relative bounds, each against an independent reading ----------


def filters():
    items = jsonl(PIN + [SAMPLE])
    # --name: any of the texts, case folded as Python folds, and ё read as е either side (people
    # type е for ё); --name-regex as Python's re, ё as written.
    def fold(text):
        return text.casefold().replace("ё", "е")

    name_cases = [
        (["--name", "ёлкина"], lambda n: "елкина" in fold(n)),
        (["--name", "ЁЛКИНА МАРИЯ"], lambda n: "елкина мария" in fold(n)),
        (["--name", "елкина"], lambda n: "елкина" in fold(n)),
        (["--name", "ЕЛКИНА"], lambda n: "елкина" in fold(n)),
        (["--name", "федоров"], lambda n: "федоров" in fold(n)),
        (["--name", "лебёдев"], lambda n: "лебедев" in fold(n)),  # ё typed, е written
        (["--name", "EXAMPLE", "--name", "ромашка"], lambda n: "example" in n.casefold() or "ромашка" in n.casefold()),
        (["--name", "fëdorov"], lambda n: False),  # ë is not in the code page: no name holds it
        (["--name-regex", r"^[А-Я]\w+ [А-Я]\.[А-Я]\.$"], lambda n: re.search(r"^[А-Я]\w+ [А-Я]\.[А-Я]\.$", n)),
        (["--name-regex", "(?i)ЁЛ", "--name", "мария"], lambda n: "ёл" in n.casefold() and "мария" in n.casefold()),
    ]
    for args, wanted in name_cases:
        got = jsonl(PIN + args + [SAMPLE])
        expected = [i for i in items if wanted(i["name"])]
        check(got == expected, "%s: %d items, expected %d" % (" ".join(args), len(got), len(expected)))
    for text in ("елкина", "федоров", "лебёдев"):
        check(len(jsonl(PIN + ["--name", text] + [SAMPLE])) > 0, "--name %s: the sample's case selects nothing" % text)

    # --grep: the items whose record's text (from its first separator to the end of its name line,
    # the CR LF between them) Python's re finds the pattern in, the text read at the item's offset.
    data = open(os.path.join(ROOT, SAMPLE), "rb").read()

    def record_text(item):
        start = item["offset"]
        return data[start:data.index(b"\r\n", data.index(b"\r\n", start) + 2)].decode("cp866")

    grep_cases = [
        [r"Conn\.ID 104\d\r\n"],  # the direction line's end
        [r"^■ Входящее"],  # the separator, as UTF-8
        [r"(?m)^28/12 1[12]:", r"\d\d/12 09:0\d:\d\d ■ [^,]*Мария"],  # the name line's stamp; any of two
        [r"time: 0:0[0-3]:\d\d$"],  # the name line's end
        [r"msgs 7/"],
        [r"Conn\.ID 1041,"],  # no record
    ]
    for patterns in grep_cases:
        args = [arg for pattern in patterns for arg in ("--grep", pattern)]
        got = jsonl(PIN + args + [SAMPLE])
        expected = [i for i in items if any(re.search(p, record_text(i)) for p in patterns)]
        check(got == expected, "%s: %d items, expected %d" % (" ".join(args), len(got), len(expected)))
        check(patterns[0].endswith(",") or 0 < len(got) < len(items), "%s selects none or all" % " ".join(args))
    # On threads as on one: a long stream, the items of each copy of the sample at their offsets.
    args = PIN + ["--grep", grep_cases[2][0], "--format", "tsv", "-"]
    one = run(args[:-1] + [SAMPLE]).stdout
    for jobs in ("1", "3"):
        check(run(["--jobs", jobs] + args, input=data * 300).stdout == copies(one, len(data), 300),
              "--grep --jobs %s on a long stream: not the items of each copy" % jobs)

    # --stats counts names beside the walk unless --jobs 1: the same summary either way.
    for args in (["--stats"], ["--stats", "--format", "jsonl", "--top", "100"]):
        check(run(PIN + args + [SAMPLE] * 3).stdout == run(PIN + args + ["--jobs", "1"] + [SAMPLE] * 3).stdout,
              "%s: --jobs 1 differs" % " ".join(args))

    # --local: the stamps' own clock and offset, the same instant and time_seconds as UTC.
    import datetime
    for zone, offset in (("MSK-3", "+03:00"), ("EST5EDT", "-05:00")):
        local = jsonl(["--today", "2026-01-05", "--tz", zone, "--local", SAMPLE])
        utc = jsonl(["--today", "2026-01-05", "--tz", zone, SAMPLE])
        check(all(i["time"].endswith(offset) and
                  datetime.datetime.fromisoformat(i["time"]).timestamp() == i["time_seconds"] for i in local),
              "--local --tz %s: times do not read as their offset and seconds" % zone)
        check([dict(i, time=None) for i in local] == [dict(i, time=None) for i in utc], "--local changed more than time")

    # Relative bounds and wall-clock times of the zone against the instants they stand for, with
    # --today pinning now: the sample's last day, which its last stamp lies in.
    day = ["--today", "2026-01-03", "--tz", "MSK-3", "--format", "jsonl", SAMPLE]
    relative_cases = [
        (["--since", "today"], ["--since", "2026-01-03T00:00:00+03:00"]),
        (["--since", "yesterday", "--until", "yesterday"], ["--since", "2026-01-02T00:00+03:00", "--until", "2026-01-02T23:59:59+03:00"]),
        (["--until", "today"], ["--until", "2026-01-03T23:59:59+03:00"]),
        (["--since", "-36h"], ["--since", "2026-01-02T11:59:59+03:00"]),
        (["--since", "-9h"], ["--since", "2026-01-03T14:59:59+03:00"]),
        (["--since", "-3d", "--until", "-2d"], ["--since", "2025-12-31T23:59:59+03:00", "--until", "2026-01-01T23:59:59+03:00"]),
        (["--since", "2026-01-02T09:00", "--until", "2026-01-02 13:00"], ["--since", "2026-01-02T06:00Z", "--until", "2026-01-02T10:00Z"]),
    ]
    for relative, absolute in relative_cases:
        got = run(relative + day)
        expected = run(absolute + day)
        check(got.returncode == 0 and got.stdout == expected.stdout and got.stdout.count(b"\n") > 0,
              "%s: not the items of %s" % (" ".join(relative), " ".join(absolute)))


# --- pager: standard output on a pseudo-terminal of 24 rows, with a PAGER that marks its lines ----


def on_terminal(args, env_changes, rows=24, errors=None):
    """Runs kelpalog with standard output on a pseudo-terminal; returns (exit status, output).
    Standard error's text goes to the list `errors` when one is given."""
    status, output, stderr = PROGRAM.on_terminal(args, env_changes, rows=rows)
    if errors is not None:
        errors.append(stderr.decode())
    return status, output


def pager():
    help_text = run(["--help"]).stdout.decode("utf-8")
    check("less -FRSX" in help_text and "SIGTERM" in help_text, "--help tells of this build's pager and signals")
    marking = {"PAGER": "sed 's/^/PAGED /'", "NO_COLOR": "1"}
    # The help is paged as the items are, and --no-pager keeps it off the pager.
    for args, paged in ((["--help"], True), (["--help", "--no-pager"], False)):
        status, text = on_terminal(args, marking)
        lines = text.splitlines()
        check(status == 0 and len(lines) > 24 and all(line.startswith(b"PAGED ") == paged for line in lines),
              "%s on a terminal: paged %s expected: %r" % (" ".join(args), paged, lines[:2]))
    status, long = on_terminal(PIN + [SAMPLE], marking)
    lines = long.splitlines()
    check(status == 0 and len(lines) == 82 and all(line.startswith(b"PAGED ") for line in lines)
          and lines[0].startswith(b"PAGED TIME "), "a long table on a terminal is not paged: %r" % lines[:2])
    short_args = PIN + ["--name", "support@", SAMPLE]  # seven lines
    status, short = on_terminal(short_args, marking)
    check(status == 0 and b"PAGED" not in short and short.count(b"\n") == 7, "a short output was paged: %r" % short)
    for args, env in ((["--no-pager"] + PIN + [SAMPLE], marking), (PIN + [SAMPLE], {"PAGER": ""})):
        status, output = on_terminal(args, env)
        check(status == 0 and b"PAGED" not in output and output.count(b"\n") == 82,
              "%s with PAGER=%r: paged or incomplete" % (" ".join(args[:1]), env["PAGER"]))
    # A pager that quits at once: the run ends quietly, as with a closed pipe.
    status, _ = on_terminal(PIN + [SAMPLE] * 200, {"PAGER": "head -c 1 >/dev/null"})
    check(status == 0, "a pager that quits early: exit status %d" % status)
    # In a pipe nothing changes, whatever PAGER says.
    piped = run(PIN + [SAMPLE], env=dict(os.environ, **marking))
    check(piped.stdout == run(PIN + [SAMPLE]).stdout, "a pipe's output went through the pager")

    # A pager that cannot be started: the items on the terminal all the same, and one line saying why.
    plain = on_terminal(PIN + [SAMPLE], {"PAGER": "", "NO_COLOR": "1"})[1]
    for pager_line, why in (("nosuchpager -R", "No such file or directory"), ("nosuchpager | cat", "nosuchpager not found"),
                            (FIXTURES, "Permission denied")):
        notes = []
        status, output = on_terminal(PIN + [SAMPLE], {"PAGER": pager_line, "NO_COLOR": "1"}, errors=notes)
        check((status, output) == (0, plain) and notes == ["kelpalog: cannot start the pager '%s': %s; writing to the terminal\n"
                                                           % (pager_line, why)],
              "PAGER=%s: exit status %d, %d lines, %r" % (pager_line, status, output.count(b"\n"), notes))

    # The pager gets SIGINT, SIGQUIT and SIGPIPE at their defaults and nothing blocked; kelpalog ignores the
    # Ctrl-C meant for the pager and waits for it.
    status, output = on_terminal(PIN + [SAMPLE], {"PAGER": "grep ^Sig[BI] /proc/self/status"})
    masks = dict(line.split(b":") for line in output.splitlines() if line.startswith(b"Sig"))
    wrong = [name for name, number in (("SIGINT", 2), ("SIGQUIT", 3), ("SIGPIPE", 13))
             if int(masks.get(b"SigIgn", b"ffff"), 16) >> (number - 1) & 1]
    check(status == 0 and not wrong and int(masks.get(b"SigBlk", b"1"), 16) == 0,
          "the pager's signals: ignored %r, %r" % (wrong, masks))
    status, output = on_terminal(PIN + [SAMPLE] * 20, {"PAGER": "sh -c 'kill -INT $PPID; kill -QUIT $PPID; cat'", "NO_COLOR": "1"})
    check(status == 0 and output.count(b"\n") == 1 + 81 * 20,
          "Ctrl-C while paging: exit status %d, %d lines" % (status, output.count(b"\n")))


# --- colours: the table on a terminal, unless NO_COLOR, TERM=dumb or --color never say otherwise --------

def colours():
    cases = [
        # arguments, environment, whether the output is coloured
        ([], {}, True),
        ([], {"NO_COLOR": "1"}, False),
        ([], {"NO_COLOR": ""}, True),
        ([], {"TERM": "dumb"}, False),
        (["--color", "never"], {}, False),
        (["--color=always"], {"NO_COLOR": "1", "TERM": "dumb"}, True),
        (["--format", "csv"], {}, False),
        (["--format", "csv", "--color", "always"], {}, False),
    ]
    for args, env, coloured in cases:
        status, output = on_terminal(["--no-pager"] + PIN + args + [SAMPLE], dict({"TERM": "xterm"}, **env))
        check(status == 0 and (b"\x1b[" in output) == coloured, "%s %r: coloured %s" % (" ".join(args), env, not coloured))
    # The colours set apart the time, the direction and the name, and fade the items without a time.
    table = run(PIN + ["--format", "table", "--color", "always", SAMPLE]).stdout.decode()
    first = table.splitlines()[1]
    check(first == "\x1b[36m2025-12-28 08:59:09+03:00  \x1b[0m\x1b[33mout        \x1b[0m     4       60    0:03:23      1041         119  "
                   "\x1b[1msupport@example.ru\x1b[0m", "the coloured table's first item: %r" % first)
    check(re.sub("\x1b\\[[0-9;]*m", "", table) == run(PIN + ["--format", "table", SAMPLE]).stdout.decode(),
          "the coloured table without its colours is not the plain table")
    undated = run(["--today", "2026-01-05", "--tz", "MSK-3", "--format", "table", "--color", "always", ODD]).stdout
    faint = [line for line in undated.splitlines() if line.startswith(b"\x1b[2m")]
    check(faint and all(line.startswith(b"\x1b[2m-  ") and line.endswith(b"\x1b[0m") for line in faint),
          "items without a time are not faint: %r" % faint[:1])


# --- lnav: the shipped format, installed in a private home, reads the JSON lines -----------------


def lnav():
    import shutil
    if shutil.which("lnav") is None:
        print("note: lnav is not installed (scripts/setup installs it), its test is skipped")
        return
    items = jsonl(PIN + [SAMPLE])
    expected = {d: (sum(1 for i in items if i["direction"] == d), sum(i["c_number"] for i in items if i["direction"] == d))
                for d in ("in", "out")}
    check(expected["in"][0] == 56 and expected["out"][0] == 25, "the sample's directions: %r" % expected)
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        installed = subprocess.run(["lnav", "-i", os.path.join(ROOT, "cli", "kelpalog_lnav.json")], env=env,
                                   capture_output=True, stdin=subprocess.DEVNULL, timeout=60)
        check(installed.returncode == 0, "lnav -i: %r" % installed.stderr)
        for extra in ([], ["--local"]):
            path = os.path.join(home, "items.jsonl")
            with open(path, "wb") as f:
                f.write(run(PIN + extra + ["--format", "jsonl", SAMPLE]).stdout)
            query = ";SELECT direction, count(*), typeof(c_number), sum(c_number) FROM kelpalog GROUP BY direction"
            result = subprocess.run(["lnav", "-n", "-c", query, path], env=env, capture_output=True,
                                    stdin=subprocess.DEVNULL, timeout=60)
            rows = [line.split() for line in result.stdout.decode().splitlines()[1:]]
            got = {row[0]: (int(row[1]), int(row[3])) for row in rows if row[2] == "integer"}
            check(got == expected, "lnav %s: %r, expected %r" % (" ".join(extra), result.stdout, expected))
            # The log view: each stamped item on one line of its own, none spilling onto more.
            stamped = [item for item in items if item["time"] is not None]
            view = subprocess.run(["lnav", "-n", "-c", ":goto 0", path], env=env, capture_output=True,
                                  stdin=subprocess.DEVNULL, timeout=60).stdout.decode().splitlines()
            check(len(view) == len(stamped) and all(re.match(r"\d{4}-\d\d-\d\dT", line) for line in view)
                  and stamped[0]["name"] in view[0],
                  "lnav %s: %d view lines for %d items: %r" % (" ".join(extra), len(view), len(stamped), view[:3]))


# --- compressed: archives recognised by their first bytes, made here with the system's tools ------

COMPRESSORS = [("gzip", ".gz"), ("xz", ".xz"), ("zstd", ".zst"), ("bzip2", ".bz2")]


def compressed():
    plain = open(os.path.join(ROOT, SAMPLE), "rb").read()
    expected = run(PIN + [SAMPLE]).stdout
    big = plain * 40
    whole_big = run(PIN + ["-"], input=big)
    big_items = whole_big.stdout.splitlines()
    with tempfile.TemporaryDirectory() as folder:
        for tool, suffix in COMPRESSORS:
            packed = subprocess.run([tool, "-c"], input=plain, capture_output=True, check=True).stdout
            # A misleading name: the first bytes decide, not the name.
            path = os.path.join(folder, "mail" + suffix + ".log")
            with open(path, "wb") as f:
                f.write(packed)
            check(run(PIN + [path]).stdout == expected, "%s file: items differ" % tool)
            check(run(PIN + ["-"], input=packed).stdout == expected, "%s on standard input: items differ" % tool)
            # Members or streams back to back (`cat a.gz b.gz`) are read one after the other.
            check(run(PIN + ["-"], input=packed + packed).stdout == copies(expected, len(plain), 2),
                  "%s: concatenated streams" % tool)

            # Cut short: the items decoded before the cut are written, then what the reading saw
            # (the stamps of the copies run backwards), then the file is named. bzip2's smallest
            # blocks, so that whole blocks come before the cut.
            packed_big = subprocess.run([tool, "-c", "-1"], input=big, capture_output=True, check=True).stdout
            cut = os.path.join(folder, "cut" + suffix)
            with open(cut, "wb") as f:
                f.write(packed_big[:-40])
            result = run(PIN + [cut])
            lines = result.stdout.splitlines()
            notes = whole_big.stderr.decode().replace("standard input", cut)
            check(result.returncode == 2 and result.stderr.decode() == notes + "kelpalog: %s: truncated %s data\n" % (cut, tool),
                  "%s cut short: exit status %d, stderr %r" % (tool, result.returncode, result.stderr))
            # The last item may be one whose record the cut went through.
            check(1 < len(lines) < len(big_items) and lines[:-1] == big_items[: len(lines) - 1],
                  "%s cut short: %d of %d items, or not the first ones" % (tool, len(lines), len(big_items)))
            damaged = bytearray(packed_big)
            damaged[len(damaged) // 2: len(damaged) // 2 + 64] = bytes(64)
            result = run(PIN + ["-"], input=bytes(damaged))
            check(result.returncode == 2 and result.stderr.splitlines()[-1].startswith(b"kelpalog: standard input: damaged " + tool.encode()),
                  "%s damaged on standard input: exit status %d, stderr %r" % (tool, result.returncode, result.stderr))


def main():
    global PROGRAM, RUNNER
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--update", action="store_true", help="rewrite the golden files")
    parser.add_argument("groups", nargs="+", choices=["golden", "parse_back", "errors", "pipes", "windows",
                                                      "compressed", "filters", "pager", "colours", "lnav"])
    PROGRAM, args = harness.program_from_arguments(parser)
    RUNNER = PROGRAM.runner
    for group in args.groups:
        if group == "golden":
            golden(args.update)
        else:
            globals()[group]()
    return harness.result()


if __name__ == "__main__":
    sys.exit(main())
