#pragma once

#include <cstdint>
#include <string>

#include "cli/base/reporter.h"

namespace kelpalog {

// The notes on the runs of NUL bytes that an input's walk skips: the first few each on a line of
// their own, with their offsets, and the rest summed up in one line when the input ends, so that
// a file that is no text at all (read with --force) does not bury the output in notes.
class NulRunNotes {
 public:
  static constexpr std::uint64_t kRunsNoted = 5;

  NulRunNotes(const std::string& input_name, Reporter& reporter)
      : input_name_(input_name), reporter_(reporter) {}

  // A run of `length` NUL bytes (at least one) from input offset `start`.
  void Skipped(std::uint64_t start, std::uint64_t length);

  // The input has ended: "and 10,218 more runs of NUL bytes, 1.2 MB in all", when there were
  // more than kRunsNoted. Says nothing more until further runs come.
  void Summarise();

 private:
  const std::string& input_name_;
  Reporter& reporter_;
  std::uint64_t runs_ = 0;
  std::uint64_t bytes_ = 0;
  std::uint64_t runs_summarised_ = 0;
};

// 10218 as "10,218".
std::string WithThousands(std::uint64_t value);

// A count of bytes as people read it: "512 bytes", "4.1 kB", "1.2 MB", "3.0 GB".
std::string ByteSize(std::uint64_t bytes);

}  // namespace kelpalog
