#!/usr/bin/env python3
"""kelpalog on terminals of two widths (pseudo-terminals of 80x24 and 160x40): at 80 columns the
table is compact, every line fits and names of 30 characters are whole; at 160 it has every
column; the --stats bars take the room the line leaves, at most 60 characters.

  terminal_width_test.py --binary PATH   (exits 77, skipped, where there is no pseudo-terminal)
"""

import argparse
import os
import re
import sys
import tempfile

import harness
from harness import PIN, check

PROGRAM = None
ESCAPES = re.compile(r"\x1b\[[0-9;]*m")
# Thirty characters, and a shorter one.
NAMES = ["Бухгалтерия ООО Ромашка: касса", "Ёлкина Мария Сергеевна", "support@example.ru"]


def write_log(path):
    text = b""
    for number in range(12):
        name = NAMES[number % len(NAMES)]
        stamp = b"%02d/01 %02d:00:00" % (2 + number // 4, 8 + number)
        text += stamp + b" \xfe " + "Входящее".encode("cp866") + b" Conn.ID %d\r\n" % number
        text += stamp + b" \xfe " + name.encode("cp866") + b", msgs %d/%d time: 0:00:07\r\n" % (number, 100 * number)
    with open(path, "wb") as f:
        f.write(text)


def shown(args, rows, columns):
    status, out, err = PROGRAM.on_terminal(PIN + ["--no-pager"] + args, rows=rows, columns=columns)
    check(status == 0 and err == b"", "%r at %d columns: status %r, %r" % (args, columns, status, err))
    return [ESCAPES.sub("", line) for line in out.decode("utf-8").splitlines()]


def table(log):
    narrow = shown([log], 24, 80)
    # The times have no offset there: the header names their zone.
    check(narrow[0].split() == ["TIME", "(MSK-3)", "DIRECTION", "MSGS", "KB", "NAME"],
          "the header at 80 columns: %r" % narrow[0])
    check(all(len(line) <= 80 for line in narrow), "a line wider than 80 columns:\n" + "\n".join(narrow))
    check(len(NAMES[0]) == 30 and sum(line.endswith("  " + NAMES[0]) for line in narrow) == 4,
          "the 30-character name is not whole at 80 columns:\n" + "\n".join(narrow))
    check(re.match(r"2026-01-02 08:00:00  in ", narrow[1]) is not None, "the time at 80 columns: %r" % narrow[1])
    # A zone's name longer than the time widens its column, and the rows stay under the header.
    moscow = shown(["--tz", "Europe/Moscow", log], 24, 80)
    check(moscow[0].startswith("TIME (Europe/Moscow)  DIRECTION") and moscow[1].startswith("2026-01-02 08:00:00   in ")
          and all(len(line) <= 80 for line in moscow), "--tz Europe/Moscow at 80:\n" + "\n".join(moscow[:3]))
    utc = shown(["--utc", log], 24, 80)
    check(utc[0].startswith("TIME (UTC)  ") and utc[1].startswith("2026-01-02 05:00:00  "), "--utc at 80: %r" % utc[:2])

    wide = shown([log], 40, 160)
    check(wide[0].split() == ["TIME", "DIRECTION", "MSGS", "KB", "CLOCK", "C_NUMBER", "OFFSET", "NAME"],
          "the header at 160 columns: %r" % wide[0])
    check(wide[1].startswith("2026-01-02 08:00:00+03:00  in ") and wide[1].endswith("  " + NAMES[0]),
          "a row at 160 columns: %r" % wide[1])
    # Into a pipe the table is the full one whatever the terminal.
    piped = PROGRAM.run(PIN + ["--format", "table", log]).stdout.decode().splitlines()
    check(piped[0].split() == wide[0].split(), "the table in a pipe: %r" % piped[0])


def bars(log):
    for columns, longest in ((60, None), (80, None), (160, 60)):
        lines = shown(["--stats", log], 24, columns)
        days = [line for line in lines if line.startswith("2026-01-0")]
        check(days and all(len(line) <= columns for line in lines),
              "--stats wider than %d columns:\n%s" % (columns, "\n".join(lines)))
        cells = len(days[0].rstrip("█▏▎▍▌▋▊▉ ").rstrip())
        bar = max(len(line) - len(line.rstrip("█")) for line in days)
        expected = longest or columns - cells - 2
        check(bar == expected, "--stats at %d columns: the longest bar is %d, not %d:\n%s"
              % (columns, bar, expected, "\n".join(days)))


def main():
    global PROGRAM
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    PROGRAM, _ = harness.program_from_arguments(parser)
    if os.name != "posix" or PROGRAM.runner:
        print("no pseudo-terminal through a runner")
        return harness.SKIPPED
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, "office.log")
        write_log(log)
        table(log)
        bars(log)
    return harness.result()


if __name__ == "__main__":
    sys.exit(main())
