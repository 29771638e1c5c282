#include "cli/open_input.h"

#include "cli/decompress_source.h"
#include "cli/input_source.h"

namespace kelpalog {

// A plain file is read on the walk's own thread: reading ahead on another measured slower on two
// processors, where that thread takes turns with the walking ones and adds a copy.
std::unique_ptr<ByteSource> OpenInput(const std::string& path, std::size_t decoder_memory) {
  return MaybeDecompress(OpenInputSource(path), InputName(path), decoder_memory);
}

}  // namespace kelpalog
