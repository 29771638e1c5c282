#pragma once

#include <cstddef>

// Marks a routine that loads whole blocks around the text: bytes before the text's first byte or
// past its terminator, but only in a page that holds text and so is readable, and never counted in
// a result. The sanitizers that watch every load cannot know that.
#define KELPA_READS_AROUND_TEXT __attribute__((no_sanitize("address", "thread")))

namespace kelpa {

// A position in the host's text: 8-bit CP866 bytes that end at the first NUL, the terminator.
// The core only ever reads through it.
using TextPos = const unsigned char*;

inline constexpr unsigned char kTerminator = 0x00;
inline constexpr unsigned char kLineFeed = 0x0A;

constexpr bool IsDigit(unsigned char byte) noexcept {
  return unsigned(byte - '0') < 10u;
}

// Advances up to `count` bytes but stops on the terminator, so the result is always inside the
// text.
constexpr TextPos SkipWithin(TextPos pos, std::size_t count) noexcept {
  for (; count != 0 && *pos != kTerminator; --count) ++pos;
  return pos;
}

}  // namespace kelpa
