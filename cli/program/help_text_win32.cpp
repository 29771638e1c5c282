/*
 * Supplies the Windows wording of the help: a PlatformHelp filled with five fixed blocks of text,
 * nothing computed and no state kept. The texts are raw strings, so their line breaks, indents and
 * backslashes, as in old\*.gz, reach the reader as typed. The spacing also matters to WrappedHelp,
 * should a block pass through it: an option stands at six spaces, its description after a gap of
 * at least two, and the description's further lines deeper than the option, which is how they are
 * told to belong to it.
 */
#include "cli/program/platform_help.h"

namespace kelpalog {

// cmd.exe hands single quotes on as part of the text, and expands no wildcards: kelpalog does.
PlatformHelp ThisPlatformHelp() {
  // Designated initializers have to keep the order in which PlatformHelp declares its fields. In
  // the examples a command is indented deeper than its description, so WrappedHelp takes the two
  // as one paragraph: if either is wider than the limit, both are filled together and the command
  // loses its own line.
  return {
      .files =
          R"(kelpalog expands wildcards in FILE itself (*.log, old\*.gz). In cmd.exe, quote with
double quotes: single quotes stay part of the text. On the console the output is shown in
Unicode; to a file or a pipe it is UTF-8 (with --bom for Excel).
)",
      .paging =
          R"(      --no-pager       taken for scripts shared with other systems: this build pages
                       nothing and writes to the console as it goes (pipe it to more to
                       read a screen at a time)
)",
      .follow =
          R"(      --follow         after the file's last items (-n), go on reading as it grows, as
                       tail -F does: a rotated log (renamed, or copied and truncated)
                       is followed on, with a line on standard error; ends on Ctrl-C or
                       Ctrl-Break (also while catching up), or when the output's reader
                       goes away. Regular files: not standard input, an archive, a
                       pipe or a device. Several files as tail shows them: the table
                       prints ==> name <== when the file changes, TSV and CSV add a
                       first column file, JSON lines a first key "file"
)",
      .examples = R"(  Read a log on the console, or as TSV to a file or a pipe
    kelpalog mail.log
  Read a log and its rotated, compressed predecessors as one, in time order
    kelpalog mail.log.2.gz mail.log.1 mail.log
  Watch a log grow, as tail -F does, starting with its last 50 items
    kelpalog -F -n 50 mail.log
  One correspondent's items: part of the name, any case, ё and е alike
    kelpalog --name ёлкина mail.log
  What came in since yesterday
    kelpalog --direction in --since yesterday mail.log
  Who sent how much, for Excel: messages and KB per correspondent and per day
    kelpalog --excel --stats mail.log > stats.csv
  A CSV that a Russian Excel or LibreOffice opens with one field per cell
    kelpalog --excel mail.log > items.csv
  The names that match a regular expression, over the last week, in UTC
    kelpalog --name-regex "^ООО " --since -7d --utc mail.log
  Times in another zone, or pinned to a day, when the log was written elsewhere
    kelpalog --tz Europe/Moscow --today 2026-01-05 mail.log
  Every log of a folder, wildcards expanded by kelpalog itself
    kelpalog --stats --top 5 mail.log old\*.log.gz
)",
      .lnav =
          R"(
lnav:
kelpalog_lnav.json, beside kelpalog.exe, teaches lnav the JSON lines (--format jsonl) where
lnav runs; kelpalog.md, beside it too, tells how.
)",
  };
}

}  // namespace kelpalog
