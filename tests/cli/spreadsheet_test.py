#!/usr/bin/env python3
"""kelpalog's CSV as a spreadsheet reads it: --excel (the mark, ';', times without their offset
and the offset in a column) for the items and for --stats, read back with Python's csv module
against the JSON lines of the same log; --csv-separator and --bom on their own; and, where
LibreOffice is installed, the file opened by it in a Russian locale, one field per cell, the
times taken for dates and the names whole.

  spreadsheet_test.py [--runner CMD] --binary PATH
"""

import argparse
import csv
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

import harness
from harness import check, csv_unescape

PIN = ["--today", "2026-12-31", "--tz", "Europe/Moscow"]
BOM = b"\xef\xbb\xbf"
# Names a spreadsheet would split or run: the separator, a quote, a formula (a log's name ends at
# its first comma).
NAMES = ["Бухгалтерия; касса", "Ёлкина Мария", 'ООО "Ромашка"', "=SUM(A1:A9)", "support@example.ru"]

PROGRAM = None


def run(args):
    result = PROGRAM.run(PIN + args)
    check(result.returncode == 0, "%s: exit status %d, %r" % (" ".join(args), result.returncode, result.stderr))
    return result.stdout


def write_log(path):
    """Two records for each name on 29/12, in CP866 with CRLF."""
    text = b""
    for number, name in enumerate(NAMES):
        stamp = b"29/12 %02d:00:00" % (8 + number)
        text += stamp + b" \xfe " + "Входящее".encode("cp866") + b" Conn.ID %d\r\n" % number
        text += stamp + b" \xfe " + name.encode("cp866") + b", msgs %d/%d time: 0:00:07\r\n" % (number, 100 * number)
    with open(path, "wb") as f:
        f.write(text)


def rows_of(data, delimiter):
    check(data.startswith(BOM), "no byte-order mark: %r" % data[:8])
    return list(csv.reader(io.StringIO(data[len(BOM):].decode("utf-8"), newline=""), delimiter=delimiter))


def items(log):
    items = [json.loads(line) for line in run(["--format", "jsonl", log]).splitlines()]
    rows = rows_of(run(["--excel", log]), ";")
    header = rows[0]
    check(header[:3] == ["time", "utc_offset", "time_seconds"] and "name" in header, "header %r" % header)
    check(len(rows) == len(items) + 1 and all(len(row) == len(header) for row in rows),
          "the rows are not one field per column:\n%r" % rows)
    for item, row in zip(items, rows[1:]):
        fields = dict(zip(header, row))
        check(csv_unescape(fields["name"]) == item["name"], "name %r, not %r" % (fields["name"], item["name"]))
        check(fields["time"] == item["time"][:19].replace("T", " ") and fields["utc_offset"] == item["time"][19:],
              "time %r %r for %r" % (fields["time"], fields["utc_offset"], item["time"]))
        check(fields["time_seconds"] == str(item["time_seconds"]), "time_seconds %r" % fields["time_seconds"])
    # Python's csv module keeps the apostrophe that keeps a spreadsheet from running a name.
    check([row[header.index("name")] for row in rows[1:]] == NAMES[:3] + ["'=SUM(A1:A9)"] + NAMES[4:],
          "names as the csv module reads them: %r" % [row[4] for row in rows[1:]])

    # A separator of its own: CSV for programs otherwise, with ISO times and no mark.
    semicolons = run(["--csv-separator", ";", log])
    plain = run(["--format", "csv", log])
    check(list(csv.reader(io.StringIO(semicolons.decode(), newline=""), delimiter=";"))
          == list(csv.reader(io.StringIO(plain.decode(), newline=""))), "--csv-separator ';' changed more")
    check(not semicolons.startswith(BOM), "--csv-separator wrote a mark")
    # --excel for a spreadsheet that splits on commas.
    commas = rows_of(run(["--excel", "--csv-separator", ",", log]), ",")
    check(commas == rows, "--excel --csv-separator , changed more than the separator")


def stats(log):
    rows = rows_of(run(["--excel", "--stats", log]), ";")
    check(rows[0] == ["table", "key", "items", "in", "out", "msgs", "kb", "first", "last"],
          "header %r" % rows[0])
    check(rows[1][:3] == ["total", "all", str(len(NAMES))] and rows[1][7:] == ["2026-12-29 08:00:00",
                                                                              "2026-12-29 12:00:00"],
          "total %r" % rows[1])
    names = sorted(csv_unescape(row[1]) for row in rows if row[0] == "correspondent")
    check(names == sorted(NAMES), "correspondents %r" % names)
    check(all(len(row) == len(rows[0]) for row in rows), "ragged rows %r" % rows)
    # --bom with --stats' rows for programs: the mark and nothing else changed.
    plain = run(["--stats", "--format", "csv", log])
    check(run(["--bom", "--stats", "--format", "csv", log]) == BOM + plain, "--bom --stats is not the mark first")


# The CSV import's options: ';' as the separator, '"' around text, UTF-8, from line 1, the
# columns' types guessed, Russian, quoted fields not forced to text, dates detected.
RUSSIAN_CSV_IMPORT = "CSV:59,34,76,1,,1049,false,true"
NS = {"table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
      "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
      "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0"}


def opened_in_libreoffice(folder, data, name):
    """The rows of cells (value type, text) LibreOffice makes of `data`."""
    source = os.path.join(folder, name + ".csv")
    with open(source, "wb") as f:
        f.write(data)
    subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + os.path.join(folder, "profile"),
                    "--infilter=" + RUSSIAN_CSV_IMPORT, "--convert-to", "fods", "--outdir", folder, source],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=harness.PATIENCE, check=True,
                   env=dict(os.environ, LANG="ru_RU.UTF-8", LC_ALL="ru_RU.UTF-8"))
    table = ElementTree.parse(os.path.join(folder, name + ".fods")).find(".//table:table", NS)
    rows = []
    for row in table.iter("{%s}table-row" % NS["table"]):
        cells = []
        for cell in row.iter("{%s}table-cell" % NS["table"]):
            repeat = int(cell.get("{%s}number-columns-repeated" % NS["table"], "1"))
            kind = cell.get("{%s}value-type" % NS["office"])
            if kind is None:
                continue  # the empty cells after a row's last
            text = "".join(p.text or "" for p in cell.iter("{%s}p" % NS["text"]))
            cells += [(kind, text)] * repeat
        if cells:
            rows.append(cells)
    return rows


def libreoffice(log):
    if not shutil.which("soffice"):
        print("LibreOffice is not installed: the CSV is not opened in it")
        return
    with tempfile.TemporaryDirectory() as folder:
        rows = opened_in_libreoffice(folder, run(["--excel", log]), "items")
        header = [text for _, text in rows[0]]
        check(header[:3] == ["time", "utc_offset", "time_seconds"] and len(rows) == len(NAMES) + 1,
              "LibreOffice's header %r" % header)
        name_at = header.index("name")
        for row, name in zip(rows[1:], NAMES):
            check(len(row) == len(header), "LibreOffice split a row into %d cells: %r" % (len(row), row))
            check(row[0][0] == "date", "LibreOffice took the time for %s: %r" % (row[0][0], row[0]))
            # Shown as text, whatever the apostrophe becomes: never a formula run.
            check(row[name_at] == ("string", name) or row[name_at] == ("string", "'" + name),
                  "LibreOffice's name %r, not %r" % (row[name_at], name))
        rows = opened_in_libreoffice(folder, run(["--excel", "--stats", log]), "stats")
        # A row of no items has no times, and no cells after its numbers.
        check(all(len(row) == 9 or row[2] == ("float", "0") for row in rows), "LibreOffice's stats rows %r" % rows)
        check(rows[1][7][0] == "date" and rows[1][8][0] == "date", "the stats' first and last: %r" % rows[1])
        shown = sorted(re.sub("^'", "", text) for row in rows if row[0][1] == "correspondent"
                       for kind, text in row[1:2])
        check(shown == sorted(NAMES), "LibreOffice's correspondents %r" % shown)


def main():
    global PROGRAM
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    PROGRAM, _ = harness.program_from_arguments(parser)
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, "office.log")
        write_log(log)
        items(log)
        stats(log)
        libreoffice(log)
    return harness.result()


if __name__ == "__main__":
    sys.exit(main())
