#pragma once

#include <memory>
#include <string>

#include "cli/base/reporter.h"
#include "cli/input/byte_source.h"
#include "cli/input/follow_source.h"

namespace kelpalog {

// The file --follow reads as it grows (OpenFollowedSource: a FIFO or a device on Linux is read
// as it comes, to its end). An archive is refused with an InputError that says why:
// it is written whole and never appended to, and its bytes are no text until decompressed.
std::unique_ptr<ByteSource> OpenFollowedInput(const std::string& path, Reporter& reporter,
                                              const FollowSettings& settings);

}  // namespace kelpalog
