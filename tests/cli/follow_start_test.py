#!/usr/bin/env python3
"""How kelpalog --follow and -n start, and how they stop.

  follow_start_test.py [--runner CMD] --binary PATH GROUP...

fifo: a FIFO under --follow and -F is read as it comes to its end, as standard input is: with no
writer yet it waits and ends on SIGTERM; its writer's items come out, and its writer closing it
ends the run; read without --follow it works as it always did. A device is read to its end, a
socket refused. (Linux only.)
device: on Windows a device under --follow is refused with status 2.
big: on a generated log of 200 MB, --follow shows the last 10 items having read a few MB of it
(/proc's count of bytes read, Linux only), the same items a whole walk ends with; SIGTERM during
the catch-up of --follow -n +1 ends it, well before the whole file has been walked.
same_items: -n N (and --follow -n N) gives the last N items of a whole walk, at the same times (the
years of the log's order), on logs across a year's end, rotated pairs, NUL runs, names that begin
with a direction letter, under every reading and with filters; what it says of the reading
concerns the part it read.
years: a log ending across a year's end, last written long ago, gives the years of its order with
-n 5 and --follow -n 5 as a whole walk does; records appended to it after the start, and those of
the file that replaces it (-F), take their years from now.
"""

import argparse
import datetime
import os
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

import harness
from harness import PIN, check, wait_for

PROGRAM = None
OPENING = b"20/12 09:00:00 " + "Журнал сеансов связи открыт: их 3".encode("cp866") + b"\r\n"
SAMPLE = os.path.join(harness.ROOT, "examples", "sample.log")


def stamp(day, month, second):
    return b"%02d/%02d %02d:%02d:%02d" % (day, month, second // 3600 % 24, second // 60 % 60, second % 60)


def record(i, day=30, month=12, name=None):
    """A record's two lines; i sets its time of day, its direction and its numbers."""
    when = stamp(day, month, (i * 37) % 86400)
    direction = "Входящее" if i % 3 else "Исходящее"
    name = name if name is not None else "Абонент %d" % i
    return (when + b" \xfe " + direction.encode("cp866") + b" Conn.ID %d\r\n" % i + when + b" \xfe " +
            name.encode("cp866") + b", msgs %d/%d time: 0:00:%02d\r\n" % (i % 7, i % 11, i % 60))


def year_crossing_log(records, names=None):
    """A log from 20/12 into January, one day a few hundred records, with a clock set back by
    days near its start (which only a whole walk sees), names beginning with В or И here and
    there, and a run of NUL bytes."""
    data = OPENING + record(0, 22, 12) + record(1, 20, 12)  # stamps run back by two days
    per_day = max(1, records // 16)
    for i in range(2, records):
        day = 20 + i // per_day
        month = 12 if day <= 31 else 1
        day = day if day <= 31 else day - 31
        name = None if i % 29 else ("Васильева %d" % i if i % 2 else "Иванов %d" % i)
        data += record(i, day, month, name)
        if i == records // 2:
            data += b"\0" * 5
    return data


def tsv_items(out):
    return out.decode().splitlines()[1:]


def collect(process, lines, timeout=harness.PATIENCE, stream=None):
    """What the running program writes (to `stream`, else standard output) until it has written
    `lines` lines; the callers judge what came."""
    return harness.read_lines(stream or process.stdout, lines, timeout, complain=False)


def opened(process, path):
    """Whether the running program holds `path` open (Linux's /proc)."""
    folder = "/proc/%d/fd" % process.pid
    try:
        return any(os.readlink(os.path.join(folder, fd)) == path for fd in os.listdir(folder))
    except OSError:
        return False


def bytes_read_by(process):
    """How many bytes the running program has read with read() and its kin (Linux's /proc)."""
    with open("/proc/%d/io" % process.pid) as io:
        return int(next(line for line in io if line.startswith("rchar")).split()[1])


def own_bytes_read():
    """This process's bytes read, its children that it has waited for included."""
    with open("/proc/self/io") as io:
        return int(next(line for line in io if line.startswith("rchar")).split()[1])


def stop_signal():
    return signal.SIGINT if PROGRAM.runner else signal.SIGTERM  # Wine makes Ctrl-C of SIGINT


def fifo():
    with open(SAMPLE, "rb") as f:
        sample = f.read()
    whole = tsv_items(PROGRAM.run(["--format", "tsv"] + PIN + [SAMPLE]).stdout)
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "mail.fifo")
        os.mkfifo(path)
        for follow in (["--follow"], ["-F"], ["--follow", "-n", "+1"]):
            what = " ".join(follow) + " on a FIFO"
            args = follow + ["--hold", "30", "--format", "tsv"] + PIN + [path]
            # No writer yet: it waits, and a stop signal ends it.
            process = PROGRAM.popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            wait_for(what + " to open it", lambda: opened(process, path))
            status, out, err = PROGRAM.stop(process, signal.SIGTERM, timeout=30)
            check((status, tsv_items(out), err) == (0, [], b""), "%s without a writer, then SIGTERM: %r %r %r"
                  % (what, status, out, err))
            # A writer comes, writes the log and closes it: its items, then the end.
            process = PROGRAM.popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            wait_for(what + " to open it", lambda: opened(process, path))
            with open(path, "wb") as writer:
                writer.write(sample)
            status, out, err = PROGRAM.finish(process, timeout=30)
            # What the writer wrote before the reader's first pause is the past, of which -n's
            # last 10 show; how much that is depends on who ran first, so without -n +1 any
            # ending of the items from the tenth last on is right.
            items = tsv_items(out)
            shown_right = items == whole if "+1" in follow else (
                len(items) >= min(10, len(whole)) and items == whole[len(whole) - len(items):])
            check((status, err) == (0, b"") and shown_right,
                  "%s read to its writer's end: status %r, %d items of %d, %r" % (what, status, len(items),
                                                                                  len(whole), err))
        # A writer that keeps it open: the items come as written, and a stop signal ends the run.
        process = PROGRAM.popen(["--follow", "--hold", "30", "--format", "tsv"] + PIN + [path],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        wait_for("--follow on a FIFO to open it", lambda: opened(process, path))
        with open(path, "wb") as writer:
            writer.write(sample[:len(sample) // 2])
            writer.flush()
            shown = collect(process, 3)
            status, out, err = PROGRAM.stop(process, signal.SIGTERM, timeout=30)
        items = tsv_items(shown + out)
        check(status == 0 and err == b"" and len(items) >= 2 and items == whole[:len(items)],
              "--follow on a FIFO its writer keeps open: status %r, items %r, %r" % (status, items[:3], err))
        # Without --follow, a FIFO is read to its end as before.
        writer = threading.Thread(target=lambda: open(path, "wb").write(sample))
        writer.start()
        result = PROGRAM.run(["--format", "tsv"] + PIN + [path])
        writer.join()
        check(result.returncode == 0 and tsv_items(result.stdout) == whole, "a FIFO read without --follow")

        # A device is read as it comes, to its end; a socket cannot be opened.
        result = PROGRAM.run(["--follow", "--format", "tsv"] + PIN + ["/dev/null"], timeout=30)
        check((result.returncode, tsv_items(result.stdout), result.stderr) == (0, [], b""),
              "--follow /dev/null: %r" % (result,))
        socket_path = os.path.join(folder, "mail.sock")
        listening = socket.socket(socket.AF_UNIX)
        listening.bind(socket_path)
        result = PROGRAM.run(["--follow"] + PIN + [socket_path], timeout=30)
        listening.close()
        check(result.returncode == 2 and b"a socket, which cannot be opened" in result.stderr,
              "--follow on a socket: %r" % (result,))
        # A FIFO put under a followed name later is refused, not waited on.
        later = os.path.join(folder, "later.log")
        process = PROGRAM.popen(["-F"] + PIN + [later], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        waiting = collect(process, 1, stream=process.stderr)  # it waits: the name may now come
        os.mkfifo(later)
        status, _, err = PROGRAM.finish(process, timeout=30)
        check(status == 2 and b"not a regular file" in waiting + err,
              "-F on a name a FIFO comes under: %r %r" % (status, waiting + err))


def device():
    result = PROGRAM.run(["--follow", "NUL"], timeout=60)
    check(result.returncode == 2 and b"not a regular file" in result.stderr,
          "--follow NUL on Windows: %r" % (result,))


def big():
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "big.log")
        block = b"".join(record(i, 30, 12) for i in range(2000))
        with open(path, "wb") as log:
            log.write(OPENING)
            while log.tell() < 200 << 20:
                log.write(block)
            log.write(b"".join(record(i, 31, 12) for i in range(5000, 5040)))
        size = os.path.getsize(path)
        whole = tsv_items(PROGRAM.run(["--format", "tsv"] + PIN + [path]).stdout)
        check(len(whole) > 1_000_000, "the big log has its items: %d" % len(whole))

        # --follow starts with the last 10 items, having read a few MB of the file at most.
        process = PROGRAM.popen(["--follow", "--format", "tsv"] + PIN + [path], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        shown = collect(process, 11)
        read = None if PROGRAM.runner else bytes_read_by(process)
        status, out, err = PROGRAM.stop(process, stop_signal())
        check(status == 0 and tsv_items(shown + out) == whole[-10:],
              "--follow on the big log: its last 10 items: %r, %r" % (tsv_items(shown + out)[:2], err))
        check(read is None or read < 16 << 20, "--follow read %s bytes of %d to start" % (read, size))

        # -n 10 without --follow: the same items (a whole walk maps the file, which the count of
        # bytes read does not see; same_items shows where it started).
        result = PROGRAM.run(["-n", "10", "--format", "tsv"] + PIN + [path])
        check(tsv_items(result.stdout) == whole[-10:], "-n 10 on the big log")

        # A stop signal during the catch-up of -n +1 ends it, long before the file is walked (the
        # pass over its stamps for their years reads it once before). The output is read slowly,
        # so that the catch-up is still going when the signal comes; this process's count of
        # bytes read takes in what the children it waited for read.
        before = own_bytes_read()
        process = PROGRAM.popen(["--follow", "-n", "+1", "--format", "tsv"] + PIN + [path], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        taken = 0
        while taken < 1 << 20:
            taken += len(os.read(process.stdout.fileno(), 65536))
            time.sleep(0.01)
        PROGRAM.send(process, stop_signal())
        status, out, err = PROGRAM.finish(process)
        read = own_bytes_read() - before - taken - len(out) - len(err)
        check(status == 0, "SIGTERM during the catch-up of --follow -n +1: status %r, %r" % (status, err))
        check(PROGRAM.runner or read < size + size // 2,
              "the catch-up stopped, having read %d bytes of %d" % (read, size))


def same_items():
    with tempfile.TemporaryDirectory() as folder:
        logs = {
            "year's end": year_crossing_log(4000),
            "short": year_crossing_log(60),
        }
        paths = {}
        for name, data in logs.items():
            paths[name] = os.path.join(folder, name.replace("'", "").replace(" ", "_") + ".log")
            with open(paths[name], "wb") as log:
                log.write(data)
        # A rotated pair: the older file, then the one written now.
        rotated = [paths["year's end"], paths["short"]]
        readings = [[], ["--as-plugin"], ["--direction", "in"], ["--since", "2026-01-01", "--name", "абонент"],
                    ["--name-regex", "^(Васильева|Иванов)"]]
        for reading in readings:
            for files in ([paths["year's end"]], [paths["short"]], rotated):
                base = ["--format", "tsv"] + PIN + reading
                whole = tsv_items(PROGRAM.run(base + files).stdout)
                for last in (0, 1, 7, 40):
                    what = "-n %d %s on %s" % (last, " ".join(reading), ", ".join(os.path.basename(f) for f in files))
                    result = PROGRAM.run(["-n", str(last)] + base + files)
                    check(result.returncode == 0 and tsv_items(result.stdout) == (whole[-last:] if last else []),
                          "%s: the last items of a whole walk" % what)
                    if len(files) == 1 and last in (1, 7):
                        # The text a followed file holds when it starts takes the years of its
                        # order, as a whole walk does.
                        process = PROGRAM.popen(["--follow", "--hold", "30", "-n", str(last)] + base + files,
                                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                        shown = collect(process, 1 + min(last, len(whole)))
                        status, out, _ = PROGRAM.stop(process, stop_signal())
                        check(status == 0 and tsv_items(shown + out) == whole[-last:],
                              "--follow %s: the last items of a whole walk" % what)
        # -n reads the file from near its end: what it says of the reading concerns that part. The
        # clock set back near the start is not said; that the last stamp lies after the file's
        # last write is.
        path = paths["year's end"]
        os.utime(path, (0, 0))  # long before the stamps: the last stamp is shown at the anchor
        whole = PROGRAM.run(["--format", "tsv", "--tz", "UTC", path])
        tail = PROGRAM.run(["-n", "5", "--format", "tsv", "--tz", "UTC", path])
        check("set back" in whole.stderr.decode() and "set back" not in tail.stderr.decode(),
              "-n 5's notes concern the part read: %r, %r" % (tail.stderr, whole.stderr))
        check(tsv_items(tail.stdout) == tsv_items(whole.stdout)[-5:], "-n 5 on a file written long ago")


def latest_year_before_now(day, month, second):
    """The year of a stamp read by itself in UTC: the latest that puts it at or before now."""
    now = datetime.datetime.now(datetime.timezone.utc)
    for year in (now.year, now.year - 1):
        when = datetime.datetime(year, month, day, tzinfo=datetime.timezone.utc) + datetime.timedelta(seconds=second)
        if when <= now:
            return year
    return None


def years():
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "mail.log")
        with open(path, "wb") as log:
            log.write(OPENING + b"".join(record(i, 30, 12) for i in range(3000)))
            log.write(b"".join(record(i, 31, 12) for i in range(3000, 3003)))
            log.write(b"".join(record(i, 1, 1) for i in range(3003, 3006)))
        # Last written on 2 January 2020: the last stamps are of 2020, those of 31/12 of 2019.
        written = datetime.datetime(2020, 1, 2, 12, tzinfo=datetime.timezone.utc).timestamp()
        os.utime(path, (written, written))
        base = ["--format", "tsv", "--tz", "UTC"]
        whole = tsv_items(PROGRAM.run(base + [path]).stdout)
        check([item[:4] for item in whole[-6:]] == ["2019"] * 3 + ["2020"] * 3,
              "the whole walk's years: %r" % whole[-6:])
        tail = PROGRAM.run(["-n", "5"] + base + [path])
        check(tail.returncode == 0 and tsv_items(tail.stdout) == whole[-5:], "-n 5: %r" % tail.stdout)

        process = PROGRAM.popen(["-F", "--hold", "30", "-n", "5"] + base + [path], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        shown = collect(process, 6)
        check(tsv_items(shown) == whole[-5:], "--follow -n 5: the years of the log's order: %r" % shown)
        # Appended after the start: read by itself, at or before now.
        with open(path, "ab") as log:
            log.write(record(3006, 2, 1) + record(3007, 2, 1))
        appended = collect(process, 2)
        # Replaced under its name: the new file is written now, and the old plan no longer holds.
        os.rename(path, path + ".1")
        with open(path, "wb") as log:
            log.write(OPENING + record(3008, 31, 12))
        replaced = collect(process, 1)
        status, out, err = PROGRAM.stop(process, stop_signal())
        got = tsv_items(shown)[5:] + (appended + replaced + out).decode().splitlines()
        expected = ["%d-01-02" % latest_year_before_now(2, 1, 3006 * 37 % 86400),
                    "%d-01-02" % latest_year_before_now(2, 1, 3007 * 37 % 86400),
                    "%d-12-31" % latest_year_before_now(31, 12, 3008 * 37 % 86400)]
        check(status == 0 and [item[:10] for item in got] == expected,
              "--follow: appended and replaced text take now's years %r: %r, %r" % (expected, got, err))


def main():
    global PROGRAM
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--runner", default="", help="a program to run the binary with")
    parser.add_argument("groups", nargs="+", choices=["fifo", "device", "big", "same_items", "years"])
    args = parser.parse_args()
    PROGRAM = harness.Program(args.binary, args.runner)
    reason = PROGRAM.skip_reason()
    if reason:
        print(reason)
        return harness.SKIPPED
    for group in args.groups:
        globals()[group]()
    return harness.result()


if __name__ == "__main__":
    sys.exit(main())
