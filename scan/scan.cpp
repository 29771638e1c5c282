#include "scan/scan.h"

#include "scan/digit_word.h"
#include "scan/find_byte.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelpa {
namespace {

// Exactly tab, line feed, vertical tab, form feed, carriage return and space; no locale.
constexpr bool IsWhiteSpace(unsigned char byte) noexcept {
  return byte == ' ' || (byte >= 0x09 && byte <= 0x0D);
}

constexpr bool IsText(unsigned char byte) noexcept {
  return byte != kTerminator;
}

#if defined(__SSE2__)

constexpr std::uintptr_t kPageBytes = 4096;  // the smallest page of every x86 system
constexpr unsigned kUnknown = 17;

// How many digits start at pos, counted up to 16 at once, with the first eight bytes from pos;
// kUnknown when the 16 bytes from pos cross a page. Otherwise they all lie in pos's page, which is
// readable since pos is text or the terminator. Bytes past the terminator may be loaded but are
// never counted: the terminator is not a digit.
KELPA_READS_AROUND_TEXT inline unsigned CountDigits(TextPos pos,
                                                    std::uint64_t& first_eight) noexcept {
  if ((reinterpret_cast<std::uintptr_t>(pos) & (kPageBytes - 1)) > kPageBytes - 16) return kUnknown;
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pos));
  // Compared as signed bytes: 0x80 to 0xFF are below '0', so none of them is a digit.
  const __m128i digits = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0' - 1)),
                                       _mm_cmplt_epi8(bytes, _mm_set1_epi8('9' + 1)));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&first_eight), bytes);
  const auto not_digits = ~unsigned(_mm_movemask_epi8(digits)) & 0xFFFFu;
  return not_digits == 0 ? 16 : unsigned(__builtin_ctz(not_digits));
}

#endif

}  // namespace

std::int32_t ReadNumber(TextPos pos) noexcept {
#if defined(__SSE2__)
  // Most numbers start with a digit and have at most eight: read at once, without a loop.
  std::uint64_t first_eight;
  const unsigned digits = CountDigits(pos, first_eight);
  if (digits - 1 < 8) return static_cast<std::int32_t>(ValueOfDigits(first_eight, digits));
#endif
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

TextPos StepToChar(SearchStart& state, TextPos pos, unsigned char wanted) noexcept {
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
