#include "cli/program/platform_help.h"

namespace kelpalog {

// cmd.exe hands single quotes on as part of the text, and expands no wildcards: kelpalog does.
PlatformHelp ThisPlatformHelp() {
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
      .examples = R"(  kelpalog mail.log
  kelpalog mail.log.1.gz mail.log
  kelpalog --today 2026-01-05 --tz MSK-3 --format jsonl mail.log > items.jsonl
  kelpalog --excel --direction in --since 2025-12-31 mail.log > in.csv
  kelpalog --excel --stats mail.log > stats.csv
  kelpalog --stats --top 5 mail.log old\*.log
  kelpalog --follow --direction in mail.log
  kelpalog --in-order mail.log.2 mail.log.1 mail.log
  kelpalog --name ёлкина --name petrova --since yesterday mail.log
  kelpalog --name-regex "^ООО " --since -7d --utc mail.log
  kelpalog --grep "Conn\.ID 1077\b" --format csv mail.log
  kelpalog --stats --top 5 mail.log old\*.log.xz
  kelpalog -F -n 50 mail.log
  kelpalog --tz Europe/Moscow --since 2026-01-01 mail.log
  type mail.log | kelpalog -
)",
  };
}

}  // namespace kelpalog
