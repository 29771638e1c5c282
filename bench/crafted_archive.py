#!/usr/bin/env python3
"""Writes crafted text that makes a record's searches reach the text's end, raw or compressed
with zstd: a small archive that expands to as much text as wanted.

  crafted_archive.py SIZE OUT [--shape no-later-bytes|far-c] [--prefix LOG]

SIZE is bytes, or a number with K, M or G. OUT ending in .zst is written through zstd -19, so a
few KiB stand for GiB of text. --prefix puts an ordinary log first, whose items come out whole
before the crafted part. The shapes are those of bench/crafted_bench.cpp:
  no-later-bytes  records with no 'C', ',' or space after them: every record's searches go to
                  the text's end
  far-c           one stamp line, records up to a 'C' at the very end and no line feed
"""

import argparse
import subprocess
import sys

RECORD = b"\xfe1\x82 x\xfe" + b"a" * 130
SHAPES = {
    "no-later-bytes": (b"", RECORD + b"/1/", b""),
    "far-c": (b"01/02 03:04:05 ", RECORD + b", msgs 1/2 time: 1:02:03 ", b"C  12345678 x"),
}


def parse_size(text):
    scale = {"K": 1 << 10, "M": 1 << 20, "G": 1 << 30}.get(text[-1:].upper(), 1)
    return int(text[:-1] if scale != 1 else text) * scale


def crafted_chunks(shape, size, chunk_size=1 << 20):
    """The crafted text of `size` bytes or a little more, in chunks of about chunk_size."""
    head, unit, tail = SHAPES[shape]
    chunk = unit * max(1, chunk_size // len(unit))
    yield head
    written = len(head)
    while written < size - len(tail):
        part = chunk[:max(len(unit), size - len(tail) - written)]
        yield part
        written += len(part)
    yield tail


def write(out_path, chunks):
    """Writes the chunks to out_path, through zstd when it ends in .zst."""
    if not out_path.endswith(".zst"):
        with open(out_path, "wb") as out:
            for chunk in chunks:
                out.write(chunk)
        return
    zstd = subprocess.Popen(["zstd", "-q", "-19", "-f", "-o", out_path], stdin=subprocess.PIPE)
    for chunk in chunks:
        zstd.stdin.write(chunk)
    zstd.stdin.close()
    if zstd.wait() != 0:
        sys.exit("crafted_archive: zstd failed")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("size")
    parser.add_argument("out")
    parser.add_argument("--shape", choices=sorted(SHAPES), default="no-later-bytes")
    parser.add_argument("--prefix", help="an ordinary log to put first")
    args = parser.parse_args()

    def chunks():
        if args.prefix:
            with open(args.prefix, "rb") as log:
                yield log.read()
        yield from crafted_chunks(args.shape, parse_size(args.size))

    write(args.out, chunks())


if __name__ == "__main__":
    main()
