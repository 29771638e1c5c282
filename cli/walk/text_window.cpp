#include "cli/walk/text_window.h"

#include <cstring>

#include "cli/base/memory_bound.h"
#include "cli/input/mapped_file.h"
#include "cli/walk/copied_window.h"
#include "cli/walk/mapped_window.h"

namespace kelpalog {

std::size_t TextWindow::FindNul(std::size_t from) {
  const void* nul = std::memchr(At(from), 0, end_ - from);
  return nul == nullptr ? end_ : static_cast<std::size_t>(static_cast<kelpa::TextPos>(nul) - At(0));
}

bool TextWindow::StopAtBound() {
  failure_ = std::make_exception_ptr(InputError(
      name_ + ": offset " + std::to_string(Offset(user_.Position())) +
      ": stopped at the memory bound of " + SizeText(options_.max_memory) +
      ": a record from there on reads further ahead than the reader may hold (--max-memory)"));
  return false;
}

std::unique_ptr<TextWindow> MakeTextWindow(const std::string& name, ByteSource& source,
                                           const Options& options, bool reads_ahead,
                                           std::size_t window_bytes, WindowUser& user) {
  // In place wherever the source lends its bytes: the copy that read() makes costs about a
  // tenth of a walk's processor time, and on threads it is made on another processor than the
  // walks'.
  if (std::unique_ptr<MappedFile> mapping = source.Map()) {
    return std::make_unique<MappedWindow>(name, std::move(mapping), options, reads_ahead,
                                          window_bytes, user);
  }
  return std::make_unique<CopiedWindow>(name, source, options, reads_ahead, window_bytes, user);
}

}  // namespace kelpalog
