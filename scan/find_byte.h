#pragma once

#include <cstddef>
#include <span>

#include "scan/text.h"

namespace kelpa {

// The first `wanted` byte at or after pos, or the terminator when none comes first.
// `wanted` is never NUL. Uses the widest loads the processor offers, chosen on the first call.
TextPos FindByteOrEnd(TextPos pos, unsigned char wanted) noexcept;

// True when none of the `count` bytes from pos on is the terminator; reads nothing past it.
bool IsTextFor(TextPos pos, std::size_t count) noexcept;

// The start of pos's line: the byte after the last line feed or NUL before pos, or text_start when
// none stands between them. Reads nothing before text_start; text_start is at most pos.
TextPos FindLineStart(TextPos text_start, TextPos pos) noexcept;

// The ways FindByteOrEnd can be done here, for tests and benchmarks: the byte loop that defines
// the result comes first, then the wide ones built for this processor family, each with whether
// the running processor has what it needs.
struct FindByteVariant {
  const char* name;
  TextPos (*find)(TextPos pos, unsigned char wanted) noexcept;
  bool usable;
};
std::span<const FindByteVariant> FindByteVariants() noexcept;

}  // namespace kelpa
