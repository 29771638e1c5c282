#include <windows.h>

#include "timeconv/platform.h"

namespace kelpa {

DateParts GetCurrentDate() noexcept {
  SYSTEMTIME now;
  GetLocalTime(&now);
  DateParts date;
  date.year = now.wYear;
  date.day = static_cast<std::int8_t>(now.wDay);
  date.month = static_cast<std::int8_t>(now.wMonth);
  return date;
}

SystemZoneRecord QuerySystemZone() noexcept {
  // Should the query fail, the record stays zero: UTC without daylight time.
  TIME_ZONE_INFORMATION info{};
  GetTimeZoneInformation(&info);
  SystemZoneRecord record;
  record.bias = info.Bias;
  record.standard_bias = info.StandardBias;
  record.daylight_bias = info.DaylightBias;
  return record;
}

bool VisitTzValue(bool (*use)(const char* value, void* context), void* context) noexcept {
  // The system matches variable names without regard to case. 32767 characters is the most a
  // variable can hold, so the value is never cut short.
  static char value[32768];
  const DWORD length = GetEnvironmentVariableA("TZ", value, sizeof value);
  // Absent and empty alike leave the choice to the system's record.
  if (length == 0 || length >= sizeof value) return false;
  return use(value, context);
}

}  // namespace kelpa
