#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/output/fd_output.h"

namespace kelpalog {
namespace {

// Throws for the failed write's errno, unless the write is to be made again.
void FailUnlessInterrupted() {
  if (errno == EINTR) return;
  if (errno == EPIPE) throw ClosedPipe();
  const int error = errno;
  throw OutputError(std::string("writing the output: ") + std::strerror(error));
}

// Widens the pipe `fd` writes to up to the system's limit for unprivileged processes; a pipe
// already as wide, a limit that cannot be read, or a refusal (the user's pipes already hold
// their share) leave it as it is.
void WidenPipe(int fd) {
#ifdef F_SETPIPE_SZ
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode)) return;
  std::FILE* limit_file = std::fopen("/proc/sys/fs/pipe-max-size", "r");
  if (limit_file == nullptr) return;
  long limit = 0;
  const bool read = std::fscanf(limit_file, "%ld", &limit) == 1;
  std::fclose(limit_file);
  if (!read || limit <= 0 || limit > INT_MAX) return;
  if (fcntl(fd, F_GETPIPE_SZ) >= limit) return;
  (void)fcntl(fd, F_SETPIPE_SZ, static_cast<int>(limit));
#else
  (void)fd;
#endif
}

}  // namespace

FdOutput::FdOutput(int fd) : fd_(fd) {
  WidenPipe(fd);
}

void FdOutput::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else {
      FailUnlessInterrupted();
    }
  }
}

void FdOutput::SendPieces(std::span<const std::string_view> pieces) {
  constexpr std::size_t kMostPieces = 64;  // well under any system's IOV_MAX
  iovec vectors[kMostPieces];
  while (!pieces.empty()) {
    const std::size_t count = std::min(pieces.size(), kMostPieces);
    for (std::size_t i = 0; i < count; ++i) {
      vectors[i] = {const_cast<char*>(pieces[i].data()), pieces[i].size()};
    }
    const ssize_t result = ::writev(fd_, vectors, static_cast<int>(count));
    if (result < 0) {
      FailUnlessInterrupted();
      continue;
    }
    // What was written whole is done with; the rest of a piece written in part goes on alone.
    auto written = static_cast<std::size_t>(result);
    while (!pieces.empty() && written >= pieces.front().size()) {
      written -= pieces.front().size();
      pieces = pieces.subspan(1);
    }
    if (written > 0) {
      Send(pieces.front().substr(written));
      pieces = pieces.subspan(1);
    }
  }
}

}  // namespace kelpalog
