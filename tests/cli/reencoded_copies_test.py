#!/usr/bin/env python3
"""kelpalog on copies of a log that someone opened and saved again: a table of copies of one small
log, each made here with Python's own codecs and zipfile, with what must come of it. A copy in
UTF-8 or UTF-16 gives the very items of the original, with one note naming what was found; a
copy whose framing is lost (Windows-1251) or that is packed (zip) is refused with exit status 1
and a message saying what it is. Then the rule for a log with no records yet: a fresh log's few
session lines read as a log of no items, thousands of them do not.

  reencoded_copies_test.py [--runner CMD] --binary PATH   (CMD runs the binary, e.g. under wine64;
                                                          its exit status 77 skips the test)
"""

import argparse
import gzip
import io
import os
import select
import subprocess
import sys
import tempfile
import time
import zipfile

import harness

PIN = ["--today", "2026-01-05", "--tz", "MSK-3"]
CRLF = "\r\n"


def log_text():
    """A session with records of both directions, and names with the letters Ё and Ш (whose byte
    has no character in Windows-1251)."""
    lines = ["30/12 09:00:00 Журнал сеансов связи открыт, Kelpa 3.2",
             "30/12 09:00:05 Соединение с mail.example.ru:110"]
    records = [("Входящее", "Ёлкина Мария", "1/10 time: 0:00:05"),
               ("Исходящее", "Смирнова Е.В.", "2/20 time: 0:01:06"),
               ("Входящее", "Кузнецов Ш.", "3/30 time: 0:00:07"),
               ("Исходящее", "Шилова Анна", "0/1 time: 1:02:03")]
    for index, (direction, name, numbers) in enumerate(records):
        seconds = 10 + 10 * index
        lines.append("30/12 09:00:%02d ■ %s сообщение Conn.ID %d" % (seconds, direction, 1041 + index))
        lines.append("30/12 09:00:%02d ■ %s, msgs %s" % (seconds + 2, name, numbers))
    lines.append("30/12 09:01:00 Сеанс завершён")
    return "".join(line + CRLF for line in lines)


TEXT = log_text()
LOG = TEXT.encode("cp866")


def read_as_windows1251(data):
    """What a Russian Windows makes of bytes that do not say their encoding: each byte the
    character Windows-1251 gives it (0x98, which has none, as U+0098, as Windows reads it)."""
    return "".join("\x98" if b == 0x98 else bytes([b]).decode("cp1251") for b in data)


def zipped(data):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("mail.log", data)
    return buffer.getvalue()


def converted(name, what):
    return "kelpalog: %s: the text is %s (re-saved by an editor?); read it converted back\n" % (name, what)


def refused(name, why):
    return "kelpalog: %s: %s\n" % (name, why)


WINDOWS1251 = ("the text is Windows-1251, not CP866 (re-saved by an editor?); Windows-1251 has no character "
               "for the record separator, so no record can be read from it: read the original log")
ZIP = "a zip archive: unpack it first"
NOT_A_LOG = "not a Kelpa log (--force reads it anyway)"

# name, the copy's file name, its bytes, arguments, exit status, whether its items are the
# original's (else there are none), standard error (given the path).
CASES = [
    ("UTF-8", "mail.log", TEXT.encode("utf-8"), [], 0, True,
     lambda p: converted(p, "UTF-8, not CP866")),
    ("UTF-8 with a byte-order mark", "mail.log", TEXT.encode("utf-8-sig"), [], 0, True,
     lambda p: converted(p, "UTF-8 with a byte-order mark, not CP866")),
    ("UTF-16LE with a byte-order mark (Notepad's Unicode)", "mail.log", b"\xff\xfe" + TEXT.encode("utf-16-le"),
     [], 0, True, lambda p: converted(p, "UTF-16LE with a byte-order mark, not CP866")),
    ("UTF-16BE with a byte-order mark", "mail.log", b"\xfe\xff" + TEXT.encode("utf-16-be"), [], 0, True,
     lambda p: converted(p, "UTF-16BE with a byte-order mark, not CP866")),
    ("UTF-16LE without a mark", "mail.log", TEXT.encode("utf-16-le"), [], 0, True,
     lambda p: converted(p, "UTF-16LE, not CP866")),
    ("read as Windows-1251, saved as UTF-8", "mail.log", read_as_windows1251(LOG).encode("utf-8"), [], 0, True,
     lambda p: converted(p, "CP866 read as Windows-1251 and saved as UTF-8")),
    ("read as Windows-1251, saved as UTF-16LE", "mail.log", b"\xff\xfe" + read_as_windows1251(LOG).encode("utf-16-le"), [], 0, True,
     lambda p: converted(p, "CP866 read as Windows-1251 and saved as UTF-16LE with a byte-order mark")),
    ("UTF-8, then compressed", "mail.log.gz", gzip.compress(TEXT.encode("utf-8")), [], 0, True,
     lambda p: converted(p, "UTF-8, not CP866")),
    ("UTF-8, --stats", "mail.log", TEXT.encode("utf-8"), ["--stats"], 0, True,
     lambda p: converted(p, "UTF-8, not CP866")),
    ("Windows-1251", "mail.log", TEXT.encode("cp1251", errors="replace"), [], 1, False,
     lambda p: refused(p, WINDOWS1251)),
    ("Windows-1251, forced", "mail.log", TEXT.encode("cp1251", errors="replace"), ["--force"], 1, False,
     lambda p: refused(p, WINDOWS1251)),
    ("a zip archive", "mail.zip", zipped(LOG), [], 1, False, lambda p: refused(p, ZIP)),
    ("a zip archive, forced", "mail.zip", zipped(LOG), ["--force"], 1, False, lambda p: refused(p, ZIP)),
]


def session_lines(count):
    """Session lines without the letter х, which TestBlock would take for the log's mark."""
    text = "30/12 09:00:00 Журнал сеансов связи открыт, Kelpa 3.2" + CRLF
    for i in range(count - 1):
        text += "30/12 %02d:%02d:00 Соединение с mail.example.ru:110" % (10 + i // 60 % 14, i % 60) + CRLF
    return text.encode("cp866")


# A log just rotated holds a few lines and no record; a file of thousands of them is no such log.
EMPTY_LOG_CASES = [
    ("a fresh log's session lines", session_lines(20), 0, ""),
    ("a thousand session lines", session_lines(1000), 1, lambda p: refused(p, NOT_A_LOG)),
]


def items_before_the_pipe_ends(program, args, data, lines, timeout=harness.PATIENCE):
    """The first `lines` lines that kelpalog writes while its standard input is still open."""
    process = program.popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    process.stdin.write(data)
    process.stdin.flush()
    out = b""
    deadline = time.monotonic() + timeout
    while out.count(b"\n") < lines and time.monotonic() < deadline:
        ready, _, _ = select.select([process.stdout], [], [], 0.1)
        if ready:
            chunk = os.read(process.stdout.fileno(), 65536)
            if not chunk:
                break
            out += chunk
    process.stdin.close()
    program.finish(process)
    return out.decode("utf-8", "replace")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    program, _ = harness.program_from_arguments(parser)

    def run(args, stdin=None):
        result = program.run(PIN + args, input=stdin)
        return result.returncode, result.stdout.decode("utf-8", "replace"), result.stderr.decode("utf-8", "replace")

    failures = 0

    def check(name, got, expected):
        nonlocal failures
        if got != expected:
            failures += 1
            print("FAIL %s:\n  got      %r\n  expected %r" % (name, got, expected))
            harness.explain()
        else:
            print("ok   %s: exit status %d" % (name, expected[0]))

    with tempfile.TemporaryDirectory() as folder:
        original = os.path.join(folder, "original.log")
        with open(original, "wb") as f:
            f.write(LOG)
        items = {}
        for args in ([], ["--stats"]):
            status, out, err = run(args + [original])
            items[tuple(args)] = out
            check("the original" + (", --stats" if args else ""), (status, err), (0, ""))
        rows = items[()].splitlines()
        check("the original's items", (0, len(rows)), (0, 5))  # the header and four records

        for name, file_name, data, args, status, same_items, stderr in CASES:
            path = os.path.join(folder, file_name)
            with open(path, "wb") as f:
                f.write(data)
            check(name, run(args + [path]),
                  (status, items[tuple(args)] if same_items else "", stderr(path)))
            os.remove(path)

        # Through a pipe, a copy is told by its first bytes as well.
        check("UTF-16LE through standard input", run(["-"], stdin=b"\xff\xfe" + TEXT.encode("utf-16-le")),
              (0, items[()], converted("standard input", "UTF-16LE with a byte-order mark, not CP866")))

        # A copy through a pipe that stays open: its items come as its records do.
        got = items_before_the_pipe_ends(program, PIN + ["-"], TEXT.encode("utf-8"), len(rows))
        check("UTF-8 through a pipe that stays open", (0, got), (0, items[()]))

        # Merged with the original: the copy's items beside the original's, the zip refused.
        copy = os.path.join(folder, "copy.log")
        with open(copy, "wb") as f:
            f.write(TEXT.encode("utf-8-sig"))
        archive = os.path.join(folder, "mail.zip")
        with open(archive, "wb") as f:
            f.write(zipped(LOG))
        merged = [items[()].splitlines()[0]] + sorted(rows[1:] * 2, key=lambda row: row.split("\t")[1])
        check("--merge of the original, a copy and a zip", run(["--merge", original, copy, archive]),
              (1, "\n".join(merged) + "\n",
               converted(copy, "UTF-8 with a byte-order mark, not CP866") + refused(archive, ZIP)))

        for name, data, status, stderr in EMPTY_LOG_CASES:
            path = os.path.join(folder, "fresh.log")
            with open(path, "wb") as f:
                f.write(data)
            header = items[()].splitlines()[0] + "\n" if status == 0 else ""
            check(name, run([path]), (status, header, stderr(path) if callable(stderr) else stderr))

    if failures:
        print("%d case(s) failed" % failures)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
