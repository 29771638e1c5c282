#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace kelpalog {

// The Unicode forms an editor saves a text in.
enum class UnicodeForm { kUtf8, kUtf16Le, kUtf16Be };

// "UTF-8", "UTF-16LE", "UTF-16BE": for messages.
const char* UnicodeFormName(UnicodeForm form) noexcept;

// One character read from the front of a text.
struct DecodedCharacter {
  char32_t code;       // U+FFFD when the bytes are no character
  std::size_t length;  // [1, 4] bytes
  bool valid;  // false: a malformed sequence, `length` bytes of it (its longest valid start)
};

// The character at the front of `bytes` (never empty), or nullopt when `bytes` holds only the
// beginning of one: more bytes are needed, or at the input's end they are a malformed sequence.
// UTF-8 is held to its definition: no overlong forms, no surrogates, nothing past U+10FFFF.
std::optional<DecodedCharacter> DecodeCharacter(UnicodeForm form,
                                                std::span<const unsigned char> bytes) noexcept;

}  // namespace kelpalog
