#include "cli/settings/format_choice.h"

namespace kelpalog {

Format ChosenFormat(const Options& options, bool stdout_is_terminal) {
  if (options.format) return *options.format;
  return stdout_is_terminal ? Format::kTable : Format::kTsv;
}

bool ShowsLocalTime(const Options& options, Format format) {
  if (options.time_display) return *options.time_display == TimeDisplay::kLocal;
  return format == Format::kTable;
}

}  // namespace kelpalog
