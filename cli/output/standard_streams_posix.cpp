/*
 * Asks the system what the standard descriptors are attached to, and opens the buffered output for
 * items; messages to standard error go straight to write.
 */
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

#include "cli/output/fd_output.h"
#include "cli/output/standard_streams.h"

namespace kelpalog {

std::unique_ptr<Output> OpenStandardOutput() {
  return std::make_unique<FdOutput>(STDOUT_FILENO);
}

bool StandardOutputIsTerminal() {
  return ::isatty(STDOUT_FILENO) == 1;
}

bool StandardOutputShowsColors() {
  const char* term = std::getenv("TERM");
  // An unset TERM means no colours; the null test must precede building the string_view.
  return StandardOutputIsTerminal() && term != nullptr && std::string_view(term) != "dumb";
}

bool StandardErrorIsTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

std::size_t StandardOutputColumns() {
  winsize size{};
  if (!StandardOutputIsTerminal() || ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

bool StandardInputIsTerminal() {
  return ::isatty(STDIN_FILENO) == 1;
}

void WriteStandardError(std::string_view text) {
  while (!text.empty()) {
    // A write may take only part: of 10 bytes with 4 taken, the next pass offers 6.
    const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace kelpalog
