#pragma once

#include <cstdint>
#include <string_view>

#include "cli/base/output.h"
#include "cli/base/reporter.h"

namespace kelpalog {

// Notes that never land inside the items: the output written so far goes out before each note,
// so that a note follows the lines that came before it wherever both streams are shown together
// (a terminal, the Windows console, `2>&1`), however large the output's buffer.
class NotesAfterOutput final : public Reporter {
 public:
  NotesAfterOutput(Reporter& notes, Output& out) : notes_(notes), out_(out) {}
  void Note(std::string_view message) override;
  void Progress(std::string_view input, std::uint64_t done, std::uint64_t total) override {
    notes_.Progress(input, done, total);
  }
  void ProgressDone() override { notes_.ProgressDone(); }

 private:
  Reporter& notes_;
  Output& out_;
};

}  // namespace kelpalog
