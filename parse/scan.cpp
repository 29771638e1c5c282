#include "parse/scan.h"

#include "parse/find_byte.h"

namespace kelpa {
namespace {

// Exactly tab, line feed, vertical tab, form feed, carriage return and space; no locale.
constexpr bool IsWhiteSpace(unsigned char byte) noexcept {
  return byte == ' ' || (byte >= 0x09 && byte <= 0x0D);
}

constexpr bool IsText(unsigned char byte) noexcept {
  return byte != kTerminator;
}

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
  // DD/MM hh:mm:ss and four more bytes of text, looked at in order and only until one settles
  // the answer: no byte past a NUL is read, and most positions tested end within three bytes.
  // A digit or a shape byte is never NUL, so each test also proves its byte is text.
  return IsDigit(pos[0]) && IsText(pos[1]) && pos[2] == '/' && IsText(pos[3]) && IsText(pos[4]) &&
         pos[5] == ' ' && IsText(pos[6]) && IsText(pos[7]) && pos[8] == ':' && IsText(pos[9]) &&
         IsText(pos[10]) && pos[11] == ':' && IsText(pos[12]) && IsText(pos[13]) &&
         IsText(pos[14]) && IsText(pos[15]) && IsText(pos[16]) && IsText(pos[17]);
}

}  // namespace kelpa
