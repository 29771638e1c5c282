#include "cli/program/platform_help.h"

namespace kelpalog {

PlatformHelp ThisPlatformHelp() {
  return {
      .files = "",
      .paging =
          R"(      --no-pager       on a terminal, do not page the output. Otherwise an output longer
                       than the screen goes through $PAGER, or less -FRSX when PAGER is
                       unset (PAGER set empty: no pager); pipes and files are never paged
)",
      .follow =
          R"(  -F, --follow         after the file's text, go on reading as it grows, as tail -F
                       does: a rotated log (renamed, or copied and truncated) is
                       followed on, with a line on standard error; ends on Ctrl-C,
                       SIGTERM, or when the output's reader goes away. One file only
)",
      .examples = R"(  kelpalog mail.log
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
)",
  };
}

}  // namespace kelpalog
