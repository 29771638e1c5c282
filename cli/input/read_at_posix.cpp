/*
 * Repeats pread until the span is full or the file ends, without touching the descriptor's own
 * offset.
 */
#include "cli/input/read_at_posix.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/input/byte_source.h"

namespace kelpalog {

std::size_t ReadFileAt(int fd, const std::string& name, std::uint64_t offset,
                       std::span<unsigned char> into) {
  std::size_t have = 0;
  while (have < into.size()) {
    // A short read is not the end: after 3 of 10 bytes, 7 are asked for at offset + 3.
    const ssize_t got =
        ::pread(fd, into.data() + have, into.size() - have, static_cast<off_t>(offset + have));
    if (got == 0) break;
    if (got > 0) {
      have += static_cast<std::size_t>(got);
    } else if (errno != EINTR) {
      throw InputError(name + ": " + std::strerror(errno));
    }
  }
  return have;
}

}  // namespace kelpalog
