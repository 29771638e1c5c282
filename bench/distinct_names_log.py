#!/usr/bin/env python3
"""Writes a log of COUNT messages, each from a name of its own, to standard output: the case that
makes --stats's name table largest for the bytes read.

  distinct_names_log.py COUNT > FILE
"""

import sys

# A connection line and one incoming message, as the program writes them (CP866).
SESSION = ("%02d/12 %02d:%02d:%02d \xfe \x88\xe1\xe5\xae\xa4\xef\xe9\xa5\xa5 \xe1\xae\xae\xa1\xe9"
           "\xa5\xad\xa8\xa5 Conn.ID %d\r\n"
           "%02d/12 %02d:%02d:%02d \xfe user%d@example.ru, msgs 1/%d time: 0:00:01\r\n")


def sessions(count):
    for number in range(count):
        second = number // 4  # four sessions a second, in time order within the month
        day, hour, minute, sec = 1 + second // 86400 % 28, second // 3600 % 24, second // 60 % 60, second % 60
        yield SESSION % (day, hour, minute, sec, number, day, hour, minute, sec, number, number % 500)


def main():
    count = int(sys.argv[1])
    out = sys.stdout.buffer
    batch = []
    for session in sessions(count):
        batch.append(session)
        if len(batch) == 65536:
            out.write("".join(batch).encode("latin-1"))
            batch = []
    out.write("".join(batch).encode("latin-1"))


if __name__ == "__main__":
    main()
