// The scanning primitives at many positions of arbitrary text: every way of searching that the
// processor offers agrees with the byte loop and ends inside the text, a search loop fed its own
// results moves on to the terminator, and the number and clock readers agree with the byte loops
// without leaving the text.

#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "reference.h"
#include "scan/find_byte.h"
#include "scan/scan.h"

namespace {

using kelpa::TextPos;
namespace reference = kelpa::fuzz::reference;

// All the bytes the parser searches for, and the line feed.
constexpr unsigned char kWanted[] = {0xFE, 'C', ',', '/', ' ', kelpa::kLineFeed};

// Positions worth checking one by one: the first 64 (every alignment of a block read), the last
// 64 (reads near the terminator) and a sparse sample between, so that long inputs stay fast.
bool IsProbed(std::size_t offset, std::size_t length) {
  return offset < 64 || length - offset < 64 || offset % 61 == 0;
}

void CheckFind(TextPos pos, unsigned char wanted) {
  const TextPos expected = reference::FindByteOrEnd(pos, wanted);
  FUZZ_CHECK(kelpa::FindByteOrEnd(pos, wanted) == expected);
  for (const kelpa::FindByteVariant& variant : kelpa::FindByteVariants()) {
    if (variant.usable) FUZZ_CHECK(variant.find(pos, wanted) == expected);
  }
}

// StepToChar fed its own results, as GetItem's separator search does: each byte found is
// returned once more and then stepped past, so the loop reaches the terminator.
void CheckSearchLoop(const kelpa::fuzz::HeapText& text, unsigned char wanted) {
  kelpa::SearchStart state;
  TextPos pos = text.begin();
  std::size_t calls = 0;
  while (*pos != kelpa::kTerminator) {
    const TextPos found = kelpa::StepToChar(state, pos, wanted);
    FUZZ_CHECK(found >= pos && found <= text.terminator());
    FUZZ_CHECK(found == reference::FindByteOrEnd(state.last_search_start, wanted));
    pos = found;
    FUZZ_CHECK(++calls <= 2 * text.length() + 2);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kelpa::fuzz::HeapText text(data, size);
  const std::size_t length = text.length();
  for (std::size_t offset = 0; offset <= length; ++offset) {
    if (!IsProbed(offset, length)) continue;
    const TextPos pos = text.begin() + offset;
    for (const unsigned char wanted : kWanted) CheckFind(pos, wanted);
    // A byte taken from the text itself, so one that certainly occurs.
    if (offset != 0) CheckFind(pos, pos[-1]);

    for (const std::size_t count : {std::size_t{1}, std::size_t{5}, std::size_t{18},
                                    std::size_t{20}, std::size_t{33}, length - offset + 1}) {
      FUZZ_CHECK(kelpa::IsTextFor(pos, count) == reference::IsTextFor(pos, count));
    }
    // Looked for from the text's start, and from a start inside the text before pos.
    FUZZ_CHECK(kelpa::FindLineStart(text.begin(), pos) ==
               reference::FindLineStart(text.begin(), pos));
    const TextPos inner_start = text.begin() + offset / 3;
    FUZZ_CHECK(kelpa::FindLineStart(inner_start, pos) ==
               reference::FindLineStart(inner_start, pos));

    FUZZ_CHECK(kelpa::IsStampLine(pos) == reference::IsStampLine(pos));
    FUZZ_CHECK(kelpa::ReadNumber(pos) == reference::ReadNumber(pos));
    FUZZ_CHECK(kelpa::ReadClock(pos) == reference::ReadClock(pos));
  }
  for (const unsigned char wanted : kWanted) CheckSearchLoop(text, wanted);
  return 0;
}
