#include "scan/test_block.h"

#include <cstddef>

#include "scan/find_byte.h"
#include "scan/scan.h"

namespace kelpa {
namespace {

constexpr unsigned char kMarkerByte = 0xE5;
constexpr std::size_t kMarkerWindow = 1000;

}  // namespace

bool HasMarkerByte(TextPos block) noexcept {
  for (std::size_t offset = 0; offset < kMarkerWindow && block[offset] != kTerminator; ++offset) {
    if (block[offset] == kMarkerByte) return true;
  }
  return false;
}

bool TestBlock(TextPos block) noexcept {
  if (!HasMarkerByte(block)) return false;
  for (TextPos line = block; *line != kTerminator;) {
    const TextPos line_end = FindByteOrEnd(line, kLineFeed);
    const TextPos next = line_end + (*line_end == kLineFeed ? 1 : 0);
    // The last line is never tested: a stamp line counts only when more text follows it.
    if (*next != kTerminator && IsStampLine(line)) return true;
    line = next;
  }
  return false;
}

}  // namespace kelpa
