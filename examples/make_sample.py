#!/usr/bin/env python3
"""Writes examples/sample.log: a mail session log of our own making, in CP866 with CRLF line ends.

A week of sessions from 28 December to 3 January, so that the log crosses a New Year: every
session line starts with a DD/MM hh:mm:ss stamp, and each message is a record of two lines, each
holding a 0xFE separator:

  31/12 23:58:10 \xfe Входящее сообщение Conn.ID 1077
  31/12 23:58:12 \xfe Петрова Анна, msgs 3/142 time: 0:00:41

The first line's letter two bytes past the separator gives the direction (В incoming, И
outgoing); the number eight bytes past "C" is the connection number. The second line holds the
correspondent, the messages and kilobytes moved, and how long the session took.

The output is the same on every run (a fixed linear congruential sequence, no clock).

  make_sample.py                      rewrite examples/sample.log
  make_sample.py --bytes 1G -o PATH   write a log of about that size by repeating the week
"""

import argparse
import os
import sys

NAMES = [
    "Петрова Анна",
    "Кузнецов А.П.",
    "Смирнова Е.В.",
    "Фёдоров Юрий",
    "Бухгалтерия",
    "Отдел кадров",
    "Лебедев С.С.",
    "Ёлкина Мария",
    "support@example.ru",
    "Соколов Дмитрий",
    "Новикова О.Н.",
    'ООО "Ромашка"',
]
# Names starting with В or И are left out on purpose: the reader takes a separator with either
# letter two bytes on for the start of a record, so such a name would hide its own record.

DAYS = [(28, 12), (29, 12), (30, 12), (31, 12), (1, 1), (2, 1), (3, 1)]


class Sequence:
    """A small deterministic generator, so the sample never depends on Python's random module."""

    def __init__(self, seed):
        self.state = seed

    def next(self, limit):
        self.state = (self.state * 1103515245 + 12345) % 2**31
        return (self.state >> 8) % limit


def stamp(day, month, seconds):
    return "%02d/%02d %02d:%02d:%02d" % (day, month, seconds // 3600, seconds // 60 % 60, seconds % 60)


def week(seq, first_conn):
    """The lines of one week of sessions, as str, and the next free connection number."""
    lines = [stamp(28, 12, 8 * 3600) + " Журнал сеансов связи открыт, Kelpa 3.2"]
    conn = first_conn
    for day, month in DAYS:
        now = 8 * 3600 + 40 * 60 + seq.next(1200)
        if (day, month) == (31, 12):
            sessions = 7
        else:
            sessions = 5 + seq.next(3)
        for session in range(sessions):
            if (day, month) == (31, 12) and session == sessions - 1:
                now = 23 * 3600 + 58 * 60 + 10  # the last one just before midnight
            lines.append(stamp(day, month, now) + " Соединение с mail.example.ru:110")
            now += 2 + seq.next(3)
            if seq.next(9) == 0:
                lines.append(stamp(day, month, now) + " Ошибка: сервер не ответил, повтор через 60 с")
                now += 60
            messages = 1 + seq.next(3)
            for _ in range(messages):
                incoming = seq.next(5) < 3
                word = "Входящее" if incoming else "Исходящее"
                lines.append(stamp(day, month, now) + " \u25a0 %s сообщение Conn.ID %d" % (word, conn))
                conn += 1
                now += 1 + seq.next(3)
                name = NAMES[seq.next(len(NAMES))]
                count = seq.next(12)
                kbytes = count * (3 + seq.next(90)) + seq.next(4)
                duration = 3 + seq.next(400)
                lines.append(
                    stamp(day, month, now)
                    + " \u25a0 %s, msgs %d/%d time: %d:%02d:%02d"
                    % (name, count, kbytes, duration // 3600, duration // 60 % 60, duration % 60)
                )
                now += duration
            lines.append(stamp(day, month, now) + " Сеанс завершён")
            now += 1800 + seq.next(7200)
            if now > 23 * 3600 and (day, month) != (31, 12):
                break
    return lines, conn


def encode(lines):
    # U+25A0 (black square) is the CP866 byte 0xFE, the record separator.
    return "".join(line + "\r\n" for line in lines).encode("cp866")


def parse_size(text):
    units = {"K": 2**10, "M": 2**20, "G": 2**30}
    if text[-1:].upper() in units:
        return int(text[:-1]) * units[text[-1:].upper()]
    return int(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bytes", type=parse_size, help="write about this many bytes (suffix K, M or G)")
    parser.add_argument("-o", "--output", help="where to write (default: sample.log beside this script)")
    args = parser.parse_args()
    output = args.output or os.path.join(os.path.dirname(os.path.abspath(__file__)), "sample.log")

    seq = Sequence(20251228)
    lines, conn = week(seq, 1041)
    if args.bytes is None:
        with open(output, "wb") as f:
            f.write(encode(lines))
        return 0

    with open(output, "wb") as f:
        written = 0
        while written < args.bytes:
            block = encode(lines)
            f.write(block)
            written += len(block)
            lines, conn = week(seq, conn)
            lines = lines[1:]  # one opening line per log
    return 0


if __name__ == "__main__":
    sys.exit(main())
