#!/usr/bin/env python3
"""kelpalog under --max-memory, one row of a table each: how a text reaches the program (a file,
a pipe, a zstd archive, a followed file) and what must come of it. An ordinary log followed by
crafted text whose records read further ahead than the window may hold ends its reading: the
ordinary log's items, exactly, then one line on standard error naming the input, the offset and
the bound, and exit status 2, within the bound's memory. Crafted text whose records settle
within the bound, and long stretches without records, read exactly as without it. An xz or zstd
archive whose decoding needs more than the decompressor's share of the bound is refused.

  memory_bound_test.py --binary PATH [--no-peak]   (--no-peak: a sanitizer's build, whose peak
                                                   memory says nothing of the program's)
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "bench"))
import crafted_archive  # noqa: E402
import distinct_names_log  # noqa: E402

PIN = ["--today", "2026-01-05", "--tz", "MSK-3", "--format", "tsv"]
BOUND = "32M"
MIB = 1 << 20
SAMPLE = os.path.join(ROOT, "examples", "sample.log")


def crafted(shape, size):
    return b"".join(crafted_archive.crafted_chunks(shape, size))


def run(binary, args, stdin_bytes=None):
    """Runs the program; returns (status, stdout, stderr, peak memory in bytes or None). The peak
    is measured by /usr/bin/time: a child of this process would count this process's memory. A
    pipe may be closed early by a program that stopped."""
    with tempfile.TemporaryDirectory() as folder, tempfile.TemporaryFile() as out, \
            tempfile.TemporaryFile() as err:
        peak_file = os.path.join(folder, "peak")
        timing = ["/usr/bin/time", "-f", "%M", "-o", peak_file] if os.path.exists("/usr/bin/time") else []
        process = subprocess.Popen(timing + [binary] + PIN + args, stdout=out, stderr=err,
                                   stdin=subprocess.PIPE if stdin_bytes is not None else subprocess.DEVNULL)
        if stdin_bytes is not None:
            try:
                process.stdin.write(stdin_bytes)
            except BrokenPipeError:
                pass
            try:
                process.stdin.close()
            except BrokenPipeError:
                pass
        try:
            process.wait(timeout=300)
        except subprocess.TimeoutExpired:  # a hang: say so, and leave nothing running
            process.kill()
            process.wait()
            raise
        out.seek(0)
        err.seek(0)
        peak = int(open(peak_file).read().split()[-1]) * 1024 if timing else None
        return process.returncode, out.read(), err.read().decode("utf-8", "replace"), peak

def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--no-peak", action="store_true")
    options = parser.parse_args()
    binary = os.path.abspath(options.binary)
    sample = open(SAMPLE, "rb").read()
    held_back = sample + crafted("no-later-bytes", 24 * MIB)  # records that never settle
    settling = crafted("far-c", 3 * MIB)  # records that settle on the 'C' at the end
    # Text without records between two logs: the walk passes over it, whether it has line feeds
    # or none; but a stamp line that starts it may be the stamp of a record after it, and when
    # no line feed comes before that record, it is. That takes holding the text.
    lines = sample + (b"x" * 99 + b"\n") * (400 << 10) + sample
    one_line = sample + b"x" * (40 * MIB) + b"\n" + sample
    stamped_line = sample + b"\n27/12 10:00:00 " + b"x" * (40 * MIB) + b"\n" + sample
    failures = []

    def tell(name, problems, got_status, peak):
        """Says how a case went: its problems, or its status and peak memory."""
        if peak is not None and not options.no_peak and peak > 32 * MIB:
            problems.append("peak memory %.1f MiB" % (peak / MIB))
        if problems:
            failures.append(name)
            print("FAIL %s: %s" % (name, "; ".join(problems)))
        else:
            print("ok   %s: exit status %d, peak memory %s" % (name, got_status, "%.1f MiB" % (peak / MIB) if peak else "not measured"))

    with tempfile.TemporaryDirectory() as folder:
        def file_of(name, data):
            path = os.path.join(folder, name)
            with open(path, "wb") as f:
                f.write(data)
            return path

        held_path = file_of("held.log", held_back)
        settling_path = file_of("settling.log", settling)
        lines_path = file_of("lines.log", lines)
        one_line_path = file_of("one_line.log", one_line)
        stamped_path = file_of("stamped_line.log", stamped_line)
        archive = None
        if shutil.which("zstd"):  # level 3: a window the decoder's share of the bound allows
            archive = held_path + ".zst"
            subprocess.run(["zstd", "-q", "-3", "-f", held_path, "-o", archive], check=True)
        else:
            print("note: no zstd, the archive case is skipped")

        items_before = run(binary, [SAMPLE])[1]
        # A log of two years' ends: the first copy of the sample reads a year before the second.
        items_a_year_before = run(binary, ["--today", "2025-01-05", SAMPLE])[1]
        # What a run with room to spare gives: the items, and notes on the stamps of the twice
        # written sample, read the same way (a file's years come from its whole order, a pipe's
        # from each stamp).
        def unbounded(path, piped=False, extra=()):
            if piped:
                _, out, err, _ = run(binary, list(extra) + ["--force", "--max-memory", "1G", "-"],
                                     open(path, "rb").read())
                return out, err
            _, out, err, _ = run(binary, list(extra) + ["--force", "--max-memory", "1G", path])
            return out, err

        settled = unbounded(settling_path)
        settled_piped = unbounded(settling_path, piped=True)
        lines_read = unbounded(lines_path)
        lines_piped = unbounded(lines_path, piped=True)
        one_line_read = unbounded(one_line_path)
        every_line = unbounded(lines_path, extra=["--all-lines"])
        every_line_piped = unbounded(lines_path, piped=True, extra=["--all-lines"])
        every_long_line = unbounded(one_line_path, extra=["--all-lines"])
        # name, arguments, standard input, exit status, then for a stop the items before it and
        # the input's name, or for an exact reading the unbounded run's output and notes
        cases = [
            ("a file", [held_path], None, 2, items_before, held_path),
            ("a pipe", ["-"], held_back, 2, items_before, "standard input"),
            ("a followed file", ["--follow", "-n", "+1", held_path], None, 2, items_before, held_path),
            ("on two threads", ["--jobs", "2", held_path], None, 2, items_before, held_path),
            ("crafted text that settles within the bound", ["--force", settling_path], None, 0) + settled,
            ("the same, piped", ["--force", "-"], settling, 0) + settled_piped,
            ("lines without records", [lines_path], None, 0) + lines_read,
            ("the same, piped", ["-"], lines, 0) + lines_piped,
            ("one long line without records", [one_line_path], None, 0) + one_line_read,
            # --all-lines holds no more of such text than the walk does, and cuts a long line.
            ("every line of lines without records", ["--all-lines", lines_path], None, 0) + every_line,
            ("the same, piped", ["--all-lines", "-"], lines, 0) + every_line_piped,
            ("every line, one of them long", ["--all-lines", one_line_path], None, 0) + every_long_line,
            ("a long line without records after a stamp", [stamped_path], None, 2, items_a_year_before,
             stamped_path),
        ]
        if archive:
            cases.append(("a zstd archive", [archive], None, 2, items_before, archive))
        stop = re.compile(r"kelpalog: (.*): offset (\d+): stopped at the memory bound of 32 MiB: "
                          r"a record from there on reads further ahead than the reader may hold \(--max-memory\)\n")
        for name, args, stdin_bytes, status, stdout, last in cases:
            got_status, got_out, got_err, peak = run(binary, ["--max-memory", BOUND] + args, stdin_bytes)
            problems = []
            if (got_status, got_out) != (status, stdout):
                problems.append("exit status %d, %d bytes out (expected %d, %d bytes)"
                                % (got_status, len(got_out), status, len(stdout)))
            if status == 0:
                # A note's offset is that of the call that found the record; past text without
                # records, the walk calls from further on.
                def unplaced(notes):
                    return re.sub(r": offset \d+: ", ": offset N: ", notes)
                if unplaced(got_err) != unplaced(last):
                    problems.append("stderr %r, not %r" % (got_err, last))
            else:
                # The offset is that of the call after the ordinary log's last record.
                match = stop.fullmatch(got_err)
                if not match or match.group(1) != last or not len(sample) - 200 < int(match.group(2)) <= len(sample):
                    problems.append("stderr %r" % got_err)
            tell(name, problems, got_status, peak)

        # What a run holds as it reads (the items -n holds back, the names --stats tallies, the
        # pages of many files mapped at once) stays in the bound: a run that fits gives what it
        # gives with room to spare; one that does not stops with its message and status 2.
        many_items = sample * 2000  # 162,000 items of about 150 bytes: 25 MiB held as they come
        many_path = file_of("many_items.log", many_items)
        distinct_names = "".join(distinct_names_log.sessions(200000)).encode("latin-1")
        distinct_path = file_of("distinct_names.log", distinct_names)  # 22 MiB of names' table
        names_stop = ("kelpalog: --stats: stopped at the memory bound of 32 MiB: the names' table "
                      "takes more than the share it leaves it (--max-memory)\n")
        # 70 files of 2 MiB merged in time order: 140 MiB mapped at once, each file's pages let go
        # behind its walk
        parts = [file_of("part%02d.log" % i, sample * 160) for i in range(70)]
        # name, arguments, standard input, then the message of a stop, or None: the unbounded output
        held_cases = [
            ("-n within its share", ["-n", "5000", many_path], None, None),
            ("-n past its share", ["-n", "150000", many_path], None,
             "kelpalog: -n 150000: stopped at the memory bound of 32 MiB: the last items take more "
             "than the share it leaves them (--max-memory)\n"),
            ("the same, piped", ["-n", "150000", "-"], many_items,
             "kelpalog: -n 150000: stopped at the memory bound of 32 MiB: the last items take more "
             "than the share it leaves them (--max-memory)\n"),
            ("--stats within its share", ["--stats", many_path], None, None),
            ("--stats past its share", ["--stats", distinct_path], None, names_stop),
            ("the same on one thread", ["--stats", "--jobs", "1", distinct_path], None, names_stop),
            ("the same, piped", ["--stats", "-"], distinct_names, names_stop),
            ("70 files merged", parts, None, None),
        ]
        for name, args, stdin_bytes, stop_message in held_cases:
            got_status, got_out, got_err, peak = run(binary, ["--max-memory", BOUND] + args, stdin_bytes)
            problems = []
            if stop_message is None:
                expected = run(binary, ["--max-memory", "1G"] + args, stdin_bytes)[:3]
                if (got_status, got_out, got_err) != expected:
                    problems.append("exit status %d, %d bytes out, stderr %r (expected %d, %d bytes, %r)"
                                    % (got_status, len(got_out), got_err[-300:], expected[0],
                                       len(expected[1]), expected[2][-300:]))
            elif got_status != 2 or not got_err.endswith(stop_message):
                problems.append("exit status %d, stderr %r" % (got_status, got_err[-300:]))
            tell(name, problems, got_status, peak)

        # compressor and its arguments (the sample piped in, so that it cannot size its window to
        # the file), bound, whether the archive is read
        archives = [
            (["xz", "-9"], "32M", False),  # a 64 MiB dictionary
            (["xz", "-9"], "256M", True),
            (["zstd", "-q", "--ultra", "-22"], "256M", False),  # a 128 MiB window
            (["zstd", "-q", "--ultra", "-22"], "512M", True),
        ]
        for command, bound, read in archives:
            if not shutil.which(command[0]):
                print("note: no %s, its archive cases are skipped" % command[0])
                continue
            archive = os.path.join(folder, "sample." + command[0])
            with open(archive, "wb") as f:
                subprocess.run(command, input=sample, stdout=f, check=True)
            got = run(binary, ["--max-memory", bound, archive])[:3]
            refused = "kelpalog: %s: decoding its %s data needs more memory than --max-memory leaves it\n" % (
                archive, "zstd" if command[0] == "zstd" else "xz")
            expected = (0, items_before, "") if read else (2, b"", refused)
            name = "%s under %s" % (" ".join(command), bound)
            if got != expected:
                failures.append(name)
                print("FAIL %s: %r" % (name, (got[0], got[1][:80], got[2])))
            else:
                print("ok   %s: exit status %d" % (name, got[0]))

    if failures:
        print("%d case(s) failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
