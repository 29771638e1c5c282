#include "cli/walk/year_pass_of_reading.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kelpalog {
namespace {

// The bytes after a line feed that the pass may read to judge the stamp there (18 at most): the
// line feeds among the last of a piece are judged with the next one, these bytes kept for it.
constexpr std::size_t kKeptForNextPiece = 64;

}  // namespace

YearPlan YearPlanOfReading(ByteSource& reading, std::size_t piece_bytes, std::size_t first_offset) {
  std::vector<unsigned char> buffer(kKeptForNextPiece + std::max(piece_bytes, kKeptForNextPiece));
  YearPlan plan = YearPlan::OfPart(buffer.data(), 0, 0, 0);
  // first_offset is the text's offset of buffer[0]
  std::size_t held = 0;
  for (;;) {
    bool ended = false;
    while (held < buffer.size()) {
      const std::size_t got = reading.Read(std::span(buffer).subspan(held));
      if (got == 0) {
        ended = true;
        break;
      }
      held += got;
    }
    if (ended) {
      plan.Join(YearPlan::OfPart(buffer.data(), held, 0, held, first_offset));
      return plan;
    }
    const std::size_t judged = held - kKeptForNextPiece;
    plan.Join(YearPlan::OfPart(buffer.data(), held, 0, judged, first_offset));
    std::memmove(buffer.data(), buffer.data() + judged, kKeptForNextPiece);
    first_offset += judged;
    held = kKeptForNextPiece;
  }
}

}  // namespace kelpalog
