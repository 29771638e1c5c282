#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/input/file_range_source.h"
#include "cli/input/input_source.h"
#include "cli/input/mapped_file.h"
#include "cli/input/read_at_posix.h"

namespace kelpalog {
namespace {

[[noreturn]] void Fail(const std::string& name, int error) {
  throw InputError(name + ": " + std::strerror(error));
}

// A file or a stream read with read(). A regular file is read up to the size it had when it was
// opened: the mail program may append to its log meanwhile, and what it appends is read by the
// next run (or by --follow).
class FdSource final : public ByteSource, private FileAtOffsets {
 public:
  FdSource(int fd, bool owned, std::string name, bool regular, std::uint64_t size,
           std::optional<std::int64_t> modified)
      : fd_(fd),
        owned_(owned),
        name_(std::move(name)),
        regular_(regular),
        size_(size),
        modified_(modified) {}
  ~FdSource() override {
    if (owned_) ::close(fd_);
  }
  FdSource(const FdSource&) = delete;
  FdSource& operator=(const FdSource&) = delete;

  std::size_t Read(std::span<unsigned char> into) override {
    if (regular_) {
      const std::uint64_t left = size_ - offset_;
      if (left == 0) return 0;
      if (into.size() > left) into = into.first(static_cast<std::size_t>(left));
    }
    for (;;) {
      const ssize_t got = ::read(fd_, into.data(), into.size());
      if (got > 0) {
        offset_ += static_cast<std::uint64_t>(got);
        return static_cast<std::size_t>(got);
      }
      if (got == 0) {
        if (regular_) Shrank();  // the file ends before the size it had
        return 0;
      }
      if (errno != EINTR) Fail(name_, errno);
    }
  }

  std::uint64_t SizeHint() const override { return regular_ ? size_ : 0; }
  bool ReadsWithoutWaiting() const override { return regular_; }
  std::optional<std::int64_t> LastWritten() const override { return modified_; }
  // A regular file's bytes are walked where the page cache holds them, which spares copying
  // each byte in; a pipe's can only be read.
  std::unique_ptr<MappedFile> Map() override {
    return regular_ && first_ == 0 ? MapFile(fd_, size_) : nullptr;
  }

  FileAtOffsets* AtOffsets() override { return regular_ ? this : nullptr; }
  std::unique_ptr<ByteSource> AnotherReading() override {
    if (!regular_ || first_ != 0) return nullptr;
    return std::make_unique<FileRangeSource>(static_cast<FileAtOffsets&>(*this), 0, size_,
                                             modified_);
  }
  void StartAt(std::uint64_t offset) override {
    offset = std::min(offset, size_);
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) Fail(name_, errno);
    offset_ = first_ = offset;
  }
  std::uint64_t FirstOffset() const override { return first_; }

 private:
  std::uint64_t Size() override { return size_; }  // as far as the reading goes

  std::size_t ReadAt(std::uint64_t offset, std::span<unsigned char> into) override {
    return ReadFileAt(fd_, name_, offset, into);
  }

  [[noreturn]] void Shrank() const {
    throw InputError(name_ + ": the file shrank while it was read, at offset " +
                     std::to_string(offset_));
  }

  int fd_;
  bool owned_;
  std::string name_;
  bool regular_;
  std::uint64_t size_;
  std::uint64_t offset_ = 0;
  std::uint64_t first_ = 0;  // where StartAt put the reading
  std::optional<std::int64_t> modified_;
};

}  // namespace

std::unique_ptr<ByteSource> OpenInputSource(const std::string& path) {
  const std::string name = InputName(path);
  const bool is_stdin = path == "-";
  const int fd = is_stdin ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(name, errno);
  struct stat status {};
  if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    const int error = S_ISDIR(status.st_mode) ? EISDIR : errno;
    if (!is_stdin) ::close(fd);
    Fail(name, error);
  }
  // Files such as /proc's say they are empty and are not: only a regular file of some size has
  // its size trusted.
  const bool regular = S_ISREG(status.st_mode) && status.st_size > 0;
  if (regular) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  // Only a regular file's modification time tells when it was last written; a pipe's is now.
  const std::optional<std::int64_t> modified =
      S_ISREG(status.st_mode) ? std::optional<std::int64_t>(status.st_mtime) : std::nullopt;
  return std::make_unique<FdSource>(fd, !is_stdin, name, regular,
                                    regular ? static_cast<std::uint64_t>(status.st_size) : 0,
                                    modified);
}

}  // namespace kelpalog
