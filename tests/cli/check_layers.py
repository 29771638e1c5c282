#!/usr/bin/env python3
"""Fails when an #include runs back up kelpalog's stage order, or the core includes cli/.

The order is the kelpalog_stages list in cli/CMakeLists.txt. A file in cli/<stage>/ may include
cli/<earlier or same stage>/ only; the core folders (scan/, timeconv/, records/) include nothing
of cli/. Prints each offending line and exits with 1.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CORE = ("scan", "timeconv", "records")
INCLUDE = re.compile(r'^\s*#\s*include\s+"cli/([^"/]+)/')
SOURCE_ENDINGS = (".h", ".cpp")


def stage_order():
    with open(os.path.join(ROOT, "cli", "CMakeLists.txt"), encoding="utf-8") as f:
        match = re.search(r"set\(kelpalog_stages\s+([^)]*)\)", f.read())
    if not match:
        sys.exit("check_layers: no kelpalog_stages list in cli/CMakeLists.txt")
    return match.group(1).split()


def sources(folder):
    for directory, _, names in os.walk(os.path.join(ROOT, folder)):
        for name in sorted(names):
            if name.endswith(SOURCE_ENDINGS):
                yield os.path.join(directory, name)


def included_stages(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1)
            elif re.match(r'^\s*#\s*include\s+"cli/[^/"]+"', line):
                yield number, ""  # a header straight in cli/, outside every stage


def main():
    order = stage_order()
    rank = {stage: index for index, stage in enumerate(order)}
    faults = []
    for stage in order:
        for path in sources(os.path.join("cli", stage)):
            for number, included in included_stages(path):
                if included not in rank or rank[included] > rank[stage]:
                    faults.append(f"{os.path.relpath(path, ROOT)}:{number}: {stage} includes "
                                  f"cli/{included or '(no stage)'}/, later in the order")
    for folder in CORE:
        for path in sources(folder):
            for number, included in included_stages(path):
                faults.append(f"{os.path.relpath(path, ROOT)}:{number}: the core includes cli/")
    for fault in faults:
        print(fault)
    if faults:
        print("stage order: " + " < ".join(order))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
