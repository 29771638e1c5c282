#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "cli/output/fd_output.h"
#include "cli/output/file_beside.h"
#include "cli/output/file_output.h"

namespace kelpalog {
namespace {

std::string ErrorOf(const std::string& path) {
  return path + ": " + std::strerror(errno);
}

// A device, a FIFO or a link: written as the bytes come.
class StreamedFile final : public FileOutput {
 public:
  explicit StreamedFile(int fd, std::string path) : fd_(fd), out_(fd), path_(std::move(path)) {}
  ~StreamedFile() override {
    if (fd_ >= 0) close(fd_);
  }
  void Write(std::string_view bytes) override { out_.Write(bytes); }
  void WritePieces(std::span<const std::string_view> pieces) override { out_.WritePieces(pieces); }
  void Flush() override { out_.Flush(); }
  void Keep() override {
    out_.Flush();
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) throw OutputError(ErrorOf(path_));
  }

 private:
  int fd_;
  FdOutput out_;
  std::string path_;
};

// Written through its descriptor, then renamed.
class PosixFileBeside final : public FileBeside {
 public:
  PosixFileBeside(int fd, std::string name, const std::string& path)
      : fd_(fd), name_(std::move(name)), path_(path) {}
  ~PosixFileBeside() override {
    if (fd_ >= 0) close(fd_);
    if (!name_.empty()) unlink(name_.c_str());
  }
  void WriteAndTakeName(std::string_view bytes) override {
    FdOutput out(fd_);
    out.Write(bytes);
    out.Flush();
    const int fd = std::exchange(fd_, -1);
    if (close(fd) != 0 || std::rename(name_.c_str(), path_.c_str()) != 0)
      throw OutputError(ErrorOf(path_));
    name_.clear();
  }

 private:
  int fd_;
  std::string name_;
  std::string path_;
};

// Refuses a regular file at the path that `replaceable` says may not be replaced.
void CheckReplaceable(const std::string& path, const ReplaceableFile& replaceable) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;  // unreadable: what stops the write is told below
  char head[64];
  const ssize_t got = read(fd, head, sizeof head);
  close(fd);
  if (got > 0 && !replaceable.begins_so({head, static_cast<std::size_t>(got)}))
    throw OutputError(path + ": " + replaceable.otherwise);
}

}  // namespace

std::unique_ptr<FileOutput> OpenFileOutput(const std::string& path,
                                           const ReplaceableFile& replaceable) {
  struct stat status {};
  const bool there = lstat(path.c_str(), &status) == 0;
  if (there && !S_ISREG(status.st_mode)) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw OutputError(ErrorOf(path));
    return std::make_unique<StreamedFile>(fd, path);
  }
  // What would stop the file being written is told now, not after the whole read: a file there
  // that may not be written, or a folder where none can be made.
  if (there && access(path.c_str(), W_OK) != 0) throw OutputError(ErrorOf(path));
  if (there) CheckReplaceable(path, replaceable);
  MakeFileBeside(path);  // made and gone: one can be made there
  return MakeWholeFile(path);
}

std::unique_ptr<FileBeside> MakeFileBeside(const std::string& path) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::string name = path + ".kelpalog-" + std::to_string(getpid());
    if (attempt != 0) name += "-" + std::to_string(attempt);
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return std::make_unique<PosixFileBeside>(fd, std::move(name), path);
    if (errno != EEXIST) break;
  }
  throw OutputError(ErrorOf(path));
}

}  // namespace kelpalog
