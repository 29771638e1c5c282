#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

#include "cli/base/reporter.h"

namespace kelpalog {

// Notes as "kelpalog: ..." lines on standard error. When standard error is a terminal and an
// input is large, a progress line (bytes, percent, rate) is kept up to date there as well; a
// note first clears it.
class StderrReporter final : public Reporter {
 public:
  explicit StderrReporter(bool show_progress);
  void Note(std::string_view message) override;
  void Progress(std::string_view input, std::uint64_t done, std::uint64_t total) override;
  void ProgressDone() override;

 private:
  using Clock = std::chrono::steady_clock;
  void ClearProgress();

  bool show_progress_;
  bool progress_shown_ = false;
  std::string_view input_;  // the input whose progress is being timed
  Clock::time_point input_started_;
  std::uint64_t done_at_start_ = 0;
  Clock::time_point last_shown_;
};

}  // namespace kelpalog
