/*
 * Keeps running totals of the skipped NUL runs, from which it words the single notes and the
 * closing summary, with helpers that format the numbers.
 */
#include "cli/walk/nul_run_notes.h"

#include <cstdio>

namespace kelpalog {

void NulRunNotes::Skipped(std::uint64_t start, std::uint64_t length) {
  ++runs_;
  bytes_ += length;
  // Later runs are still counted above, as Summarise needs the totals.
  if (runs_ > kRunsNoted) return;
  const std::string first = std::to_string(start);
  reporter_.Note(input_name_ + ": skipped " + std::to_string(length) +
                 (length == 1 ? " NUL byte at offset " + first
                              : " NUL bytes at offsets " + first + " to " +
                                    std::to_string(start + length - 1)));
}

void NulRunNotes::Summarise() {
  if (runs_ <= kRunsNoted || runs_ == runs_summarised_) return;
  runs_summarised_ = runs_;
  const std::uint64_t more = runs_ - kRunsNoted;
  // `more` leaves out the runs already noted, but bytes_ includes theirs.
  reporter_.Note(input_name_ + ": and " + WithThousands(more) +
                 (more == 1 ? " more run" : " more runs") + " of NUL bytes, " + ByteSize(bytes_) +
                 " in all");
}

std::string WithThousands(std::uint64_t value) {
  std::string digits = std::to_string(value);
  // Goes from the right, so earlier insertions shift nothing still to be split: 1234567 becomes
  // 1234,567, then 1,234,567.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
  return digits;
}

std::string ByteSize(std::uint64_t bytes) {
  if (bytes < 1000) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  constexpr const char* kUnits[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
  double value = static_cast<double>(bytes) / 1000;
  std::size_t unit = 0;
  // From 999.95 on, one decimal would round to 1000.0: 999950 bytes give "1.0 MB", not "1000.0
  // kB".
  while (value >= 999.95 && unit + 1 < std::size(kUnits)) {
    value /= 1000;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

}  // namespace kelpalog
