/*
 * Matches bytes against kStampShape one by one, and for a whole stamp then checks its two-digit
 * fields.
 */
#include "cli/input/stamp_shape.h"

#include <cstddef>

namespace kelpalog {
namespace {

bool IsDigit(char byte) {
  // A byte below '0' wraps round, so one comparison checks both ends: '/' gives 255.
  return static_cast<unsigned char>(byte - '0') < 10;
}

int TwoDigits(std::string_view line, std::size_t at) {
  return (line[at] - '0') * 10 + (line[at + 1] - '0');  // [0, 99]
}

}  // namespace

bool FitsStampShape(std::string_view head) noexcept {
  if (head.size() > kStampShape.size()) return false;
  for (std::size_t i = 0; i < head.size(); ++i) {
    const char shape = kStampShape[i];
    if (shape == '0' ? !IsDigit(head[i]) : head[i] != shape) return false;
  }
  return true;
}

bool BeginsWithStamp(std::string_view line) noexcept {
  // The shape comes first, so that TwoDigits meets only digits inside the line: "31/12" gives 31
  // and 12.
  if (line.size() < kStampShape.size() || !FitsStampShape(line.substr(0, kStampShape.size()))) {
    return false;
  }
  const int day = TwoDigits(line, 0);
  const int month = TwoDigits(line, 3);
  return day >= 1 && day <= 31 && month >= 1 && month <= 12 && TwoDigits(line, 6) <= 23 &&
         TwoDigits(line, 9) <= 59 && TwoDigits(line, 12) <= 59;
}

}  // namespace kelpalog
