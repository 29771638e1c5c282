#pragma once

#include <memory>
#include <string>

#include "cli/base/output.h"

namespace kelpalog {

// A file made, or emptied, for writing, buffered as standard output is; closed with the output.
// Throws OutputError naming the path when it cannot be opened.
std::unique_ptr<Output> OpenFileOutput(const std::string& path);

}  // namespace kelpalog
