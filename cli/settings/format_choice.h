#pragma once

#include "cli/settings/options.h"

namespace kelpalog {

// The format to write in, given whether standard output is a terminal.
Format ChosenFormat(const Options& options, bool stdout_is_terminal);

// Whether times are shown as the stamps' wall clock rather than in UTC.
bool ShowsLocalTime(const Options& options);

// Whether the table is coloured: --color always, or auto with standard output on a terminal that
// shows colours and NO_COLOR unset or empty. Other formats are never coloured.
bool UsesColor(const Options& options, Format format, bool stdout_shows_colors,
               const char* no_color);

}  // namespace kelpalog
