#include "cli/input_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/decompress_source.h"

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

// An already unlinked file in TMPDIR (or /tmp), or -1.
int OpenTemporaryFile() {
  const char* directory = std::getenv("TMPDIR");
  std::string path = directory != nullptr && *directory != '\0' ? directory : "/tmp";
  path += "/kelpalog-XXXXXX";
  const int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(path.c_str());
  return fd;
}

// Reads a descriptor that the caller keeps open.
class DescriptorSource final : public ByteSource {
 public:
  DescriptorSource(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  std::size_t Read(std::span<unsigned char> into) override {
    for (;;) {
      const ssize_t got = ::read(fd_, into.data(), into.size());
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) Fail(name_, errno);
    }
  }

 private:
  int fd_;
  std::string name_;
};

bool StartsCompressed(int fd) {
  unsigned char first[kMagicBytes];
  const ssize_t got = ::pread(fd, first, sizeof first, 0);
  return got > 0 &&
         RecognizeCompression({first, static_cast<std::size_t>(got)}) != Compression::kNone;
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
  if (S_ISREG(status.st_mode) && status.st_size > 0 && !StartsCompressed(fd)) {
    input->Map(fd, static_cast<std::size_t>(status.st_size), name);
  } else {
    // Pipes, terminals, files such as /proc's of size 0, and compressed files: their bytes,
    // decompressed when they are compressed, are kept like a stream's.
    const auto source = MaybeDecompress(std::make_unique<DescriptorSource>(fd, name), name);
    input->ReadStream(*source, name);
    if (input->size_ == 0) input->ThrowLateError();  // nothing to read before the failure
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

// A pipe's bytes up to kInMemoryLimit stay in memory. A longer stream is spooled into an unlinked
// temporary file and mapped like any file, so that `zcat big.log.gz | kelpalog -` costs disk
// space and not memory; when no temporary file can be made, it is read into memory after all.
// A source that fails part way (a damaged archive) leaves the bytes read before: they are read
// as the input, and the failure is kept for ThrowLateError.
void InputBytes::ReadStream(ByteSource& source, const std::string& name) {
  constexpr std::size_t kChunk = 1 << 16;
  constexpr std::size_t kInMemoryLimit = 1 << 20;
  const auto read_chunk = [&](unsigned char* into) -> std::size_t {
    if (late_error_) return 0;
    try {
      return source.Read({into, kChunk});
    } catch (const InputError& error) {
      late_error_ = error.what();
      return 0;
    }
  };
  const auto append_chunk = [&] {
    const std::size_t used = owned_.size();
    owned_.resize(used + kChunk);
    const std::size_t got = read_chunk(owned_.data() + used);
    owned_.resize(used + got);
    return got != 0;
  };
  bool more = true;
  while (more && owned_.size() < kInMemoryLimit) more = append_chunk();
  const int spool = more ? OpenTemporaryFile() : -1;
  if (spool < 0) {
    while (more) more = append_chunk();
    size_ = owned_.size();
    owned_.push_back(0);
    data_ = owned_.data();
    return;
  }
  const FileDescriptor spool_file(spool, true);
  const auto spool_bytes = [&](const unsigned char* bytes, std::size_t count) {
    while (count != 0) {
      const ssize_t written = ::write(spool, bytes, count);
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) {
        throw InputError(name + ": cannot keep it in a temporary file: " + std::strerror(errno));
      }
      bytes += written;
      count -= static_cast<std::size_t>(written);
    }
  };
  std::size_t total = owned_.size();
  spool_bytes(owned_.data(), owned_.size());
  owned_.assign(kChunk, 0);
  while (const std::size_t got = read_chunk(owned_.data())) {
    spool_bytes(owned_.data(), got);
    total += got;
  }
  owned_ = {};
  Map(spool, total, name);
}

void InputBytes::ThrowLateError() const {
  if (late_error_) throw InputError(*late_error_);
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
