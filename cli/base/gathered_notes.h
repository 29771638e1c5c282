#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "cli/base/reporter.h"

namespace kelpalog {

// Passes every note on and keeps a copy of the first kMostKept, for a page that shows what the
// reading said. A run's notes are few; a damaged log's repeated ones stop being kept at the
// bound, and the count of those left out is kept instead.
class GatheredNotes final : public Reporter {
 public:
  static constexpr std::size_t kMostKept = 200;

  explicit GatheredNotes(Reporter& next) : next_(next) {}

  void Note(std::string_view message) override {
    Keep(message);
    next_.Note(message);
  }
  void Progress(std::string_view input, std::uint64_t done, std::uint64_t total) override {
    next_.Progress(input, done, total);
  }
  void ProgressDone() override { next_.ProgressDone(); }

  // A note that has been told already, kept without passing it on again.
  void Keep(std::string_view message) {
    const std::lock_guard lock(mutex_);
    if (kept_.size() < kMostKept) {
      kept_.emplace_back(message);
    } else {
      ++left_out_;
    }
  }

  std::vector<std::string> Kept() const {
    const std::lock_guard lock(mutex_);
    return kept_;
  }
  std::uint64_t LeftOut() const {
    const std::lock_guard lock(mutex_);
    return left_out_;
  }

 private:
  Reporter& next_;
  mutable std::mutex mutex_;
  std::vector<std::string> kept_;
  std::uint64_t left_out_ = 0;
};

}  // namespace kelpalog
