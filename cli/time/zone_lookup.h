#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "cli/time/time_zone.h"

namespace kelpalog {

// A zone named on the command line or in TZ.
struct ZoneLookup {
  std::shared_ptr<const TimeZone> zone;  // null when the value names none
  std::string problem;                   // why not, when it names none
  std::string hint;                      // a warning worth a line, e.g. about POSIX's sign
};

// A zone of the tz database ("Europe/Moscow", "America/New_York", "UTC") or a POSIX TZ string
// ("MSK-3", "IST-5:30", "EST5EDT,M3.2.0,M11.1.0"), read whole; a leading ':' is passed over.
ZoneLookup LookUpZone(std::string_view value);

// The zone of this system: TZ when it is set and names one, else the system's own zone. A TZ
// that names none, or a system zone that cannot be read (UTC is taken then), is said in `hint`.
ZoneLookup SystemZone();

// The platform's side: a zone of the tz database by its name, or null; and the system's zone
// when TZ does not say, or null with `problem` saying why.
std::unique_ptr<const TimeZone> TzDatabaseZone(std::string_view name);
std::unique_ptr<const TimeZone> SystemConfiguredZone(std::string& problem);

// The name of the tz database's zone that `name` spells in another case ("europe/moscow":
// "Europe/Moscow"), or empty: for the message that refuses it.
std::string TzDatabaseNameInOtherCase(std::string_view name);

// Whether two names are the same but for the case of ASCII letters.
bool SameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace kelpalog
