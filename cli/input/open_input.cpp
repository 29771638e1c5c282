#include "cli/input/open_input.h"

#include "cli/input/decompress_source.h"
#include "cli/input/input_source.h"

namespace kelpalog {

// A plain file is handed over as it is: the walk reads it ahead on a thread of its own only when
// it walks on threads, and a one-thread walk reads for itself, so that the bytes are in its own
// cache. A compressed one is decompressed on a thread of its own (MaybeDecompress).
std::unique_ptr<ByteSource> OpenInput(const std::string& path) {
  return MaybeDecompress(OpenInputSource(path), InputName(path));
}

}  // namespace kelpalog
