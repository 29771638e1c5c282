#include "cli/walk/empty_log.h"

#include "cli/input/stamp_shape.h"

namespace kelpalog {
namespace {

// The program's lines are a stamp and a few words; a name is at most 99 bytes.
constexpr std::size_t kLongestLine = 1024;

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

}  // namespace

bool ReadsAsEmptyLog(std::string_view text) {
  if (text.size() > kMostBytesBeforeRecords) return false;
  for (std::size_t lines = 1; !text.empty(); ++lines) {
    if (lines > kMostLinesBeforeRecords) return false;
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
