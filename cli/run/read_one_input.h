#pragma once

#include <functional>
#include <memory>
#include <string>

#include "cli/base/output.h"
#include "cli/base/reporter.h"
#include "cli/input/byte_source.h"
#include "cli/run/log_reader.h"

namespace kelpalog {

// Opens one input with `open` and reads it through the reader. An input that cannot be opened or
// read is noted after the items before it; returns 0, 1 when it was refused, or 2 when it failed.
int ReadOneInput(LogReader& reader, const std::string& path,
                 const std::function<std::unique_ptr<ByteSource>()>& open, Output& out,
                 Reporter& reporter);

}  // namespace kelpalog
