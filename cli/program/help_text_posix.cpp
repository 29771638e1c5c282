#include "cli/program/platform_help.h"

namespace kelpalog {

PlatformHelp ThisPlatformHelp() {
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
      .examples = R"(  kelpalog mail.log
  kelpalog mail.log.1.gz mail.log
  kelpalog --today 2026-01-05 --tz MSK-3 --format jsonl mail.log | jq .name
  kelpalog --format csv --direction in --since 2025-12-31 mail.log > in.csv
  kelpalog --excel --stats mail.log > stats.csv
  kelpalog --stats --top 5 mail.log old/*.log
  kelpalog --stats --direction in --since 2026-01-01 --format csv mail.log
  kelpalog --follow --direction in mail.log
  kelpalog -F -n 50 mail.log
  kelpalog -F --format tsv mail.log office/mail.log
  kelpalog -n 20 --name ёлкина mail.log mail.log.1
  kelpalog --format table --color always mail.log | less -R
  kelpalog --in-order mail.log.2 mail.log.1 mail.log
  kelpalog --name елкина --name petrova --since yesterday mail.log
  kelpalog --name-regex '^ООО ' --since -7d --utc mail.log
  kelpalog --grep 'Conn\.ID 1077\b' --format jsonl mail.log | jq .offset
  kelpalog --tz Europe/Moscow --since 2026-01-01 mail.log
  kelpalog --as-plugin mail.log
  zcat mail.log.gz | kelpalog -
)",
  };
}

}  // namespace kelpalog
