#pragma once

#include <memory>
#include <string>

#include "cli/input/byte_source.h"

namespace kelpalog {

// Opens an input by its path; "-" is standard input. A regular file is read up to the size it
// had when it was opened (a log that grows meanwhile is read as it was), and Read throws
// InputError naming the file and the offset when the file shrinks under the reader. Throws
// InputError when the input cannot be opened. Each platform has its own implementation.
std::unique_ptr<ByteSource> OpenInputSource(const std::string& path);

// How an input is named in messages: its path, or "standard input" for "-".
std::string InputName(const std::string& path);

}  // namespace kelpalog
