/*
 * Gathers small writes in memory and hands them to a file descriptor in large pieces. A write that
 * does not fit first sends what is buffered, which keeps the order. Bytes still buffered are lost
 * unless Flush is called.
 */
#include "cli/output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kelpalog {

FdOutput::FdOutput(int fd)
    : fd_(fd), buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {}

void FdOutput::Write(std::string_view bytes) {
  // used_ never exceeds kBufferSize, so the subtraction cannot wrap.
  if (bytes.size() <= kBufferSize - used_) {
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return;
  }
  Flush();
  if (bytes.size() < kBufferSize) {
    std::memcpy(buffer_.get(), bytes.data(), bytes.size());
    used_ = bytes.size();
  } else {
    WriteAll(bytes.data(), bytes.size());
  }
}

void FdOutput::Flush() {
  const std::size_t size = used_;
  used_ = 0;  // emptied whether or not the write succeeds: an error ends the run
  WriteAll(buffer_.get(), size);
}

void FdOutput::WriteAll(const char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t written = ::write(fd_, bytes + done, size - done);
    if (written >= 0) {
      // write may take only part: 60 bytes of 100 leave 40 for the next round.
      done += static_cast<std::size_t>(written);
    } else if (errno == EPIPE) {
      throw ClosedPipe();
    } else if (errno != EINTR) {
      const int error = errno;
      throw OutputError(std::string("writing the output: ") + std::strerror(error));
    }
  }
}

}  // namespace kelpalog
