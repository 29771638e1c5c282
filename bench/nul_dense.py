#!/usr/bin/env python3
"""kelpalog over a file dense with NUL bytes (a damaged copy, or text with a NUL after every byte)
against the same bytes through a pipe: a mapped file's walk should cost what its bytes cost, not
what its NUL runs number.

  nul_dense.py KELPALOG FOLDER [--megabytes N]

Writes FOLDER/nul-dense.log (the sample log's first 8 KiB as they are, so that it reads as CP866,
then each of its bytes followed by a NUL, N MB in all, default 10) once, and times both with
hyperfine. Prints each median and the file's against the pipe's.
"""

import argparse
import json
import os
import subprocess
import tempfile

SAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "sample.log")


def write_log(path, size):
    with open(SAMPLE, "rb") as f:
        sample = f.read()
    dense = bytes(byte for pair in zip(sample, bytes(len(sample))) for byte in pair)
    with open(path, "wb") as out:
        out.write(sample[:8192])
        written = 8192
        while written < size:
            part = dense[:size - written]
            out.write(part)
            written += len(part)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("kelpalog")
    parser.add_argument("folder")
    parser.add_argument("--megabytes", type=int, default=10)
    args = parser.parse_args()
    path = os.path.join(args.folder, "nul-dense.log")
    size = args.megabytes * 1000 * 1000
    if not os.path.exists(path) or os.path.getsize(path) != size:
        write_log(path, size)
    with tempfile.NamedTemporaryFile(suffix=".json") as timings:
        subprocess.run(["hyperfine", "--style", "none", "--warmup", "2", "--runs", "10",
                        "--export-json", timings.name,
                        "-n", "file", f"{args.kelpalog} {path} >/dev/null 2>&1",
                        "-n", "pipe", f"cat {path} | {args.kelpalog} >/dev/null 2>&1"],
                       check=True, stdout=subprocess.DEVNULL)
        results = {r["command"]: r["median"] for r in json.load(open(timings.name))["results"]}
    print(f"NUL-dense {args.megabytes} MB: file {results['file']:.3f} s, pipe {results['pipe']:.3f} s, "
          f"file/pipe {results['file'] / results['pipe']:.2f}")


if __name__ == "__main__":
    main()
