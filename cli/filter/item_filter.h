#pragma once

#include "cli/base/record_view.h"
#include "cli/settings/options.h"

namespace kelpalog {

// Whether a record passes --direction, --name, --name-regex, --since, --until and --grep.
bool Accepts(const Options& options, const RecordView& record);

}  // namespace kelpalog
