// Zone settings from arbitrary TZ values: the shape test stays inside the value, a rejected value
// leaves the settings as they were, and an accepted one converts dates without fault. The bytes
// after the value give a date, a clock and a system zone record to convert with.

#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "timeconv/calendar.h"
#include "timeconv/zone_settings.h"

namespace {

bool IsLetter(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}
bool IsDigitByte(unsigned char byte) {
  return byte >= '0' && byte <= '9';
}

// Three letters, then a digit or a sign and a digit; checked in order so that the terminator
// ends the look.
bool HasAcceptedShape(const unsigned char* tz) {
  for (int i = 0; i < 3; ++i) {
    if (!IsLetter(tz[i])) return false;
  }
  if (IsDigitByte(tz[3])) return true;
  return (tz[3] == '+' || tz[3] == '-') && IsDigitByte(tz[4]);
}

std::int32_t Int32At(const kelpa::fuzz::Tail& tail, std::size_t index) {
  return static_cast<std::int32_t>(tail.byte(index) | std::uint32_t{tail.byte(index + 1)} << 8 |
                                   std::uint32_t{tail.byte(index + 2)} << 16 |
                                   std::uint32_t{tail.byte(index + 3)} << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kelpa::fuzz::HeapText tz(data, size);
  const auto tail = kelpa::fuzz::Tail::After(tz, data, size);

  const kelpa::ZoneSettings untouched{-12345, true};
  kelpa::ZoneSettings settings = untouched;
  const bool accepted = kelpa::ZoneSettingsFromTz(tz.c_str(), settings);
  FUZZ_CHECK(accepted == HasAcceptedShape(tz.begin()));
  if (!accepted) {
    FUZZ_CHECK(settings == untouched);
    kelpa::SystemZoneRecord record;
    record.bias = Int32At(tail, 8);
    record.standard_bias = Int32At(tail, 12);
    record.daylight_bias = Int32At(tail, 16);
    settings = kelpa::ZoneSettingsFromSystem(record);
    FUZZ_CHECK(settings.daylight == (record.daylight_bias != 0));
  }

  kelpa::DateParts date;
  date.year = Int32At(tail, 0);
  if (tail.size < 4) date.year = 1999;
  date.day = static_cast<std::int8_t>(tail.byte(4, 1));
  date.month = static_cast<std::int8_t>(tail.byte(5, 1));
  kelpa::ClockParts clock;
  clock.hour = tail.byte(6);
  clock.minute = tail.byte(7);
  clock.second = tail.byte(8);
  static_cast<void>(kelpa::LocalToCalendarSeconds(date, clock, settings));
  static_cast<void>(kelpa::IsDaylightTime(clock.hour, static_cast<std::uint32_t>(Int32At(tail, 9)),
                                          static_cast<std::uint32_t>(date.year) - 1970u));
  return 0;
}
