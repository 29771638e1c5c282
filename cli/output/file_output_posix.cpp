#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/output/fd_output.h"
#include "cli/output/file_output.h"

namespace kelpalog {
namespace {

// The descriptor is closed after the output, whose destructor does not flush.
class FileOutput final : public Output {
 public:
  explicit FileOutput(int fd) : fd_(fd), out_(fd) {}
  ~FileOutput() override { close(fd_); }
  void Write(std::string_view bytes) override { out_.Write(bytes); }
  void WritePieces(std::span<const std::string_view> pieces) override { out_.WritePieces(pieces); }
  void Flush() override { out_.Flush(); }

 private:
  int fd_;
  FdOutput out_;
};

}  // namespace

std::unique_ptr<Output> OpenFileOutput(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw OutputError(path + ": " + std::strerror(errno));
  return std::make_unique<FileOutput>(fd);
}

}  // namespace kelpalog
