#include "cli/output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kelpalog {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

}  // namespace

FdOutput::FdOutput(int fd) : fd_(fd) {
  buffer_.reserve(kBufferSize);
}

void FdOutput::Write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kBufferSize) Flush();
}

void FdOutput::Flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t written = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (written >= 0) {
      done += static_cast<std::size_t>(written);
    } else if (errno == EPIPE) {
      buffer_.clear();
      throw ClosedPipe();
    } else if (errno != EINTR) {
      const int error = errno;
      buffer_.clear();
      throw OutputError(std::string("writing the output: ") + std::strerror(error));
    }
  }
  buffer_.clear();
}

}  // namespace kelpalog
