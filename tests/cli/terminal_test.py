#!/usr/bin/env python3
"""kelpalog in a real terminal: a shell in tmux (160x40), keys sent to it and the screen read back.

  terminal_test.py --binary PATH

follow: `kelpalog --follow` starts with the last 10 items and shows each record appended to the
log, in colour (every delay is printed: scripts/bench measures the latency, a test under load
cannot); Ctrl-C ends it with status 0.

pager: Ctrl-C while less shows a long table neither kills kelpalog nor upsets the terminal: after
q the prompt comes back clean, and the next command typed runs as typed.

pager_stop: SIGTERM or SIGHUP sent to kelpalog while less shows its table leave less the
terminal: kelpalog waits for it, and after q the terminal is as it was (stty: icanon, echo), and
kelpalog's status says the signal ended it.

colour_stop: Ctrl-C while a long coloured table is written straight to the terminal (--no-pager)
leaves no colour on: what is printed next has none.

Exits 77 (skipped) where tmux is not installed. The shell, and whatever it started, has ended
before the test's folder is removed.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import PATIENCE, PIN, SKIPPED, check  # noqa: E402
from live_logs_test import OPENING, record  # noqa: E402  (the same records as the live-log tests)

SOCKET = "kelpalog-test-%d" % os.getpid()
PROMPT = "$ "


def tmux(*args):
    return subprocess.run(["tmux", "-u", "-L", SOCKET, "-f", "/dev/null"] + list(args), capture_output=True,
                          check=True, timeout=PATIENCE, env=dict(os.environ, LC_ALL="C.UTF-8")).stdout.decode()


def screen(escapes=False):
    lines = tmux("capture-pane", "-p", "-t", "t", *(["-e"] if escapes else [])).splitlines()
    while lines and not lines[-1].strip():
        lines.pop()
    return lines


def wait_for(what, condition, timeout=PATIENCE):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        lines = screen()
        if condition(lines):
            return lines
        time.sleep(0.02)
    check(False, "%s: not on the screen within %.0f s:\n%s" % (what, timeout, "\n".join(screen())))
    return None


def type_line(text):
    tmux("send-keys", "-t", "t", "-l", text)
    tmux("send-keys", "-t", "t", "Enter")


def status_is_zero(what):
    type_line("echo status=$?")
    wait_for(what + ": exit status 0", lambda lines: "status=0" in lines)


def follow(binary, folder):
    path = os.path.join(folder, "live.log")
    with open(path, "wb") as log:
        log.write(OPENING + b"".join(record(i) for i in range(30)))
    type_line("%s --follow %s %s" % (binary, " ".join(PIN), path))
    lines = wait_for("--follow's first items", lambda lines: any("Абонент 29" in line for line in lines))
    if lines is None:
        return
    shown = [int(line.split("Абонент ")[1].split()[0]) for line in lines if "Абонент " in line]
    check(shown == list(range(20, 30)), "--follow starts with the last 10 items, not %r" % shown)
    delays = []
    for i in range(30, 37):
        name = "Абонент %d" % i
        with open(path, "ab") as log:
            log.write(record(i))
        appended = time.monotonic()
        while not any(name in line for line in screen()):
            if time.monotonic() - appended > PATIENCE:
                check(False, "%s never shown" % name)
                return
        delays.append(time.monotonic() - appended)
        time.sleep(0.05)
    print("appended record shown after (ms): %s" % ", ".join("%.1f" % (d * 1000) for d in delays))
    coloured = [line for line in screen(escapes=True) if "Абонент 36" in line]
    check(coloured and "\x1b[36m" in coloured[0] and "\x1b[33m" in coloured[0] and "\x1b[1m" in coloured[0],
          "the followed item is not in colour: %r" % coloured)
    tmux("send-keys", "-t", "t", "C-c")
    # The terminal echoes ^C where the cursor is, and the prompt follows it.
    wait_for("the prompt after Ctrl-C", lambda lines: lines[-1].rstrip().endswith("$"))
    status_is_zero("--follow ended by Ctrl-C")
    type_line("clear")


def pager(binary, folder):
    path = os.path.join(folder, "long.log")
    with open(path, "wb") as log:
        log.write(OPENING + b"".join(record(i) for i in range(500)))
    type_line("%s %s %s" % (binary, " ".join(PIN), path))
    # less's prompt, a lone colon, on the last row under the table's first rows.
    if wait_for("less", lambda lines: len(lines) > 30 and lines[-1] == ":" and any("Абонент 0 " in line or line.endswith("Абонент 0") for line in lines)) is None:
        return
    tmux("send-keys", "-t", "t", "C-c")
    time.sleep(0.3)  # room for a wrong end to show (a slow machine only hides it)
    foreground = tmux("display", "-p", "-t", "t", "#{pane_current_command}").strip()
    check(foreground == "kelpalog" and wait_for("less's prompt after Ctrl-C", lambda lines: lines and lines[-1] == ":"),
          "after Ctrl-C kelpalog and its pager no longer have the terminal: %s has it" % foreground)
    tmux("send-keys", "-t", "t", "q")
    wait_for("the prompt after q", lambda lines: lines and lines[-1].startswith("$"))
    type_line("echo status=$? clean-$((40 + 2))")
    lines = wait_for("the first command after the pager, as typed", lambda lines: "status=0 clean-42" in lines)
    if lines is not None:
        command = lines.index("status=0 clean-42") - 1
        check(lines[command] == PROMPT + "echo status=$? clean-$((40 + 2))" and lines[command - 1] != ":",
              "the prompt after the pager is not clean:\n%s" % "\n".join(lines[command - 2:]))


def kelpalog_pid(shell_pid):
    """The kelpalog the shell started, waited for: its child of that name."""
    def find():
        with open("/proc/%d/task/%d/children" % (shell_pid, shell_pid)) as children:
            for pid in children.read().split():
                with open("/proc/%s/comm" % pid) as comm:
                    if comm.read().strip() == "kelpalog":
                        return int(pid)
        return None
    deadline = time.monotonic() + PATIENCE
    while time.monotonic() < deadline:
        found = find()
        if found is not None:
            return found
        time.sleep(0.02)
    check(False, "kelpalog is not running under the shell")
    return None


def pager_stop(binary, folder, shell_pid):
    path = os.path.join(folder, "long.log")
    for number, status in ((signal.SIGTERM, 143), (signal.SIGHUP, 129)):
        type_line("clear")
        type_line("%s %s %s" % (binary, " ".join(PIN), path))
        if wait_for("less", lambda lines: len(lines) > 30 and lines[-1] == ":") is None:
            return
        pid = kelpalog_pid(shell_pid)
        if pid is None:
            return
        os.kill(pid, number)
        check(wait_for("less's prompt after %s" % number.name, lambda lines: lines and lines[-1] == ":")
              and alive(pid), "%s: kelpalog did not wait for its pager" % number.name)
        tmux("send-keys", "-t", "t", "q")
        wait_for("the prompt after q", lambda lines: lines and lines[-1].startswith("$"))
        type_line("echo status=$?; stty -a | tr ' ' '\\n' | grep -xE -- '-?(icanon|echo)' | tr '\\n' ' '; echo")
        lines = wait_for("the status and the terminal's modes after %s" % number.name,
                         lambda lines: any(line.startswith("status=") for line in lines)
                         and lines[-1].startswith("$"))
        if lines is not None:
            got = [line for line in lines if line.startswith("status=")][0]
            modes = lines[lines.index(got) + 1].split()
            check(got == "status=%d" % status and modes == ["icanon", "echo"],
                  "%s while paging: %s, modes %r" % (number.name, got, modes))


def colour_stop(binary, folder):
    path = os.path.join(folder, "longer.log")
    with open(path, "wb") as log:
        log.write(OPENING + b"".join(record(i) for i in range(200000)))  # more than a stop lets through
    type_line("clear")
    type_line("%s --no-pager %s %s" % (binary, " ".join(PIN), path))
    if wait_for("the coloured table", lambda lines: any("Абонент" in line for line in lines)) is None:
        return
    tmux("send-keys", "-t", "t", "C-c")
    wait_for("the prompt after Ctrl-C", lambda lines: lines[-1].rstrip().endswith("$"))
    type_line("clear; echo plain-$((40 + 2))")
    wait_for("the line after the stop", lambda lines: "plain-42" in lines)
    shown = [line for line in screen(escapes=True) if "plain-42" in line]
    check(shown and "\x1b[" not in shown[-1], "colour left on after Ctrl-C: %r" % shown)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    args = parser.parse_args()
    if shutil.which("tmux") is None:
        print("note: tmux is not installed (scripts/setup installs it), the terminal tests are skipped")
        return SKIPPED
    binary = os.path.abspath(args.binary)
    with tempfile.TemporaryDirectory() as folder:
        # A plain shell with a known prompt, no PAGER, LESS or NO_COLOR of the caller's, and no
        # history files (bash's and less's) to write into the folder as they end.
        shell = ["env", "-i", "PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + folder, "TERM=screen", "LANG=C.UTF-8",
                 "PS1=" + PROMPT, "HISTFILE=", "LESSHISTFILE=-", "bash", "--norc", "--noprofile", "-i"]
        tmux("new-session", "-d", "-s", "t", "-x", "160", "-y", "40", " ".join("'%s'" % word for word in shell))
        shell_pid = int(tmux("display", "-p", "-t", "t", "#{pane_pid}").strip())
        try:
            wait_for("the shell's prompt", lambda lines: lines and lines[-1].startswith("$"))
            follow(binary, folder)
            pager(binary, folder)
            pager_stop(binary, folder, shell_pid)
            colour_stop(binary, folder)
        finally:
            end_session(shell_pid)
    return harness.result()


def end_session(shell_pid):
    """Ends tmux and waits until the shell and what it started have ended: killing the server
    only asks them to, and they may still be writing into the folder when it returns."""
    group = os.getpgid(shell_pid) if alive(shell_pid) else None
    subprocess.run(["tmux", "-L", SOCKET, "kill-server"], capture_output=True, timeout=PATIENCE)
    deadline = time.monotonic() + PATIENCE
    while alive(shell_pid) or (group is not None and group_alive(group)):
        if time.monotonic() > deadline:
            for pid in [shell_pid] + ([-group] if group is not None else []):
                try:
                    os.kill(pid, 9)
                except OSError:
                    pass
            check(False, "the shell in tmux did not end within %d s of the server's end" % PATIENCE)
            return
        time.sleep(0.02)


def alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def group_alive(group):
    try:
        os.killpg(group, 0)
        return True
    except OSError:
        return False


if __name__ == "__main__":
    sys.exit(main())
