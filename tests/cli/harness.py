"""What kelpalog's end-to-end tests share: running the program (natively, or under a Windows
runner such as cmake/wine64-run), checks that collect failures and explain them, and the output's
escapes undone.

Every process a test starts through a `Program` is its own process group and is owned by the
harness until it has ended: `Program.stop` signals the whole group (a runner and the Windows
program under it alike) and waits, and at exit anything still running is ended and waited for, so
that no child outlives its test or writes into a folder the test is removing.

A failed check prints, for each run since the previous check, its command, its exit status, its
standard error and, under a runner, what Wine said during it (the runner keeps Wine's messages in
the file named by KELPA_WINE_LOG).
"""

import atexit
import json
import os
import re
import select
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
SKIPPED = 77
PIN = ["--today", "2026-01-05", "--tz", "MSK-3"]  # MSK-3: UTC is local time less three hours
# How long any one wait may take before the test says what it was waiting for: long, since a
# machine under load (or Wine's first start) can be very slow, and only a hang should reach it.
PATIENCE = 120

failures = []
_recent = []  # (command, status, stderr, Wine's messages) of the runs since the last check
_owned = []  # processes started and not yet waited for
_messages_folder = tempfile.mkdtemp(prefix="kelpalog-wine-messages-")


def check(condition, what):
    """Records a failure unless `condition` holds, with what the recent runs said."""
    if not condition:
        failures.append(what)
        print("FAIL: " + what)
    explain(not condition)
    return condition


def explain(failed=True):
    """Prints, when `failed`, each run since the last check or explanation: its command, exit
    status, standard error and what Wine said; then forgets them."""
    if failed:
        for command, status, stderr, wine in _recent:
            print("  ran: %s\n  exit status %s" % (" ".join(command), status))
            if stderr:
                print("  stderr: %s" % stderr[:2000].decode("utf-8", "replace").rstrip().replace("\n", "\n          "))
            if wine:
                print("  Wine said:\n    " + wine.rstrip().replace("\n", "\n    "))
    del _recent[:]


def result():
    """The exit status of a test program: 0 when every check passed."""
    print("%d failed" % len(failures) if failures else "all passed")
    return 1 if failures else 0


def program_from_arguments(parser):
    """Adds --binary and --runner to `parser`, parses the command line, and returns (a Program,
    the options); exits 77 (skipped), saying why, where the runner cannot run the program here."""
    parser.add_argument("--binary", required=True, help="the program to test")
    parser.add_argument("--runner", default="", help="a program to run it with, such as cmake/wine64-run")
    options = parser.parse_args()
    program = Program(options.binary, options.runner)
    skipped = program.skip_reason()
    if skipped:
        print(skipped)
        sys.exit(SKIPPED)
    return program, options


def read_lines(stream, lines, timeout=PATIENCE, complain=True):
    """What a running program writes to `stream` until it has written `lines` lines or closed it
    (a busy machine, or Wine, may take a while to start it). After `timeout` seconds what came is
    returned, and with `complain` a failure says what was missing."""
    got = b""
    deadline = time.monotonic() + timeout
    while got.count(b"\n") < lines:
        if time.monotonic() > deadline:
            if complain:
                check(False, "waited %d s for %d lines, got %d: %r" % (timeout, lines, got.count(b"\n"), got[-300:]))
            break
        if select.select([stream], [], [], 0.05)[0]:
            more = os.read(stream.fileno(), 65536)
            if not more:
                break
            got += more
    return got


def wait_for(what, condition, timeout=PATIENCE, interval=0.02):
    """Polls `condition()` until it returns something true, which is returned; after `timeout`
    seconds a failure says what was waited for, and None is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            check(False, "waited %.0f s for %s" % (timeout, what))
            return None
        time.sleep(interval)


def _wine_log():
    handle, path = tempfile.mkstemp(dir=_messages_folder)
    os.close(handle)
    return path


def _take(path):
    if path is None:
        return ""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    finally:
        os.unlink(path)


class Program:
    """kelpalog (or another program), run directly or through a runner."""

    def __init__(self, binary, runner=""):
        self.binary = os.path.abspath(binary)
        self.runner = [os.path.abspath(runner)] if runner else []
        self.command = self.runner + [self.binary]

    def skip_reason(self):
        """Why the runner cannot run the program here (it exits 77 and says why), or None."""
        if not self.runner:
            return None
        probe = self.run(["--version"])
        del _recent[:]
        if probe.returncode == SKIPPED:
            return probe.stderr.decode(errors="replace").strip()
        return None

    def _environment(self, kwargs):
        env = dict(kwargs.pop("env", None) or os.environ)
        log = None
        if self.runner:
            log = _wine_log()
            env["KELPA_WINE_LOG"] = log
        return env, log

    def run(self, args, timeout=PATIENCE, **kwargs):
        """subprocess.run of the program with `args`: output captured, standard input empty unless
        `input` is given, the repository's root as the working folder. A run that outlasts
        `timeout` is ended, its group and all, and fails with what it had written."""
        if "input" not in kwargs:
            kwargs.setdefault("stdin", subprocess.DEVNULL)
        kwargs.setdefault("cwd", ROOT)
        kwargs.setdefault("stdout", subprocess.PIPE)
        kwargs.setdefault("stderr", subprocess.PIPE)
        given = kwargs.pop("input", None)
        if given is not None:
            kwargs["stdin"] = subprocess.PIPE
        env, log = self._environment(kwargs)
        command = self.command + list(args)
        process = subprocess.Popen(command, env=env, start_new_session=True, **kwargs)
        _owned.append(process)
        try:
            out, err = process.communicate(given, timeout=timeout)
        except subprocess.TimeoutExpired:
            _end_group(process)
            out, err = process.communicate()
            _recent.append((command, "none: ended after %d s" % timeout, err or b"", _take(log)))
            check(False, "%s did not end within %d s; its output began %r" % (" ".join(command), timeout,
                                                                               (out or b"")[:300]))
            out = out or b""
            status = -signal.SIGKILL
        else:
            status = process.returncode
            _recent.append((command, status, err or b"", _take(log)))
        _owned.remove(process)
        return subprocess.CompletedProcess(command, status, out, err)

    def popen(self, args, **kwargs):
        """A running program, owned until `stop` or `finish` (or the harness's exit) ends it."""
        kwargs.setdefault("stdin", subprocess.DEVNULL)
        env, log = self._environment(kwargs)
        command = self.command + list(args)
        process = subprocess.Popen(command, env=env, start_new_session=True, **kwargs)
        process.wine_log = log
        process.command = command
        _owned.append(process)
        return process

    def send(self, process, number):
        """Sends `number` to the program's whole group: the runner and the program under it."""
        try:
            os.killpg(process.pid, number)
        except ProcessLookupError:
            pass

    def finish(self, process, timeout=PATIENCE):
        """Waits for a running program to end by itself; returns (status, stdout, stderr)."""
        for stream in ("stdin", "stdout", "stderr"):
            if getattr(process, stream) is not None and getattr(process, stream).closed:
                setattr(process, stream, None)  # closed by the test: nothing to give or take
        try:
            out, err = process.communicate(timeout=timeout)
            status = process.returncode
        except subprocess.TimeoutExpired:
            _end_group(process)
            out, err = process.communicate()
            status = "none: ended after %d s" % timeout
            check(False, "%s did not end within %d s" % (" ".join(process.command), timeout))
        _recent.append((process.command, status, err or b"", _take(process.wine_log)))
        if process in _owned:
            _owned.remove(process)
        return process.returncode, out or b"", err or b""

    def stop(self, process, number=signal.SIGTERM, timeout=PATIENCE):
        """Ends a running program with `number` and waits for it: (status, stdout, stderr)."""
        self.send(process, number)
        return self.finish(process, timeout)

    def on_terminal(self, args, env_changes=None, rows=24, columns=100):
        """Runs the program with standard output on a pseudo-terminal of rows x columns; returns
        (exit status, what the terminal got with CRLF made LF, standard error)."""
        import fcntl
        import pty
        import struct
        import termios
        controller, terminal = pty.openpty()
        fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        env = dict(os.environ, **(env_changes or {}))
        process = self.popen(args, cwd=ROOT, stdout=terminal, stderr=subprocess.PIPE, env=env)
        os.close(terminal)
        output = b""
        while True:
            try:
                chunk = os.read(controller, 65536)
            except OSError:  # the terminal's other side is closed: all has been read
                break
            if not chunk:
                break
            output += chunk
        os.close(controller)
        status, _, err = self.finish(process)
        return status, output.replace(b"\r\n", b"\n"), err


def _end_group(process):
    for number in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(process.pid, number)
        except ProcessLookupError:
            return
        try:
            process.wait(timeout=10)
            return
        except subprocess.TimeoutExpired:
            pass


@atexit.register
def _end_all():
    for process in list(_owned):
        if process.poll() is None:
            _end_group(process)
        process.wait()
    for name in os.listdir(_messages_folder):
        os.unlink(os.path.join(_messages_folder, name))
    os.rmdir(_messages_folder)


def tsv_unescape(field):
    """A TSV field as it was: backslash escapes and \\xHH undone."""
    escapes = {"\\\\": "\\", "\\t": "\t", "\\n": "\n", "\\r": "\r"}
    return re.sub(r"\\(\\|t|n|r|x[0-9A-F]{2})", lambda m: escapes.get(m.group(0)) or chr(int(m.group(0)[2:], 16)), field)


def csv_unescape(field):
    """A CSV name as it was: TSV's escapes, and the apostrophe that disarms a formula dropped."""
    if field[:1] == "'" and field[1:2] in ("=", "+", "-", "@"):
        field = field[1:]
    return tsv_unescape(field)


# The JSON keys the numbers and their sums had before they took the table's words, written after
# the other keys for one release: each must hold its new key's value.
RETIRED_KEYS = {"left_number": "msgs", "right_number": "kb", "left_sum": "msgs", "right_sum": "kb"}


def json_rows(text):
    """JSON lines as dictionaries of the current keys, the retired ones checked and taken out."""
    rows = []
    for line in text.splitlines():
        row = json.loads(line)
        for old, new in RETIRED_KEYS.items():
            if old in row:
                value = row.pop(old)
                check(value == row.get(new), "%s %r is not %s %r: %s" % (old, value, new, row.get(new), line))
        rows.append(row)
    return rows
