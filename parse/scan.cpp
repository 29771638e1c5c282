#include "parse/scan.h"

#include <array>

#include "parse/find_byte.h"

namespace kelpa {
namespace {

// Exactly tab, line feed, vertical tab, form feed, carriage return and space; no locale.
constexpr bool IsWhiteSpace(unsigned char byte) noexcept {
  return byte == ' ' || (byte >= 0x09 && byte <= 0x0D);
}

// The stamp line's 18 bytes: the shape DD/MM hh:mm:ss fills 14 of them. kAnyByte takes any
// byte but NUL, kDigitByte a digit; the others must match exactly.
constexpr unsigned char kAnyByte = 0x00;
constexpr unsigned char kDigitByte = 0x01;
constexpr std::array<unsigned char, 18> kStampLineShape = {
    kDigitByte, kAnyByte, '/', kAnyByte, kAnyByte, ' ',      kAnyByte, kAnyByte, ':',
    kAnyByte,   kAnyByte, ':', kAnyByte, kAnyByte, kAnyByte, kAnyByte, kAnyByte, kAnyByte};

}  // namespace

std::int32_t ReadNumber(TextPos pos) noexcept {
  while (IsWhiteSpace(*pos)) ++pos;
  const bool negative = *pos == '-';
  if (*pos == '-' || *pos == '+') ++pos;
  std::uint32_t value = 0;  // wraps modulo 2^32 by design
  for (; IsDigit(*pos); ++pos) value = value * 10u + unsigned(*pos - '0');
  return static_cast<std::int32_t>(negative ? 0u - value : value);
}

std::int32_t ReadClock(TextPos pos) noexcept {
  // A field that starts at or past the terminator reads as 0, so a short text is never overrun.
  const auto text_bytes = static_cast<std::size_t>(SkipWithin(pos, 5) - pos);  // [0, 5]
  const auto field = [&](std::size_t offset) -> std::uint32_t {
    return offset <= text_bytes ? static_cast<std::uint32_t>(ReadNumber(pos + offset)) : 0u;
  };
  const std::uint32_t seconds = field(5);
  const std::uint32_t minutes = field(2);
  const std::uint32_t hours = field(0);
  return static_cast<std::int32_t>(hours * 3600u + minutes * 60u + seconds);
}

TextPos StepToChar(SearchState& state, TextPos pos, unsigned char wanted) noexcept {
  if (pos == state.last_search_start && *pos == wanted) ++pos;
  state.last_search_start = pos;
  return FindByteOrEnd(pos, wanted);
}

bool IsStampLine(TextPos pos) noexcept {
  // In order, ending at the first byte that settles the answer: a NUL (too little text; nothing
  // past it is read) or a byte out of shape. Most positions tested are no stamp and end early.
  for (std::size_t offset = 0; offset < kStampLineShape.size(); ++offset) {
    const unsigned char byte = pos[offset];
    const unsigned char wanted = kStampLineShape[offset];
    if (byte == kTerminator) return false;
    if (wanted == kAnyByte) continue;
    if (wanted == kDigitByte ? !IsDigit(byte) : byte != wanted) return false;
  }
  return true;
}

}  // namespace kelpa
