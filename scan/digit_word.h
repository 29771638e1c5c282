#pragma once

#include <cstdint>

namespace kelpa {

// Decimal digits read eight at a time from a little-endian 64-bit word, the first byte lowest.

// How many of the bytes from the lowest up are decimal digits, 8 when all are. A byte's test can
// carry into the byte above only when it is no digit itself, which ends the count first.
constexpr unsigned LeadingDigits(std::uint64_t bytes) noexcept {
  const std::uint64_t offsets = bytes ^ 0x3030303030303030ull;  // a digit's value, else more
  const std::uint64_t not_digits =
      (offsets | (offsets + 0x7676767676767676ull)) & 0x8080808080808080ull;
  return not_digits == 0 ? 8 : unsigned(__builtin_ctzll(not_digits)) / 8;
}
static_assert(LeadingDigits(0x3837363534333231ull) == 8 &&
              LeadingDigits(0x2F2F2F2F2F2F3930ull) == 2);
static_assert(LeadingDigits(0x3131313131313AFFull) == 0);

// The value of `count` (1 to 8) decimal digits, the first in the lowest byte: the digits are
// shifted to the top, so that the bytes below them count as leading zeros, then added up in
// pairs, in fours and in eights.
constexpr std::uint32_t ValueOfDigits(std::uint64_t digits, unsigned count) noexcept {
  std::uint64_t value = (digits & 0x0F0F0F0F0F0F0F0Full) << (8 * (8 - count));
  value = value * 10 + (value >> 8);
  value = ((value & 0x000000FF000000FFull) * (100 + (1000000ull << 32)) +
           ((value >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))) >>
          32;
  return static_cast<std::uint32_t>(value);
}
static_assert(ValueOfDigits(0x3837363534333231ull, 8) == 12345678u);
static_assert(ValueOfDigits(0x2F2F2F2F2F2F3930ull, 2) == 9u);

}  // namespace kelpa
