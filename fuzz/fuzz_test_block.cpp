// TestBlock on arbitrary bytes: it stays inside the text and answers as the byte-by-byte rule
// does. The block is also offered from each of its first bytes, so that block reads meet every
// alignment of the start.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "reference.h"
#include "scan/test_block.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kelpa::fuzz::HeapText text(data, size);
  const std::size_t starts = std::min<std::size_t>(text.length(), 64);
  for (std::size_t offset = 0; offset <= starts; ++offset) {
    const kelpa::TextPos block = text.begin() + offset;
    FUZZ_CHECK(kelpa::HasMarkerByte(block) == kelpa::fuzz::reference::HasMarkerByte(block));
    FUZZ_CHECK(kelpa::TestBlock(block) == kelpa::fuzz::reference::TestBlock(block));
  }
  return 0;
}
