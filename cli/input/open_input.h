#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "cli/base/reporter.h"
#include "cli/input/byte_source.h"

namespace kelpalog {

// An input to be read to its end, by path ("-" is standard input); a compressed one is
// decompressed in at most `decoder_memory`, and a log's text saved again in Unicode is read
// converted back, with a note to `reporter`. Throws InputError; RefusedInput for a file that may
// hold a log but cannot be read as one (a zip archive, a Windows-1251 copy).
std::unique_ptr<ByteSource> OpenInput(const std::string& path, std::size_t decoder_memory,
                                      Reporter& reporter);

}  // namespace kelpalog
