/*
 * Supplies the help's wording for a POSIX system: examples for a shell, the pager and follow
 * options, and the section on lnav. AssembledHelp sets these pieces between the common ones, so
 * their edges matter. The paging and follow pieces begin directly with an option line, as they
 * continue lists whose headings stand in the common text, while the lnav piece opens with a blank
 * line and a heading of its own.
 */
#include "cli/program/platform_help.h"

namespace kelpalog {

PlatformHelp ThisPlatformHelp() {
  // Designated initialisers must follow the order in which PlatformHelp declares its members, so a
  // new piece goes in at its declared place. The literals are raw: the backslashes in the --grep
  // example reach the user as typed, ready to paste into a shell. What is said of --follow rests
  // on other code: RunCommand turns the pager off for it, and StopHeedingOutput notices SIGTERM
  // during a long catch-up.
  return {
      .files = "",
      .paging =
          R"(      --no-pager       on a terminal, do not page the output. Otherwise an output longer
                       than the screen goes through $PAGER, or less -FRSX when PAGER is
                       unset (PAGER set empty: no pager), with LESS=FRSX unless LESS is
                       set; Ctrl-C goes to the pager, and SIGTERM or SIGHUP waits for it
                       to quit. Pipes, files and --follow are never paged
)",
      .follow =
          R"(      --follow         after the file's last items (-n), go on reading as it grows, as
                       tail -F does: a rotated log (renamed, or copied and truncated)
                       is followed on, with a line on standard error; ends on Ctrl-C,
                       SIGTERM (also while catching up), or when the output's reader
                       goes away. Not standard input and not an archive; a FIFO or a
                       device is read as it comes, to its end; never paged. Several
                       files as tail shows them: the table prints ==> name <== when
                       the file changes, TSV and CSV add a first column file, JSON
                       lines a first key "file"
)",
      .examples = R"(  Read a log: a table on a terminal, paged when long; TSV to a pipe or a file
    kelpalog mail.log
  Read a log and its rotated, compressed predecessors as one, in time order
    kelpalog mail.log.2.gz mail.log.1 mail.log
  Watch a log grow, as tail -F does, starting with its last 50 items
    kelpalog -F -n 50 mail.log
  One correspondent's items: part of the name, any case, ё and е alike
    kelpalog --name ёлкина mail.log
  What came in since yesterday
    kelpalog --direction in --since yesterday mail.log
  Who sent how much: messages and KB per correspondent and per day
    kelpalog --stats mail.log
  A CSV that a Russian Excel or LibreOffice opens with one field per cell
    kelpalog --excel mail.log > items.csv
  The records whose text matches a regular expression, as JSON lines for jq
    kelpalog --grep 'Conn\.ID 1077\b' --format jsonl mail.log | jq .offset
  Times in another zone, or pinned to a day, when the log was written elsewhere
    kelpalog --tz Europe/Moscow --today 2026-01-05 mail.log
  Read a compressed log from a pipe
    zcat mail.log.gz | kelpalog
)",
      .lnav =
          R"(
lnav:
The .deb installs an lnav format for the JSON lines: add it once with
lnav -i /usr/share/kelpalog/kelpalog_lnav.json, then kelpalog --format jsonl mail.log >
items.jsonl && lnav items.jsonl. The guide, with lnav's SQL on the items, is
/usr/share/doc/kelpalog/kelpalog.md (docs/kelpalog.md in the source).
)",
  };
}

}  // namespace kelpalog
