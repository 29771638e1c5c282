#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "cli/time/iso_time.h"
#include "timeconv/date_parts.h"

namespace kelpalog {

// The offset east of UTC in force from `begin` up to `end` (instants, UTC).
struct OffsetSpan {
  std::int32_t east = 0;
  UnixSeconds begin = 0;
  UnixSeconds end = 0;
};

// A zone's rules, as the tz database, a POSIX TZ string or the plug-in's settings give them.
class TimeZone {
 public:
  virtual ~TimeZone() = default;

  // The offset in force at an instant, and how long it holds.
  virtual OffsetSpan SpanAt(UnixSeconds utc) const = 0;

  // The instant a local date and time stand for (given as seconds counted as if they were UTC).
  // One choice for the local times that a change of the clock skips or repeats: both are read
  // with the offset in force just before the change. So a skipped 02:30 is 03:30 of the new time,
  // and a repeated 01:30 is its first occurrence, the earlier instant.
  virtual UnixSeconds FromLocal(UnixSeconds local) const = 0;

  // How the zone was named ("Europe/Moscow", "MSK-3", ...), for messages.
  virtual std::string Name() const = 0;
};

// The local date of an instant in the zone.
kelpa::DateParts LocalDate(const TimeZone& zone, UnixSeconds utc);

// The first instant of a local date in the zone (its midnight, or the first time after it where
// midnight is skipped).
UnixSeconds DayStart(const TimeZone& zone, const kelpa::DateParts& date);

// UTC itself.
std::unique_ptr<const TimeZone> UtcZone();

// The plug-in's reading of a zone: a standard offset and the fixed daylight-saving rule.
std::unique_ptr<const TimeZone> PluginZone(const kelpa::ZoneSettings& settings);

}  // namespace kelpalog
