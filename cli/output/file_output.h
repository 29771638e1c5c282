#pragma once

#include <memory>
#include <string>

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

// Throws OutputError naming the path when the file could not be made there.
std::unique_ptr<FileOutput> OpenFileOutput(const std::string& path);

}  // namespace kelpalog
