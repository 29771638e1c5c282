#include "cli/program/help_text.h"

#include <string>

#include "cli/program/platform_help.h"

#ifndef KELPALOG_VERSION
#define KELPALOG_VERSION "unknown"
#endif

namespace kelpalog {

namespace {

// What every build says; the platform's parts go between these pieces.
constexpr std::string_view kUsage =
    R"(Usage: kelpalog [OPTIONS] FILE...
Prints the items of Kelpa (Russian edition) mail logs, one per line. FILE - reads standard input.
Files and standard input compressed with gzip, xz, zstd or bzip2 are read decompressed: they are
recognised by their first bytes, not by their names.
)";

constexpr std::string_view kOutput = R"(
Output:
  -f, --format FORMAT  table, tsv, csv or jsonl (see Formats below); the default is the table
                       when standard output is a terminal, TSV otherwise
      --bom            with --format csv: a UTF-8 byte-order mark first, so that Excel
                       reads the file as UTF-8 and not in the ANSI code page
      --raw-names      keep names as their CP866 bytes instead of converting to UTF-8
                       (bytes from 0x80 up appear as \u00XX in JSON and \xXX in CSV)
      --stats          print a summary instead of the items: items per direction, the
                       first and last time, items per day in and out, the most frequent
                       names (JSON with jsonl). Memory: under 3 MiB, plus 42 bytes and
                       the name's length per distinct name, plus 64 bytes per day
      --top N          how many names --stats lists (default 10)
)";

constexpr std::string_view kTimeAndFilters = R"(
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
)";

constexpr std::string_view kRestOfInput =
    R"(      --hold SECONDS   how long, with --follow, a record whose end has not come yet is
                       held back before it is taken as it stands (default 2)
      --force          read a file even when it does not look like this log
      --jobs N         threads that walk a large file (default: one per processor); the
                       output is the same for every N, and --stats walks on one
      --merge          the items of all the files in time order (a log and its rotated
                       predecessors, in any order): a stable merge by time, in which an
                       item without a stamp stays right after the item before it in its
                       file; without it the files are read one after another
  -h, --help           show this help
      --version        show the version

Formats:
  table          aligned columns; names escaped as in tsv
  tsv            tab-separated with a header row; tab, line feed, carriage return and
                 backslash in names are written as \t \n \r \\, other control bytes as \xXX
  csv            RFC 4180 quoting and a header row; names escaped as in tsv, and a name
                 that begins with = + - or @ gets a leading apostrophe, so that a
                 spreadsheet shows it as text instead of running it as a formula
  jsonl          one JSON object per item (for lnav: see the README)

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
)";

std::string AssembledHelp() {
  const PlatformHelp platform = ThisPlatformHelp();
  std::string text;
  for (const std::string_view part :
       {kUsage, platform.files, kOutput, platform.paging, kTimeAndFilters, platform.follow,
        kRestOfInput, platform.examples}) {
    text += part;
  }
  return text;
}

}  // namespace

std::string_view HelpText() {
  static const std::string text = AssembledHelp();
  return text;
}

std::string_view VersionText() {
  return "kelpalog " KELPALOG_VERSION "\n";
}

}  // namespace kelpalog
