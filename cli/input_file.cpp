#include "cli/input_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kelpalog {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ~FileDescriptor() {
    if (owned_) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
  bool owned_;
};

[[noreturn]] void Fail(const std::string& name, int error) {
  throw InputError(name + ": " + std::strerror(error));
}

std::size_t PageSize() {
  return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

}  // namespace

std::string InputName(const std::string& path) {
  return path == "-" ? "standard input" : path;
}

std::unique_ptr<InputBytes> InputBytes::Open(const std::string& path) {
  const std::string name = InputName(path);
  const bool is_stdin = path == "-";
  const int fd = is_stdin ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(name, errno);
  const FileDescriptor file(fd, !is_stdin);

  struct stat status {};
  if (::fstat(fd, &status) != 0) Fail(name, errno);
  if (S_ISDIR(status.st_mode)) Fail(name, EISDIR);

  std::unique_ptr<InputBytes> input(new InputBytes());
  if (S_ISREG(status.st_mode) && status.st_size > 0) {
    input->Map(fd, static_cast<std::size_t>(status.st_size), name);
  } else {
    input->ReadAll(fd, name);  // pipes, terminals, and files such as /proc's that report size 0
  }
  return input;
}

// The file is mapped over the start of a reserved, zero-filled range one byte longer than the
// file: the bytes after the file's end in its last page read as 0, and when the file fills its
// last page exactly, the reserved page after it supplies the NUL.
void InputBytes::Map(int fd, std::size_t size, const std::string& name) {
  const std::size_t page = PageSize();
  const std::size_t reserved = (size + 1 + page - 1) / page * page;
  void* range = ::mmap(nullptr, reserved, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (range == MAP_FAILED) Fail(name, errno);
  if (::mmap(range, size, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0) == MAP_FAILED) {
    const int error = errno;
    ::munmap(range, reserved);
    Fail(name, error);
  }
  ::madvise(range, size, MADV_SEQUENTIAL);
  mapping_ = range;
  mapping_size_ = reserved;
  data_ = static_cast<const unsigned char*>(range);
  size_ = size;
}

void InputBytes::ReadAll(int fd, const std::string& name) {
  constexpr std::size_t kChunk = 1 << 16;
  for (;;) {
    const std::size_t used = owned_.size();
    owned_.resize(used + kChunk);
    const ssize_t got = ::read(fd, owned_.data() + used, kChunk);
    if (got < 0 && errno == EINTR) {
      owned_.resize(used);
      continue;
    }
    if (got < 0) Fail(name, errno);
    owned_.resize(used + static_cast<std::size_t>(got));
    if (got == 0) break;
  }
  size_ = owned_.size();
  owned_.push_back(0);
  data_ = owned_.data();
}

void InputBytes::ReleaseBefore(const unsigned char* pos) {
  if (mapping_ == nullptr) return;
  const std::size_t page = PageSize();
  const std::size_t upto = static_cast<std::size_t>(pos - data_) / page * page;
  if (upto <= released_) return;
  // The pages are the file's and read-only: given back, they would simply be read in again.
  ::madvise(static_cast<unsigned char*>(mapping_) + released_, upto - released_, MADV_DONTNEED);
  released_ = upto;
}

InputBytes::~InputBytes() {
  if (mapping_ != nullptr) ::munmap(mapping_, mapping_size_);
}

}  // namespace kelpalog
