#!/usr/bin/env python3
"""Checks the packages that scripts/package built, the Debian one by installing it here.

  check_packages.py DEB ZIP

The .deb is checked by lintian (no errors, no warnings), installed with dpkg -i (as root, or
through sudo), its kelpalog run on the sample, its manual page, bash completion and documents
looked at, and the package removed again unless it was installed before. The zip's files are listed and told apart by their PE headers, and its
kelpalog.exe run under wine64 where wine64 can run it. Every version shown must be the one
project(VERSION) gives in CMakeLists.txt. Exits non-zero on any failure.
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
PIN = ["--today", "2026-01-05", "--tz", "MSK-3"]
GOLDEN_TSV = os.path.join(ROOT, "tests/cli/golden/sample_default_tsv.out")
USER_DOCS = ("README.md", "kelpalog.md", "readings.md")
LICENCE_LINE = "Copyright: 2026 the kelpalog authors"
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def project_version():
    text = open(os.path.join(ROOT, "CMakeLists.txt")).read()
    return re.search(r"project\(\w+ VERSION (\d+\.\d+\.\d+)", text).group(1)


def run(args, **kwargs):
    return subprocess.run(args, cwd=ROOT, capture_output=True, stdin=subprocess.DEVNULL, **kwargs)


def pe_machine(data):
    """The machine field of a PE file's header: 0x14C for x86, 0x8664 for x86-64."""
    (offset,) = struct.unpack_from("<I", data, 0x3C)
    if data[:2] != b"MZ" or data[offset:offset + 4] != b"PE\0\0":
        return None
    return struct.unpack_from("<H", data, offset + 4)[0]


def check_deb(deb, version):
    check(run(["dpkg-deb", "-f", deb, "Version"]).stdout.decode().strip() == version,
          "the .deb's version is %s" % version)
    result = run(["lintian", "--fail-on", "error,warning", deb])
    check(result.returncode == 0, "lintian finds no errors or warnings %s" % result.stdout.decode().strip())
    changelog = run(["dpkg-parsechangelog", "-l", os.path.join(ROOT, "packaging/changelog"), "-S", "Version"])
    check(changelog.stdout.decode().strip() == version, "packaging/changelog's newest entry is %s" % version)
    sudo = [] if os.geteuid() == 0 else ["sudo", "-n"]
    if sudo and (shutil.which("sudo") is None or run(sudo + ["true"]).returncode != 0):
        print("skipped: installing the .deb needs root or sudo without a password")
        return
    was_installed = run(["dpkg-query", "-W", "-f=${Status}", "kelpalog"]).stdout.endswith(b" installed")
    result = run(sudo + ["dpkg", "-i", deb])
    check(result.returncode == 0, "dpkg -i %s %s" % (os.path.basename(deb), result.stderr.decode().strip()))
    if result.returncode != 0:
        return
    try:
        program = "/usr/bin/kelpalog"
        check(run([program, "--version"]).stdout == b"kelpalog %s\n" % version.encode(),
              "the installed kelpalog --version says %s" % version)
        result = run([program] + PIN + ["examples/sample.log"])
        check((result.returncode, result.stdout) == (0, open(GOLDEN_TSV, "rb").read()),
              "the installed kelpalog reads the sample as the built one does")
        docs = "/usr/share/doc/kelpalog/"
        for path in ("/usr/share/man/man1/kelpalog.1.gz", docs + "copyright", docs + "changelog.gz",
                     "/usr/share/kelpalog/kelpalog_lnav.json") + tuple(docs + name for name in USER_DOCS):
            check(os.path.exists(path), "%s is installed" % path)
        check(LICENCE_LINE in open(docs + "copyright").read() and "License: Expat" in open(docs + "copyright").read(),
              "the copyright file names the MIT (Expat) licence and its holders")
        # What --help's lnav section points at is installed.
        help_text = run([program, "--help"]).stdout.decode()
        pointed = re.findall(r"/usr/share/\S*\w", help_text.split("\nlnav:\n", 1)[-1])
        check(len(pointed) >= 2 and all(os.path.exists(path) for path in pointed),
              "--help's lnav section names installed files: %r" % pointed)
        if shutil.which("man"):
            manual = run(["man", "-P", "cat", "kelpalog"], env=dict(os.environ, MANWIDTH="80", LANG="C.UTF-8"))
            text = manual.stdout.decode("utf-8", "replace")
            check("--format" in text and "EXIT STATUS" in text, "man kelpalog shows the options")
            # The help's sections on the larger tasks are sections of the page.
            for section in ("READING SEVERAL FILES", "FOLLOWING", "SPREADSHEETS", "LNAV"):
                check("\n%s\n" % section in text, "man kelpalog has a section %s" % section)
            # Each example on a line of its own, the Cyrillic ones intact.
            examples = [line.strip() for line in text.split("EXAMPLES", 1)[-1].splitlines()]
            check("kelpalog mail.log" in examples and any("--name ёлкина" in line for line in examples),
                  "man kelpalog shows the examples one per line, in Cyrillic where they are: %r" % examples[:4])
        completion = run(["bash", "-c", "source /usr/share/bash-completion/completions/kelpalog; "
                          "COMP_WORDS=(kelpalog --di); COMP_CWORD=1; _kelpalog; echo ${COMPREPLY[@]}; "
                          "COMP_WORDS=(kelpalog --format j); COMP_CWORD=2; _kelpalog; echo ${COMPREPLY[@]}"])
        check(completion.stdout == b"--direction\njsonl\n", "bash completes --di and --format j: %r" % completion.stdout)
    finally:
        if not was_installed:
            run(sudo + ["dpkg", "-r", "kelpalog"])


def check_zip(path, version):
    folder = "kelpalog-%s-windows/" % version
    check(os.path.basename(path) == folder[:-1] + ".zip", "the zip is named for version %s" % version)
    with zipfile.ZipFile(path) as archive:
        names = sorted(name for name in archive.namelist() if not name.endswith("/"))  # files only
        expected = sorted(folder + name for name in
                          USER_DOCS + ("LICENSE", "ZUN_Kelpa_Rus.dll", "install-plugin.txt",
                                       "kelpalog.exe", "kelpalog_lnav.json") +
                          tuple("licences/%s.txt" % library for library in ("bzip2", "lzma", "pcre2", "zlib", "zstd")))
        check(names == expected, "the zip holds %s" % ", ".join(n[len(folder):] for n in expected))
        if names != expected:
            return
        licence = archive.read(folder + "LICENSE").decode()
        check(licence.startswith("MIT License") and "Copyright the kelpalog authors" in licence,
              "the zip's LICENSE is the MIT licence of the kelpalog authors")
        check(pe_machine(archive.read(folder + "ZUN_Kelpa_Rus.dll")) == 0x14C, "the DLL is 32-bit x86")
        check(pe_machine(archive.read(folder + "kelpalog.exe")) == 0x8664, "kelpalog.exe is x86-64")
        with tempfile.TemporaryDirectory() as unpacked:
            archive.extractall(unpacked)
            exe = os.path.join(unpacked, folder, "kelpalog.exe")
            result = run([os.path.join(ROOT, "cmake/wine64-run"), exe, "--version"],
                         env=dict(os.environ, KELPA_WINE64PREFIX=os.path.join(ROOT, "build/win64/wine64prefix")))
            if result.returncode == 77:
                print(result.stderr.decode().strip())
            else:
                check(result.stdout == b"kelpalog %s\n" % version.encode(),
                      "the zip's kelpalog.exe --version under wine64 says %s" % version)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    version = project_version()
    check_deb(os.path.abspath(sys.argv[1]), version)
    check_zip(os.path.abspath(sys.argv[2]), version)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
