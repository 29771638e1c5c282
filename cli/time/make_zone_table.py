#!/usr/bin/env python3
"""Writes the tz database table of the Windows build: each zone's name and the POSIX TZ string at
the end of its TZif file, which gives the zone's rules of today (not its history).

  make_zone_table.py ZONEINFO_DIR OUTPUT.cpp

Made at build time from the build machine's database, never kept in the repository.
"""

import os
import sys

SKIPPED_DIRS = {"posix", "right", "SystemV"}
SKIPPED_FILES = {"posixrules", "localtime", "Factory"}


def footer(path):
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(b"TZif") or data[4:5] not in (b"2", b"3", b"4"):
        return None
    if not data.endswith(b"\n"):
        return None
    start = data.rfind(b"\n", 0, len(data) - 1)
    text = data[start + 1 : -1].decode("ascii", "replace")
    return text or None


def main():
    root, output = sys.argv[1], sys.argv[2]
    zones = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED_DIRS)
        for name in files:
            if name in SKIPPED_FILES or "." in name:
                continue
            path = os.path.join(folder, name)
            tz = footer(path)
            if tz is not None:
                zones.append((os.path.relpath(path, root).replace(os.sep, "/"), tz))
    zones.sort(key=lambda zone: zone[0].encode())
    lines = [
        "// Made at build time by cli/time/make_zone_table.py from " + root + ".",
        '#include "cli/time/zone_table.h"',
        "",
        "namespace kelpalog {",
        "",
        "const ZoneTableEntry kZoneTable[] = {",
    ]
    lines += ['    {"%s", "%s"},' % zone for zone in zones]
    lines += ["};", "const std::size_t kZoneTableSize = %d;" % len(zones), "", "}  // namespace kelpalog", ""]
    with open(output + ".tmp", "w") as f:
        f.write("\n".join(lines))
    os.replace(output + ".tmp", output)


if __name__ == "__main__":
    main()
