// Compiled as C++17: the date library's ptz.h of Debian 12 names hh_mm_ss unqualified where
// C++20 has std::chrono::hh_mm_ss too, which makes it ambiguous.
#include "cli/time/posix_zone.h"

#include <date/ptz.h>

#include "cli/time/tz_rules.h"

namespace kelpalog {

std::unique_ptr<const TimeZone> PosixRulesZone(const std::string& posix_tz, std::string name) {
  return std::make_unique<RulesZone<Posix::time_zone>>(Posix::time_zone(posix_tz), std::move(name));
}

}  // namespace kelpalog
