#pragma once

#include <cstdint>

#include "timeconv/date_parts.h"

namespace kelpa {

// The calendar seconds at the start of the last converted stamp's hour, with everything they were
// computed from: the stamp's first eight bytes "DD/MM hh", today's year and month and the zone.
// The records of one hour then cost an addition each instead of a calendar computation. In a zone
// without daylight saving the hour does not count: the key is "DD/MM " and the seconds are those
// of the day's start. Empty while stamp_head is 0, which no stamp can be.
struct StampHourMemo {
  std::uint64_t stamp_head = 0;
  std::int32_t year = 0;
  std::int8_t month = 0;
  ZoneSettings zone;
  std::uint32_t hour_start = 0;
};

}  // namespace kelpa
