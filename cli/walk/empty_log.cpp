#include "cli/walk/empty_log.h"

#include <cstddef>

namespace kelpalog {
namespace {

// '0' stands for a digit.
constexpr std::string_view kStampShape = "00/00 00:00:00";
// The program's lines are a stamp and a few words; a name is at most 99 bytes.
constexpr std::size_t kLongestLine = 1024;

bool IsDigit(char byte) {
  return static_cast<unsigned char>(byte - '0') < 10;
}

// Whether `head`, at most as long as a stamp, has the stamp's shape as far as it goes.
bool FitsStampShape(std::string_view head) {
  for (std::size_t i = 0; i < head.size(); ++i) {
    const char shape = kStampShape[i];
    if (shape == '0' ? !IsDigit(head[i]) : head[i] != shape) return false;
  }
  return true;
}

int TwoDigits(std::string_view line, std::size_t at) {
  return (line[at] - '0') * 10 + (line[at + 1] - '0');  // [0, 99]
}

bool BeginsWithStamp(std::string_view line) {
  if (line.size() < kStampShape.size() || !FitsStampShape(line.substr(0, kStampShape.size()))) {
    return false;
  }
  const int day = TwoDigits(line, 0);
  const int month = TwoDigits(line, 3);
  return day >= 1 && day <= 31 && month >= 1 && month <= 12 && TwoDigits(line, 6) <= 23 &&
         TwoDigits(line, 9) <= 59 && TwoDigits(line, 12) <= 59;
}

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

}  // namespace

bool ReadsAsEmptyLog(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const bool finished = end != std::string_view::npos;
    const std::string_view line = text.substr(0, end);
    if (line.size() > kLongestLine) return false;
    const bool begun = !finished && line.size() < kStampShape.size() && FitsStampShape(line);
    if (!IsBlank(line) && !BeginsWithStamp(line) && !begun) return false;
    if (!finished) break;
    text.remove_prefix(end + 1);
  }
  return true;
}

}  // namespace kelpalog
