#pragma once

#include <cstdint>

#include "cli/time/iso_time.h"
#include "timeconv/date_parts.h"

namespace kelpalog {

// An instant as the clocks of the stamps' zone show it.
struct ZonedTime {
  UnixSeconds local;  // the local date and time, counted as if they were UTC
  std::int32_t east;  // seconds east of UTC in force then: the zone's offset, daylight included
};

// The local time of a UTC instant in a zone of the plug-in's shape: the standard offset, and one
// hour more in summer under the fixed daylight-saving rule when the zone has it. Each instant
// reads as a clock of the zone showed it (no instant reads as the hour skipped in spring); the
// core's LocalToCalendarSeconds turns every reading back into its instant but those of the
// second pass through the hour that repeats in autumn, which it reads as daylight time.
ZonedTime InZone(UnixSeconds utc, const kelpa::ZoneSettings& zone);

// The local date of a UTC instant in the zone.
kelpa::DateParts LocalDate(UnixSeconds utc, const kelpa::ZoneSettings& zone);

// The first second of a local date in the zone, as the core converts local times.
UnixSeconds LocalMidnight(const kelpa::DateParts& date, const kelpa::ZoneSettings& zone);

// "+03:00", "-05:00": an offset east of UTC.
char* PutUtcOffset(char* at, std::int32_t east);

}  // namespace kelpalog
