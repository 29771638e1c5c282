#include "cli/program/help_text.h"

#ifndef KELPALOG_VERSION
#define KELPALOG_VERSION "unknown"
#endif

namespace kelpalog {

std::string_view HelpText() {
  return R"(Usage: kelpalog [OPTIONS] FILE...
Prints the items of Kelpa (Russian edition) mail logs, one per line. FILE - reads standard input.
Files and standard input compressed with gzip, xz, zstd or bzip2 are read decompressed: they are
recognised by their first bytes, not by their names.

Output:
  -f, --format FORMAT  table  aligned columns (the default when standard output is a terminal)
                       tsv    tab-separated with a header row (the default otherwise);
                              tab, line feed, carriage return and backslash in names
                              are written as \t \n \r \\
                       csv    RFC 4180 quoting, a header row
                       jsonl  one JSON object per item (for lnav: see the README)
      --raw-names      keep names as their CP866 bytes instead of converting to UTF-8
                       (bytes from 0x80 up appear as \u00XX in JSON and \xXX in CSV)
      --stats          print a summary instead of the items: items per direction, the
                       first and last time, items per day in and out, the most frequent
                       names (JSON with jsonl). Memory: under 3 MiB, plus 42 bytes and
                       the name's length per distinct name, plus 64 bytes per day
      --top N          how many names --stats lists (default 10)
      --no-pager       on a terminal, do not page the output. Otherwise an output longer
                       than the screen goes through $PAGER, or less -FRSX when PAGER is
                       unset (PAGER set empty: no pager); pipes and files are never paged

Time:
      --local          show times in the zone the stamps were written in (--tz), with
                       the offset: 2026-01-02T16:43:42+03:00 (the table's default)
      --utc            show times in UTC: 2026-01-02T13:43:42Z (the default of csv, tsv,
                       jsonl); time_seconds is the same either way
      --today YYYY-MM-DD  the date the stamps' missing year is inferred from (default:
                          the system's date, read once): a stamp of a later month than
                          today's month belongs to the year before
      --tz VALUE          the zone the stamps were written in, as three letters and an
                          hour offset west of UTC, with three more letters for the fixed
                          daylight-saving rule: UTC0, MSK-3, EST5EDT (default: TZ when it
                          has this shape, else the system's zone)

Filters (an item passes when it passes all that are given):
      --since WHEN     items at or after WHEN
      --until WHEN     items at or before WHEN (a bare date or day: up to its end)
                       WHEN is YYYY-MM-DD or YYYY-MM-DDThh:mm[:ss], UTC unless it ends
                       with Z or an offset such as +03:00; or today, yesterday (days of
                       the --tz zone), -30m, -3h, -7d (before now; with --today, before
                       the end of that day). Items without a stamp are dropped
      --direction in|out
      --name TEXT      names holding TEXT, in any case (Cyrillic too, Ё/ё included);
                       given several times, names holding any of them
      --name-regex RE  names matching the PCRE2 regular expression RE, in UTF-8
                       ((?i) for any case); given several times, any of them

Input:
  -F, --follow         after the file's text, go on reading as it grows, as tail -F
                       does: a rotated log (renamed, or copied and truncated) is
                       followed on, with a line on standard error; ends on Ctrl-C,
                       SIGTERM, or when the output's reader goes away. One file only
      --hold SECONDS   --follow: how long a record whose end has not come yet is held
                       back before it is taken as it stands (default 2)
      --force          read a file even when it does not look like this log
      --jobs N         threads that walk a large file (default: one per processor); the
                       output is the same for every N, and --stats walks on one
      --merge          the items of all the files in time order (a log and its rotated
                       predecessors, in any order): a stable merge by time, in which an
                       item without a stamp stays right after the item before it in its
                       file; without it the files are read one after another
  -h, --help           show this help
      --version        show the version

Fields (CSV and TSV columns, JSON keys):
  time           ISO 8601, e.g. 2025-12-31T20:58:10Z (empty or null without a stamp)
  time_seconds   the same instant in seconds since 1970-01-01 UTC
  direction      in or out
  name           the correspondent
  left_number    the number before the slash
  right_number   the number after the slash
  clock          the record's H:MM:SS clock
  clock_seconds  the same clock in seconds
  c_number       the number after the record's C
The table shows time as YYYY-MM-DD hh:mm:ss, with the offset unless --utc is given.

A log's text ends at its first NUL byte; kelpalog reads each NUL-free stretch of a file as
a text of its own and says on standard error which runs of NUL bytes it skipped.

Exit status: 0 when all went well, 1 when a file was refused as not being this log,
2 for a bad option, or a file that cannot be read or is a damaged archive (the items
decoded before the damage are written).

Examples:
  kelpalog mail.log
  kelpalog mail.log.1.gz mail.log
  kelpalog --today 2026-01-05 --tz MSK-3 --format jsonl mail.log | jq .name
  kelpalog --format csv --direction in --since 2025-12-31 mail.log > incoming.csv
  kelpalog --stats --top 5 mail.log old/*.log
  kelpalog --follow --direction in mail.log
  kelpalog --merge mail.log mail.log.1 mail.log.2
  kelpalog --name ёлкина --name petrova --since yesterday mail.log
  kelpalog --name-regex '^ООО ' --since -7d --local mail.log
  kelpalog --stats --top 5 mail.log old/*.log.xz
  zcat mail.log.gz | kelpalog -
)";
}

std::string_view VersionText() {
  return "kelpalog " KELPALOG_VERSION "\n";
}

}  // namespace kelpalog
