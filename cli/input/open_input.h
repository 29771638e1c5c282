#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "cli/input/byte_source.h"

namespace kelpalog {

// An input to be read to its end, by path ("-" is standard input); a compressed one is
// decompressed in at most `decoder_memory`. Throws InputError.
std::unique_ptr<ByteSource> OpenInput(const std::string& path, std::size_t decoder_memory);

}  // namespace kelpalog
