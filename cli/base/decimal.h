#pragma once

// Decimal digits of integers, inline because every item's line holds six of them.

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <type_traits>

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

// The eight decimal digit values of [0, 99999999] with leading zeros, the first digit in the
// lowest byte, worked out in one register: the two halves of four digits, each half's two pairs,
// each pair's two digits, every step a multiplication that divides all lanes at once. Each
// lane's product stays inside its lane, and x * 5243 >> 19 is x / 100 for every x below 43699,
// x * 103 >> 10 is x / 10 for every x below 100.
inline std::uint64_t EightDigitValues(std::uint32_t value) {
  std::uint64_t halves = value / 10000 | std::uint64_t{value % 10000} << 32;
  const std::uint64_t hundreds = (halves * 5243 >> 19) & 0x0000007F0000007Full;
  const std::uint64_t pairs = hundreds | (halves - hundreds * 100) << 16;
  const std::uint64_t tens = (pairs * 103 >> 10) & 0x000F000F000F000Full;
  return tens | (pairs - tens * 10) << 8;
}

}  // namespace decimal_detail

// The number of decimal digits of a value, without a loop: the value's highest bit tells the
// count but for one power of ten within each range of bit lengths, and the table's entry for the
// range carries into bit 32 exactly from that power up.
inline constexpr std::array<std::uint64_t, 32> kDigitCountSteps = [] {
  std::array<std::uint64_t, 32> steps{};
  for (unsigned bit = 0; bit < 32; ++bit) {
    std::uint64_t digits = 1;  // of 2^bit, the least value with that highest bit
    std::uint64_t next_power = 10;
    while (next_power <= std::uint64_t{1} << bit) {
      ++digits;
      next_power *= 10;
    }
    steps[bit] = digits << 32;
    if (next_power <= UINT32_MAX) steps[bit] += (std::uint64_t{1} << 32) - next_power;
  }
  return steps;
}();

inline unsigned DecimalDigitCount(std::uint32_t value) {
  const auto top_bit = static_cast<unsigned>(std::bit_width(value | 1u)) - 1;
  return static_cast<unsigned>((value + kDigitCountSteps[top_bit]) >> 32);
}

namespace decimal_detail {

// PutDecimal for values from 10000 up.
inline char* PutLongDecimal(char* at, std::uint32_t value) {
  constexpr std::uint64_t kZeros = 0x3030303030303030ull;
  if (value >= 100000000) {
    const std::uint32_t top = value / 100000000;  // [1, 42]
    if (top >= 10) {
      at = PutTwoDigits(at, top);
    } else {
      *at++ = static_cast<char>('0' + top);
    }
    const std::uint64_t digits = EightDigitValues(value % 100000000) | kZeros;
    std::memcpy(at, &digits, 8);
    return at + 8;
  }
  // Leading zeros are the zero bytes below the first digit that is not 0.
  const std::uint64_t values = EightDigitValues(value);
  const unsigned zeros = static_cast<unsigned>(std::countr_zero(values)) / 8;
  const std::uint64_t digits = (values | kZeros) >> (8 * zeros);
  std::memcpy(at, &digits, 8);
  return at + (8 - zeros);
}

}  // namespace decimal_detail

// Writes the value's decimal digits and returns their end. Needs 16 bytes of room: it stores
// eight bytes at a time, and the bytes past the digits may be overwritten. Inline always: the
// short numbers' path is shorter than a call.
[[gnu::always_inline]] inline char* PutDecimal(char* at, std::uint32_t value) {
  if constexpr (std::endian::native != std::endian::little) {
    return std::to_chars(at, at + 16, value).ptr;
  }
  // Most numbers of a line have one to four digits: two pairs from the table, shifted past the
  // leading zeros, without the eight-digit work or a branch on the length.
  if (value < 10000) {
    const std::uint32_t high = value * 5243 >> 19;  // value / 100
    std::uint16_t pairs[2];
    std::memcpy(&pairs[0], &kTwoDigits[2 * high], 2);
    std::memcpy(&pairs[1], &kTwoDigits[2 * (value - high * 100)], 2);
    std::uint32_t digits;
    std::memcpy(&digits, pairs, 4);
    const unsigned length = DecimalDigitCount(value);
    digits >>= 8 * (4 - length);
    std::memcpy(at, &digits, 4);
    return at + length;
  }
  return decimal_detail::PutLongDecimal(at, value);
}

// The same with a '-' in front of a negative value; 17 bytes of room.
[[gnu::always_inline]] inline char* PutDecimal(char* at, std::int32_t value) {
  std::uint32_t magnitude = static_cast<std::uint32_t>(value);  // INT32_MIN's too
  if (value < 0) {
    *at++ = '-';
    magnitude = 0u - magnitude;
  }
  return PutDecimal(at, magnitude);
}

// The same for 64-bit values: 28 bytes of room. Values beyond 32 bits (offsets past 4 GiB) are
// rare enough for a division per eight digits.
inline char* PutDecimal(char* at, std::uint64_t value) {
  if (value <= UINT32_MAX) return PutDecimal(at, static_cast<std::uint32_t>(value));
  at = PutDecimal(at, value / 100000000);  // at least 42, at most 12 digits
  const std::uint64_t digits =
      decimal_detail::EightDigitValues(static_cast<std::uint32_t>(value % 100000000)) |
      0x3030303030303030ull;
  std::memcpy(at, &digits, 8);
  return at + 8;
}

// The decimal digits of a value that mostly changes by less than 10000 from one call to the
// next, as the times, the C numbers (a counter) and the offsets of a log's items do: the digits
// above the last four are kept, and while they stay only the last four are redone. Needs the same
// room as PutDecimal.
template <typename Value>
class RunningDecimalOf {
  using Magnitude = std::make_unsigned_t<Value>;

 public:
  [[gnu::always_inline]] char* Put(char* at, Value value) {
    const auto magnitude = static_cast<Magnitude>(value);
    const Magnitude high = magnitude / 10000;
    if (high == kept_high_ && value >= 10000) {
      const auto low = static_cast<std::uint32_t>(magnitude - high * 10000);
      const std::uint32_t hundreds = low * 5243 >> 19;  // low / 100
      std::memcpy(at, digits_, sizeof digits_);
      PutTwoDigits(at + length_ - 4, hundreds);
      PutTwoDigits(at + length_ - 2, low - hundreds * 100);
      return at + length_;
    }
    char* const end = PutDecimal(at, value);
    kept_high_ = value >= 10000 ? high : 0;
    length_ = static_cast<std::size_t>(end - at);
    std::memcpy(digits_, at, sizeof digits_);  // within PutDecimal's room
    return end;
  }

 private:
  Magnitude kept_high_ = 0;  // the kept value / 10000, or 0 while none of five digits is kept
  std::size_t length_ = 0;
  char digits_[sizeof(Value) == 8 ? 24 : 16] = {};  // the longest value's digits
};

using RunningDecimal = RunningDecimalOf<std::int32_t>;
using RunningOffset = RunningDecimalOf<std::uint64_t>;

}  // namespace kelpalog
