#pragma once

#include "cli/settings/options.h"

namespace kelpalog {

// The format to write in, given whether standard output is a terminal.
Format ChosenFormat(const Options& options, bool stdout_is_terminal);

// Whether times are shown in the stamps' zone rather than in UTC.
bool ShowsLocalTime(const Options& options, Format format);

}  // namespace kelpalog
