#pragma once

#include <memory>
#include <string>

#include "cli/base/output.h"

namespace kelpalog {

// A file written whole or not at all, buffered as standard output is. The bytes go to a file of
// their own beside it, which takes the file's name once the output is done (Keep): a run that
// fails first, or writes nothing (every input refused), leaves what was there before. A path that
// names no regular file (a device, a FIFO, a link) is written as it is.
class FileOutput : public Output {
 public:
  // Ends the output: the file holds what was written. With nothing written the file is left as
  // it was. Throws OutputError naming the path when it cannot be done.
  virtual void Keep() = 0;
};

// Throws OutputError naming the path when the file cannot be made.
std::unique_ptr<FileOutput> OpenFileOutput(const std::string& path);

}  // namespace kelpalog
