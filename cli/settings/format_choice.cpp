/*
 * Turns the options and facts about standard output into display decisions, without asking the
 * terminal or the environment itself.
 */
#include "cli/settings/format_choice.h"

namespace kelpalog {

Format ChosenFormat(const Options& options, bool stdout_is_terminal) {
  if (options.format) return *options.format;
  return stdout_is_terminal ? Format::kTable : Format::kTsv;
}

bool ShowsLocalTime(const Options& options) {
  return !options.time_display || *options.time_display == TimeDisplay::kLocal;
}

bool UsesColor(const Options& options, Format format, bool stdout_shows_colors,
               const char* no_color) {
  // The format is tested before the colour option, so --color always still leaves CSV plain.
  if (format != Format::kTable || options.color == ColorWhen::kNever) return false;
  if (options.color == ColorWhen::kAlways) return true;
  return stdout_shows_colors && (no_color == nullptr || *no_color == '\0');
}

}  // namespace kelpalog
