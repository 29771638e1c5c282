#!/usr/bin/env python3
"""Checks that the built plug-in file has the bytes stored in the tree.

Usage: check_dll_hash.py [--update] DLL CXX LD

DLL is the built ZUN_Kelpa_Rus.dll, CXX and LD the i686 mingw-w64 compiler and linker that built
it. The stored SHA-256 (ZUN_Kelpa_Rus.dll.sha256, beside this script) holds for the toolchain
described in ZUN_Kelpa_Rus.dll.toolchain: with any other toolchain the bytes may differ for no
fault of the sources, so the check is skipped (exit 77). --update stores the DLL's hash and this
toolchain's description, for a change that moves the bytes on purpose.
"""

import hashlib
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
HASH_FILE = os.path.join(HERE, "ZUN_Kelpa_Rus.dll.sha256")
TOOLCHAIN_FILE = os.path.join(HERE, "ZUN_Kelpa_Rus.dll.toolchain")
SKIP = 77
# Debian's packages of the compiler, libgcc, the linker and windres, the import libraries and the
# headers. Their versions pin the toolchain more closely than the programs' own version lines
# (Debian's mingw-w64 compiler calls itself "12-posix").
PACKAGES = [
    "g++-mingw-w64-i686-posix",
    "gcc-mingw-w64-i686-posix",
    "binutils-mingw-w64-i686",
    "mingw-w64-i686-dev",
    "mingw-w64-common",
]
TOOLCHAIN_HEADER = """\
# The toolchain that built the plug-in whose SHA-256 is stored in ZUN_Kelpa_Rus.dll.sha256.
# check_dll_hash.py compares the hash only when the toolchain at hand gives these same lines;
# `check_dll_hash.py --update` rewrites this file with the hash.
"""


def first_line(command):
    result = subprocess.run(command, capture_output=True, text=True, check=False)
    lines = (result.stdout or result.stderr).splitlines()
    return lines[0].strip() if result.returncode == 0 and lines else "unknown"


def compiler_version(cxx):
    result = subprocess.run([cxx, "-E", "-dM", "-x", "c++", os.devnull], capture_output=True,
                            text=True, check=False)
    macros = dict(line.split(" ", 2)[1:] for line in result.stdout.splitlines()
                  if line.startswith("#define ") and line.count(" ") >= 2)
    parts = [macros.get(name) for name in
             ("__GNUC__", "__GNUC_MINOR__", "__GNUC_PATCHLEVEL__", "__VERSION__")]
    if result.returncode != 0 or not all(parts):
        return "unknown"
    return "GCC " + ".".join(parts[:3]) + " " + parts[3]


def package_version(package):
    if shutil.which("dpkg-query") is None:
        return "unknown"
    result = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", package],
                            capture_output=True, text=True, check=False)
    return result.stdout.strip() if result.returncode == 0 and result.stdout.strip() else "unknown"


def toolchain(cxx, ld):
    lines = [f"compiler {os.path.basename(cxx)}: {compiler_version(cxx)}",
             f"linker {os.path.basename(ld)}: {first_line([ld, '--version'])}"]
    lines += [f"package {package} {package_version(package)}" for package in PACKAGES]
    return lines


def stored_toolchain():
    with open(TOOLCHAIN_FILE, encoding="utf-8") as file:
        return [line.strip() for line in file if line.strip() and not line.startswith("#")]


def sha256(path):
    with open(path, "rb") as file:
        return hashlib.sha256(file.read()).hexdigest()


def main(arguments):
    update = arguments[:1] == ["--update"]
    if update:
        arguments = arguments[1:]
    if len(arguments) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    dll, cxx, ld = arguments
    current = toolchain(cxx, ld)
    digest = sha256(dll)
    if update:
        with open(HASH_FILE, "w", encoding="utf-8") as file:
            file.write(f"{digest}  ZUN_Kelpa_Rus.dll\n")
        with open(TOOLCHAIN_FILE, "w", encoding="utf-8") as file:
            file.write(TOOLCHAIN_HEADER + "".join(line + "\n" for line in current))
        print(f"stored {digest} for this toolchain:\n  " + "\n  ".join(current))
        return 0

    pinned = stored_toolchain()
    if current != pinned:
        print("SKIP: the stored hash of ZUN_Kelpa_Rus.dll is for another toolchain, whose bytes "
              "may differ for no fault of the sources.")
        print("pinned (tests/dll/ZUN_Kelpa_Rus.dll.toolchain):\n  " + "\n  ".join(pinned))
        print("here:\n  " + "\n  ".join(current))
        return SKIP

    with open(HASH_FILE, encoding="utf-8") as file:
        stored = file.read().split()[0]
    if digest == stored:
        print(f"ZUN_Kelpa_Rus.dll has the stored bytes: SHA-256 {digest}")
        return 0
    print(f"ZUN_Kelpa_Rus.dll's bytes moved: its SHA-256 is {digest}, the stored one "
          f"(tests/dll/ZUN_Kelpa_Rus.dll.sha256) is {stored}.")
    print("The plug-in's bytes are meant to stay as they are: a change that moves them must say "
          "why (in its commit message) and update the stored hash, with")
    print(f"  python3 {os.path.abspath(__file__)} --update {dll} {cxx} {ld}")
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
