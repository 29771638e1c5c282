#pragma once

#include <cstddef>
#include <cstdint>

#include "cli/base/record_fields.h"

namespace kelpalog {

// The numbers of kelpalog's reading as the writers put them: a wide number's digits as the
// record has them, else the item's 32-bit value. Each writes at `at`, which has room for
// WideRoom(digits) bytes, and returns the end of what it wrote.
constexpr std::size_t WideRoom(std::size_t digits) {
  return digits + 32;  // a sign, a carry, the clock's ":MM:SS", and kPutRoom for the narrow ones
}
char* PutNumber(char* at, const WideNumber& wide, std::int32_t narrow);
// The clock as H:MM:SS, and its seconds.
char* PutClockText(char* at, const WideClock& wide, std::int32_t narrow_seconds);
char* PutClockSeconds(char* at, const WideClock& wide, std::int32_t narrow_seconds);

}  // namespace kelpalog
