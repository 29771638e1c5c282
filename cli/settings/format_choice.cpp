#include "cli/settings/format_choice.h"

namespace kelpalog {

Format ChosenFormat(const Options& options, bool stdout_is_terminal) {
  if (options.format) return *options.format;
  return stdout_is_terminal ? Format::kTable : Format::kTsv;
}

bool ShowsLocalTime(const Options& options) {
  return !options.time_display || *options.time_display == TimeDisplay::kLocal;
}

}  // namespace kelpalog
