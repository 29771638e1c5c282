#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kelpalog {

// Each CP866 byte's lower-case form: Latin A-Z, Cyrillic А-П and Р-Я, and the pairs Є/є, Ї/ї,
// Ў/ў, which lie outside the alphabet's runs and are easily forgotten. Ё and ё fold to е: Russian
// writers type е for ё all the time, so "елкина" has to find "Ёлкина" and "лебёдев" "Лебедев".
// --name matches names so folded, and --stats groups them so.
constexpr std::array<unsigned char, 256> MakeCp866Fold() {
  constexpr unsigned char kSmallIe = 0xA5;  // е
  std::array<unsigned char, 256> fold{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    unsigned folded = byte;
    if (byte >= 'A' && byte <= 'Z') folded = byte + ('a' - 'A');
    if (byte >= 0x80 && byte <= 0x8F) folded = byte + 0x20;  // А-П to а-п
    if (byte >= 0x90 && byte <= 0x9F) folded = byte + 0x50;  // Р-Я to р-я
    if (byte >= 0xF2 && byte <= 0xF7 && byte % 2 == 0) folded = byte + 1;
    if (byte == 0xF0 || byte == 0xF1) folded = kSmallIe;  // Ё, ё
    fold[byte] = static_cast<unsigned char>(folded);
  }
  return fold;
}
inline constexpr std::array<unsigned char, 256> kCp866Fold = MakeCp866Fold();

inline std::string FoldedCp866(std::string_view cp866) {
  std::string folded(cp866);
  for (char& c : folded) c = static_cast<char>(kCp866Fold[static_cast<unsigned char>(c)]);
  return folded;
}

}  // namespace kelpalog
