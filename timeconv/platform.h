#pragma once

#include "timeconv/date_parts.h"
#include "timeconv/zone_settings.h"

// The only place where the time code asks the system: one implementation for Win32, one for POSIX.
namespace kelpa {

// Today's local date.
DateParts GetCurrentDate() noexcept;

// The system zone's standard bias and whether it observes daylight time.
SystemZoneRecord QuerySystemZone() noexcept;

// Calls use(value, context) with the value of TZ, its name matched regardless of letter case,
// and returns what use returned; false when TZ is not set.
bool VisitTzValue(bool (*use)(const char* value, void* context), void* context) noexcept;

// A date source that asks the system on every call.
DateSource SystemDateSource() noexcept;

}  // namespace kelpa
