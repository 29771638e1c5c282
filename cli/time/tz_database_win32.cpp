// Windows has no tz database of its own: zones are looked up in a table made at build time from
// the build machine's, with each zone's rules of today (a log's own years, not the zone's
// history). The system's zone is Windows' own record, turned into a POSIX TZ string.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "cli/time/posix_tz.h"
#include "cli/time/posix_zone.h"
#include "cli/time/zone_lookup.h"
#include "cli/time/zone_table.h"

namespace kelpalog {
namespace {

std::unique_ptr<const TimeZone> FromPosix(const std::string& posix_tz, std::string name) {
  PosixTz tz;
  std::string problem;
  if (!ReadPosixTz(posix_tz, tz, problem)) return nullptr;
  return PosixRulesZone(posix_tz, std::move(name));
}

// Minutes west as a POSIX offset: "-3", "5", "-5:30". Built by appending: GCC 12 warns falsely
// about chains of operator+ on strings.
std::string OffsetText(long minutes_west) {
  const long magnitude = minutes_west < 0 ? -minutes_west : minutes_west;
  std::string text = minutes_west < 0 ? "-" : "";
  text.append(std::to_string(magnitude / 60));
  if (magnitude % 60 != 0) text.append(":").append(std::to_string(magnitude % 60));
  return text;
}

// A transition of the record's "day of month" form: month, week (5 for the last) and weekday, at
// a local time.
std::string RuleText(const SYSTEMTIME& when) {
  std::string text = ",M";
  for (const unsigned field : {when.wMonth, when.wDay})
    text.append(std::to_string(field)).append(".");
  text.append(std::to_string(when.wDayOfWeek)).append("/").append(std::to_string(when.wHour));
  text.append(":").append(std::to_string(when.wMinute)).append(":");
  text.append(std::to_string(when.wSecond));
  return text;
}

}  // namespace

std::unique_ptr<const TimeZone> TzDatabaseZone(std::string_view name) {
  const ZoneTableEntry* end = kZoneTable + kZoneTableSize;
  const ZoneTableEntry* found = std::lower_bound(
      kZoneTable, end, name,
      [](const ZoneTableEntry& entry, std::string_view wanted) { return entry.name < wanted; });
  if (found == end || found->name != name) return nullptr;
  return FromPosix(found->posix_tz, std::string(name));
}

std::string TzDatabaseNameInOtherCase(std::string_view name) {
  for (std::size_t i = 0; i < kZoneTableSize; ++i) {
    if (SameIgnoringCase(kZoneTable[i].name, name)) return kZoneTable[i].name;
  }
  return {};
}

std::unique_ptr<const TimeZone> SystemConfiguredZone(std::string& problem) {
  DYNAMIC_TIME_ZONE_INFORMATION info;
  if (GetDynamicTimeZoneInformation(&info) == TIME_ZONE_ID_INVALID) {
    problem = "GetDynamicTimeZoneInformation failed";
    return nullptr;
  }
  std::string posix_tz = "<STD>";
  posix_tz.append(OffsetText(info.Bias + info.StandardBias));
  // Rules given for one year only (wYear set) have no POSIX form: standard time is taken then.
  if (info.DaylightDate.wMonth != 0 && info.StandardDate.wMonth != 0 &&
      info.DaylightDate.wYear == 0 && info.StandardDate.wYear == 0 && info.DaylightBias != 0) {
    posix_tz.append("<DST>").append(OffsetText(info.Bias + info.DaylightBias));
    posix_tz.append(RuleText(info.DaylightDate)).append(RuleText(info.StandardDate));
  }
  std::unique_ptr<const TimeZone> zone =
      FromPosix(posix_tz, "the system's zone (" + posix_tz + ")");
  if (!zone) problem = "its rules read as '" + posix_tz + "'";
  return zone;
}

}  // namespace kelpalog
