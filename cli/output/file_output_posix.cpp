#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "cli/output/fd_output.h"
#include "cli/output/file_output.h"

namespace kelpalog {
namespace {

std::string ErrorOf(const std::string& path) {
  return path + ": " + std::strerror(errno);
}

// The descriptor is closed after the output, whose destructor does not flush. `temporary` empty:
// the path is written as it is.
class PosixFileOutput final : public FileOutput {
 public:
  PosixFileOutput(int fd, std::string path, std::string temporary)
      : fd_(fd), out_(fd), path_(std::move(path)), temporary_(std::move(temporary)) {}
  ~PosixFileOutput() override {
    if (fd_ >= 0) close(fd_);
    if (!temporary_.empty()) unlink(temporary_.c_str());
  }
  void Write(std::string_view bytes) override {
    written_ |= !bytes.empty();
    out_.Write(bytes);
  }
  void WritePieces(std::span<const std::string_view> pieces) override {
    for (const std::string_view piece : pieces) written_ |= !piece.empty();
    out_.WritePieces(pieces);
  }
  void Flush() override { out_.Flush(); }

  void Keep() override {
    out_.Flush();
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) throw OutputError(ErrorOf(path_));
    if (temporary_.empty() || !written_) return;  // the destructor takes the empty one away
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) throw OutputError(ErrorOf(path_));
    temporary_.clear();
  }

 private:
  int fd_;
  FdOutput out_;
  std::string path_;
  std::string temporary_;
  bool written_ = false;
};

// A name beside `path` that no file has, made for writing: the path with the process's number.
std::optional<std::pair<int, std::string>> MakeTemporary(const std::string& path) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::string name = path + ".kelpalog-" + std::to_string(getpid());
    if (attempt != 0) name += "-" + std::to_string(attempt);
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return std::pair{fd, std::move(name)};
    if (errno != EEXIST) return std::nullopt;
  }
  errno = EEXIST;
  return std::nullopt;
}

}  // namespace

std::unique_ptr<FileOutput> OpenFileOutput(const std::string& path) {
  struct stat status {};
  const bool there = lstat(path.c_str(), &status) == 0;
  if (there && !S_ISREG(status.st_mode)) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw OutputError(ErrorOf(path));
    return std::make_unique<PosixFileOutput>(fd, path, std::string());
  }
  auto made = MakeTemporary(path);
  if (!made) throw OutputError(ErrorOf(path));
  // The page replaces a file that could not be written to only where the user could write it.
  if (there && access(path.c_str(), W_OK) != 0) {
    const int saved = errno;
    close(made->first);
    unlink(made->second.c_str());
    errno = saved;
    throw OutputError(ErrorOf(path));
  }
  return std::make_unique<PosixFileOutput>(made->first, path, std::move(made->second));
}

}  // namespace kelpalog
