#pragma once

// Decimal digits of 32-bit integers, inline because every item's line holds five of them.

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace kelpalog {

// The two-digit text of each of [0, 99].
inline constexpr std::array<char, 200> kTwoDigits = [] {
  std::array<char, 200> digits{};
  for (int i = 0; i < 100; ++i) {
    digits[2 * i] = static_cast<char>('0' + i / 10);
    digits[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return digits;
}();

inline char* PutTwoDigits(char* at, std::uint32_t value) {  // value: [0, 99]
  std::memcpy(at, &kTwoDigits[2 * value], 2);
  return at + 2;
}

namespace decimal_detail {

inline std::uint64_t TwoDigitsWord(std::uint32_t value) {  // value: [0, 99]
  std::uint16_t pair;
  std::memcpy(&pair, &kTwoDigits[2 * value], 2);
  return pair;
}

// The eight decimal digits of [0, 99999999] with leading zeros, the first digit in the lowest
// byte. The four pairs come from independent divisions, not from a chain of them.
inline std::uint64_t EightDigitsWord(std::uint32_t value) {
  const std::uint32_t high = value / 10000;  // [0, 9999]
  const std::uint32_t low = value % 10000;   // [0, 9999]
  return TwoDigitsWord(high / 100) | TwoDigitsWord(high % 100) << 16 |
         TwoDigitsWord(low / 100) << 32 | TwoDigitsWord(low % 100) << 48;
}

inline constexpr std::uint32_t kPowersOfTen[] = {1,      10,      100,      1000,     10000,
                                                 100000, 1000000, 10000000, 100000000};

// [1, 8]: how many digits a value below 10^8 has. The bit width gives the count or one less:
// bits * 1233 / 4096 is bits * log10(2) rounded down, exactly for the widths here.
inline unsigned DigitCount(std::uint32_t value) {
  const std::uint32_t odd = value | 1;  // 0 has one digit; no power of ten from 10 up is odd
  const unsigned less = (static_cast<unsigned>(std::bit_width(odd)) * 1233) >> 12;  // [0, 8]
  return less + (odd >= kPowersOfTen[less]);
}

}  // namespace decimal_detail

// Writes the value's decimal digits and returns their end. Needs 16 bytes of room: it stores
// eight bytes at a time, and the bytes past the digits may be overwritten.
inline char* PutDecimal(char* at, std::uint32_t value) {
  using namespace decimal_detail;
  if constexpr (std::endian::native != std::endian::little) {
    return std::to_chars(at, at + 16, value).ptr;
  }
  if (value >= 100000000) {
    const std::uint32_t top = value / 100000000;  // [1, 42]
    if (top >= 10) {
      at = PutTwoDigits(at, top);
    } else {
      *at++ = static_cast<char>('0' + top);
    }
    const std::uint64_t digits = EightDigitsWord(value % 100000000);
    std::memcpy(at, &digits, 8);
    return at + 8;
  }
  const unsigned count = DigitCount(value);
  const std::uint64_t digits = EightDigitsWord(value) >> (8 * (8 - count));  // no leading zeros
  std::memcpy(at, &digits, 8);
  return at + count;
}

// The same with a '-' in front of a negative value; 17 bytes of room.
inline char* PutDecimal(char* at, std::int32_t value) {
  std::uint32_t magnitude = static_cast<std::uint32_t>(value);  // INT32_MIN's too
  if (value < 0) {
    *at++ = '-';
    magnitude = 0u - magnitude;
  }
  return PutDecimal(at, magnitude);
}

}  // namespace kelpalog
