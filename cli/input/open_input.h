#pragma once

#include <memory>
#include <string>

#include "cli/input/byte_source.h"

namespace kelpalog {

// An input to be read to its end, by path ("-" is standard input); a compressed one is
// decompressed. Throws InputError.
std::unique_ptr<ByteSource> OpenInput(const std::string& path);

}  // namespace kelpalog
