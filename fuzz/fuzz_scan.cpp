// The scanning primitives at many positions of arbitrary text: every search ends inside the text
// and agrees with the byte loop, a search loop fed its own results moves on to the terminator,
// and the readers never leave the text.

#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "parse/find_byte.h"
#include "parse/scan.h"
#include "reference.h"

namespace {

using kelpa::TextPos;

// All the bytes the parser searches for, and the line feed.
constexpr unsigned char kWanted[] = {0xFE, 'C', ',', '/', ' ', kelpa::kLineFeed};

// Positions worth checking one by one: the first 64 (every alignment of a block read), the last
// 64 (reads near the terminator) and a sparse sample between, so that long inputs stay fast.
bool IsProbed(std::size_t offset, std::size_t length) {
  return offset < 64 || length - offset < 64 || offset % 61 == 0;
}

// StepToChar fed its own results, as GetItem's separator search does: each byte found is
// returned once more and then stepped past, so the loop reaches the terminator.
void CheckSearchLoop(const kelpa::fuzz::HeapText& text, unsigned char wanted) {
  kelpa::SearchState state;
  TextPos pos = text.begin();
  std::size_t calls = 0;
  while (*pos != kelpa::kTerminator) {
    const TextPos found = kelpa::StepToChar(state, pos, wanted);
    FUZZ_CHECK(found >= pos && found <= text.terminator());
    FUZZ_CHECK(found == kelpa::fuzz::reference::FindByteOrEnd(state.last_search_start, wanted));
    pos = found;
    FUZZ_CHECK(++calls <= 2 * text.length() + 2);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kelpa::fuzz::HeapText text(data, size);
  for (std::size_t offset = 0; offset <= text.length(); ++offset) {
    if (!IsProbed(offset, text.length())) continue;
    const TextPos pos = text.begin() + offset;
    for (const unsigned char wanted : kWanted) {
      FUZZ_CHECK(kelpa::FindByteOrEnd(pos, wanted) ==
                 kelpa::fuzz::reference::FindByteOrEnd(pos, wanted));
    }
    if (offset != 0) {
      // A wanted byte taken from the text itself: a byte that certainly occurs.
      FUZZ_CHECK(kelpa::FindByteOrEnd(pos, pos[-1]) ==
                 kelpa::fuzz::reference::FindByteOrEnd(pos, pos[-1]));
    }
    FUZZ_CHECK(kelpa::IsStampLine(pos) == kelpa::fuzz::reference::IsStampLine(pos));
    static_cast<void>(kelpa::ReadNumber(pos));
    static_cast<void>(kelpa::ReadClock(pos));
  }
  for (const unsigned char wanted : kWanted) CheckSearchLoop(text, wanted);
  return 0;
}
