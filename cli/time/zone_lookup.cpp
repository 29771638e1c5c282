#include "cli/time/zone_lookup.h"

#include <cstdlib>

#include "cli/time/posix_tz.h"
#include "cli/time/posix_zone.h"
#include "cli/time/zone_time.h"

namespace kelpalog {
namespace {

bool IsUtcName(std::string name) {
  for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return name == "UTC" || name == "GMT" || name == "UCT" || name == "UT" || name == "ZULU";
}

// Takes a magnitude, not a signed offset: 19800 gives "5:30", and 18300 gives "5:05" with the
// minutes padded.
std::string HoursText(std::int32_t seconds) {
  std::string text = std::to_string(seconds / 3600);
  if (seconds % 3600 != 0) {
    const std::int32_t minutes = seconds % 3600 / 60;
    text += (minutes < 10 ? ":0" : ":") + std::to_string(minutes);
  }
  return text;
}

// POSIX counts offsets west of Greenwich, the opposite of ISO 8601: "UTC+3" is three hours
// behind UTC. Written with a '+', or after UTC's own name, the sign is more likely meant the ISO
// way.
std::string SignHint(std::string_view value, const PosixTz& tz) {
  // A zero offset has no other side to suggest, and "MSK-3" gets no hint because its sign is
  // plainly POSIX's.
  if (tz.standard_west == 0 || !(tz.standard_sign_plus || IsUtcName(tz.standard_name))) return {};
  const std::int32_t east = -tz.standard_west;
  char offset[8];
  *PutUtcOffset(offset, east) = '\0';
  // Appended piece by piece: GCC 12 warns falsely about chains of operator+ on strings.
  std::string hint = "'";
  hint.append(value).append("' is ").append(offset);
  hint.append(" (POSIX counts hours west of Greenwich); for the other side write ");
  // The suggested sign is the opposite of the one that was read: "UTC+3" has an `east` of -10800,
  // so the text offers "UTC-3".
  hint.append(tz.standard_name).append(east > 0 ? "+" : "-");
  hint.append(HoursText(east > 0 ? east : -east));
  return hint;
}

// The tz database keeps POSIX's sign in its Etc/GMT zones: Etc/GMT+3 is three hours behind UTC.
std::string EtcGmtHint(std::string_view name) {
  constexpr std::string_view kPrefix = "Etc/GMT";
  // The length test makes sure that a sign and at least one byte after it exist before they are
  // read.
  if (name.substr(0, kPrefix.size()) != kPrefix || name.size() <= kPrefix.size() + 1) return {};
  const char sign = name[kPrefix.size()];
  if (sign != '+' && sign != '-') return {};
  const std::string_view hours = name.substr(kPrefix.size() + 1);
  if (hours == "0") return {};
  std::string hint = "'";
  hint.append(name).append("' is ").append(sign == '+' ? "-" : "+").append(hours);
  hint.append(" hours from UTC (the tz database keeps POSIX's sign); for the other side write ");
  hint.append(kPrefix).append(sign == '+' ? "-" : "+").append(hours);
  return hint;
}

}  // namespace

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

ZoneLookup LookUpZone(std::string_view value) {
  std::string_view name = value;
  if (!name.empty() && name.front() == ':') name.remove_prefix(1);
  ZoneLookup lookup;
  if (name.empty()) {
    lookup.problem = "an empty zone";
    return lookup;
  }
  if (std::unique_ptr<const TimeZone> zone = TzDatabaseZone(name)) {
    lookup.zone = std::move(zone);
    lookup.hint = EtcGmtHint(name);
    return lookup;
  }
  PosixTz tz;
  std::string problem;
  if (!ReadPosixTz(name, tz, problem)) {
    // Zones' names are files' names, in their case: a near miss is named, not guessed at.
    if (const std::string spelled = TzDatabaseNameInOtherCase(name); !spelled.empty()) {
      lookup.problem =
          "not a zone of the tz database, whose names are spelled in their case: "
          "did you mean " +
          spelled + "?";
      return lookup;
    }
    lookup.problem =
        "neither a zone of the tz database (like Europe/Moscow) nor a POSIX TZ "
        "string (like MSK-3 or EST5EDT,M3.2.0,M11.1.0): " +
        problem;
    return lookup;
  }
  lookup.zone = PosixRulesZone(std::string(name), std::string(name));
  lookup.hint = SignHint(name, tz);
  return lookup;
}

ZoneLookup SystemZone() {
  std::string note;
  if (const char* tz = std::getenv("TZ"); tz != nullptr && *tz != '\0') {
    ZoneLookup lookup = LookUpZone(tz);
    if (lookup.zone) return lookup;
    // A bad TZ does not end the search; the note is kept to be reported with whatever zone is
    // found.
    note = "TZ '" + std::string(tz) + "' is " + lookup.problem + "; the system's zone is used";
  }
  std::string problem;
  ZoneLookup lookup;
  lookup.zone = SystemConfiguredZone(problem);
  if (!lookup.zone) {
    lookup.zone = UtcZone();
    problem = "the system's zone cannot be read (" + problem + "); UTC is used";
  }
  // `problem` is still empty if the system's zone was read, so the hint holds just the failures
  // that occurred, joined by "; " when there are two.
  lookup.hint = note.empty() ? problem : problem.empty() ? note : note + "; " + problem;
  return lookup;
}

}  // namespace kelpalog
