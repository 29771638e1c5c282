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

// Writes the value's decimal digits and returns their end. Needs 16 bytes of room: it stores
// eight bytes at a time, and the bytes past the digits may be overwritten.
inline char* PutDecimal(char* at, std::uint32_t value) {
  using namespace decimal_detail;
  if constexpr (std::endian::native != std::endian::little) {
    return std::to_chars(at, at + 16, value).ptr;
  }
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
  // Leading zeros are the zero bytes below the first digit that is not 0; 0 itself keeps one.
  const std::uint64_t values = EightDigitValues(value);
  const unsigned zeros = static_cast<unsigned>(std::countr_zero(values | 1ull << 56)) / 8;
  const std::uint64_t digits = (values | kZeros) >> (8 * zeros);
  std::memcpy(at, &digits, 8);
  return at + (8 - zeros);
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

// The decimal digits of a value that mostly grows by less than 100 from one call to the next, as
// the times of a log's items do: the last value's digits are kept, and while nothing carries past
// the last two digits only they are redone. Needs the same room as PutDecimal.
class RunningDecimal {
 public:
  char* Put(char* at, std::int32_t value) {
    const std::int64_t step = std::int64_t{value} - last_;
    if (length_ != 0 && step >= 0 && step < 100 && last_low_ + step < 100) {
      last_low_ += static_cast<std::uint32_t>(step);
      last_ = value;
      // The kept digits are copied before their last two change: a load of them right after a
      // store into them would stall until the store is done.
      std::memcpy(at, digits_, sizeof digits_);
      PutTwoDigits(at + length_ - 2, last_low_);
      PutTwoDigits(digits_ + length_ - 2, last_low_);
      return at + length_;
    }
    char* const end = PutDecimal(at, value);
    last_ = value;
    length_ = 0;
    if (value >= 100) {  // at least three digits, no sign
      length_ = static_cast<std::size_t>(end - at);
      std::memcpy(digits_, at, length_);
      last_low_ = static_cast<std::uint32_t>(value % 100);
    }
    return end;
  }

 private:
  std::int32_t last_ = 0;
  std::uint32_t last_low_ = 0;  // the last value's two lowest digits
  std::size_t length_ = 0;      // 0 while no value of three digits or more is kept
  char digits_[16] = {};
};

}  // namespace kelpalog
