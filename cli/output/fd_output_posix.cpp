#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "cli/output/fd_output.h"

namespace kelpalog {

void FdOutput::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (errno == EPIPE) {
      throw ClosedPipe();
    } else if (errno != EINTR) {
      const int error = errno;
      throw OutputError(std::string("writing the output: ") + std::strerror(error));
    }
  }
}

}  // namespace kelpalog
