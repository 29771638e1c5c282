#pragma once

#include <chrono>

#include "cli/base/output.h"
#include "cli/base/reporter.h"
#include "cli/settings/options.h"

namespace kelpalog {

// --follow with several files, as tail follows them: each file on a thread of its own, with a
// reader of its own (its last items for -n, its years, its rotations and truncations, its notes
// naming it), its items going out whole between the other files' and labelled with its name
// (FileLabel). Ends when every file has ended: on a stop signal, when standard output's reader
// goes away, or for a file at an error of its own. Returns the worst status of the files; throws
// what the output throws, ClosedPipe on a stop.
int FollowFiles(const Options& options, Format format, Output& out, Reporter& reporter,
                std::chrono::milliseconds poll);

}  // namespace kelpalog
