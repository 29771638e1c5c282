#!/usr/bin/env python3
"""Writes the named seed inputs of fuzz/corpus/TARGET/ from the test fixtures and a few texts of
their own (the worked record, odd stamps, TZ values). Inputs that libFuzzer adds on a merge are
named by their hash and are left alone. Run it again when the fixtures change."""

import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
CORPUS = os.path.join(HERE, "corpus")
LIMIT = 4096  # libFuzzer's default longest input: longer seeds would only be cut

CORE = ("fuzz_test_block", "fuzz_scan", "fuzz_get_item", "fuzz_get_date_time")
FIXTURES = ["tests/fixtures/walk.log", "examples/sample.log", "tests/cli/fixtures/damaged.log",
            "tests/cli/fixtures/odd_names.log", "tests/cli/fixtures/not_a_log.txt"]


def put(target, name, data):
    os.makedirs(os.path.join(CORPUS, target), exist_ok=True)
    with open(os.path.join(CORPUS, target, name), "wb") as f:
        f.write(data)


def cut(data):
    """At most LIMIT bytes, ending at a line end when one lies in the second half."""
    if len(data) <= LIMIT:
        return data
    end = data.rfind(b"\n", LIMIT // 2, LIMIT)
    return data[:end + 1] if end >= 0 else data[:LIMIT]


def from_fixtures():
    for path in FIXTURES:
        full = os.path.join(ROOT, path)
        if not os.path.exists(full):
            continue
        data = open(full, "rb").read()
        base = os.path.splitext(os.path.basename(path))[0]
        put("fuzz_kelpalog", "fixture-" + base, cut(data))
        # The core sees a text up to its first NUL: each NUL-free stretch is a text of its own.
        for i, text in enumerate(t for t in re.split(b"\x00+", data) if len(t) >= 20):
            for target in CORE:
                put(target, "fixture-%s-%d" % (base, i), cut(text))


# fuzz_kelpalog_window: a header (flags, read size, segments, memory bound), a cut script, then
# the log.
WINDOW_HEADERS = {
    "bytewise": bytes([0x00, 0, 0, 0]) + bytes(8),                   # one-byte reads, window of 2
    "repeated-mixed-cuts": bytes([0x07, 30, 0, 0]) + bytes([0, 5, 0x41, 63, 1, 0x7F, 2, 17]),
    "restarts": bytes([0x0B, 10, 0, 0]) + bytes([3, 0x8F, 40, 0xC2, 7, 0x81, 0x45, 9]),
    "idle-pauses": bytes([0x1A, 10, 0, 0]) + bytes([3, 0x8F, 40, 0xC2, 7, 0x81, 0x45, 9]),
    "two-threads": bytes([0x23, 60, 0x48, 0]) + bytes([0x4F, 12, 0x7F, 3, 0x45, 30, 1, 0x60]),
    "stats-forced": bytes([0xC3, 20, 0, 0]) + bytes([1, 2, 3, 5, 8, 13, 21, 34]),
    "tiny-bound": bytes([0x47, 40, 0, 32]) + bytes([0x7F, 0x7F, 0x7F, 0x7F, 5, 0x7F, 0x7F, 3]),
    "tiny-bound-threads": bytes([0x67, 60, 0x08, 24]) + bytes([0x7F, 12, 0x7F, 3, 0x45, 30, 1, 0x60]),
}


def window_seeds():
    for path in FIXTURES:
        full = os.path.join(ROOT, path)
        if not os.path.exists(full):
            continue
        data = cut(open(full, "rb").read())
        base = os.path.splitext(os.path.basename(path))[0]
        for name, header in WINDOW_HEADERS.items():
            put("fuzz_kelpalog_window", "%s-%s" % (base, name), header + data)
    # A log's first records, then records whose searches reach the text's end: under a tiny
    # bound the walk stops after the first ones.
    sample = open(os.path.join(ROOT, "examples/sample.log"), "rb").read()[:1024]
    sample = sample[:sample.rindex(b"\n") + 1]
    crafted = sample + (b"\xfe1\x82 x\xfe" + b"a" * 40 + b"/1/") * 60
    # Text without records after them, in lines or in one line: the walk passes over it.
    lines = sample + (b"x" * 60 + b"\n") * 30 + b"x" * 1000
    one_line = sample + b"x" * 2900
    for name in ("tiny-bound", "tiny-bound-threads"):
        for base, text in (("crafted", crafted), ("no-records-lines", lines),
                           ("no-records-line", one_line)):
            put("fuzz_kelpalog_window", base + "-" + name, WINDOW_HEADERS[name] + cut(text))


def own_texts():
    worked = (b"\n05/03 10:20:30 \xfex\x82 Cabcdef 42\n"
              b"05/03 10:20:31 \xfeyNAME,ghijkl77/88 mnopqr1:02:03\n")
    for target in CORE + ("fuzz_kelpalog",):
        put(target, "worked-record", worked)
    item = {
        "long-name": b"\n31/12 23:59:59 \xfe\x01\x88 C 99\n31/12 23:59:59 \xfe\x02" + b"n" * 130 +
                     b", xxxxx 1/2 yyyyyy 9:59:59\n",
        "slash-in-name": b"\n15/04 10:00:00 \xfe\x01\x82 C 1\n15/04 10:00:01 \xfe\x02a/b,cdefgh/7 ijklmn0:00:15\n",
        "passed-over-separator": b"\n05/03 10:20:30 \xfe\x01\x82 C 1\n\xfe\x01\x88 xx\n"
                                 b"\xfe\x02third,abcdef5/6 ghijkl2:03:04\n",
        "ends-in-skips": b"\n05/03 10:20:30 \xfe\x01\x82 xx\n\xfe\x02abcdefghijklmnopqrstuvwxyz,12",
    }
    for name, data in item.items():
        put("fuzz_get_item", name, data)
    put("fuzz_test_block", "marker-at-999", b"x" * 999 + b"\xe5\n05/03 10:20:30 abc\nz")
    put("fuzz_test_block", "short-stamp-line", b"\xe5\n05/03 10:20:30\nabc")
    put("fuzz_get_date_time", "stamp-first-line", b"31/12 23:59:59 abc\nrest of the text")
    put("fuzz_get_date_time", "odd-fields", b"\n01/13 -1:00:59123\n1x/0y 1z:0w:0v end\n05/03 10:20:30 ab")
    # After the NUL: today 1999-06-15, daylight, 5 hours west.
    put("fuzz_get_date_time", "daylight-zone", b"\n07/04 12:00:00 abc\x00\x63\x06\x0f\x01\x14")
    tzs = [b"EST5EDT", b"est5edt", b"MSK-3", b"MSK-3MSD", b"EST+5", b"GMT0", b"EST5:30EDT", b"EST5E1T",
           b"EST5ED", b"EST5EDT,M3.2.0,M11.1.0", b"EST", b"EST+", b"ES5T", b"5EST", b"EST 5", b""]
    for i, tz in enumerate(tzs):
        # After the NUL: 1999 (little-endian), April 4th, 02:30.
        put("fuzz_zone_settings", "tz-%02d" % i, tz + b"\x00\xcf\x07\x00\x00\x04\x04\x02\x1e\x00")


def recode_seeds():
    """fuzz_recode: the sample's start saved again as an editor would, after the chunk byte."""
    import io
    import zipfile
    sample = open(os.path.join(ROOT, "examples/sample.log"), "rb").read()[:1500]
    sample = sample[:sample.rindex(b"\n") + 1]
    text = sample.decode("cp866")
    as_1251 = "".join("\x98" if b == 0x98 else bytes([b]).decode("cp1251") for b in sample)
    archive = io.BytesIO()
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("mail.log", sample)
    copies = {
        "cp866": sample,
        "utf-8": text.encode("utf-8"),
        "utf-8-bom": text.encode("utf-8-sig"),
        "utf-16le-bom": b"\xff\xfe" + text.encode("utf-16-le"),
        "utf-16be-bom": b"\xfe\xff" + text.encode("utf-16-be"),
        "utf-16le": text.encode("utf-16-le"),
        "windows-1251": text.encode("cp1251", errors="replace"),
        "read-as-1251-utf-8": as_1251.encode("utf-8"),
        "zip": archive.getvalue(),
    }
    for name, data in copies.items():
        for chunk in (0, 63, 255):
            put("fuzz_recode", "%s-chunk%d" % (name, chunk + 1), bytes([chunk]) + cut(data))


if __name__ == "__main__":
    own_texts()
    from_fixtures()
    window_seeds()
    recode_seeds()
