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
