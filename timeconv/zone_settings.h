#pragma once

#include <cstdint>

#include "timeconv/date_parts.h"

namespace kelpa {

// The three fields of the system's time-zone record that the settings use, in minutes with
// UTC = local time + bias.
struct SystemZoneRecord {
  std::int32_t bias = 0;
  std::int32_t standard_bias = 0;
  std::int32_t daylight_bias = 0;
};

// Settings from a TZ value of the shape "EST5EDT" (three letters, an hour offset, optionally three
// daylight letters). False, with `settings` unchanged, for any other shape.
bool ZoneSettingsFromTz(const char* tz, ZoneSettings& settings) noexcept;

// Settings from the system's zone record; any non-zero daylight bias means the one-hour rule.
ZoneSettings ZoneSettingsFromSystem(const SystemZoneRecord& record) noexcept;

// TZ when it has the accepted shape, else the system's record. Asks the platform.
ZoneSettings LoadZoneSettings() noexcept;

}  // namespace kelpa
