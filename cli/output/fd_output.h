#pragma once

#include <string_view>

#include "cli/output/buffered_output.h"

namespace kelpalog {

// Buffered writes to a file descriptor. Flush throws ClosedPipe on EPIPE (SIGPIPE must be
// ignored) and OutputError on other errors.
class FdOutput final : public BufferedOutput {
 public:
  explicit FdOutput(int fd) : fd_(fd) {}

 private:
  void Send(std::string_view bytes) override;

  int fd_;
};

}  // namespace kelpalog
