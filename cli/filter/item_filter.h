#pragma once

#include "cli/settings/options.h"
#include "records/log_item.h"

namespace kelpalog {

// Whether an item passes --direction, --name, --name-regex, --since and --until.
bool Accepts(const Options& options, const kelpa::LogItem& item);

}  // namespace kelpalog
