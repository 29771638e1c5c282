#include <strings.h>
#include <time.h>

#include "timeconv/platform.h"

extern char** environ;

namespace kelpa {

DateParts GetCurrentDate() noexcept {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  DateParts date;
  date.year = local.tm_year + 1900;
  date.day = static_cast<std::int8_t>(local.tm_mday);
  date.month = static_cast<std::int8_t>(local.tm_mon + 1);
  return date;
}

SystemZoneRecord QuerySystemZone() noexcept {
  // The zone's offsets in mid-January and mid-July of this year: where they differ the zone keeps
  // daylight time, and the smaller offset east of UTC is its standard time (either hemisphere).
  tzset();
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  long east[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    tm probe{};
    probe.tm_year = local.tm_year;
    probe.tm_mon = i == 0 ? 0 : 6;
    probe.tm_mday = 15;
    probe.tm_hour = 12;
    probe.tm_isdst = -1;
    const time_t instant = mktime(&probe);
    tm resolved{};
    localtime_r(&instant, &resolved);
    east[i] = resolved.tm_gmtoff;
  }
  SystemZoneRecord record;
  const long standard_east = east[0] < east[1] ? east[0] : east[1];
  record.bias = static_cast<std::int32_t>(-standard_east / 60);
  record.daylight_bias = east[0] != east[1] ? -60 : 0;
  return record;
}

bool VisitTzValue(bool (*use)(const char* value, void* context), void* context) noexcept {
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (strncasecmp(*entry, "TZ=", 3) == 0) return use(*entry + 3, context);
  }
  return false;
}

}  // namespace kelpa
