#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "cli/base/output.h"

namespace kelpalog {

// A file written whole or not at all. Its bytes are held until the output is done (Keep), then
// written to a file of their own beside it, which takes the file's name: a run that fails or is
// stopped first, or writes nothing (every input refused), leaves what was there before, and no
// file of its own. A path that names no regular file (a device, a FIFO, a link) is written as it
// is, as the bytes come, buffered as standard output is.
class FileOutput : public Output {
 public:
  // Ends the output: the file holds what was written. With nothing written the file is left as
  // it was. Throws OutputError naming the path when it cannot be done.
  virtual void Keep() = 0;
};

// What a regular file already at the path must begin with to be replaced (an empty one always
// may be), and what is said when it does not.
struct ReplaceableFile {
  bool (*begins_so)(std::string_view head);  // `head`: its first 64 bytes, or all it has
  const char* otherwise;
};

// Throws OutputError naming the path when the file could not be made there, or a file there may
// not be replaced.
std::unique_ptr<FileOutput> OpenFileOutput(const std::string& path,
                                           const ReplaceableFile& replaceable);

}  // namespace kelpalog
