#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "cli/output/file_output.h"

namespace kelpalog {

// A file made beside a path under a name no file has (the path, ".kelpalog-" and the process's
// number), which takes the path's name once it is written whole. It goes with the object unless
// it took the name.
class FileBeside {
 public:
  virtual ~FileBeside() = default;
  // Writes `bytes`, closes the file and gives it the path's name, over any file there. Throws
  // OutputError naming the path.
  virtual void WriteAndTakeName(std::string_view bytes) = 0;
};

// Throws OutputError naming the path when no file can be made beside it. Per platform.
std::unique_ptr<FileBeside> MakeFileBeside(const std::string& path);

// A regular file at `path`, or none yet: the bytes are held, and written beside it when kept.
std::unique_ptr<FileOutput> MakeWholeFile(const std::string& path);

}  // namespace kelpalog
