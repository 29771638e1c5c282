#pragma once

#include <memory>

#include "cli/input/byte_source.h"

namespace kelpalog {

// Reads `source` on a thread of its own, a few chunks ahead of the reader, so that a source that
// costs work (a decompressor) runs beside the walk instead of taking turns with it. The bytes and
// the InputError, if any, come out as `source` gave them. Destroying it waits for the thread's
// current read of `source` to end.
std::unique_ptr<ByteSource> ReadAhead(std::unique_ptr<ByteSource> source);

}  // namespace kelpalog
