// The tz database as the system keeps it (/usr/share/zoneinfo), through the date library.
#include <exception>

#include "cli/time/tz_rules.h"
#include "cli/time/zone_lookup.h"

namespace kelpalog {

std::unique_ptr<const TimeZone> TzDatabaseZone(std::string_view name) {
  try {
    const date::time_zone* zone = date::locate_zone(name);
    auto rules = std::make_unique<RulesZone<const date::time_zone*>>(zone, std::string(name));
    rules->SpanAt(0);  // the zone's file is read on first use: here, where a failure is caught
    return rules;
  } catch (const std::exception&) {
    return nullptr;  // no such zone, or no database
  }
}

std::string TzDatabaseNameInOtherCase(std::string_view name) {
  try {
    // The system's database, read as files: its links are zones of their own here.
    for (const date::time_zone& zone : date::get_tzdb().zones) {
      if (SameIgnoringCase(zone.name(), name)) return std::string(zone.name());
    }
  } catch (const std::exception&) {
  }
  return {};  // none, or no database
}

std::unique_ptr<const TimeZone> SystemConfiguredZone(std::string& problem) {
  try {
    const date::time_zone* zone = date::current_zone();
    auto rules =
        std::make_unique<RulesZone<const date::time_zone*>>(zone, std::string(zone->name()));
    rules->SpanAt(0);
    return rules;
  } catch (const std::exception& error) {
    problem = error.what();
    return nullptr;
  }
}

}  // namespace kelpalog
