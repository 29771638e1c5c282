#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kelpalog {

// The Unicode code points of the CP866 bytes 0x80 to 0xFF; the bytes below 0x80 are ASCII.
extern const std::array<char16_t, 128> kCp866UpperHalf;

// Appends the UTF-8 form of CP866 bytes. Every byte has a character, so nothing fails.
void AppendCp866AsUtf8(std::string& out, std::string_view cp866);

}  // namespace kelpalog
