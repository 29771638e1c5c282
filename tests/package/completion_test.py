#!/usr/bin/env python3
"""Checks kelpalog's generated bash completion against the program itself.

  completion_test.py --binary PATH --completion FILE

The long options the completion offers must be those --help lists; every value it offers after
an option must be one the program accepts; file names are completed where an input goes, and
after --option= as after --option. Exits non-zero on any failure.
"""

import argparse
import os
import re
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what)


def complete(script, words):
    """What the completion offers for the command line `words`, the last word being completed."""
    command = 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _kelpalog; ' \
              'printf "%s\\n" "${COMPREPLY[@]}"'
    result = subprocess.run(["bash", "-c", command, "bash", script] + words, cwd=ROOT,
                            capture_output=True, text=True)
    check(result.returncode == 0 and result.stderr == "", "%r: %r" % (words, result.stderr))
    return [line for line in result.stdout.splitlines() if line]


def help_options(binary):
    """The long options --help lists as entries: "  -f, --format FORMAT" and "      --stats"."""
    text = subprocess.run([binary, "--help"], capture_output=True, text=True).stdout
    return sorted(set(re.findall(r"^  (?:-\w, |    )(--[a-z][a-z-]*)", text, re.M)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--completion", required=True)
    args = parser.parse_args()
    script = args.completion

    offered = sorted(complete(script, ["kelpalog", "--"]))
    listed = help_options(args.binary)
    check(len(listed) > 15, "--help lists only %r" % listed)
    check(offered == listed, "the completion offers %s; --help lists %s"
          % (sorted(set(offered) - set(listed)), sorted(set(listed) - set(offered))))

    check(complete(script, ["kelpalog", "--di"]) == ["--direction"], "--di")
    check(complete(script, ["kelpalog", "--format", "j"]) == ["jsonl"], "--format j")
    check(complete(script, ["kelpalog", "-f", "c"]) == ["csv"], "-f c")
    check(complete(script, ["kelpalog", "--format", "=", "t"]) == ["table", "tsv"], "--format=t")
    check(complete(script, ["kelpalog", "--format", "="]) == ["table", "tsv", "csv", "jsonl"], "--format=")
    check(complete(script, ["kelpalog", "--since", "ex"]) == [], "--since takes the user's own value")
    check(complete(script, ["kelpalog", "--stats", "examples/sam"]) == ["examples/sample.log"], "a file name")

    # Every value offered is one the parser takes (--version ends the run once it has parsed).
    files = complete(script, ["kelpalog", ""])
    for option in offered:
        values = complete(script, ["kelpalog", option, ""])
        if values == files:
            continue  # the option takes no value: the next word is an input
        for value in values:
            result = subprocess.run([args.binary, option, value, "--version"], capture_output=True, text=True)
            check(result.returncode == 0, "%s %s: %s" % (option, value, result.stderr.strip()))

    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
