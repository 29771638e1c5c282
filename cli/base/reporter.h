#pragma once

#include <cstdint>
#include <string_view>

namespace kelpalog {

// Hears what the reader has to say besides the items: skipped NUL runs, refused inputs, progress.
class Reporter {
 public:
  virtual ~Reporter() = default;
  // One line without the program's name or a line end, e.g. "a.log: not a Kelpa log (...)".
  virtual void Note(std::string_view message) = 0;
  // How far the reader has come through an input; called every few thousand items.
  virtual void Progress(std::string_view input, std::uint64_t done, std::uint64_t total) {
    (void)input, (void)done, (void)total;
  }
  // The input is done: a progress line, if one is shown, goes away.
  virtual void ProgressDone() {}
};

class SilentReporter final : public Reporter {
 public:
  void Note(std::string_view) override {}
};

}  // namespace kelpalog
