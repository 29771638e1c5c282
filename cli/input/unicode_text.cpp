/*
 * Decodes the character at the front of a byte span, with one decoder for UTF-8 and one for both
 * byte orders of UTF-16. No state is kept between calls: the caller steps on by `length`, or after
 * nullopt tries again from the same byte with more input. A malformed sequence has a length of at
 * least 1, so skipping it makes progress.
 */
#include "cli/input/unicode_text.h"

namespace kelpalog {
namespace {

constexpr DecodedCharacter Malformed(std::size_t length) {
  return {0xFFFD, length, false};
}

std::optional<DecodedCharacter> DecodeUtf8(std::span<const unsigned char> bytes) {
  const unsigned char lead = bytes[0];
  if (lead < 0x80) return DecodedCharacter{lead, 1, true};
  // How many continuation bytes follow the lead, and the range its first one must lie in: the
  // narrower ranges rule out overlong forms, surrogates and code points past U+10FFFF.
  std::size_t more;
  unsigned char low = 0x80, high = 0xBF;
  char32_t code;
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1, code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2, code = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3, code = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return Malformed(1);
  }
  for (std::size_t i = 1; i <= more; ++i) {
    if (i == bytes.size()) return std::nullopt;
    const unsigned char next = bytes[i];
    // The offending byte is not counted, as it may begin the next character: E2 82 41 gives length
    // 2, leaving 41 to be read as "A".
    if (next < low || next > high) return Malformed(i);
    // E2 82 AC builds 0x2, 0x82, then 0x20AC.
    code = (code << 6) | (next & 0x3Fu);
    low = 0x80, high = 0xBF;
  }
  return DecodedCharacter{code, more + 1, true};
}

std::optional<DecodedCharacter> DecodeUtf16(std::span<const unsigned char> bytes, bool little) {
  // Reads two bytes unchecked, so the size tests below must come before each call.
  const auto unit = [&](std::size_t at) -> char32_t {
    return little ? bytes[at] | bytes[at + 1] << 8 : bytes[at] << 8 | bytes[at + 1];
  };
  if (bytes.size() < 2) return std::nullopt;
  const char32_t first = unit(0);
  if (first < 0xD800 || first > 0xDFFF) return DecodedCharacter{first, 2, true};
  if (first >= 0xDC00) return Malformed(2);  // a low surrogate without its high one
  if (bytes.size() < 4) return std::nullopt;
  const char32_t second = unit(2);
  // Only the high surrogate is consumed; the second unit may be a character itself.
  if (second < 0xDC00 || second > 0xDFFF) return Malformed(2);
  // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
  return DecodedCharacter{0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00), 4, true};
}

}  // namespace

const char* UnicodeFormName(UnicodeForm form) noexcept {
  switch (form) {
    case UnicodeForm::kUtf8:
      return "UTF-8";
    case UnicodeForm::kUtf16Le:
      return "UTF-16LE";
    case UnicodeForm::kUtf16Be:
      return "UTF-16BE";
  }
  return "";
}

std::optional<DecodedCharacter> DecodeCharacter(UnicodeForm form,
                                                std::span<const unsigned char> bytes) noexcept {
  switch (form) {
    case UnicodeForm::kUtf8:
      return DecodeUtf8(bytes);
    case UnicodeForm::kUtf16Le:
      return DecodeUtf16(bytes, true);
    case UnicodeForm::kUtf16Be:
      return DecodeUtf16(bytes, false);
  }
  // Reached only when `form` is none of the enumerators.
  return std::nullopt;
}

}  // namespace kelpalog
