#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

namespace kelpa::testing {

// The DOS Cyrillic (CP866) bytes of a UTF-8 text, so that tests can spell log text readably.
// Knows ASCII, the Russian alphabet and the black square U+25A0 (byte 0xFE, the record separator);
// anything else is a mistake in the test.
inline std::string Cp866(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    unsigned code = lead;
    std::size_t length = 1;
    if (lead >= 0xE0) {
      length = 3;
      code = lead & 0x0Fu;
    } else if (lead >= 0xC0) {
      length = 2;
      code = lead & 0x1Fu;
    }
    if (i + length > utf8.size()) std::abort();
    for (std::size_t k = 1; k < length; ++k) {
      code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
    }
    i += length;
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code >= 0x410 && code < 0x440) {  // А to п
      out += static_cast<char>(0x80 + (code - 0x410));
    } else if (code >= 0x440 && code < 0x450) {  // р to я
      out += static_cast<char>(0xE0 + (code - 0x440));
    } else if (code == 0x401) {  // Ё
      out += '\xF0';
    } else if (code == 0x451) {  // ё
      out += '\xF1';
    } else if (code == 0x25A0) {  // ■
      out += '\xFE';
    } else {
      std::abort();
    }
  }
  return out;
}

}  // namespace kelpa::testing
