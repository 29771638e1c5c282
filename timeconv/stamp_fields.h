#pragma once

// The numbers of a stamp line, read the one way for every reading: the plug-in's conversion and
// the command-line reader's both take them from here.

#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "scan/scan.h"
#include "scan/text.h"

namespace kelpa {

// The two bytes at `at` as the digits of a number, each taken as a digit whatever it holds.
constexpr int TwoDigits(TextPos at) noexcept {
  return (at[0] - '0') * 10 + (at[1] - '0');
}

// A zero byte for each byte of `bytes` that is a decimal digit, without carries between bytes.
constexpr std::uint64_t ZeroWhereDigit(std::uint64_t bytes) noexcept {
  return ((bytes & 0xF0F0F0F0F0F0F0F0ull) ^ 0x3030303030303030ull) |
         (((bytes & 0x0F0F0F0F0F0F0F0Full) + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull);
}

// Given ZeroWhereDigit of bytes 0 to 7 of a stamp ("DD/MM hh", the lowest first): whether day,
// month and hours are two digits each.
constexpr bool PlainHeadDigits(std::uint64_t zero_where_digit) noexcept {
  return (zero_where_digit & 0xFFFF00FFFF00FFFFull) == 0;
}

// Given ZeroWhereDigit of bytes 8 to 15 of a stamp (":mm:ss" and the byte after): whether minutes
// and seconds are two digits each, with no digit after them to run the seconds on.
constexpr bool PlainTailDigits(std::uint64_t zero_where_digit) noexcept {
  return (zero_where_digit & 0x0000FFFF00FFFF00ull) == 0 &&
         (zero_where_digit & 0x00FF000000000000ull) != 0;
}

// Whether each of the stamp's five numbers is two digits, as in nearly every stamp: day and month
// at 0 and 3, hours, minutes and seconds at 6, 9 and 12, and no digit at 14 to run the seconds on.
// `stamp` is where IsStampLine holds: its 18 bytes are text, so the two 8-byte loads stay inside.
inline bool HasPlainFields(TextPos stamp) noexcept {
  if constexpr (std::endian::native != std::endian::little) {
    bool plain = !IsDigit(stamp[14]);
    for (const int at : {0, 1, 3, 4, 6, 7, 9, 10, 12, 13}) plain = plain && IsDigit(stamp[at]);
    return plain;
  }
  std::uint64_t low;
  std::uint64_t high;
  std::memcpy(&low, stamp, sizeof low);  // bytes 0 to 7, the lowest first
  std::memcpy(&high, stamp + 8, sizeof high);
  const std::uint64_t low_digits = ZeroWhereDigit(low);
  const std::uint64_t high_digits = ZeroWhereDigit(high);
  return PlainHeadDigits(low_digits) && PlainTailDigits(high_digits);
}

// The stamp's five numbers as ReadNumber reads them: day, month, hours, minutes, seconds. Each
// is two digits in the usual stamp, read straight; any other shape (one digit, white space, a
// sign, a digit run past the seconds) goes through ReadNumber.
inline void ReadStampFields(TextPos stamp, std::int32_t (&fields)[5]) noexcept {
  constexpr int kFieldOffsets[5] = {0, 3, 6, 9, 12};
  const bool plain = HasPlainFields(stamp);
  for (int field = 0; field < 5; ++field) {
    const TextPos at = stamp + kFieldOffsets[field];
    fields[field] = plain ? TwoDigits(at) : ReadNumber(at);
  }
}

}  // namespace kelpa
