#pragma once

#include <span>
#include <string_view>

#include "cli/output/buffered_output.h"

namespace kelpalog {

// Buffered writes to a file descriptor; pieces that go straight on go in one writev. Flush
// throws ClosedPipe on EPIPE (SIGPIPE must be ignored) and OutputError on other errors. A pipe
// is widened, where the system allows, to the most an unprivileged process may give it (Linux:
// /proc/sys/fs/pipe-max-size), so that a reader that takes its bytes in bursts stops the writer
// less often.
class FdOutput final : public BufferedOutput {
 public:
  explicit FdOutput(int fd);

 private:
  void Send(std::string_view bytes) override;
  void SendPieces(std::span<const std::string_view> pieces) override;

  int fd_;
};

}  // namespace kelpalog
