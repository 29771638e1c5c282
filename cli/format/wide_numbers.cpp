#include "cli/format/wide_numbers.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "cli/base/decimal.h"
#include "cli/time/iso_time.h"

namespace kelpalog {
namespace {

// digits × multiplier + addend, of a decimal of any length, in schoolbook arithmetic: the digits
// are written from the last, then turned around.
char* PutScaledSum(char* at, std::string_view digits, std::uint32_t multiplier,
                   std::uint32_t addend) {
  std::uint64_t carry = addend;
  char* end = at;
  for (std::size_t i = digits.size(); i-- > 0;) {
    carry += static_cast<std::uint64_t>(digits[i] - '0') * multiplier;
    *end++ = static_cast<char>('0' + carry % 10);
    carry /= 10;
  }
  for (; carry != 0; carry /= 10) *end++ = static_cast<char>('0' + carry % 10);
  while (end - at > 1 && end[-1] == '0') --end;  // a zero hour's product
  if (end == at) *end++ = '0';
  std::reverse(at, end);
  return end;
}

}  // namespace

char* PutNumber(char* at, const WideNumber& wide, std::int32_t narrow) {
  if (!wide.Wide()) return PutDecimal(at, narrow);
  if (wide.negative) *at++ = '-';
  std::memcpy(at, wide.digits.data(), wide.digits.size());
  return at + wide.digits.size();
}

char* PutClockText(char* at, const WideClock& wide, std::int32_t narrow_seconds) {
  if (!wide.Wide()) return PutClock(at, narrow_seconds);
  // Minutes or seconds past 59 carry into the hour, as the narrow clock's do.
  const std::uint32_t within = wide.minutes_and_seconds % 3600;
  at = PutScaledSum(at, wide.hours, 1, wide.minutes_and_seconds / 3600);
  *at++ = ':';
  at = PutTwoDigits(at, within / 60);
  *at++ = ':';
  return PutTwoDigits(at, within % 60);
}

char* PutClockSeconds(char* at, const WideClock& wide, std::int32_t narrow_seconds) {
  if (!wide.Wide()) return PutDecimal(at, narrow_seconds);
  return PutScaledSum(at, wide.hours, 3600, wide.minutes_and_seconds);
}

}  // namespace kelpalog
