#!/usr/bin/env python3
"""kelpalog --report as a person sees the page: written whole to its file and nothing to standard
output, self-contained, hostile names kept as text; and, where Chromium is installed, the page
opened headless: no console messages, the script run, the charts' bars and the hour cells
carrying the sums that the items give (worked out again from --format jsonl), the correspondents
as the DOM reads them, and screenshots at 1280x800 and 390x844.

  report_test.py [--runner CMD] --binary PATH   (CMD runs the binary, e.g. under wine64; its exit
                                                status 77 skips the test)
"""

import argparse
import collections
import datetime
import html.parser
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile

import harness
from harness import check

PIN = ["--today", "2026-06-30", "--tz", "MSK-3"]
HOSTILE = ["<script>alert(1)</script>", "\"Quoted\" & 'single'", "</td></tr><b>x</b>", "Фёдоров Юрий"]
PROGRAM = None  # a harness.Program: kelpalog, under its runner if it has one


def log_of(days):
    """Records on the given (day, month, hour) times, in CP866 with CRLF, the names taking turns
    among HOSTILE, both directions."""
    text = b""
    for number, (day, month, hour) in enumerate(days):
        incoming = number % 3 != 0
        stamp = b"%02d/%02d %02d:%02d:00" % (day, month, hour, number % 60)
        direction = "Входящее" if incoming else "Исходящее"
        text += stamp + b" \xfe " + direction.encode("cp866") + b" Conn.ID %d\r\n" % number
        name = HOSTILE[number % len(HOSTILE)]
        text += stamp + b" \xfe " + name.encode("cp866") + b", msgs %d/%d time: 0:00:07\r\n" % (
            number % 7 + 1, number * 13 % 500 + 1)
    return text


class Elements(html.parser.HTMLParser):
    """The elements of a page with their attributes, and each td.name's text."""

    def __init__(self):
        super().__init__()
        self.elements = []  # (tag, attributes)
        self.names = []
        self._in_name = False

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        self.elements.append((tag, attributes))
        if tag == "td" and attributes.get("class") == "name":
            self._in_name = True
            self.names.append("")

    def handle_endtag(self, tag):
        if tag == "td":
            self._in_name = False

    def handle_data(self, data):
        if self._in_name:
            self.names[-1] += data


def parse(page):
    parser = Elements()
    parser.feed(page)
    return parser


def expected_bars(items, field):
    """{day: (in, out)} of a number's sums over the items with a time, by their local day."""
    bars = collections.defaultdict(lambda: [0, 0])
    for item in items:
        if item["time"] is not None:
            bars[item["time"][:10]][item["direction"] == "out"] += item[field]
    return {day: tuple(sums) for day, sums in bars.items()}


def bars_of(elements, chart):
    """{period: (in, out)} as the page's chart `chart` carries them."""
    bars = {}
    inside = False
    period = None
    for tag, attributes in elements:
        if tag == "svg":
            inside = attributes.get("id") == chart
        elif inside and tag == "g":
            period = attributes["data-period"]
            bars[period] = [0, 0]
        elif inside and tag == "rect":
            bars[period][attributes["class"] == "o"] = int(attributes["data-v"])
    return {period: tuple(sums) for period, sums in bars.items()}


def hours_of(elements):
    cells = [a for tag, a in elements if tag == "rect" and "data-n" in a]
    return {(int(a["y"]), int(a["x"])): int(a["data-n"]) for a in cells}


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24]) if head[:8] == b"\x89PNG\r\n\x1a\n" else None


def chromium(folder, args, page):
    """Headless Chromium on the page: its standard output, and the console messages it logged."""
    profile = tempfile.mkdtemp(prefix="profile-", dir=folder)
    result = subprocess.run(
        [shutil.which("chromium"), "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
         "--no-first-run", "--user-data-dir=" + profile, "--enable-logging=stderr", "--v=0"]
        + args + ["file://" + page],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=harness.PATIENCE)
    console = [line for line in result.stderr.decode(errors="replace").splitlines() if ":CONSOLE" in line]
    return result.stdout.decode("utf-8"), console


def main():
    global PROGRAM
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    PROGRAM, _ = harness.program_from_arguments(parser)
    with tempfile.TemporaryDirectory() as folder:
        # Two busy days, a silent stretch of three, and hours across the week.
        times = [(d, 3, h) for d in (2, 3) for h in (8, 9, 9, 13, 23)] + [(7, 3, 0), (8, 3, 17), (14, 3, 12)]
        log = os.path.join(folder, "hostile.log")
        with open(log, "wb") as f:
            f.write(log_of(times))
        page_path = os.path.join(folder, "report.html")
        result = PROGRAM.run(PIN + ["--report", page_path, log])
        check((result.returncode, result.stdout) == (0, b""), "--report: exit status %d, standard output %r"
              % (result.returncode, result.stdout[:200]))
        page = open(page_path, encoding="utf-8").read()
        items = [json.loads(line) for line in
                 PROGRAM.run(PIN + ["--format", "jsonl", "--local", log]).stdout.decode().splitlines()]
        check(len(items) == len(times), "the items read back: %d" % len(items))

        # Hostile names are text: escaped in the file, read back whole by an HTML parser.
        check("<script>alert" not in page and "<b>x</b>" not in page, "a hostile name is escaped")
        static = parse(page)
        check(sorted(static.names) == sorted(HOSTILE), "the names as a parser reads them: %r" % static.names)
        check(not any(word in page for word in ("http://", "https://", " src=", "<link", "url(")),
              "the page asks for nothing beyond itself")
        check("2026-03-04 to 2026-03-06 (3 days)" in page and "2026-03-09 to 2026-03-13 (5 days)" in page,
              "the silent stretches")
        check("times in MSK-3" in page, "the zone named")

        # --report with a form or --follow: refused with a word on why.
        for args, words in ((["--follow"], "--follow"), (["-n", "3"], "--lines")):
            refused = PROGRAM.run(PIN + ["--report", page_path] + args + [log])
            check(refused.returncode == 2 and words in refused.stderr.decode(),
                  "--report with %s: %r" % (args, refused.stderr))

        # The page is written whole or not at all: a run whose every input is refused leaves the
        # page there as it was, makes none where there was none, and leaves nothing beside it.
        before = open(page_path, "rb").read()
        missing = os.path.join(folder, "no such.log")
        for target in (page_path, os.path.join(folder, "none.html")):
            failed = PROGRAM.run(PIN + ["--report", target, missing])
            check(failed.returncode == 2, "--report of no input: status %d" % failed.returncode)
        check(open(page_path, "rb").read() == before, "a failed run leaves the page as it was")
        check(sorted(os.listdir(folder)) == ["hostile.log", "report.html"],
              "a failed run leaves no file of its own: %r" % sorted(os.listdir(folder)))
        # A page replaces a page, never a log: `--report mail.log` with the log named as the page
        # (standard input then empty, as under cron) or as the page and the input.
        log_bytes = open(log, "rb").read()
        for args in (["--report", log], ["--report", log, log]):
            slip = PROGRAM.run(PIN + args)
            check(slip.returncode == 2 and "not an HTML page" in slip.stderr.decode()
                  and open(log, "rb").read() == log_bytes, "%r: %d %r" % (args, slip.returncode, slip.stderr))

        # A year of daily data, three records a day, stays a small page.
        year = [(day, month, hour) for month in range(1, 13) for day in range(1, 29) for hour in (9, 12, 15)]
        year_log = os.path.join(folder, "year.log")
        year_page = os.path.join(folder, "year.html")
        with open(year_log, "wb") as f:
            f.write(log_of(year))
        check(PROGRAM.run(PIN + ["--report", year_page, year_log]).returncode == 0, "--report on a year")
        check(os.path.getsize(year_page) < 300 * 1024, "a year's page: %d bytes" % os.path.getsize(year_page))

        # Over 400 days the bars are months: a record each quarter for two and a half years.
        long_log = os.path.join(folder, "long.log")
        with open(long_log, "wb") as f:
            f.write(log_of([(1, month, 9) for month in (1, 4, 7, 10)] * 2 + [(1, 1, 9), (1, 4, 9), (1, 6, 9)]))
        check(PROGRAM.run(PIN + ["--report", year_page, long_log]).returncode == 0, "--report on a long log")
        months = bars_of(parse(open(year_page, encoding="utf-8").read()).elements, "messages-chart")
        long_items = [json.loads(line) for line in
                      PROGRAM.run(PIN + ["--format", "jsonl", "--local", long_log]).stdout.decode().splitlines()]
        # A reading that streams the file (Windows) puts every stamp within the year it ends in,
        # where the bars stay days.
        days = [datetime.date.fromisoformat(item["time"][:10]) for item in long_items]
        key = 7 if (max(days) - min(days)).days >= 400 else 10
        check(key == 7 or PROGRAM.runner, "the long log read over more than 400 days")
        expected = collections.defaultdict(lambda: [0, 0])
        for item in long_items:
            expected[item["time"][:key]][item["direction"] == "out"] += item["left_number"]
        check(months == {month: tuple(sums) for month, sums in expected.items()}, "the months' bars: %r" % months)

        if not shutil.which("chromium"):
            print("skipped the page in a browser: chromium is not installed (scripts/setup installs it)")
            return harness.result()
        dom, console = chromium(folder, ["--dump-dom"], page_path)
        check(console == [], "console messages: %r" % console)
        opened = parse(dom)
        check(all(a.get("tabindex") == "0" for tag, a in opened.elements if tag == "th" and "aria-sort" in a),
              "the sorting script ran: every sortable heading can take the focus")
        check(bars_of(opened.elements, "messages-chart") == expected_bars(items, "left_number"),
              "the message bars: %r" % bars_of(opened.elements, "messages-chart"))
        check(bars_of(opened.elements, "kilobytes-chart") == expected_bars(items, "right_number"),
              "the KB bars: %r" % bars_of(opened.elements, "kilobytes-chart"))
        hours = collections.Counter()
        for item in items:
            moment = datetime.datetime.fromisoformat(item["time"])
            hours[(moment.weekday(), moment.hour)] += 1
        cells = hours_of(opened.elements)
        check(len(cells) == 7 * 24 and {k: v for k, v in cells.items() if v} == dict(hours),
              "the hour by weekday cells: %r" % {k: v for k, v in cells.items() if v})
        check(sorted(opened.names) == sorted(HOSTILE), "the names in the DOM: %r" % opened.names)

        for width, height in ((1280, 800), (390, 844)):
            shot = os.path.join(folder, "report-%d.png" % width)
            _, console = chromium(folder, ["--window-size=%d,%d" % (width, height), "--screenshot=" + shot],
                                  page_path)
            check(png_size(shot) == (width, height) and console == [],
                  "a screenshot at %dx%d: %r, %r" % (width, height, png_size(shot), console))

    return harness.result()


if __name__ == "__main__":
    sys.exit(main())
