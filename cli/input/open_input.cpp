#include "cli/input/open_input.h"

#include "cli/input/decompress_source.h"
#include "cli/input/input_source.h"
#include "cli/input/recode_source.h"

namespace kelpalog {

// A plain file is handed over as it is: the walk reads it ahead on a thread of its own only when
// it walks on threads, and a one-thread walk reads for itself, so that the bytes are in its own
// cache. A compressed one is decompressed on a thread of its own (MaybeDecompress). The text,
// decompressed, is then looked at for a copy saved in another encoding (MaybeRecode): a log
// re-saved and then compressed is read as well.
std::unique_ptr<ByteSource> OpenInput(const std::string& path, std::size_t decoder_memory,
                                      Reporter& reporter) {
  const std::string name = InputName(path);
  return MaybeRecode(MaybeDecompress(OpenInputSource(path), name, decoder_memory), name, reporter);
}

}  // namespace kelpalog
