#!/usr/bin/env python3
"""kelpalog on logs that change while they are read.

  live_logs_test.py --binary PATH GROUP...      groups: shrink, follow, wait_for_file, tail,
                                                follow_empty, follow_names, follow_many
  live_logs_test.py --runner CMD --binary PATH  the binary run through CMD (wine64 for
                                                kelpalog.exe); exits 77, skipped, when CMD says
                                                with 77 that it cannot run it

shrink: a log truncated while kelpalog reads it (as rotation by copy-and-truncate does) ends the
run with status 2 and a message naming the file, never with a signal; the items (or with
--all-lines the lines) written before are whole lines of a whole read, none made of lost bytes.

follow: a writer appends to a log in pieces cut anywhere (mid-stamp, mid-record, between a
record's two lines), rotates it by rename and by copy and truncate, and kelpalog --follow must
write the items of the three files read whole, each once, in order, and end cleanly on SIGTERM
(on Windows on Ctrl-C, which Wine makes of SIGINT).

wait_for_file: -F waits for a log that is not there yet and reads it from its start when it comes,
says once that it went away when it is deleted, and reads the one made again under its name.

tail: --follow starts with the last items as tail does (-n), and a record whose second line went
with the old text of a log copied and truncated is reported in one line.
follow_empty: an empty log is followed in silence, and gives its records when they come.

follow_many: two files followed at once, as tail follows them: each item's line names its file in
the first column, the header row comes once, each file keeps its own rotation and its notes name
it; the table shows "==> name <==" when the file changes.

follow_names: a record whose name begins with В or И (a direction line's letters) comes as soon
as its name line is complete, as every other record does, not after --hold.
"""

import argparse
import os
import random
import signal
import subprocess
import sys
import tempfile
import threading
import time

import harness
from harness import PATIENCE, PIN, SKIPPED, check, wait_for

OPENING = b"30/12 09:00:00 " + "Журнал сеансов связи открыт: их 3".encode("cp866") + b"\r\n"

PROGRAM = None  # a harness.Program: kelpalog, under its runner if it has one
RUNNER = []


def record(i, name="Абонент %d"):
    stamp = b"30/12 %02d:%02d:%02d" % (i // 3600 % 24, i // 60 % 60, i % 60)
    direction = "Входящее" if i % 2 else "Исходящее"
    return (stamp + b" \xfe " + direction.encode("cp866") + b" Conn.ID %d\r\n" % i + stamp + b" \xfe " +
            (name % i).encode("cp866") + b", msgs %d/%d time: 0:00:%02d\r\n" % (i % 7, i % 11, i % 60))


def shrink():
    # The file is mapped: its lost pages read as NUL bytes, on one thread or on several, under the
    # items' calls and under the lines that --all-lines writes of the text.
    for jobs in ("1", "2"):
        for mode in ([], ["--all-lines"]):
            shrink_under(jobs, mode)


def shrink_under(jobs, mode):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "mail.log")
        block = b"".join(record(i) for i in range(2000))
        with open(path, "wb") as log:
            log.write(OPENING)
            for _ in range(200):  # about 30 MiB: far more than a pipe and the output buffer hold
                log.write(block)
        # Its output (about 32 MB) cannot all be kept within --max-memory's share for it, so the
        # run is surely still reading when the file is cut, however slowly this test goes on.
        args = ["--jobs", jobs, "--max-memory", "32M"] + mode + PIN + [path]
        jobs = " ".join([jobs] + mode)
        whole = PROGRAM.run(args)
        check(whole.returncode == 0, "shrink, jobs %s: the whole log reads" % jobs)
        program = PROGRAM.popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        first = os.read(program.stdout.fileno(), 1)  # it runs, and soon waits on the full pipe
        os.truncate(path, 1000)
        status, rest, errors = PROGRAM.finish(program)
        out = first + rest
        check(status == 2, "shrink, jobs %s: status 2, got %s" % (jobs, status))
        check(b"mail.log: the file shrank while it was read" in errors, "shrink, jobs %s: message: %r" % (jobs, errors))
        check(out.endswith(b"\n") and whole.stdout.startswith(out), "shrink, jobs %s: whole lines of a whole read" % jobs)
        check(out.count(b"\n") > 100, "shrink, jobs %s: the items before were written" % jobs)


def append_in_pieces(path, data, generator):
    at = 0
    with open(path, "ab") as log:
        while at < len(data):
            step = generator.randint(1, 120)
            log.write(data[at:at + step])
            log.flush()
            at += step
            time.sleep(generator.choice([0, 0, 0.001, 0.01]))


def follow():
    generator = random.Random(14)
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "mail.log")
        first = OPENING + b"".join(record(i) for i in range(0, 40))
        second = b"".join(record(i) for i in range(40, 90))
        third = b"".join(record(i) for i in range(90, 130))
        with open(path, "wb") as log:
            log.write(first[:1000])  # the start is there before kelpalog is
        program = PROGRAM.popen(["--follow", "-n", "+1", "--hold", "30", "--format", "tsv"] + PIN + [path],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        pieces = []
        reader = threading.Thread(target=read_all, args=(program.stdout, pieces))
        reader.start()

        def shown(i):
            """Waits until the item of record(i) is written: the text before it has been read."""
            return wait_for("the item of Абонент %d" % i,
                            lambda: ("\tАбонент %d\t" % i).encode() in b"".join(pieces) or program.poll() is not None)

        append_in_pieces(path, first[1000:], generator)
        shown(39)
        os.rename(path, path + ".1")  # rotation by rename: the old file is read to its end first
        append_in_pieces(path, second, generator)
        shown(89)
        with open(path, "rb") as log, open(path + ".2", "wb") as copy:  # by copy and truncate
            copy.write(log.read())
        os.truncate(path, 0)
        append_in_pieces(path, third, generator)
        shown(129)
        # On Windows Ctrl-C, which Wine makes of SIGINT.
        status, _, errors = PROGRAM.stop(program, signal.SIGINT if RUNNER else signal.SIGTERM)
        reader.join()
        out = b"".join(pieces)
        check(status == 0, "follow: status 0 after the stop signal, got %s" % status)
        expected = b""
        for name in ["mail.log.1", "mail.log.2", "mail.log"]:
            whole = PROGRAM.run(["--force", "--format", "tsv"] + PIN + [os.path.join(folder, name)])
            expected += whole.stdout if not expected else whole.stdout.split(b"\n", 1)[1]
        check(out == expected, "follow: the items of the three files, each once: %d lines, %d expected"
              % (out.count(b"\n"), expected.count(b"\n")))
        check(expected.count(b"\n") == 131, "follow: the expected output has every record")
        notes = errors.decode().splitlines()
        check(len(notes) == 2 and "replaced" in notes[0] and "truncated" in notes[1],
              "follow: one line per rotation: %r" % notes)


def follow_many():
    generator = random.Random(35)
    with tempfile.TemporaryDirectory() as folder:
        paths = [os.path.join(folder, name) for name in ("a.log", "b.log")]
        texts = {paths[0]: OPENING + b"".join(record(i) for i in range(0, 20)),
                 paths[1]: OPENING + b"".join(record(i) for i in range(100, 105))}
        for path in paths:
            with open(path, "wb") as log:
                log.write(texts[path])
        program = PROGRAM.popen(["--follow", "-n", "+1", "--hold", "30", "--format", "tsv"] + PIN + paths,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        pieces = []
        reader = threading.Thread(target=read_all, args=(program.stdout, pieces))
        reader.start()

        def shown(path, i):
            line = ("%s\t" % path).encode() + b"\t"
            return wait_for("the item of Абонент %d from %s" % (i, path),
                            lambda: any(line_of.startswith(line[:-1]) and ("\tАбонент %d\t" % i).encode() in line_of
                                        for line_of in b"".join(pieces).split(b"\n")) or program.poll() is not None)

        shown(paths[0], 19)
        shown(paths[1], 104)
        more = {paths[0]: b"".join(record(i) for i in range(20, 40)), paths[1]: b"".join(record(i) for i in range(105, 120))}
        append_in_pieces(paths[1], more[paths[1]], generator)
        append_in_pieces(paths[0], more[paths[0]], generator)
        shown(paths[0], 39)
        shown(paths[1], 119)
        os.rename(paths[1], paths[1] + ".1")  # b.log rotated by rename; a.log goes on
        newer = b"".join(record(i) for i in range(120, 130))
        append_in_pieces(paths[1], newer, generator)
        append_in_pieces(paths[0], record(40), generator)
        shown(paths[1], 129)
        shown(paths[0], 40)
        status, _, errors = PROGRAM.stop(program, signal.SIGINT if RUNNER else signal.SIGTERM)
        reader.join()
        lines = b"".join(pieces).decode().splitlines()
        check(status == 0, "follow_many: status 0 after the stop signal, got %s" % status)
        check(lines[0].startswith("file\ttime\t") and not any(line.startswith("file\t") for line in lines[1:]),
              "follow_many: one header row, with the file's column first: %r" % lines[:2])
        for path, ranges in ((paths[0], [range(0, 41)]), (paths[1], [range(100, 120), range(120, 130)])):
            names = [line.split("\t")[4] for line in lines[1:] if line.split("\t")[0] == path]
            expected = ["Абонент %d" % i for numbers in ranges for i in numbers]
            check(names == expected, "follow_many: %s's items, each once, in order: %r" % (path, names))
        notes = errors.decode().splitlines()
        check(len(notes) == 1 and paths[1] in notes[0] and "replaced" in notes[0],
              "follow_many: one note, naming the rotated file: %r" % notes)

        # The table: tail's banner each time the file changes, none for the header row.
        program = PROGRAM.popen(["--follow", "-n", "2", "--format", "table"] + PIN + paths,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        got = collect(program.stdout, 8)  # the header, two banners, a blank line, two items each
        banners = [line for line in got.decode().splitlines() if line.startswith("==> ")]
        other = paths[1] if banners[-1] == "==> %s <==" % paths[0] else paths[0]
        append_in_pieces(other, record(200), generator)
        got += collect(program.stdout, 3)  # a blank line, the banner, the item
        append_in_pieces(other, record(201), generator)
        got += collect(program.stdout, 1)  # the same file again: no banner
        PROGRAM.stop(program)
        shown_lines = got.decode().splitlines()
        check(shown_lines[0].startswith("TIME") and len(banners) == 2
              and shown_lines[-4:] == ["", "==> %s <==" % other] + shown_lines[-2:]
              and shown_lines[-2].endswith("Абонент 200") and shown_lines[-1].endswith("Абонент 201"),
              "follow_many: the table's banners: %r" % shown_lines)


def read_all(stream, into):
    """Appends to `into` each piece `stream` gives, as it comes, until its end."""
    while True:
        piece = os.read(stream.fileno(), 65536)
        if not piece:
            return
        into.append(piece)


def tsv_lines(out):
    return out.decode().splitlines()[1:]


def follow_run(args, path):
    return PROGRAM.popen(["--hold", "30", "--format", "tsv"] + PIN + args + [path],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def collect(stream, lines, timeout=PATIENCE):
    """What the program writes to `stream` until it has written `lines` lines; after the timeout a
    failure says what was missing."""
    return harness.read_lines(stream, lines, timeout)


def wait_until_read(program, path, offset, timeout=PATIENCE):
    """Waits until the program has read its open `path` up to `offset` (Linux's /proc)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        folder = "/proc/%d/fd" % program.pid
        for fd in os.listdir(folder):
            try:
                if os.readlink(os.path.join(folder, fd)) != path:
                    continue
                with open("/proc/%d/fdinfo/%s" % (program.pid, fd)) as info:
                    if int(info.readline().split()[1]) >= offset:
                        return
            except OSError:
                pass
        time.sleep(0.01)
    check(False, "%s was not read up to offset %d" % (path, offset))


def stop(program, out=b"", errors=b""):
    """Ends a follow with SIGTERM; its items as TSV lines and its notes, with what came before."""
    time.sleep(0.2)  # room for an item too many to show up (a slow machine only hides one)
    status, more_out, more_errors = PROGRAM.stop(program)
    check(status == 0, "status 0 after SIGTERM, got %s" % status)
    return tsv_lines(out + more_out), (errors + more_errors).decode().splitlines()


def tail():
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "mail.log")
        with open(path, "wb") as log:
            log.write(OPENING + b"".join(record(i) for i in range(30)))
        later = b"".join(record(i) for i in range(30, 33))
        with open(path + ".more", "wb") as log:
            log.write(OPENING + b"".join(record(i) for i in range(33)))
        whole_later = tsv_lines(PROGRAM.run(["--format", "tsv"] + PIN + [path + ".more"]).stdout)
        # The last items of the text there, then each item as it comes, once.
        for args, first in ((["--follow"], 20), (["-F", "-n", "3"], 27), (["--follow", "-n", "+1"], 0),
                            (["--follow", "--lines", "all"], 0), (["--follow", "-n", "0"], 30),
                            (["--follow", "-n", "+29"], 28)):
            with open(path, "wb") as log:
                log.write(OPENING + b"".join(record(i) for i in range(30)))
            program = follow_run(args, path)
            shown = collect(program.stdout, 1 + max(0, 30 - first))  # the header and the first items
            if first == 30:  # -n 0 shows nothing to wait for: its reading is
                wait_until_read(program, path, os.path.getsize(path))
                time.sleep(0.2)
            with open(path, "ab") as log:
                log.write(later)
            shown += collect(program.stdout, 1 + len(whole_later[first:]) - shown.count(b"\n"))
            out, notes = stop(program, shown)
            check(out == whole_later[first:] and notes == [], "%s: %d items from %r, notes %r"
                  % (" ".join(args), len(out), out[:1], notes))
        # Without --follow, -n takes the last items of the whole run: in time order, the last item
        # of each copy; with --in-order, the last two of the file named last.
        result = PROGRAM.run(["--format", "tsv", "-n", "2"] + PIN + [path, path])
        check(tsv_lines(result.stdout) == whole_later[-1:] * 2, "-n 2 over two files: %r" % result.stdout[-200:])
        result = PROGRAM.run(["--format", "tsv", "-n", "2", "--in-order"] + PIN + [path, path])
        check(tsv_lines(result.stdout) == whole_later[-2:], "-n 2 --in-order over two files: %r"
              % result.stdout[-200:])

        # Without -F, a log not there is an error.
        missing = os.path.join(folder, "new.log")
        result = PROGRAM.run(["--follow"] + PIN + [missing])
        check(result.returncode == 2 and b"No such file or directory" in result.stderr,
              "--follow without -F on a missing file: %d %r" % (result.returncode, result.stderr))

        # An archive cannot be followed, and says so.
        packed = os.path.join(folder, "mail.log.1.gz")
        with open(packed, "wb") as log:
            log.write(subprocess.run(["gzip", "-c", path], capture_output=True, check=True).stdout)
        result = PROGRAM.run(["--follow", packed])
        check((result.returncode, result.stderr.decode()) ==
              (2, "kelpalog: %s: a gzip archive cannot be followed: it is written whole, never appended to "
                  "(read it without --follow)\n" % packed), "--follow on a gzip file: %r" % result.stderr)

        # Copied and truncated between a record's two lines: the first was read, the second went to the copy.
        head = OPENING + b"".join(record(i) for i in range(5))
        with open(path, "wb") as log:
            log.write(head)
        program = follow_run(["--follow", "-n", "+1"], path)
        shown = collect(program.stdout, 6)
        first_line, second_line = record(5).split(b"\r\n", 1)
        with open(path, "ab") as log:
            log.write(first_line + b"\r\n")
        wait_until_read(program, path, len(head) + len(first_line) + 2)
        # The second line lands in the copy alone, as when the writer adds it between kelpalog's last
        # read and the copy: a writer appending to the log itself could race kelpalog to it.
        with open(path, "rb") as log, open(path + ".1", "wb") as copy:
            copy.write(log.read() + second_line)
        os.truncate(path, 0)
        with open(path, "ab") as log:
            log.write(record(6))
        out, notes = stop(program, shown)
        check([line.split("\t")[3] for line in out] == ["Абонент %d" % i for i in (0, 1, 2, 3, 4, 6)],
              "copied and truncated mid-record: %r" % out)
        check(notes[1:] == ["kelpalog: %s: offset %d: a record was cut short when the file was rotated: its first line "
                            "was read, the rest went with the old text" % (path, len(head) + first_line.index(b"\xfe"))],
              "the record cut short is not reported: %r" % notes)


def wait_for_file():
    """-F on a log not there yet, which comes, goes away and is made again: each read from its
    start, told in one line a change."""
    timeout = PATIENCE  # Wine takes a while to start the program
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "new.log")
        program = PROGRAM.popen(["-F", "--hold", "30", "--format", "tsv"] + PIN + [path],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        errors = collect(program.stderr, 1, timeout)  # waiting: the file may now come
        texts = [OPENING + b"".join(record(i) for i in range(30)), OPENING + b"".join(record(i) for i in range(30, 35))]
        out = b""
        for number, (text, lines) in enumerate(zip(texts, (1 + 30, 5))):  # the header first
            with open(path, "wb") as log:
                log.write(text)
            out += collect(program.stdout, lines, timeout)
            if number == 0:
                os.remove(path)
                errors += collect(program.stderr, 2, timeout)  # it went away: one may come again
        time.sleep(0.2)  # room for an item too many to show up
        status, more_out, more_errors = PROGRAM.stop(program, signal.SIGINT if RUNNER else signal.SIGTERM)
        check(status == 0, "-F: status 0 after the stop signal, got %s" % status)
        expected = []
        for text in texts:
            with open(path, "wb") as log:
                log.write(text)
            expected += tsv_lines(PROGRAM.run(["--format", "tsv"] + PIN + [path]).stdout)
        check(tsv_lines(out + more_out) == expected, "-F: %d items of the two files' %d"
              % (len(tsv_lines(out + more_out)), len(expected)))
        notes = (errors + more_errors).decode().splitlines()
        check(notes == ["kelpalog: %s: %s" % (path, note) for note in (
            "No such file or directory; waiting for it to appear", "the file has appeared; following it",
            "the file is gone; waiting for it to appear again",
            "the file was replaced; following the new one from its start")], "-F notes: %r" % notes)


def follow_empty():
    """An empty log (just rotated) is waited on in silence, whether its records come or not."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "mail.log")
        for later in (b"", OPENING + record(1) + record(2)):
            open(path, "wb").close()
            program = PROGRAM.popen(["--follow", "--format", "tsv"] + PIN + [path],
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            wait_until_read(program, path, 0)  # the empty file is open
            with open(path, "ab") as log:
                log.write(later)
            whole = PROGRAM.run(["--format", "tsv"] + PIN + [path])
            out = collect(program.stdout, whole.stdout.count(b"\n")) if later else b""
            time.sleep(0.2)  # room for anything too many to show up
            status, more, errors = PROGRAM.stop(program)
            out += more
            what = "follow_empty, %d bytes later" % len(later)
            check((status, errors) == (0, b""), "%s: status %s, %r" % (what, status, errors))
            check(whole.returncode == 0 and out == whole.stdout, "%s: %r, not %r" % (what, out, whole.stdout))


def follow_names():
    """Each record is appended whole and waited for before the next comes. --hold is far longer
    than the wait, so that an item held back for more text would not come in it."""
    names = ["Иванов %d", "Васильев %d", "Абонент %d", "Ильин %d"]
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "mail.log")
        with open(path, "wb") as log:
            log.write(OPENING)
        program = PROGRAM.popen(["--follow", "--hold", "3600", "--format", "tsv"] + PIN + [path],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        shown = b""
        for i, name in enumerate(names):
            with open(path, "ab") as log:
                log.write(record(i, name))
            shown += collect(program.stdout, 2 + i - shown.count(b"\n"))  # the header first
        time.sleep(0.2)  # room for an item too many to show up
        status, more, _ = PROGRAM.stop(program, signal.SIGINT if RUNNER else signal.SIGTERM)
        check(status == 0, "follow_names: status 0 after the stop signal, got %s" % status)
        out = tsv_lines(shown + more)
        check([line.split("\t")[3] for line in out] == [name % i for i, name in enumerate(names)],
              "follow_names: each record as it comes: %r" % out)


def main():
    global PROGRAM, RUNNER
    parser = argparse.ArgumentParser()
    parser.add_argument("groups", nargs="+", choices=["shrink", "follow", "wait_for_file", "tail", "follow_empty",
                                                      "follow_names", "follow_many"])
    PROGRAM, args = harness.program_from_arguments(parser)
    RUNNER = PROGRAM.runner
    for group in args.groups:
        globals()[group]()
    return harness.result()


if __name__ == "__main__":
    sys.exit(main())
